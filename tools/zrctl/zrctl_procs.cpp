// zrctl's process-side commands: the class filter of procs, the sensors of a class with the
// values a process reports, firing an actuator and signaling a trigger by hand. The refusals are
// those of the console's sensor, actuator and signaled-trigger windows.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui_proc_core.h"
#include "gui_sigtrigger.h"
#include "mm.h"
#include "sam.h"
#include "zrctl.h"

namespace {

// Copies at most N - 1 characters and always terminates, so an overlong name is cut rather than
// overflowing.
template <size_t N> void setName(char (&dst)[N], const std::string& s) {
    snprintf(dst, N, "%s", s.c_str());
}

// Reads at most n bytes, so a name that fills its whole field without a terminator is still
// bounded.
std::string text(const char* t, size_t n) {
    return std::string(t, strnlen(t, n));
}

// f may use up to two %s, filled from a and b. The result is cut to 599 characters.
std::string fmt(const char* f, const std::string& a, const std::string& b = "") {
    char buf[600];
    snprintf(buf, sizeof buf, f, a.c_str(), b.c_str());
    return buf;
}

std::string checkName(const std::string& what, const std::string& name) {
    if (name.empty()) return what + " must not be empty";
    if (name.size() > 31) return what + " \"" + name + "\" is longer than 31 characters";
    return "";
}

// True only when the call failed and its newest error carries code. This lets a caller treat that
// one code as an empty list instead of a failure.
bool emptyList(int rc, const zemError& err, int32_t code) {
    const zemErrorCode* e = zem_newestError(&err);
    return rc != 0 && e && e->code == code;
}

// A sensor or actuator of a class as its list gives it.
struct Member {
    std::string name, description, paramDescription;
    int32_t paramRequired = 0;
};

// The sensors (or actuators) of a class; false after reporting a failure in *status.
bool listMembers(ZrContext& ctx, const std::string& cls, bool sensors, std::vector<Member>* out,
                 int* status) {
    rc_procClassID id{};
    setName(id.name, cls);
    int32_t n = 0;
    zemError err;
    if (sensors) {
        sam_sensorSummary* s = nullptr;
        const int rc = sam_ListSensors(&id, &n, &s, &err);
        if (rc != 0 && !emptyList(rc, err, 10025)) {
            *status = zrctl_reportFailure(ctx, &err, "");
            return false;
        }
        // The buffer is freed at scope end only when the list call succeeded; on an empty-list
        // failure nothing is freed.
        ZrScopeFree f{rc == 0 ? s : nullptr};
        for (int i = 0; rc == 0 && i < n; i++)
            out->push_back({text(s[i].sensor.name, sizeof s[i].sensor.name),
                            text(s[i].description, sizeof s[i].description),
                            text(s[i].text, sizeof s[i].text), s[i].value});
    } else {
        sam_actuatorSummary* a = nullptr;
        const int rc = sam_ListActuators(&id, &n, &a, &err);
        if (rc != 0 && !emptyList(rc, err, 10019)) {
            *status = zrctl_reportFailure(ctx, &err, "");
            return false;
        }
        ZrScopeFree f{rc == 0 ? a : nullptr};
        for (int i = 0; rc == 0 && i < n; i++)
            out->push_back({text(a[i].actuator.name, sizeof a[i].actuator.name),
                            text(a[i].description, sizeof a[i].description),
                            text(a[i].text, sizeof a[i].text), a[i].value});
    }
    return true;
}

std::string requirementWord(int32_t r) {
    const char* w = GUI_ParamRequirementWord(r);
    return w ? w : "???";
}

} // namespace

// ---------------------------------------------------------------------------------------------
// procs --class CLASS (the listing itself is the procs command's)

std::string zrctl_checkProcs(const std::vector<std::string>& a) {
    // With no arguments procs lists everything. Otherwise the only accepted form is exactly
    // "--class CLASS".
    if (a.empty()) return "";
    if (a.size() != 2 || a[0] != "--class") return "procs takes only --class CLASS";
    return checkName("class", a[1]);
}

// ---------------------------------------------------------------------------------------------
// sensors CLASS [PROC [SENSOR [PARAM]]]

std::string zrctl_checkSensors(const std::vector<std::string>& a) {
    // Expects a[0] to be present. A class, process and sensor each follow the 31-character rule,
    // and the parameter may hold up to 511 characters.
    std::string r = checkName("class", a[0]);
    if (r.empty() && a.size() > 1) r = checkName("process", a[1]);
    if (r.empty() && a.size() > 2) r = checkName("sensor", a[2]);
    if (r.empty() && a.size() > 3 && a[3].size() > 511) r = "the parameter is longer than 511 characters";
    return r;
}

int zrctl_cmdSensors(ZrContext& ctx, const std::vector<std::string>& a) {
    std::vector<Member> sensors;
    int status = ZRCTL_OK;
    if (!listMembers(ctx, a[0], true, &sensors, &status)) return status;
    // Values are read only when a process is named. Without one the command only lists the sensors
    // of the class.
    const bool withValues = a.size() > 1;
    // The node state sensor of the node proxies' class is not one of a node proxy's own.
    if (withValues && a[0] == ctx.domain)
        std::erase_if(sensors, [](const Member& m) { return m.name == "zr_NodeState"; });
    if (a.size() > 2) {
        // When a sensor is named, only that sensor is kept. An empty result means the class has no
        // such sensor, and this is refused without asking the process.
        std::erase_if(sensors, [&](const Member& m) { return m.name != a[2]; });
        if (sensors.empty())
            return zrctl_reportRefusal(ctx,
                                       fmt("Sensor \"%s\" does not exist for Process \"%s\".", a[2], a[1]));
        // A sensor that needs a parameter is refused before any read when the parameter is missing
        // or empty.
        if (sensors[0].paramRequired == 2 && (a.size() < 4 || a[3].empty()))
            return zrctl_reportRefusal(
                ctx, fmt("Sensor \"%s\" requires a parameter, see Parameter Description.", a[2]));
    }
    ZrTable t;
    t.columns = {{"name", "SENSOR"},
                 {"parameter", "PARAMETER"},
                 {"description", "DESCRIPTION"},
                 {"parameterDescription", ""},
                 {"parameterCode", ""}};
    if (withValues) {
        t.columns.push_back({"value", "VALUE"});
        t.columns.push_back({"valueNumber", ""});
    }
    for (const Member& m : sensors) {
        std::vector<ZrCell> row{zrText(m.name), zrText(requirementWord(m.paramRequired)),
                                zrText(m.description), zrText(m.paramDescription), zrNum(m.paramRequired)};
        if (withValues) {
            // This is reached only when listing every sensor of a process. A named sensor needing
            // a parameter was already refused above, so here the row gets a placeholder and null
            // instead of failing the command.
            if (m.paramRequired == 2 && a.size() < 4) {
                row.push_back(zrNull("(needs a parameter)"));
                row.push_back(zrNull());
            } else {
                rc_procID p{};
                setName(p.procClass.name, a[0]);
                setName(p.procName, a[1]);
                sam_sensorID id{};
                id.procClass = p.procClass;
                setName(id.name, m.name);
                sam_dataValue* v = nullptr;
                char* extra = nullptr;
                zemError err;
                const std::string param = a.size() > 3 ? a[3] : std::string();
                if (sam_GetSensorValue(&p, &id, param.c_str(), &v, &extra, &err) != 0) {
                    // One sensor that cannot be read ends the command: the reason is the agent's.
                    const int32_t code = zem_newestTableCode(&err);
                    std::string s;
                    // The code is matched on the newest table error. Any other code leaves the
                    // sentence empty, so only the agent's entries and any special explanation are
                    // shown.
                    if (code == 5004)
                        s = fmt("Sensor \"%s\" does not exist for Process \"%s\".", m.name, a[1]);
                    if (code == 5006) s = fmt("Process \"%s\" is not running or is not aware.", a[1]);
                    if (code == 5010) s = fmt("Sensor \"%s\" is not responding.", m.name);
                    if (code == 10021) s = fmt("Process \"%s\" does not exist.", a[1]);
                    return zrctl_reportFailure(ctx, &err, s);
                }
                std::string shown;
                const bool known = v && GUI_SensorValueText(id.name, *v, &shown);
                row.push_back(known ? zrText(shown) : zrNull("???"));
                row.push_back(known && v->type == SAM_VALUE_INT ? zrNum(v->intValue) : zrNull());
                if (v) rc_free(v);
            }
        }
        t.add(row);
    }
    return zrctl_printTable(ctx, "sensors", t);
}

// ---------------------------------------------------------------------------------------------
// fire CLASS/PROC ACTUATOR [PARAM]

std::string zrctl_checkFire(const std::vector<std::string>& a) {
    // The process must be CLASS/PROC with text on both sides of the first slash, so "web/" and
    // "/p" are refused. "a/b/c" splits into class "a" and process "b/c".
    const size_t slash = a[0].find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == a[0].size())
        return "process must be given as CLASS/PROC";
    std::string r = checkName("class", a[0].substr(0, slash));
    if (r.empty()) r = checkName("process", a[0].substr(slash + 1));
    // The actuator limit is 30 characters, one less than checkName's 31. Length is tested before
    // emptiness, but an empty name can never be too long, so both are reported correctly.
    if (r.empty() && a[1].size() > 30) r = "actuator \"" + a[1] + "\" is longer than 30 characters";
    if (r.empty() && a[1].empty()) r = "actuator must not be empty";
    if (r.empty() && a.size() > 2 && a[2].size() > 511) r = "the parameter is longer than 511 characters";
    return r;
}

int zrctl_cmdFire(ZrContext& ctx, const std::vector<std::string>& a) {
    const size_t slash = a[0].find('/');
    const std::string cls = a[0].substr(0, slash), proc = a[0].substr(slash + 1);
    const std::string param = a.size() > 2 ? a[2] : std::string();
    std::vector<Member> acts;
    int status = ZRCTL_OK;
    if (!listMembers(ctx, cls, false, &acts, &status)) return status;
    // Refused here only when the listed actuator needs a parameter and none was given. An actuator
    // missing from the list still goes to the agent, which answers with its own error.
    for (const Member& m : acts)
        if (m.name == a[1] && m.paramRequired == 2 && param.empty())
            return zrctl_reportRefusal(
                ctx, fmt("Actuator \"%s\" requires a parameter, see Parameter Description.", a[1]));
    rc_procID p{};
    setName(p.procClass.name, cls);
    setName(p.procName, proc);
    zemError err;
    if (sam_FireActuator(&p, a[1].c_str(), param.c_str(), &err) != 0) {
        const zemErrorCode* e = zem_newestError(&err);
        std::string s;
        // Sentences are chosen only for table-kind errors. For any other kind s stays empty.
        if (e && e->kind == ZEM_ERRKIND_TABLE) switch (e->code) {
            case 5005:
                s = fmt("Actuator \"%s\" does not exist.", a[1]);
                break;
            case 5006:
                s = fmt("Process \"%s\" is not running.", proc);
                break;
            case 10008:
                s = fmt("Class \"%s\" does not exist.", cls);
                break;
            case 10021:
                s = fmt("Process \"%s\" does not exist.", proc);
                break;
            case 15004:
                s = fmt("Process \"%s\" is not aware and defines no actuators.", proc);
                break;
            case 15014:
                s = "Agent on node where Process is running is not responding.";
                break;
            default:
                break;
            }
        return zrctl_reportFailure(ctx, &err, s);
    }
    return zrctl_printDone(ctx, fmt("Actuator \"%s\" fired.", a[1]));
}

// ---------------------------------------------------------------------------------------------
// signal TRIGGER VALUE [TEXT] [--cleared]

namespace {
// cleared is set only by --cleared. text stays empty when no third positional argument is given.
struct SignalArgs {
    std::string trigger, value, text;
    bool cleared = false;
};
std::string parseSignal(const std::vector<std::string>& a, SignalArgs* out) {
    std::vector<std::string> pos;
    for (const std::string& s : a) {
        // --cleared may appear anywhere. Any other argument starting with "--" is refused, while a
        // single-dash argument such as "-5" is taken as a positional value.
        if (s == "--cleared")
            out->cleared = true;
        else if (s.rfind("--", 0) == 0)
            return "unknown option " + s;
        else
            pos.push_back(s);
    }
    if (pos.size() < 2 || pos.size() > 3) return "signal takes TRIGGER VALUE [TEXT]";
    out->trigger = pos[0];
    out->value = pos[1];
    if (pos.size() == 3) out->text = pos[2];
    std::string r = checkName("trigger", out->trigger);
    int32_t n = 0;
    // The value must pass GUI_SigTriggerNumber's parse, and the text may hold up to 119
    // characters.
    if (r.empty() && !GUI_SigTriggerNumber(out->value.c_str(), &n))
        r = "\"" + out->value + "\" is illegal number.";
    if (r.empty() && out->text.size() > 119) r = "the text is longer than 119 characters";
    return r;
}
} // namespace

std::string zrctl_checkSignal(const std::vector<std::string>& a) {
    SignalArgs s;
    return parseSignal(a, &s);
}

int zrctl_cmdSignal(ZrContext& ctx, const std::vector<std::string>& a) {
    SignalArgs s;
    // The result is ignored because zrctl_checkSignal is expected to have accepted the same
    // arguments already.
    parseSignal(a, &s);
    // Only the triggers the console's signaled-trigger window lists: hand-signaled ones that do
    // not belong to an availability rule (the agents signal those).
    int32_t n = 0;
    sam_monitorSummary* m = nullptr;
    zemError err;
    const int rc = sam_ListMonitors(&n, &m, &err);
    // Code 10022 is treated as an empty list, so found stays null and the trigger is reported as
    // not defined.
    if (rc != 0 && !emptyList(rc, err, 10022)) return zrctl_reportFailure(ctx, &err, "");
    ZrScopeFree f{rc == 0 ? m : nullptr};
    const sam_monitorSummary* found = nullptr;
    for (int i = 0; rc == 0 && i < n; i++)
        if (text(m[i].monitor.name, sizeof m[i].monitor.name) == s.trigger) found = &m[i];
    if (!found) return zrctl_reportRefusal(ctx, fmt("Trigger \"%s\" is not defined.", s.trigger));
    if (!GUI_TriggerIsHandSignaled(*found))
        return zrctl_reportRefusal(ctx, fmt("Trigger \"%s\" can not be signaled by hand.", s.trigger));
    int32_t number = 0;
    GUI_SigTriggerNumber(s.value.c_str(), &number);
    // The kind passed is 2 with --cleared and 1 otherwise.
    if (GUI_SendSigTrigger(&found->monitor, number, s.text.c_str(), s.cleared ? 2 : 1, &err) != 0)
        return zrctl_reportFailure(ctx, &err, "");
    return zrctl_printDone(ctx, fmt("Trigger \"%s\" signaled.", s.trigger));
}

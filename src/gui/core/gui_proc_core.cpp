/*
 * Builds the fixed-width text rows of the process, sensor and signal-trigger lists, and decides
 * which processes pass a list filter and how start sources map to parameter modes. Each row is a
 * space-filled buffer into which each value is placed left-aligned at a fixed column after being
 * cut to that column's width.
 */
#include "gui_proc_core.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "gui_zem_mappings.h"
#include "hc_string.h"

namespace {

// The length is first bounded by fieldSize, because record arrays may lack a terminator, then cut
// to width.
std::string field(const char* text, size_t fieldSize, size_t width) {
    size_t n = strnlen(text, fieldSize);
    return std::string(text, n > width ? width : n);
}

void put(char* line, int at, int width, const std::string& text) {
    // text.size() + 1 lets field consider the whole string; the value is clipped to width before
    // insertion.
    HC_String_InsertInField(line, at, width, field(text.c_str(), text.size() + 1, size_t(width)).c_str(),
                            HC_String_AlignLeft);
}

bool validState(int32_t st) {
    // Relies on the state values being contiguous from APM_PROC_UNKNOWN to APM_PROC_STARTING
    // inclusive.
    return st >= APM_PROC_UNKNOWN && st <= APM_PROC_STARTING;
}

} // namespace

bool GUI_ProcIsNodeProxy(const apm_procSummary& s, const char* domainName) {
    // A null or empty domain name never matches; the comparison is bounded by the size of the
    // class field.
    return domainName && domainName[0] &&
           strncmp(s.proc.procClass.name, domainName, sizeof s.proc.procClass.name) == 0;
}

std::string GUI_ProcDisplayName(const apm_procSummary& s, const char* domainName) {
    const std::string name = field(s.proc.procName, sizeof s.proc.procName, 31);
    std::string shown;
    if (GUI_ProcIsNodeProxy(s, domainName))
        shown = "[" + name + "Proxy]";
    else if (s.procType == APM_TYPE_PROXY)
        shown = "<" + name + ">";
    else
        shown = name;
    // Example: a 25-character plain name keeps its first 21 characters followed by '*'. Node-proxy
    // decoration adds 7 characters, so it reaches this limit sooner.
    if (shown.size() > 22) {
        shown.resize(22);
        shown[21] = '*';
    }
    return shown;
}

std::string GUI_ProcRowText(const apm_procSummary& s, const char* domainName) {
    char line[GUI_PROC_ROW_WIDTH + 1];
    HC_String_InitAndFill(line, GUI_PROC_ROW_WIDTH, ' ');
    put(line, 0, 22, GUI_ProcDisplayName(s, domainName));
    put(line, 23, 11, GUI_MapProcStateToDisplayString(s.state));

    const int32_t st = s.state;
    const std::string node = field(s.node.name, sizeof s.node.name, 31);
    // The node is shown for states 1 and 3–6, and for state 2 only when a node is recorded;
    // otherwise the column shows "***".
    if (st == 1 || (st >= 3 && st <= 6) || (st == 2 && !node.empty()))
        put(line, 35, 14, node);
    else
        put(line, 35, 14, "***");

    if (s.procType == APM_TYPE_PROCESS || s.procType == APM_TYPE_PROXY) {
        if (st == 1 || st == 3 || st == 5 || st == 6)
            put(line, 50, 5, std::to_string(s.value1));
        else
            put(line, 50, 5, "***");
    } else if (s.procType != APM_TYPE_SERVICE) {
        put(line, 50, 5, "???");
    }

    // The start time as ctime shows it, without the weekday. A process that never started (start
    // time 0) shows "<Never Started>" when stopped and nothing in the other states, rather than the
    // epoch.
    if (st == 2 && s.value2 == 0) {
        put(line, 56, 15, "<Never Started>");
    } else if (st >= 1 && st <= 6 && s.value2 != 0) {
        const time_t t = time_t(s.value2);
        const char* text = HC_String_GetTimeString(&t);
        // The length check keeps text + 4 inside the string; with ctime's layout the 15-character
        // column then holds month, day and time but not the year.
        if (strlen(text) > 4) put(line, 56, 15, text + 4);
    }
    return std::string(line, GUI_PROC_ROW_WIDTH);
}

GUI_ProcFilterResult GUI_ProcessOKForFilter(const apm_procSummary& s, const char* node, int radio,
                                            bool showProxies, const char* domainName) {
    // An out-of-range state is reported before the filter choice is looked at.
    if (!validState(s.state)) return GUI_ProcFilterResult::BadState;
    bool statePasses = false;
    switch (radio) {
    // These two filter values let every state through.
    case 20012:
    case 10003:
        statePasses = true;
        break;
    case 20013:
        statePasses = GUI_ProcStateIsActive(s.state);
        break;
    case 20014:
        statePasses = !GUI_ProcStateIsActive(s.state);
        break;
    default:
        // An unknown filter value is reported before the node and proxy checks.
        return GUI_ProcFilterResult::BadRadio;
    }
    // A null or empty node filter lets every node through.
    if (node && node[0] && strncmp(node, s.node.name, sizeof s.node.name) != 0)
        return GUI_ProcFilterResult::Fail;
    if (!showProxies && (s.procType == APM_TYPE_PROXY || GUI_ProcIsNodeProxy(s, domainName)))
        return GUI_ProcFilterResult::Fail;
    return statePasses ? GUI_ProcFilterResult::Pass : GUI_ProcFilterResult::Fail;
}

// Example with base 23200: 23200 gives 2, 23201 gives 0, 23202 gives 3, and anything else gives
// -1.
int32_t GUI_StartModeForSource(int radio, int base) {
    if (radio == base) return 2;
    if (radio == base + 1) return 0;
    if (radio == base + 2) return 3;
    return -1;
}

int GUI_StartSourceForProcParamMode(int32_t paramMode) {
    // Mode 1 maps to 23202, mode 2 to 23200, and every other mode to 23201.
    return paramMode == 1 ? 23202 : paramMode == 2 ? 23200 : 23201;
}

int GUI_StartSourceForUtilParamMode(int32_t paramMode) {
    return paramMode == 1 ? 23302 : paramMode == 2 ? 23300 : 23301;
}

int32_t GUI_ProcRTParamMode(const apm_procRT& rt) {
    return rt.values1[1];
}

int32_t GUI_UtilProcParamMode(const apm_utilProcDef& def) {
    return def.value2;
}

const char* GUI_ParamRequirementWord(int32_t paramRequired) {
    switch (paramRequired) {
    case 0:
        return "None";
    case 1:
        return "Optional";
    case 2:
        return "Required";
    default:
        return nullptr;
    }
}

std::string GUI_SensorRowText(const char* name, size_t nameSize, int32_t paramRequired) {
    char line[GUI_SENSOR_ROW_WIDTH + 1];
    HC_String_InitAndFill(line, GUI_SENSOR_ROW_WIDTH, ' ');
    put(line, 0, 32, field(name, nameSize, 32));
    const char* word = GUI_ParamRequirementWord(paramRequired);
    put(line, 33, 9, word ? word : "???");
    return std::string(line, GUI_SENSOR_ROW_WIDTH);
}

std::string GUI_SigTrigRowText(const sam_monitorSummary& m) {
    char line[GUI_SIGTRIG_ROW_WIDTH + 1];
    HC_String_InitAndFill(line, GUI_SIGTRIG_ROW_WIDTH, ' ');
    put(line, 0, 22, field(m.monitor.name, sizeof m.monitor.name, 22));
    put(line, 23, 80, field(m.description, sizeof m.description, 80));
    return std::string(line, GUI_SIGTRIG_ROW_WIDTH);
}

bool GUI_TriggerIsHandSignaled(const sam_monitorSummary& m) {
    return m.value1 == 3 && (m.value2 & 1) == 0;
}

bool GUI_SensorValueText(const char* sensorName, const sam_dataValue& v, std::string* out) {
    // Integer values of zr_ProcState are shown as process-state text; every other integer sensor
    // shows the number.
    if (v.type == SAM_VALUE_INT) {
        if (strcmp(sensorName, "zr_ProcState") == 0)
            *out = GUI_MapProcStateToDisplayString(v.intValue);
        else
            *out = std::to_string(v.intValue);
        return true;
    }
    if (v.type == SAM_VALUE_TEXT) {
        *out = field(v.textValue, sizeof v.textValue, sizeof v.textValue);
        if (out->empty()) *out = "<none>";
        return true;
    }
    // Any other value type gives false and leaves *out unchanged.
    return false;
}

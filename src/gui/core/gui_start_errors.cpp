/*
 * Turns the newest entry of a zemError from a failed start or stop into the sentence the console
 * shows. It fills in the process-kind word, node, name or configuration. OS errors get a generic
 * sentence with their number. Other codes are matched one by one, and unmatched ones give an empty
 * string.
 */
#include "gui_start_errors.h"

#include <algorithm>
#include <cstdio>

#include "apm_records.h"
#include "gui_zem_mappings.h"

namespace {

// Formats with up to two strings, taking nulls as empty. Arguments the format does not use are
// ignored, and output is cut to 511 characters.
std::string F(const char* format, const char* a = "", const char* b = "") {
    char buf[512];
    snprintf(buf, sizeof buf, format, a ? a : "", b ? b : "");
    return buf;
}

} // namespace

std::string GUI_StartErrorSentence(const zemError* err, int32_t procType, const char* nodeName, const char* name) {
    const zemErrorCode* e = zem_newestError(err);
    if (!e) return "";
    // For a utility process the subject is its definition. For other kinds it names the node's
    // configuration; for example, node "n1" gives "Process's Configuration for Node "n1" contains
    // invalid stdin."
    const bool util = procType == APM_TYPE_UTILITY;
    const char* word = GUI_MapProcTypeToDisplayString(procType, false);
    const char* node = nodeName ? nodeName : "";
    const char* nm = name ? name : "";
    const std::string subject =
        util ? std::string("Utility_Process definition") : F("Process's Configuration for Node \"%s\"", node);
    char buf[512];
    // OS errors are handled before the code switch because their code is an operating-system
    // number, not one of the codes below.
    if (e->kind == ZEM_ERRKIND_OS) {
        snprintf(buf, sizeof buf, "OS error [%d] encountered when starting %s \"%s\".", int(e->code), word, nm);
        return buf;
    }
    switch (e->code) {
    case 2013: return F("%s \"%s\" is already running, can not be started.", word, nm);
    case 2014: return F("%s \"%s\" is in Stopping state, wait until it is stopped.", word, nm);
    case 2022:
        // For a utility process this sentence names the valid node list; for other kinds it names
        // the missing configuration.
        return util ? F("Can not start Utility_Process, \"%s\" is not in Valid Node list.", node)
                    : F("Can not start %s, it has no Configuration defined for Node \"%s\" .", nm, node);
    case 2024: return F("%s contains invalid data field.", subject.c_str());
    case 2025: return F("Unable to Create Process on Node \"%s\"", node);
    case 2031: return F("%s contains invalid User Name.", subject.c_str());
    case 2032: return F("%s contains invalid Group Name.", subject.c_str());
    case 2033: return F("%s contains invalid Working Directory.", subject.c_str());
    case 2034: return F("%s contains invalid stdin.", subject.c_str());
    case 2035: return F("%s contains invalid stdout.", subject.c_str());
    case 2036: return F("%s contains invalid stderr.", subject.c_str());
    case 2040: return F("%s \"%s\" is in Unknown state, can not be started.", word, nm);
    case 2041: return F("Registry Open error encountered when starting %s \"%s\".", word, nm);
    case 2042: return F("Registry Write error encountered when starting %s \"%s\".", word, nm);
    case 2048: return F("EXE File in %s could not be accessed.", subject.c_str());
    case 2049: return "Proxy must be associated with a process or service to run.";
    case 2053: return "Cannot run an NT service on a Unix node.";
    case 2054: return "Target executable file does not have execute permission.";
    case 2056: return "Invalid Username or Password specified for process.";
    case 10008: return F("%s \"%s\" has no Class.", word, nm);
    case 10016: return F("Can not start %s \"%s\", it has no Configurations defined.", word, nm);
    case 10020:
    case 10021: return F("%s \"%s\" does not exist.", word, nm);
    case 15001: return F("Node \"%s\" is not defined or is not currently running an Agent.", node);
    case 15014: return F("Agent on Node \"%s\" is not responding.", node);
    case 15017: return F("Can not start \"%s\", NT Service Manager could not be opened on \"%s\".", nm, node);
    case 15018: return F("Can not start \"%s\", its NT Service is not defined on \"%s\".", nm, node);
    case 15019: {
        // The number StartService returned is the code of the level below, when there is one.
        const int levels = std::min<int>(err->count, ZEM_MAX_ERRORS);
        const int32_t inner = levels >= 2 ? err->entries[levels - 2].code : 0;
        snprintf(buf, sizeof buf, "Can not start \"%s\", StartService returned error [%d].", nm, int(inner));
        return buf;
    }
    case 15020: return F("Can not start \"%s\", EXE file for NT Service is not found on \"%s\".", nm, node);
    case 15021: return F("Can not start \"%s\", its NT Service is already started on \"%s\".", nm, node);
    case 15022: return F("Can not start \"%s\", its NT Service dependency has been deleted on \"%s\".", nm, node);
    case 15023: return F("Can not start \"%s\", its NT Service dependency failed to start on \"%s\".", nm, node);
    case 15024: return F("Can not start \"%s\", its NT Service is marked for delete on \"%s\".", nm, node);
    case 15025: return F("Can not start \"%s\", its NT Service did not respond on \"%s\".", nm, node);
    case 15026: return F("Can not start \"%s\", NT Service Manager timed out on \"%s\".", nm, node);
    case 15027: return F("Can not start \"%s\", EXE file for NT Service is inaccessible from \"%s\".", nm, node);
    case 15031: return F("EXE File in %s could not be found.", subject.c_str());
    default: return "";
    }
}

std::string GUI_StopErrorSentence(const zemError* err, int32_t procType, const char* name, const char* configName) {
    const zemErrorCode* e = zem_newestError(err);
    if (!e) return "";
    const char* word = GUI_MapProcTypeToDisplayString(procType, false);
    const char* nm = name ? name : "";
    const char* cfg = configName ? configName : "";
    if (e->kind == ZEM_ERRKIND_OS) {
        char buf[512];
        snprintf(buf, sizeof buf, "OS error [%d] encountered when stopping %s \"%s\".", int(e->code), word, nm);
        return buf;
    }
    // Unlike starting, only OS and table errors are explained here; any other kind returns ""
    // before the switch.
    if (e->kind != ZEM_ERRKIND_TABLE) return "";
    switch (e->code) {
    // This sentence needs a configuration name; with none, it yields "", as 2047 below does.
    case 10016: return cfg[0] ? F("Configuration \"%s\" does not exist.", cfg) : "";
    case 10021: return F("%s \"%s\" does not exist.", word, nm);
    // Both codes give the same sentence about an agent that is not responding.
    case 15013:
    case 15014: return F("Agent on node where %s is running is not responding.", nm);
    case 15025: return F("Can not stop \"%s\", its NT Service is not responding.", nm);
    case 2014: return F("Can not stop %s \"%s\", it is already stopping.", word, nm);
    case 2019: return F("%s \"%s\" is not currently running, can not be stopped.", word, nm);
    case 2029: return F("%s \"%s\" is in Unknown state, can not be stopped.", word, nm);
    case 2043: return F("Can not stop \"%s\", other running NT Services depend on it.", nm);
    case 2044: return F("Can not stop \"%s\", illegal action for its NT Service.", nm);
    case 2045: return F("Can not stop \"%s\", its NT Service is not started.", nm);
    case 2046: return F("Can not stop \"%s\", illegal action for its NT Service state.", nm);
    case 2047: return cfg[0] ? F("Can not stop %s, its \"%s\" Configuration has a bad Stop Command Option.", nm, cfg) : "";
    case 2048: return F("Can not stop %s, it was started by Agent running in SYSTEM account.", nm);
    default: return "";
    }
}

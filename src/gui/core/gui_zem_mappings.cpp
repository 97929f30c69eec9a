// Display mappings of states, types and flags, and the truncated names of list columns.
#include "gui_zem_mappings.h"

#include <cstdio>
#include <cstring>

#include "hc_core.h"
#include "ipm_records.h"

// Passed to HC_g_ProgramError so its reports name this unit.
static const char* const unit = "gui_zem_mappings";

namespace {

// A table of words indexed from first; fallback outside it.
template <size_t N>
const char* wordAt(const char* const (&words)[N], int32_t first, int32_t value, const char* fallback) {
    // value < first is tested first, so value - first cannot go negative. With 7 words starting at
    // 1, a value of 7 gives words[6], and 0 or 8 give the fallback.
    if (value < first || value - first >= int32_t(N)) return fallback;
    return words[value - first];
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Words

const char* GUI_MapProcStateToDisplayString(int32_t procState) {
    static const char* const words[] = {"Unknown", "Stopped", "Running", "Failed", "Stopping", "No Response",
                                        "Starting"};
    return wordAt(words, 1, procState, "???");
}

const char* GUI_MapNodeStateToDisplayString(int32_t nodeState) {
    static const char* const words[] = {"No Agent Run", "Shutdown", "Running", "Failed", "Agent Failed"};
    return wordAt(words, 0, nodeState, "???");
}

const char* GUI_MapNodeTypeToDisplayString(int32_t nodeType) {
    static const char* const words[] = {"Primary", "Secondary"};
    return wordAt(words, 0, nodeType, "???");
}

const char* GUI_MapRGStateToDisplayString(int32_t resourceState) {
    static const char* const words[] = {"Unknown", "Online Pending", "Online", "Offline Pending", "Offline",
                                        "Failed"};
    return wordAt(words, 0, resourceState, "Internal error");
}

const char* GUI_MapRuleStateToDisplayString(int32_t stateFlags) {
    // Bits are tested in the order 1, 4, 8, so flags 5 show Enabled and flags 12 show Restart.
    if (stateFlags & 1) return "Enabled";
    if (stateFlags & 4) return "Restart";
    if (stateFlags & 8) return "Enabling";
    return "Disabled";
}

const char* GUI_MapRuleTypeToDisplayString(int32_t ruleType) {
    static const char* const words[] = {"Custom", "Availability"};
    // Indexed from 1: 1 is Custom and 2 is Availability. GUI_MapRuleTypeToDisplayBitmap likewise
    // treats 2 as the wizard kind.
    return wordAt(words, 1, ruleType, "???");
}

const char* GUI_MapTrigFlagsToDisplayString(int32_t flags) { return (flags & 1) ? "Availability" : "Custom"; }

const char* GUI_MapProcTypeToDisplayString(int32_t procType, bool plural) {
    switch (procType) {
    case 0: return plural ? "Processes" : "Process";
    case 1: return plural ? "Services" : "Service";
    case 3: return plural ? "Utility_Processes" : "Utility_Process";
    case 4: return plural ? "Proxies" : "Proxy";
    default: return "???";
    }
}

const char* GUI_MapNodeFailDetTypeToDisplayString(int32_t fdType) {
    static const char* const words[] = {"Unknown", "Enhanced", "Standard"};
    return wordAt(words, 0, fdType, "???");
}

const char* GUI_MapFailDetNetTypeToDisplayString(int32_t netType) {
    switch (netType) {
    case 1: return "Domain";
    case 3: return "Verification";
    case 4: return "Isolation";
    default: return "???";
    }
}

const char* GUI_MapOsTypeToDisplayString(int32_t osType) {
    static const char* const words[] = {"Unix", "NT"};
    return wordAt(words, 0, osType, "???");
}

const char* GUI_MapDSNodeRTStateToDisplayString(int32_t bits) {
    static const char* const words[] = {"Detached", "Detaching", "Attached", "Attaching", "No Response",
                                        "Warning", "Failed"};
    // The lowest set bit wins, so bits 6 (2 and 4) show Detaching. With none of the low seven bits
    // set, the result is <Unknown>.
    for (int i = 0; i < 7; i++)
        if (bits & (1 << i)) return words[i];
    return "<Unknown>";
}

const char* GUI_MapIPAddrStateToDisplayString(int32_t ipState) {
    static const char* const words[] = {"Unknown", "Assigning", "Assigned", "Unassigning", "Unassigned",
                                        "Path Failed", "Failed"};
    return wordAt(words, 0, ipState, "Invalid");
}

const char* GUI_MapNICStateToDisplayString(int32_t nicState) {
    static const char* const words[] = {"Unmanaged", "Unknown", "Alive", "No Response", "Unavailable"};
    return wordAt(words, 0, nicState, "Invalid");
}

const char* GUI_MapNICUsageToDisplayString(int32_t usage) {
    static const char* const words[] = {"Usable", "Standby", "Reserved"};
    return wordAt(words, 1, usage, "Invalid");
}

const char* GUI_MapAliasStateToDisplayString(int32_t stateFlags) {
    // Bit 4 outranks bit 2, which outranks bit 1.
    if (stateFlags & 4) return "Unassigned";
    if (stateFlags & 2) return "Assigned";
    if (stateFlags & 1) return "Assigning";
    return "Unknown";
}

const char* GUI_MapDowntimeEventTypeToDisplayString(int32_t eventType) {
    switch (eventType) {
    case 0: return "Time Summary";
    case 2: return "Resource Failure";
    case 3: return "Shutdown";
    case 4: return "Relocated";
    case 8: return "Node Failure";
    default: return "Unknown";
    }
}

const char* GUI_MapDowntimeCauseToDisplayString(int32_t cause) {
    static const char* const words[] = {"Other",           "OS Failure",      "HW Failure",
                                        "User Error",      "Software Failure", "Software Upgrade",
                                        "Network Failure", "Disk Failure",    "File System Failure",
                                        "Resource Limit",  "Virus",           "Power Failure",
                                        "OS Upgrade"};
    // Causes start at 1 with Other; 0 and values past 13 show Unknown.
    return wordAt(words, 1, cause, "Unknown");
}

const char* GUI_GetDowntimeDurationDisplayString(int64_t seconds) {
    // The result lives in a static buffer that each call overwrites, so copy it before calling
    // again.
    static char buf[48];
    // Under a minute shows whole seconds; larger values show one decimal of the next unit. So 59
    // gives "59 s", 90 gives "1.5 m", 5400 gives "1.5 h" and 86400 gives "1.0 d". Negative values
    // take the seconds branch.
    if (seconds < 60) snprintf(buf, sizeof buf, "%d s", int(seconds));
    else if (seconds < 3600) snprintf(buf, sizeof buf, "%.1f m", double(seconds) / 60.0);
    else if (seconds < 86400) snprintf(buf, sizeof buf, "%.1f h", double(seconds) / 3600.0);
    else snprintf(buf, sizeof buf, "%.1f d", double(seconds) / 86400.0);
    return buf;
}

// ---------------------------------------------------------------------------------------------
// Predicates

bool GUI_ProcStateIsActive(int32_t procState) {
    // By the word table, Running, Stopping, No Response and Starting (3, 5, 6, 7) count as active,
    // while Unknown, Stopped and Failed do not. Other values report a program error and return
    // false.
    switch (procState) {
    case 3:
    case 5:
    case 6:
    case 7: return true;
    case 1:
    case 2:
    case 4: return false;
    default: HC_g_ProgramError("GUI_ProcStateIsActive: bad procState", unit, __LINE__); return false;
    }
}

bool GUI_NodeStateIsActive(int32_t nodeState) {
    // An out-of-range state is reported but still compared, so it returns false. Only 2, Running,
    // is active.
    if (nodeState < 0 || nodeState > 4) HC_g_ProgramError("GUI_NodeStateIsActive: bad nodeState", unit, __LINE__);
    return nodeState == 2;
}

// Restart (4) and Enabling (8) count as enabled, along with bit 1.
bool GUI_RuleStateIsEnabled(int32_t stateFlags) { return (stateFlags & (1 | 4 | 8)) != 0; }

bool GUI_GroupStateIsOnline(int32_t resourceState) {
    // Online Pending, Online and Offline Pending (1-3) count as online; Unknown, Offline and
    // Failed do not.
    return resourceState == 1 || resourceState == 2 || resourceState == 3;
}

// ---------------------------------------------------------------------------------------------
// Bitmaps

const char* GUI_BitmapName(GUI_Bitmap bitmap) {
    switch (bitmap) {
    case GUI_BITMAP_NULL: return "";
    case GUI_BITMAP_UNKNOWN: return "staticBitmap_LIST_BUTTON_UNKNOWN";
    case GUI_BITMAP_STOPPED: return "staticBitmap_LIST_BUTTON_STOPPED";
    case GUI_BITMAP_RUNNING: return "staticBitmap_LIST_BUTTON_RUNNING";
    case GUI_BITMAP_FAILED: return "staticBitmap_LIST_BUTTON_FAILED";
    case GUI_BITMAP_STOPPING: return "staticBitmap_LIST_BUTTON_STOPPING";
    case GUI_BITMAP_NORESPONSE: return "staticBitmap_LIST_BUTTON_NORESPONSE";
    case GUI_BITMAP_STARTING: return "staticBitmap_LIST_BUTTON_STARTING";
    case GUI_BITMAP_AGENT_FAILED: return "staticBitmap_LIST_BUTTON_AGENT_FAILED";
    case GUI_BITMAP_AVAIL_NO_TEST: return "staticBitmap_LIST_BUTTON_AVAIL_NO_TEST";
    case GUI_BITMAP_RULE_WIZ: return "staticBitmap_LIST_BUTTON_RULE_WIZ";
    case GUI_BITMAP_RULE_CUST: return "staticBitmap_LIST_BUTTON_RULE_CUST";
    }
    // Reached only for values outside the enumeration.
    return "";
}

GUI_Bitmap GUI_MapProcStateToDisplayBitmap(int32_t procState) {
    // Same order as the process-state words, indexed by procState - 1.
    static const GUI_Bitmap maps[] = {GUI_BITMAP_UNKNOWN,  GUI_BITMAP_STOPPED,    GUI_BITMAP_RUNNING,
                                      GUI_BITMAP_FAILED,   GUI_BITMAP_STOPPING,   GUI_BITMAP_NORESPONSE,
                                      GUI_BITMAP_STARTING};
    // Out-of-range states report a program error and show the stopped bitmap instead of indexing
    // past the table.
    if (procState < 1 || procState > 7) {
        HC_g_ProgramError("GUI_MapProcStateToDisplayBitmap: Bad procState", unit, __LINE__);
        return GUI_BITMAP_STOPPED;
    }
    return maps[procState - 1];
}

GUI_Bitmap GUI_MapNodeStateToDisplayBitmap(int32_t nodeState) {
    switch (nodeState) {
    case 0:
    case 1: return GUI_BITMAP_STOPPED;
    case 2: return GUI_BITMAP_RUNNING;
    case 3: return GUI_BITMAP_FAILED;
    case 4: return GUI_BITMAP_AGENT_FAILED;
    default: HC_g_ProgramError("Pvt_GetDisplayStateBitmap: Bad nodeState", unit, __LINE__); return GUI_BITMAP_STOPPED;
    }
}

GUI_Bitmap GUI_MapRuleTypeToDisplayBitmap(int32_t ruleType) {
    return ruleType == 2 ? GUI_BITMAP_RULE_WIZ : GUI_BITMAP_RULE_CUST;
}

GUI_Bitmap GUI_MapTrigFlagsToDisplayBitmap(int32_t flags) {
    return (flags & 1) ? GUI_BITMAP_RULE_WIZ : GUI_BITMAP_RULE_CUST;
}

GUI_Bitmap GUI_MapDataSourceStateToDisplayBitmap(int32_t currentAttaches, int32_t maxAttaches) {
    // No attachment shows stopped, up to maxAttaches shows running, and more shows failed. With
    // maxAttaches 2, a count of 0 is stopped, 2 is running and 3 is failed.
    if (currentAttaches < 1) return GUI_BITMAP_STOPPED;
    if (currentAttaches <= maxAttaches) return GUI_BITMAP_RUNNING;
    return GUI_BITMAP_FAILED;
}

GUI_Bitmap GUI_MapDSNodeRTStateToDisplayBitmap(int32_t bits) {
    // Checked in the order 1, then 2 or 8, then 4, 16, 32, 64. Bits 6 show starting because bit 2
    // is tested before bit 4.
    if (bits & 1) return GUI_BITMAP_STOPPED;
    if (bits & (2 | 8)) return GUI_BITMAP_STARTING;
    if (bits & 4) return GUI_BITMAP_RUNNING;
    if (bits & 16) return GUI_BITMAP_NORESPONSE;
    if (bits & 32) return GUI_BITMAP_STOPPING;
    if (bits & 64) return GUI_BITMAP_FAILED;
    return GUI_BITMAP_UNKNOWN;
}

GUI_Bitmap GUI_MapIPAddrStateToDisplayBitmap(int32_t ipState) {
    switch (ipState) {
    case 1:
    case 3: return GUI_BITMAP_STARTING;
    case 2: return GUI_BITMAP_RUNNING;
    case 4: return GUI_BITMAP_STOPPED;
    case 5: return GUI_BITMAP_NORESPONSE;
    case 6: return GUI_BITMAP_FAILED;
    default: return GUI_BITMAP_UNKNOWN;
    }
}

GUI_Bitmap GUI_MapAliasStateToDisplayBitmap(int32_t stateFlags) {
    // Bit 4 is tested first, then 1, then 2, so flags 3 show the stopping bitmap.
    if (stateFlags & 4) return GUI_BITMAP_STOPPED;
    if (stateFlags & 1) return GUI_BITMAP_STOPPING;
    if (stateFlags & 2) return GUI_BITMAP_RUNNING;
    return GUI_BITMAP_UNKNOWN;
}

GUI_Bitmap GUI_MapNICStateToDisplayBitmap(int32_t nicState, int32_t testFlag, const char* testAddr, int32_t kind) {
    bool hasTestAddr = testAddr && testAddr[0] && strcmp(testAddr, "0.0.0.0") != 0;
    switch (nicState) {
    case 0: return GUI_BITMAP_NULL;
    // Alive (2) shows running when a test is enabled with an address or kind is 1, and the no-test
    // bitmap otherwise. No Response (3) shows failed unless untested with a kind other than 1.
    // Unmanaged (0) gets no bitmap.
    case 2: return ((testFlag && hasTestAddr) || kind == 1) ? GUI_BITMAP_RUNNING : GUI_BITMAP_AVAIL_NO_TEST;
    case 3: return (!testFlag && kind != 1) ? GUI_BITMAP_NORESPONSE : GUI_BITMAP_FAILED;
    case 4: return GUI_BITMAP_STOPPED;
    default: return GUI_BITMAP_UNKNOWN;
    }
}

GUI_Bitmap GUI_MapNICStateToDisplayBitmap(const ipm_nicDef* nic) {
    if (!nic) return GUI_BITMAP_UNKNOWN;
    // value1 is passed as the test flag, addr2.addr as the test address and value2 as the kind.
    return GUI_MapNICStateToDisplayBitmap(nic->state, nic->value1, nic->addr2.addr, nic->value2);
}

// ---------------------------------------------------------------------------------------------
// Truncation

namespace {

// Copies up to width characters (width limited to 31) into out; a longer name gets "*" as its last
// kept character.
void truncName(char* out, const char* name, int width) {
    // out must hold at least 32 bytes. For example, "alphabet" with width 5 gives "alph*".
    if (width > 31) width = 31;
    if (width < 0) width = 0;
    if (!name) name = "";
    size_t len = strlen(name);
    size_t keep = len < size_t(width) ? len : size_t(width);
    memcpy(out, name, keep);
    out[keep] = '\0';
    // The keep > 0 guard keeps width 0 from writing before the start of out.
    if (len > size_t(width) && keep > 0) out[keep - 1] = '*';
}

} // namespace

// Each of these functions owns its static buffer, so results of different functions can coexist. A
// second call to the same function overwrites its first result.
const char* GUI_GetNodeIDTruncDisplayString(const char* nodeID, int width) {
    static char buf[32];
    truncName(buf, nodeID, width);
    return buf;
}

const char* GUI_GetUtilProcIDTruncDisplayString(const char* utilProcID, int width) {
    static char buf[32];
    truncName(buf, utilProcID, width);
    return buf;
}

const char* GUI_GetDataSourceIDTruncDisplayString(const char* dataSourceID, int width) {
    static char buf[32];
    truncName(buf, dataSourceID, width);
    return buf;
}

const char* GUI_GetDataSourceTypeIDTruncDisplayString(const char* typeID, int width) {
    static char buf[32];
    truncName(buf, typeID, width);
    return buf;
}

// A null ID gives "". A classWidth of 0 gives the name alone; otherwise the result is
// "class/name", at most 31 + 1 + 31 characters, which fits buf's 64 bytes.
const char* GUI_GetProcIDTruncDisplayString(const rc_procID* procID, int classWidth, int nameWidth) {
    static char buf[64];
    char cls[32], name[32];
    if (!procID) {
        buf[0] = '\0';
        return buf;
    }
    truncName(name, procID->procName, nameWidth);
    if (classWidth == 0) {
        snprintf(buf, sizeof buf, "%s", name);
        return buf;
    }
    truncName(cls, procID->procClass.name, classWidth);
    snprintf(buf, sizeof buf, "%s/%s", cls, name);
    return buf;
}

const char* TruncateString(const char* text) {
    static char buf[16];
    if (!text) text = "";
    // Text of 12 or more characters keeps its first 12 and gains "...", 15 characters in all,
    // which fits the 16-byte buffer. Shorter text is copied whole. Each call overwrites the static
    // buffer.
    if (strlen(text) >= 12) snprintf(buf, sizeof buf, "%.12s...", text);
    else snprintf(buf, sizeof buf, "%s", text);
    return buf;
}

/*
 * Formats fixed-width list rows and checks typed input for the node family's dialogs. Each row is
 * a buffer of blanks into which put writes left-aligned columns. field bounds a record string by
 * its array size and then by a column width, so a record field with no terminator is never read
 * past its end. The filter and label functions use the same radio values. The failure detection
 * helpers turn typed seconds into milliseconds and milliseconds back into display text.
 */
#include "gui_node_rows.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gui_zem_mappings.h"
#include "hc_string.h"

namespace {

std::string field(const char* text, size_t fieldSize, size_t width) {
    // strnlen stops at the array's end when the name fills it with no terminator; e.g. "abcdef"
    // with width 4 gives "abcd".
    size_t n = strnlen(text, fieldSize);
    return std::string(text, n > width ? width : n);
}

void put(char* line, int at, int width, const std::string& text) {
    // The text is already terminated, so its size plus one bounds the read; it is cut to width
    // before the insert.
    HC_String_InsertInField(line, at, width, field(text.c_str(), text.size() + 1, size_t(width)).c_str(),
                            HC_String_AlignLeft);
}

} // namespace

std::string GUI_NodeRowText(const nm_nodeSummary& s) {
    char line[GUI_NODE_ROW_WIDTH + 1];
    HC_String_InitAndFill(line, GUI_NODE_ROW_WIDTH, ' ');
    // The name is bounded to 31 bytes before the display helper shortens it to the 20-column
    // field.
    const std::string name = field(s.node.name, sizeof s.node.name, 31);
    put(line, 0, 20, GUI_GetNodeIDTruncDisplayString(name.c_str(), 20));
    put(line, 21, 13, GUI_MapNodeStateToDisplayString(s.state));
    put(line, 35, 10, GUI_MapNodeTypeToDisplayString(s.nodeType));
    // The OS name and the version are each bounded to 31 bytes and joined by a blank, then put
    // cuts the pair to 16 columns, so a long OS name can hide the version.
    put(line, 47, 16,
        field(s.osName, sizeof s.osName, 31) + " " + field(s.osVersion, sizeof s.osVersion, 31));
    // Exactly GUI_NODE_ROW_WIDTH bytes are taken, so the trailing blank columns stay in the text.
    return std::string(line, GUI_NODE_ROW_WIDTH);
}

const char* GUI_AliasStateWord(int32_t flags) {
    // Tested from 4 down, so when several flags are set the highest one wins: 6 gives
    // "Unassigned".
    if (flags & 4) return "Unassigned";
    if (flags & 2) return "Assigned";
    if (flags & 1) return "Assigning";
    return "";
}

std::string GUI_AliasRowText(const cam_aliasInfo& a) {
    char line[GUI_ALIAS_ROW_WIDTH + 1];
    HC_String_InitAndFill(line, GUI_ALIAS_ROW_WIDTH, ' ');
    put(line, 0, 20, field(a.alias.name, sizeof a.alias.name, 31));
    put(line, 26, 10, GUI_AliasStateWord(a.stateFlags));
    // For an unassigned alias the node column stays blank.
    if (!(a.stateFlags & 4)) put(line, 40, 18, field(a.node.name, sizeof a.node.name, 31));
    return std::string(line, GUI_ALIAS_ROW_WIDTH);
}

GUI_NodeFilterResult GUI_NodeOKForFilter(const nm_nodeSummary& s, int radio) {
    // Two radio values both mean all nodes; any unknown value gives BadRadio rather than a pass or
    // a fail.
    switch (radio) {
    case 20402:
    case 10003:
        return GUI_NodeFilterResult::Pass;
    case 20403:
        return GUI_NodeStateIsActive(s.state) ? GUI_NodeFilterResult::Pass : GUI_NodeFilterResult::Fail;
    case 20404:
        return GUI_NodeStateIsActive(s.state) ? GUI_NodeFilterResult::Fail : GUI_NodeFilterResult::Pass;
    default:
        return GUI_NodeFilterResult::BadRadio;
    }
}

const char* GUI_NodeFilterLabel(int radio) {
    switch (radio) {
    case 20402:
    case 10003:
        return "All Nodes In Domain";
    case 20403:
        return "Available Nodes";
    case 20404:
        return "Unavailable Nodes";
    default:
        return nullptr;
    }
}

QString GUI_FailDetTimeText(int32_t ms) {
    // e.g. 500 gives "500 millisec", 2000 gives " 2 sec" (padded to two places) and 2500 gives
    // "2.50 sec".
    if (ms < 1000) return QString::asprintf("%d millisec", ms);
    if (ms % 1000 == 0) return QString::asprintf("%2d sec", ms / 1000);
    return QString::asprintf("%.2f sec", ms / 1000.0);
}

QString GUI_FailDetPairText(int32_t minDetectMs, int32_t heartbeatMs) {
    return QStringLiteral("%1  /  %2")
        .arg(GUI_FailDetTimeText(minDetectMs), GUI_FailDetTimeText(heartbeatMs));
}

// Seconds as "nnn" or "nnn.nn" to milliseconds (rounded); false for anything else.
static bool secondsToMs(const char* text, int32_t* ms) {
    // Only digits and at most one dot are allowed, with 1 to 9 digits, before strtod parses the
    // whole text: "2.5" gives 2500, ".5" gives 500, and an empty text fails on digits == 0.
    int dots = 0, digits = 0;
    for (const char* p = text; *p; p++) {
        if (*p == '.')
            dots++;
        else if (*p >= '0' && *p <= '9')
            digits++;
        else
            return false;
    }
    if (dots > 1 || digits == 0 || digits > 9) return false;
    *ms = int32_t(std::llround(strtod(text, nullptr) * 1000.0));
    return true;
}

std::string GUI_FailDetCheckCustomTimes(const char* minDetect, const char* heartbeat, int32_t* minMs,
                                        int32_t* hbMs) {
    auto illegal = [](const char* t) {
        return std::string("\"") + TruncateString(t) + "\" is illegal syntax, must be \"nnn\" or \"nnn.nn\".";
    };
    // Checks run in order and only the first problem is reported. E.g. "2" and "0.5" give 2000 and
    // 500 and pass; "0.9" and "0.5" fail the last check because 900 < 1000.
    if (!*minDetect) return "Min Detection Time must be supplied.";
    if (!*heartbeat) return "Heartbeat Interval must be supplied.";
    int32_t mn = 0, hb = 0;
    if (!secondsToMs(minDetect, &mn)) return illegal(minDetect);
    if (!secondsToMs(heartbeat, &hb)) return illegal(heartbeat);
    if (hb < 100) return "Heartbeat Interval must not be less than 100 milliseconds.";
    if (hb > 10000) return "Heartbeat Interval must not be more than 10 seconds.";
    if (mn < 2 * hb) return "Min Detection Time must be greater than (2 * Heartbeat Interval).";
    *minMs = mn;
    *hbMs = hb;
    return {};
}

bool GUI_IsDottedAddress(const char* text) {
    int parts = 0;
    const char* p = text;
    while (true) {
        int value = 0, digits = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p - '0');
            // The digit count is checked before the value can grow, so a long run of digits stops
            // at the fourth.
            if (++digits > 3) return false;
            p++;
        }
        if (digits == 0 || value > 255) return false;
        parts++;
        if (*p == '\0') return parts == 4;
        if (*p != '.' || parts == 4) return false;
        p++;
    }
}

bool GUI_FailDetAddrIsSet(const rc_inetAddr& a) {
    const std::string s = field(a.addr, sizeof a.addr, 16);
    // At most 16 bytes are read; an empty address or FDM_ADDR_NOT_SET counts as unset.
    return !s.empty() && s != FDM_ADDR_NOT_SET;
}

std::string GUI_FailDetPathText(const fdm_addrInfo& p) {
    char line[50];
    // Fills 49 blanks in the 50-byte buffer, and the result takes exactly those 49.
    HC_String_InitAndFill(line, 49, ' ');
    put(line, 0, 12, GUI_MapFailDetNetTypeToDisplayString(p.netType));
    put(line, 14, 17,
        GUI_FailDetAddrIsSet(p.addr) ? field(p.addr.addr, sizeof p.addr.addr, 16) : "<Not Set>");
    // Only the destination's fallback word depends on the network type.
    const char* unset = p.netType == FDM_NET_ISOLATION ? "<Not Used>" : "<Multicast>";
    put(line, 32, 17, GUI_FailDetAddrIsSet(p.addr2) ? field(p.addr2.addr, sizeof p.addr2.addr, 16) : unset);
    return std::string(line, 49);
}

/*
 * Builds the fixed-width row texts for the address and NIC lists by blank-filling a line and
 * inserting each value, cut to its column. Also maps the NIC console's filter words to state and
 * usage values for its filter test.
 */
#include "gui_network_rows.h"

#include <cctype>
#include <cstring>

#include "gui_zem_mappings.h"
#include "hc_string.h"

namespace {

// Copies text up to its first NUL or fieldSize bytes, whichever comes first, then cuts it to
// width. A name that fills its record field with no NUL still stays in bounds.
std::string field(const char* text, size_t fieldSize, size_t width) {
    size_t n = strnlen(text, fieldSize);
    return std::string(text, n > width ? width : n);
}

// field cuts the text again to the column width, so a 31-character name put at width 20 keeps its
// first 20 characters.
void put(char* line, int at, int width, const std::string& text,
         hc_String_InsertFieldAlignment align = HC_String_AlignLeft) {
    HC_String_InsertInField(line, at, width, field(text.c_str(), text.size() + 1, size_t(width)).c_str(),
                            align);
}

} // namespace

std::string GUI_IPAddrRowText(const ipm_ipSummary& s) {
    char line[GUI_IPADDR_ROW_WIDTH + 1];
    HC_String_InitAndFill(line, GUI_IPADDR_ROW_WIDTH, ' ');
    put(line, 0, 20, field(s.ip.name, sizeof s.ip.name, 31));
    put(line, 21, 12, GUI_MapIPAddrStateToDisplayString(s.state));
    // A released address has no node or interface, so those columns stay blank.
    if (s.state != IPM_ADDR_RELEASED) {
        put(line, 35, 16, field(s.node.name, sizeof s.node.name, 31));
        put(line, 52, 20, field(s.interface.name, sizeof s.interface.name, 31), HC_String_AlignCentred);
    }
    return std::string(line, GUI_IPADDR_ROW_WIDTH);
}

std::string GUI_NICRowText(const ipm_nicDef& n) {
    char line[GUI_NIC_ROW_WIDTH + 1];
    HC_String_InitAndFill(line, GUI_NIC_ROW_WIDTH, ' ');
    put(line, 0, 16, field(n.target.interface.name, sizeof n.target.interface.name, 31));
    put(line, 17, 17, field(n.target.node.name, sizeof n.target.node.name, 31));
    put(line, 35, 6, ipm_nicHasBaseAddr(&n) ? "Y" : "N");
    put(line, 42, 12, GUI_MapNICStateToDisplayString(n.state));
    put(line, 56, 12, GUI_MapNICUsageToDisplayString(n.usage));
    put(line, 68, 20, field(n.group.name, sizeof n.group.name, 31));
    return std::string(line, GUI_NIC_ROW_WIDTH);
}

int32_t GUI_NICStateForFilterWord(const char* word) {
    // Parallel to GUI_NICStateFilterWords: index 0 ("All States") maps to -1, which keeps every
    // NIC.
    static const int32_t states[] = {
        -1, IPM_NIC_ALIVE, IPM_NIC_UNMANAGED, IPM_NIC_UNKNOWN, IPM_NIC_NO_RESPONSE, IPM_NIC_UNAVAILABLE};
    for (size_t i = 0; word && i < std::size(GUI_NICStateFilterWords); i++)
        if (strcmp(word, GUI_NICStateFilterWords[i]) == 0) return states[i];
    return -1;
}

int32_t GUI_NICUsageForFilterWord(const char* word) {
    // Starts at 1 so "All Usage" gives -1. A matched word returns its own index as the usage, e.g.
    // "Standby" gives 2.
    for (size_t i = 1; word && i < std::size(GUI_NICUsageFilterWords); i++)
        if (strcmp(word, GUI_NICUsageFilterWords[i]) == 0) return int32_t(i);
    return -1;
}

bool GUI_NICPassesFilter(const ipm_nicDef& n, int kind, const char* word) {
    if (kind == GUI_NIC_FILTER_STATE) {
        const int32_t s = GUI_NICStateForFilterWord(word);
        return s < 0 || n.state == s;
    }
    if (kind == GUI_NIC_FILTER_USAGE) {
        const int32_t u = GUI_NICUsageForFilterWord(word);
        return u < 0 || n.usage == u;
    }
    // Any other kind, node or group included, passes every NIC here.
    return true;
}

std::string GUI_CheckMACAddress(const char* text) {
    const size_t n = strlen(text);
    if (n == 0) return {};
    // The character check runs first, so "12345G" gets the non-hexadecimal message rather than the
    // length one.
    for (size_t i = 0; i < n; i++)
        if (!isxdigit(static_cast<unsigned char>(text[i])))
            return "MAC Address contains a non Hexidecimal character.";
    if (n != 12) return "MAC Address must be 12 characters in length.";
    return {};
}

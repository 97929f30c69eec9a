// Texts of the network family's list rows and the checks its windows share: managed IP address
// rows, NIC rows, the NIC console's filters and the address dialog's field checks.
#pragma once

#include <cstdint>
#include <string>

#include "ipm_records.h"

// An address row: address (20) at 0, state word (12) at 21, and for a state other than
// unassigned (4) the node (16) at 35 and the interface (20, centred) at 52, in 77 blanks.
inline constexpr int GUI_IPADDR_ROW_WIDTH = 77;
std::string GUI_IPAddrRowText(const ipm_ipSummary& s);

// A NIC row: interface (16) at 0, node (17) at 17, "Y"/"N" (6) at 35 (the NIC is plumbed: it has
// a base address), state word (12) at 42, usage word (12) at 56, NIC group (20) at 68, in 94
// blanks, all left-aligned.
inline constexpr int GUI_NIC_ROW_WIDTH = 94;
std::string GUI_NICRowText(const ipm_nicDef& n);

// Filter kinds of the NIC console (its radio values).
enum : int {
    GUI_NIC_FILTER_NODE = 29501,
    GUI_NIC_FILTER_GROUP = 29502,
    GUI_NIC_FILTER_STATE = 29503,
    GUI_NIC_FILTER_USAGE = 29504,
};
// The fixed value lists of the state and usage filters, first entry keeping all.
inline constexpr const char* GUI_NICStateFilterWords[] = {"All States", "Alive",       "Unmanaged",
                                                          "Unknown",    "No Response", "Unavailable"};
inline constexpr const char* GUI_NICUsageFilterWords[] = {"All Usage", "Usable", "Standby", "Reserved"};
// The state or usage a value of those lists stands for; -1 for the first entry (keep all) and for
// a word not in the list.
int32_t GUI_NICStateForFilterWord(const char* word);
int32_t GUI_NICUsageForFilterWord(const char* word);
// True when the NIC passes a state or usage filter with that value word.
bool GUI_NICPassesFilter(const ipm_nicDef& n, int kind, const char* word);

// Checks a MAC address as typed: empty, or exactly 12 hexadecimal characters. Returns the message
// to show (without "ERROR: ") or an empty text.
std::string GUI_CheckMACAddress(const char* text);

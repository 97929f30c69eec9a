// Texts of the node family's list rows and the checks its dialogs share: node and alias rows,
// failure detection times and paths, dotted addresses.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

#include "cam_records.h"
#include "fdm_records.h"
#include "nm_records.h"

// A node row: name (20) at 0, state (13) at 21, type (10) at 35, "<os> <version>" (16) at 47, in
// a line of 67 blanks.
inline constexpr int GUI_NODE_ROW_WIDTH = 67;
std::string GUI_NodeRowText(const nm_nodeSummary& s);
// An alias row: alias (20) at 0, state word (10) at 26, and for an alias that is not unassigned
// the node (18) at 40, in a line of 62 blanks.
inline constexpr int GUI_ALIAS_ROW_WIDTH = 62;
std::string GUI_AliasRowText(const cam_aliasInfo& a);
// "Unassigned" (flag 4), else "Assigned" (2), else "Assigning" (1), else "".
const char* GUI_AliasStateWord(int32_t flags);

// Node filters of the node console: 20402 (or 10003) all, 20403 running, 20404 the others.
enum class GUI_NodeFilterResult { Pass, Fail, BadRadio };
GUI_NodeFilterResult GUI_NodeOKForFilter(const nm_nodeSummary& s, int radio);
// "All Nodes In Domain", "Available Nodes", "Unavailable Nodes"; null for another value.
const char* GUI_NodeFilterLabel(int radio);

// Failure detection times (milliseconds): "%d millisec" below a second, "%2d sec" for whole
// seconds, "%.2f sec" otherwise; a pair "<min detection>  /  <heartbeat>".
QString GUI_FailDetTimeText(int32_t ms);
QString GUI_FailDetPairText(int32_t minDetectMs, int32_t heartbeatMs);

// The pairs offered when the domain's settings carry none (min detection, heartbeat).
struct GUI_FailDetTimePair {
    int32_t minDetect;
    int32_t heartbeat;
};
inline constexpr GUI_FailDetTimePair GUI_FailDetDefaultPairs[] = {
    {1000, 250}, {2000, 500}, {5000, 1000}, {10000, 2000}, {20000, 5000}, {30000, 10000},
};

// Checks the custom times as typed (seconds). Returns the message to show (without "ERROR: ") or
// an empty text with the milliseconds set.
std::string GUI_FailDetCheckCustomTimes(const char* minDetect, const char* heartbeat, int32_t* minMs,
                                        int32_t* hbMs);

// True for "a.b.c.d" with four decimal parts of at most 255.
bool GUI_IsDottedAddress(const char* text);

// A failure detection path row: network type (12) at 0, source (17) at 14, destination (17) at 32.
// An unset source shows "<Not Set>"; an unset destination "<Multicast>", or "<Not Used>" on an
// isolation network.
std::string GUI_FailDetPathText(const fdm_addrInfo& p);
bool GUI_FailDetAddrIsSet(const rc_inetAddr& a);

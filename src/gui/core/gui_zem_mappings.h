// Display mappings shared by every window and by zrctl: the words and list bitmaps shown for
// states, types and flags, and the truncated names of fixed-width columns.
//
// Word functions return constant texts ("???" for values outside their table unless stated).
// Truncation functions return a static buffer that the next call of the same function overwrites.
// Bad values that are programming errors are reported through HC_g_ProgramError.
#pragma once

#include <cstdint>

#include "rc_records.h"

struct ipm_nicDef;

// ---------------------------------------------------------------------------------------------
// Words

const char* GUI_MapProcStateToDisplayString(int32_t procState);
const char* GUI_MapNodeStateToDisplayString(int32_t nodeState);
const char* GUI_MapNodeTypeToDisplayString(int32_t nodeType);
// Resource group state; "Internal error" outside 0..5.
const char* GUI_MapRGStateToDisplayString(int32_t resourceState);
// Rule enable bits: 1 "Enabled", else 4 "Restart", else 8 "Enabling", else "Disabled".
const char* GUI_MapRuleStateToDisplayString(int32_t stateFlags);
const char* GUI_MapRuleTypeToDisplayString(int32_t ruleType);
// Bit 1 set "Availability", else "Custom".
const char* GUI_MapTrigFlagsToDisplayString(int32_t flags);
const char* GUI_MapProcTypeToDisplayString(int32_t procType, bool plural = false);
const char* GUI_MapNodeFailDetTypeToDisplayString(int32_t fdType);
const char* GUI_MapFailDetNetTypeToDisplayString(int32_t netType);
const char* GUI_MapOsTypeToDisplayString(int32_t osType);
// Data source run-time bits on a node, first set bit wins; "<Unknown>" when none is set.
const char* GUI_MapDSNodeRTStateToDisplayString(int32_t bits);

// Words of the list rows of the managed IP, NIC and alias consoles ("Invalid" outside the tables).
const char* GUI_MapIPAddrStateToDisplayString(int32_t ipState);
const char* GUI_MapNICStateToDisplayString(int32_t nicState);
const char* GUI_MapNICUsageToDisplayString(int32_t usage);
// Alias state bits: 4 "Unassigned", else 2 "Assigned", else 1 "Assigning", else "Unknown".
const char* GUI_MapAliasStateToDisplayString(int32_t stateFlags);

// Availability tracking: the row word of a downtime event type ("Time Summary", "Resource
// Failure", "Shutdown", "Relocated", "Node Failure", else "Unknown"), the cause word (1..13,
// else "Unknown"), and the row duration text ("%d s", "%.1f m", "%.1f h", "%.1f d").
const char* GUI_MapDowntimeEventTypeToDisplayString(int32_t eventType);
const char* GUI_MapDowntimeCauseToDisplayString(int32_t cause);
const char* GUI_GetDowntimeDurationDisplayString(int64_t seconds);

// ---------------------------------------------------------------------------------------------
// Predicates

bool GUI_ProcStateIsActive(int32_t procState);   // 3, 5, 6, 7
bool GUI_NodeStateIsActive(int32_t nodeState);   // 2 only
bool GUI_RuleStateIsEnabled(int32_t stateFlags); // any of the bits 1, 4, 8
bool GUI_GroupStateIsOnline(int32_t resourceState); // 1, 2, 3

// ---------------------------------------------------------------------------------------------
// List bitmaps: the named static bitmaps of the list rows.

enum GUI_Bitmap : int32_t {
    GUI_BITMAP_NULL = 0,
    GUI_BITMAP_UNKNOWN,
    GUI_BITMAP_STOPPED,
    GUI_BITMAP_RUNNING,
    GUI_BITMAP_FAILED,
    GUI_BITMAP_STOPPING,
    GUI_BITMAP_NORESPONSE,
    GUI_BITMAP_STARTING,
    GUI_BITMAP_AGENT_FAILED,
    GUI_BITMAP_AVAIL_NO_TEST,
    GUI_BITMAP_RULE_WIZ,
    GUI_BITMAP_RULE_CUST,
};

// "staticBitmap_LIST_BUTTON_RUNNING" and so on; "" for GUI_BITMAP_NULL.
const char* GUI_BitmapName(GUI_Bitmap bitmap);

GUI_Bitmap GUI_MapProcStateToDisplayBitmap(int32_t procState);
GUI_Bitmap GUI_MapNodeStateToDisplayBitmap(int32_t nodeState);
GUI_Bitmap GUI_MapRuleTypeToDisplayBitmap(int32_t ruleType);
GUI_Bitmap GUI_MapTrigFlagsToDisplayBitmap(int32_t flags);
GUI_Bitmap GUI_MapDataSourceStateToDisplayBitmap(int32_t currentAttaches, int32_t maxAttaches);
GUI_Bitmap GUI_MapDSNodeRTStateToDisplayBitmap(int32_t bits);
GUI_Bitmap GUI_MapIPAddrStateToDisplayBitmap(int32_t ipState);
GUI_Bitmap GUI_MapAliasStateToDisplayBitmap(int32_t stateFlags);
// The NIC bitmap from its state, test flag, test address and kind field.
GUI_Bitmap GUI_MapNICStateToDisplayBitmap(int32_t nicState, int32_t testFlag, const char* testAddr, int32_t kind);
// The same for a NIC record: the test flag is the first of its four values, the test address its
// second address and the kind its value after the MAC address.
GUI_Bitmap GUI_MapNICStateToDisplayBitmap(const ipm_nicDef* nic);

// ---------------------------------------------------------------------------------------------
// Truncated names for fixed-width columns. The width is limited to 31; a longer name is cut to
// width characters and its last kept character becomes "*".

const char* GUI_GetNodeIDTruncDisplayString(const char* nodeID, int width);
const char* GUI_GetUtilProcIDTruncDisplayString(const char* utilProcID, int width);
const char* GUI_GetDataSourceIDTruncDisplayString(const char* dataSourceID, int width);
const char* GUI_GetDataSourceTypeIDTruncDisplayString(const char* typeID, int width);
// "%s/%s" of the truncated class and name; the name alone when classWidth is 0.
const char* GUI_GetProcIDTruncDisplayString(const rc_procID* procID, int classWidth, int nameWidth);
// The first 12 characters followed by "..." when the text has 12 or more characters.
const char* TruncateString(const char* text);

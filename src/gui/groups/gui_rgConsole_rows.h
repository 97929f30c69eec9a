// What the resource group console shows for one group: the row text, the state bitmap and the
// filter, as functions of the rule summary alone.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "rm_records.h"

inline constexpr int GUI_RG_ROW_WIDTH = 74;
inline constexpr int32_t GUI_RG_FILTER_ALL = 20012;
inline constexpr int32_t GUI_RG_FILTER_ONLINE = 20013;
inline constexpr int32_t GUI_RG_FILTER_NOT_ONLINE = 20014;
inline constexpr int32_t GUI_RADIO_NONE_SELECTED = 10003;
inline constexpr int32_t GUI_RULE_TYPE_CUSTOM = 1;
inline constexpr int32_t GUI_RULE_TYPE_AVAIL = 2;
inline constexpr int32_t GUI_RULE_TYPE_XRPLUS = 3;

// The 74-character row: name (15, a longer one cut with "*" as its 15th character), state word
// (15; "Error" for a disabled group that is not XR+), "XR+" / "Y" / "N" centred in 5, the current
// node centred in 14, the start time without its weekday (15) or "<Never Started>".
std::string GUI_RGRowText(const rum_ruleSummary& s);

// The row's state bitmap.
class UIConv_StaticBitmap_c;
const UIConv_StaticBitmap_c* GUI_RGRowBitmap(const rum_ruleSummary& s);

enum class GUI_RGFilterResult { Pass, Fail, BadRadio };
// nodeFilter: the node id of the chosen node row ("" for "All Nodes" or no row).
GUI_RGFilterResult GUI_RGRuleOKForFilter(const rum_ruleSummary& s, int32_t radioValue,
                                         const char* nodeFilter);

// Groups of this console: availability rules and XR+ service groups.
inline bool GUI_RGIsGroup(const rum_ruleSummary& s) {
    return s.ruleType == GUI_RULE_TYPE_AVAIL || s.ruleType == GUI_RULE_TYPE_XRPLUS;
}
inline bool GUI_RGIsXRPlus(const rum_ruleSummary& s) {
    return s.ruleType == GUI_RULE_TYPE_XRPLUS;
}

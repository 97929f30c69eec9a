// Rule manager records: rules, rule folders, rule summaries and user-defined messages.
#pragma once

#include <cstdint>

#include "rc_records.h"
#include "zem_error.h"
#include "zr_reqtable.h"
#include "zr_wire.h"

// Component under which the rule manager takes requests (its messages arrive under 3 or 99).
inline constexpr int32_t RUM_COMPONENT = 3;

// Rule types.
enum rum_ruleType : int32_t {
    RUM_RULE_CUSTOM = 1,   // custom rule, folder "main"
    RUM_RULE_AVAIL = 2,    // availability rule, shown as a resource group
    RUM_RULE_XRSERVICE = 3 // XR+ service group: listed, can only be deleted
};

// Rule state flags of a summary; none of them set means disabled.
enum : int32_t {
    RUM_STATE_ENABLED = 1,
    RUM_STATE_RESTARTING = 4,
    RUM_STATE_ENABLING = 8,
};

// Resource group states.
enum rc_resourceState_t : int32_t {
    RC_RES_UNKNOWN = 0,
    RC_RES_ONLINE_PENDING = 1,
    RC_RES_ONLINE = 2,
    RC_RES_OFFLINE_PENDING = 3,
    RC_RES_OFFLINE = 4,
    RC_RES_FAILED = 5,
};

// A rule counts as enabled when any of its three state bits is set.
inline bool rum_ruleIsEnabled(int32_t stateFlags) {
    return (stateFlags & (RUM_STATE_ENABLED | RUM_STATE_RESTARTING | RUM_STATE_ENABLING)) != 0;
}
// The state bit a display shows: tested in the order 1, 4, 8; 0 when disabled.
inline int32_t rum_ruleDisplayState(int32_t stateFlags) {
    if (stateFlags & RUM_STATE_ENABLED) return RUM_STATE_ENABLED;
    if (stateFlags & RUM_STATE_RESTARTING) return RUM_STATE_RESTARTING;
    if (stateFlags & RUM_STATE_ENABLING) return RUM_STATE_ENABLING;
    return 0;
}
// On-line pending, on-line and off-line pending count as on-line.
inline bool rc_resourceIsOnline(int32_t state) {
    return state == RC_RES_ONLINE_PENDING || state == RC_RES_ONLINE || state == RC_RES_OFFLINE_PENDING;
}

struct rum_ruleID {
    char name[32];
};
ZR_LAYOUT(rum_ruleID, Text<32, &S::name>)

struct rum_ruleFolderID {
    char name[32];
};
ZR_LAYOUT(rum_ruleFolderID, Text<32, &S::name>)

struct rum_ruleFolderDef {
    char description[64];
};
ZR_LAYOUT(rum_ruleFolderDef, Text<64, &S::description>)

struct rum_ruleFolderSummary {
    rum_ruleFolderID folder;
    char description[64];
};
ZR_LAYOUT(rum_ruleFolderSummary, Rec<&S::folder>, Text<64, &S::description>)

// The triggers of a rule: int16 count, then the monitor identifiers.
struct rum_monitorList {
    uint16_t count;
    rc_monitorID* monitors;
};
ZR_LAYOUT(rum_monitorList, Arr16<&S::count, &S::monitors>)

struct rum_ruleDef {
    char text64[64];  // sent empty by the console
    int32_t ruleType; // rum_ruleType
    rum_ruleFolderID folder;
    char* ruleText; // NUL-terminated on the wire, any length
    rum_monitorList triggers;
    // Filled by the agent; sent back as received, or zero when creating.
    char timeText[26]; // ctime-style
    int32_t values1[5];
    char text32[32];
    int32_t values2[3];
};
ZR_LAYOUT(rum_ruleDef, Text<64, &S::text64>, I32<&S::ruleType>, Rec<&S::folder>, Str<&S::ruleText>,
          Rec<&S::triggers>, Text<26, &S::timeText>, Fixed<&S::values1>, Text<32, &S::text32>,
          Fixed<&S::values2>)

struct rum_ruleSummary {
    rum_ruleID rule;
    rum_ruleFolderID folder;
    char text64[64];
    int32_t stateFlags;    // RUM_STATE_ bits
    int32_t ruleType;      // rum_ruleType
    int32_t resourceState; // rc_resourceState_t
    int32_t flag;          // shown as Y when 1, N otherwise
    int32_t startTime;     // seconds since the epoch; 0 when never started
    int32_t value;
    char node[32]; // where the group currently runs
};
static_assert(sizeof(rum_ruleSummary) == 184);
ZR_LAYOUT(rum_ruleSummary, Rec<&S::rule>, Rec<&S::folder>, Text<64, &S::text64>, I32<&S::stateFlags>,
          I32<&S::ruleType>, I32<&S::resourceState>, I32<&S::flag>, I32<&S::startTime>, I32<&S::value>,
          Text<32, &S::node>)

struct rum_ruleRT {
    rc_nodeID node;
    int32_t value;
};
ZR_LAYOUT(rum_ruleRT, Rec<&S::node>, I32<&S::value>)

struct rum_userDefAsyncMsg {
    char text1[32];
    char text2[32];
    char text3[32];
    char* message; // NUL-terminated on the wire
};
ZR_LAYOUT(rum_userDefAsyncMsg, Text<32, &S::text1>, Text<32, &S::text2>, Text<32, &S::text3>,
          Str<&S::message>)

// Client-side error codes: 6000 + index.
extern const zem_msgTable RUM_message_table;
enum : int32_t {
    RUMERR_RULE_NOT_RUNNING = 6000,
    RUMERR_RULE_RUNNING = 6001,
    RUMERR_NO_TRIGGERS_ENABLE = 6011,
};

// Request numbers (component 3).
enum : int32_t {
    RUM_REQ_CREATE_RULE_FOLDER = 1,
    RUM_REQ_DELETE_RULE_FOLDER = 2,
    RUM_REQ_CREATE_RULE = 4,
    RUM_REQ_DELETE_RULE = 5,
    RUM_REQ_MODIFY_RULE = 6,
    RUM_REQ_GET_RULE_DEF = 7,
    RUM_REQ_LIST_RULES = 8,
    RUM_REQ_GET_RULE_RT = 9,
    RUM_REQ_ACTIVATE_RULE = 10,
    RUM_REQ_DEACTIVATE_RULE = 11,
    RUM_REQ_GET_RULE_LOCK = 14,
    RUM_REQ_RELEASE_RULE_LOCK = 15,
    RUM_REQ_VERIFY_RULE = 16,
    RUM_REQ_CREATE_AVAIL_RULE = 19,
    RUM_REQ_MODIFY_AVAIL_RULE = 20,
    RUM_REQ_RUN_TARGET_SCRIPT = 21,
    RUM_REQ_SET_RULE_RT = 23,
    RUM_REQ_ENABLE_RULE_MONITORING = 24,
    RUM_REQ_DISABLE_RULE_MONITORING = 25,
    RUM_REQ_BRING_GROUP_ONLINE = 26,
    RUM_REQ_TAKE_GROUP_OFFLINE = 27,
    RUM_REQ_RELOCATE_GROUP = 28,
    RUM_REQ_SEND_USER_DEF_ASYNC_MSG = 30,
    RUM_REQ_NODE_UP = 31,
    RUM_REQ_NODE_DOWN = 32,
};

// Asynchronous message numbers.
enum : int32_t {
    RUM_MSG_RULE_STATE = 17,
    RUM_MSG_TRACE = 18,
    RUM_MSG_USER_DEF_ASYNC = 29,
};

inline constexpr zr_requestName rum_requestNames[] = {
    {RUM_REQ_CREATE_RULE_FOLDER, "rum_CreateRuleFolder"},
    {RUM_REQ_DELETE_RULE_FOLDER, "rum_DeleteRuleFolder"},
    {RUM_REQ_CREATE_RULE, "rum_CreateRule"},
    {RUM_REQ_DELETE_RULE, "rum_DeleteRule"},
    {RUM_REQ_MODIFY_RULE, "rum_ModifyRule"},
    {RUM_REQ_GET_RULE_DEF, "rum_GetRuleDef"},
    {RUM_REQ_LIST_RULES, "rum_ListRules"},
    {RUM_REQ_GET_RULE_RT, "rum_GetRuleRT"},
    {RUM_REQ_ACTIVATE_RULE, "rum_ActivateRule"},
    {RUM_REQ_DEACTIVATE_RULE, "rum_DeactivateRule"},
    {RUM_REQ_GET_RULE_LOCK, "rum_GetRuleLock"},
    {RUM_REQ_RELEASE_RULE_LOCK, "rum_ReleaseRuleLock"},
    {RUM_REQ_VERIFY_RULE, "rum_VerifyRule"},
    {RUM_REQ_CREATE_AVAIL_RULE, "rum_CreateAvailRule"},
    {RUM_REQ_MODIFY_AVAIL_RULE, "rum_ModifyAvailRule"},
    {RUM_REQ_RUN_TARGET_SCRIPT, "rum_RunTargetScript"},
    {RUM_REQ_SET_RULE_RT, "rum_SetRuleRt"},
    {RUM_REQ_ENABLE_RULE_MONITORING, "rum_EnableRuleMonitoring"},
    {RUM_REQ_DISABLE_RULE_MONITORING, "rum_DisableRuleMonitoring"},
    {RUM_REQ_BRING_GROUP_ONLINE, "rum_BringGroupOnline"},
    {RUM_REQ_TAKE_GROUP_OFFLINE, "rum_TakeGroupOffline"},
    {RUM_REQ_RELOCATE_GROUP, "rum_RelocateGroup"},
    {RUM_REQ_SEND_USER_DEF_ASYNC_MSG, "rum_SendUserDefAsyncMsg"},
    {RUM_REQ_NODE_UP, "rum_NodeUp"},
    {RUM_REQ_NODE_DOWN, "rum_NodeDown"},
};

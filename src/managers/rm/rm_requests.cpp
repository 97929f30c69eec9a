// Rule manager request functions and message table.
#include "rm.h"

#include "upm_call.h"

// Unit name passed, together with the caller's __LINE__, to every request made from this file,
// including the awaited list call that does not go through RUM_CALL.
static const char* const zem_unit = "rm_requests";

namespace {
// Position fixes the code: entry i is code 6000 + i, so "Rule is not running" is 6000 and the
// sixteenth entry, "Resource Group is already Offline", is 6015. New texts belong at the end, or
// every later code shifts.
const char* const rumTexts[] = {
    "Rule is not running",
    "Rule is running",
    "Unable to move rule",
    "No Rule Interpreters Found",
    "The rule is in the process of enabling",
    "No Triggers are Defined for the Rule",
    "No Rule Text was Supplied",
    "No Folder Supplied",
    "Rule lock is already in use.",
    "Not owner of rule lock.",
    "Could not find rule in DB while trying to notify GUI",
    "A rule without triggers can not be enabled.",
    "Monitoring is already Enabled",
    "Monitoring is already Disabled",
    "Resource Group is already Online",
    "Resource Group is already Offline",
};
} // namespace

// The count is computed from the array, 16 here, so adding a text needs no edit on this line.
const zem_msgTable RUM_message_table = {6000, rumTexts, sizeof rumTexts / sizeof rumTexts[0]};

using namespace zr::call;

// Expands to a request on RUM_COMPONENT that names a variable err without declaring it. It
// therefore compiles only inside a function with a zemError* parameter called err, as every
// function below has.
#define RUM_CALL(req, inputs, outputs) request(RUM_COMPONENT, (req), inputs, outputs, err, zem_unit, __LINE__)

int rum_CreateRuleFolder(rum_ruleFolderID* folder, rum_ruleFolderDef* def, zemError* err) {
    // Both pointers are dereferenced to build the inputs, so neither may be null. The folder ID
    // goes first, then the definition.
    return RUM_CALL(RUM_REQ_CREATE_RULE_FOLDER, in(*folder, *def), none());
}

int rum_DeleteRuleFolder(rum_ruleFolderID* folder, zemError* err) {
    return RUM_CALL(RUM_REQ_DELETE_RULE_FOLDER, in(*folder), none());
}

int rum_CreateRule(rum_ruleID* rule, rum_ruleDef* def, zemError* err) {
    return RUM_CALL(RUM_REQ_CREATE_RULE, in(*rule, *def), none());
}

int rum_DeleteRule(rum_ruleID* rule, zemError* err) {
    return RUM_CALL(RUM_REQ_DELETE_RULE, in(*rule), none());
}

int rum_ModifyRule(rum_ruleID* rule, rum_ruleDef* def, zemError* err) {
    return RUM_CALL(RUM_REQ_MODIFY_RULE, in(*rule, *def), none());
}

int rum_GetRuleDef(rum_ruleID* rule, rum_ruleDef** def, zemError* err) {
    // The rule ID is sent by value, and one decoded rum_ruleDef comes back through def.
    return RUM_CALL(RUM_REQ_GET_RULE_DEF, in(*rule), one(def));
}

int rum_ListRules(rum_ruleFolderID* folder, int32_t* count, rum_ruleSummary** rules, zemError* err) {
    // list() receives both the number of summaries and their array.
    return RUM_CALL(RUM_REQ_LIST_RULES, in(*folder), list(count, rules));
}

// Sends the same request number and folder input as rum_ListRules, but hands the rum_ruleSummary
// records to done instead of returning them. done is moved in, and ticket is an out value. The
// unit and line are passed explicitly because this call bypasses RUM_CALL.
int rum_ListRulesAwaited(rum_ruleFolderID* folder, rum_ruleListDone done, uint64_t* ticket, zemError* err) {
    return requestAwaitedList<rum_ruleSummary>(RUM_COMPONENT, RUM_REQ_LIST_RULES, in(*folder),
                                               std::move(done), ticket, err, zem_unit, __LINE__);
}

int rum_GetRuleRT(rum_ruleID* rule, rum_ruleRT** rt, zemError* err) {
    return RUM_CALL(RUM_REQ_GET_RULE_RT, in(*rule), one(rt));
}

int rum_ActivateRule(rum_ruleID* rule, rc_nodeID* node, zemError* err) {
    return RUM_CALL(RUM_REQ_ACTIVATE_RULE, in(*rule, *node), none());
}

int rum_DeactivateRule(rum_ruleID* rule, zemError* err) {
    return RUM_CALL(RUM_REQ_DEACTIVATE_RULE, in(*rule), none());
}

// The lock value is sent as a plain int32 with no reply payload. rum_ReleaseRuleLock sends the
// same kind of value under its own request number.
int rum_GetRuleLock(int32_t lockValue, zemError* err) {
    return RUM_CALL(RUM_REQ_GET_RULE_LOCK, in(lockValue), none());
}

int rum_ReleaseRuleLock(int32_t lockValue, zemError* err) {
    return RUM_CALL(RUM_REQ_RELEASE_RULE_LOCK, in(lockValue), none());
}

int rum_VerifyRule(rc_ruleID* rule, int32_t triggerCount, rc_monitorID* triggers, const char* ruleText,
                   int32_t mode, char** report, zemError* err) {
    // Value-initialised so that any field not set below is zero.
    rum_verifyRuleArgs args{};
    args.rule = *rule;
    // A negative count is sent as 0, so -3 becomes 0 while 5 stays 5. This keeps the unsigned
    // field from wrapping to a huge value.
    args.triggerCount = triggerCount > 0 ? uint32_t(triggerCount) : 0;
    args.triggers = triggers;
    // The field is a non-const char*, but this function writes nothing through it.
    args.ruleText = const_cast<char*>(ruleText);
    args.mode = mode;
    // The reply is a text report written to *report.
    return RUM_CALL(RUM_REQ_VERIFY_RULE, in(args), text(report));
}

int rum_CreateAvailRule(rum_ruleID* rule, rum_ruleDef* def, zemError* err) {
    return RUM_CALL(RUM_REQ_CREATE_AVAIL_RULE, in(*rule, *def), none());
}

int rum_ModifyAvailRule(rum_ruleID* rule, rum_ruleDef* def, zemError* err) {
    return RUM_CALL(RUM_REQ_MODIFY_AVAIL_RULE, in(*rule, *def), none());
}

int rum_RunTargetScript(const char* script, rc_ruleID* rule, rc_nodeID* node, int32_t* result,
                        zemError* err) {
    // The script goes as the caller's pointer rather than through a fixed-size text, and the reply
    // value lands in *result.
    return RUM_CALL(RUM_REQ_RUN_TARGET_SCRIPT, in(script, *rule, *node), value(result));
}

int rum_SetRuleRt(rum_ruleFolderID* folder, rum_ruleID* rule, int32_t value1, int32_t value2,
                  const char* msgText, int32_t value3, zemError* err) {
    // Inputs travel in parameter order: folder, rule, value1, value2, msgText, value3.
    return RUM_CALL(RUM_REQ_SET_RULE_RT, in(*folder, *rule, value1, value2, msgText, value3), none());
}

int rum_EnableRuleMonitoring(rum_ruleID* rule, zemError* err) {
    return RUM_CALL(RUM_REQ_ENABLE_RULE_MONITORING, in(*rule), none());
}

int rum_DisableRuleMonitoring(rum_ruleID* rule, zemError* err) {
    return RUM_CALL(RUM_REQ_DISABLE_RULE_MONITORING, in(*rule), none());
}

int rum_BringGroupOnline(rum_ruleID* rule, rc_nodeID* target, zemError* err) {
    return RUM_CALL(RUM_REQ_BRING_GROUP_ONLINE, in(*rule, *target), none());
}

int rum_TakeGroupOffline(rum_ruleID* rule, zemError* err) {
    return RUM_CALL(RUM_REQ_TAKE_GROUP_OFFLINE, in(*rule), none());
}

int rum_RelocateGroup(rum_ruleID* rule, rc_nodeID* target, zemError* err) {
    return RUM_CALL(RUM_REQ_RELOCATE_GROUP, in(*rule, *target), none());
}

int rum_SendUserDefAsyncMsg(rum_userDefAsyncMsg* msg, zemError* err) {
    return RUM_CALL(RUM_REQ_SEND_USER_DEF_ASYNC_MSG, in(*msg), none());
}

int rum_NodeUp(rc_nodeID* node, zemError* err) {
    return RUM_CALL(RUM_REQ_NODE_UP, in(*node), none());
}

int rum_NodeDown(rc_nodeID* node, zemError* err) {
    return RUM_CALL(RUM_REQ_NODE_DOWN, in(*node), none());
}

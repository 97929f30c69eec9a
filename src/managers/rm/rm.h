// Rule manager proxy (component 3): rules, rule folders, resource groups and their messages.
//
// Every request returns 0 on success, 1 with the reasons in err, or any other value the agent put
// into the reply. Results live in a memory scope that the caller releases with rc_free on the
// returned pointer; a list of count 0 returns a null array and needs no rc_free.
#pragma once

#include <functional>

#include <cstdint>

#include "rm_records.h"
#include "upm_records.h"
#include "zem_error.h"

// The body of rum_VerifyRule: rule, int32 count and that many triggers, rule text, int32 mode.
struct rum_verifyRuleArgs {
    rc_ruleID rule;
    uint32_t triggerCount;
    rc_monitorID* triggers;
    char* ruleText;
    int32_t mode;
};
ZR_LAYOUT(rum_verifyRuleArgs, Rec<&S::rule>, Arr32<&S::triggerCount, &S::triggers>, Str<&S::ruleText>,
          I32<&S::mode>)

int rum_CreateRuleFolder(rum_ruleFolderID* folder, rum_ruleFolderDef* def, zemError* err);
int rum_DeleteRuleFolder(rum_ruleFolderID* folder, zemError* err);
int rum_CreateRule(rum_ruleID* rule, rum_ruleDef* def, zemError* err);
int rum_DeleteRule(rum_ruleID* rule, zemError* err);
int rum_ModifyRule(rum_ruleID* rule, rum_ruleDef* def, zemError* err);
int rum_GetRuleDef(rum_ruleID* rule, rum_ruleDef** def, zemError* err);
int rum_ListRules(rum_ruleFolderID* folder, int32_t* count, rum_ruleSummary** rules, zemError* err);
// The same list with its reply awaited from the event loop (UPM_sendAwaited): 0 when the request
// went out (*ticket names it for UPM_cancelAwaited), 1 with the reasons in err when it did not.
// done runs from the pump with what rum_ListRules returns and fills in; rules is done's to release
// (rc_free).
using rum_ruleListDone =
    std::function<void(int rc, int32_t count, rum_ruleSummary* rules, const zemError& err)>;
int rum_ListRulesAwaited(rum_ruleFolderID* folder, rum_ruleListDone done, uint64_t* ticket, zemError* err);
int rum_GetRuleRT(rum_ruleID* rule, rum_ruleRT** rt, zemError* err);
// Enables the rule; the console passes an empty node name.
int rum_ActivateRule(rum_ruleID* rule, rc_nodeID* node, zemError* err);
int rum_DeactivateRule(rum_ruleID* rule, zemError* err);
int rum_GetRuleLock(int32_t value, zemError* err);
int rum_ReleaseRuleLock(int32_t value, zemError* err);
// Has the agent check a rule text; *report is the interpreter's report. A negative count sends none.
int rum_VerifyRule(rc_ruleID* rule, int32_t triggerCount, rc_monitorID* triggers, const char* ruleText,
                   int32_t mode, char** report, zemError* err);
int rum_CreateAvailRule(rum_ruleID* rule, rum_ruleDef* def, zemError* err);
int rum_ModifyAvailRule(rum_ruleID* rule, rum_ruleDef* def, zemError* err);
int rum_RunTargetScript(const char* script, rc_ruleID* rule, rc_nodeID* node, int32_t* result, zemError* err);
int rum_SetRuleRt(rum_ruleFolderID* folder, rum_ruleID* rule, int32_t value1, int32_t value2,
                  const char* text, int32_t value3, zemError* err);
int rum_EnableRuleMonitoring(rum_ruleID* rule, zemError* err);
int rum_DisableRuleMonitoring(rum_ruleID* rule, zemError* err);
int rum_BringGroupOnline(rum_ruleID* rule, rc_nodeID* target, zemError* err);
int rum_TakeGroupOffline(rum_ruleID* rule, zemError* err);
int rum_RelocateGroup(rum_ruleID* rule, rc_nodeID* target, zemError* err);
int rum_SendUserDefAsyncMsg(rum_userDefAsyncMsg* msg, zemError* err);
int rum_NodeUp(rc_nodeID* node, zemError* err);
int rum_NodeDown(rc_nodeID* node, zemError* err);

// Asynchronous side. Records handed to callbacks are valid only during the call.
typedef int (*rum_ruleStateCB_t)(rum_ruleSummary* summary);
typedef int (*rum_traceMsgCB_t)(char* text);
typedef int (*rum_userDefAsyncCB_t)(rum_userDefAsyncMsg* msg);

int rum_SetRuleStateCB(rum_ruleStateCB_t cb, zemError* err);
int rum_SetTraceMsgCB(rum_traceMsgCB_t cb, zemError* err);
int rum_SetUserDefAsyncCB(rum_userDefAsyncCB_t cb, zemError* err);

int rum_usrsignalRuleStateCB(rum_ruleSummary* summary, zemError* err);
int rum_usrsignalTraceMsgCB(char* text, zemError* err);
int rum_usrsignalUserDefAsyncCB(rum_userDefAsyncMsg* msg, zemError* err);

int rum_pxysignalRuleStateCB(UPM_msgHdr* hdr, char** bodyP);
int rum_pxysignalTraceMsgCB(UPM_msgHdr* hdr, char** bodyP);
int rum_pxysignalUserDefAsyncCB(UPM_msgHdr* hdr, char** bodyP);

// Selects the decoder by message number (components 3 and 99); other numbers are ignored.
int rum_usrdispatchMessage(UPM_msgHdr* hdr, char** bodyP);

// Resets the error record and returns 0.
int rum_GuiInit(zemError* err);

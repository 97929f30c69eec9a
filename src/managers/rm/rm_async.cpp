// Rule manager asynchronous side: callback registry, decoders, forwarders, dispatcher and init.
// Its messages arrive under component 3 or 99; registering 3 installs the dispatcher for both.
#include "rm.h"
#include "upm_async.h"

static const char* const zem_unit = "rm_async";

namespace {
// Three independent slots, one for each message kind. A null slot means that kind is decoded but
// reaches no one, and setting a slot replaces its previous value.
rum_ruleStateCB_t ruleStateCB = nullptr;
rum_traceMsgCB_t traceMsgCB = nullptr;
rum_userDefAsyncCB_t userDefAsyncCB = nullptr;
// Maps message numbers 17, 18 and 29 to their decoders.
const zr::call::AsyncEntry rumAsyncTable[] = {
    {RUM_MSG_RULE_STATE, rum_pxysignalRuleStateCB},
    {RUM_MSG_TRACE, rum_pxysignalTraceMsgCB},
    {RUM_MSG_USER_DEF_ASYNC, rum_pxysignalUserDefAsyncCB},
};
} // namespace

int rum_SetRuleStateCB(rum_ruleStateCB_t cb, zemError* err) {
    zem_clearError(err);
    ruleStateCB = cb;
    return 0;
}

int rum_SetTraceMsgCB(rum_traceMsgCB_t cb, zemError* err) {
    zem_clearError(err);
    traceMsgCB = cb;
    return 0;
}

int rum_SetUserDefAsyncCB(rum_userDefAsyncCB_t cb, zemError* err) {
    zem_clearError(err);
    userDefAsyncCB = cb;
    return 0;
}

int rum_usrsignalRuleStateCB(rum_ruleSummary* summary, zemError* err) {
    zem_clearError(err);
    // The callback's return value is ignored; 0 is returned whether or not a callback is set.
    if (ruleStateCB) ruleStateCB(summary);
    return 0;
}

int rum_usrsignalTraceMsgCB(char* text, zemError* err) {
    zem_clearError(err);
    if (traceMsgCB) traceMsgCB(text);
    return 0;
}

int rum_usrsignalUserDefAsyncCB(rum_userDefAsyncMsg* msg, zemError* err) {
    zem_clearError(err);
    if (userDefAsyncCB) userDefAsyncCB(msg);
    return 0;
}

int rum_pxysignalRuleStateCB(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::asyncRecord<rum_ruleSummary>(
        hdr, bodyP, zem_unit, __LINE__,
        [](rum_ruleSummary* s, zemError* e) { return rum_usrsignalRuleStateCB(s, e); });
}

int rum_pxysignalTraceMsgCB(UPM_msgHdr* hdr, char** bodyP) {
    // Trace messages carry a bare string, so asyncText is used instead of a record decoder, and
    // the text is handed straight to the forwarder.
    return zr::call::asyncText(hdr, bodyP, zem_unit, __LINE__,
                               [](char* text, zemError* e) { return rum_usrsignalTraceMsgCB(text, e); });
}

int rum_pxysignalUserDefAsyncCB(UPM_msgHdr* hdr, char** bodyP) {
    // The message text member arrives as a NUL-terminated string after the three fixed 32-byte
    // fields, per its layout.
    return zr::call::asyncRecord<rum_userDefAsyncMsg>(
        hdr, bodyP, zem_unit, __LINE__,
        [](rum_userDefAsyncMsg* m, zemError* e) { return rum_usrsignalUserDefAsyncCB(m, e); });
}

int rum_usrdispatchMessage(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::dispatch(rumAsyncTable, hdr, bodyP);
}
// Registered under RUM_COMPONENT (3).
ZR_REGISTER_DISPATCHER(RUM_COMPONENT, rum_usrdispatchMessage);

// Unlike nm_GuiInit, there is no once-only guard: every call clears err and returns 0.
int rum_GuiInit(zemError* err) {
    zem_clearError(err);
    return 0;
}

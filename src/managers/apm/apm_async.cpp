// Application and process manager asynchronous side: callback registry, decoders, forwarders,
// dispatcher and init.
#include "apm.h"
#include "upm_async.h"

// Passed with __LINE__ to each decoder below, so a failed decode names this unit and the line of
// its decoder.
static const char* const zem_unit = "apm_async";

namespace {
// These five callback slots start null and are shared by the setters and forwarders below; a
// message that arrives before its callback is registered is dropped, and its forwarder still
// returns 0.
apm_procStateCB_t procStateCB = nullptr;
apm_beginMonitoringProcCB_t beginMonitoringCB = nullptr;
apm_stopMonitoringProcCB_t stopMonitoringCB = nullptr;
apm_changeMonitoringProcCB_t changeMonitoringCB = nullptr;
apm_dumpStateMonitorCB_t dumpStateMonitorCB = nullptr;
// Maps each message number to its decoder; apm_usrdispatchMessage hands this table to
// zr::call::dispatch, so a new message needs a row here as well as a decoder.
const zr::call::AsyncEntry apmAsyncTable[] = {
    {APM_MSG_PROC_STATE, apm_pxysignalProcStateCB},
    {APM_MSG_BEGIN_MONITORING, apm_pxybeginMonitoringProcCB},
    {APM_MSG_STOP_MONITORING, apm_pxystopMonitoringProcCB},
    {APM_MSG_CHANGE_MONITORING, apm_pxychangeMonitoringProcCB},
    {APM_MSG_DUMP_STATE_MONITOR, apm_pxydumpStateMonitorCB},
};
} // namespace

// Passing null unregisters, since each forwarder tests its slot before calling it; the error
// record is cleared and 0 returned in every case.
int apm_SetProcStateCB(apm_procStateCB_t cb, zemError* err) {
    zem_clearError(err);
    procStateCB = cb;
    return 0;
}

int apm_SetbeginMonitoringProcCB(apm_beginMonitoringProcCB_t cb, zemError* err) {
    zem_clearError(err);
    beginMonitoringCB = cb;
    return 0;
}

int apm_SetstopMonitoringProcCB(apm_stopMonitoringProcCB_t cb, zemError* err) {
    zem_clearError(err);
    stopMonitoringCB = cb;
    return 0;
}

int apm_SetchangeMonitoringProcCB(apm_changeMonitoringProcCB_t cb, zemError* err) {
    zem_clearError(err);
    changeMonitoringCB = cb;
    return 0;
}

int apm_SetdumpStateMonitorCB(apm_dumpStateMonitorCB_t cb, zemError* err) {
    zem_clearError(err);
    dumpStateMonitorCB = cb;
    return 0;
}

// The callback's int result is discarded: the forwarder returns 0 whether or not a callback ran or
// what it returned.
int apm_usrsignalProcStateCB(apm_procSummary* summary, zemError* err) {
    zem_clearError(err);
    if (procStateCB) procStateCB(summary);
    return 0;
}

int apm_usrbeginMonitoringProcCB(rc_procID* proc, int32_t rate, sam_stateMonID* stateMon, zemError* err) {
    zem_clearError(err);
    if (beginMonitoringCB) beginMonitoringCB(proc, rate, stateMon);
    return 0;
}

int apm_usrstopMonitoringProcCB(rc_procID* proc, zemError* err) {
    zem_clearError(err);
    if (stopMonitoringCB) stopMonitoringCB(proc);
    return 0;
}

int apm_usrchangeMonitoringProcCB(rc_procID* proc, int32_t rate, zemError* err) {
    zem_clearError(err);
    if (changeMonitoringCB) changeMonitoringCB(proc, rate);
    return 0;
}

int apm_usrdumpStateMonitorCB(zemError* err) {
    zem_clearError(err);
    if (dumpStateMonitorCB) dumpStateMonitorCB();
    return 0;
}

int apm_pxysignalProcStateCB(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::asyncRecord<apm_procSummary>(
        hdr, bodyP, zem_unit, __LINE__,
        [](apm_procSummary* s, zemError* e) { return apm_usrsignalProcStateCB(s, e); });
}

int apm_pxybeginMonitoringProcCB(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::asyncRecord<apm_beginMonitoringMsg>(
        hdr, bodyP, zem_unit, __LINE__, [](apm_beginMonitoringMsg* m, zemError* e) {
            // The callback gets pointers into the decoded message, so it must copy anything it
            // keeps past the call.
            return apm_usrbeginMonitoringProcCB(&m->proc, m->rate, &m->stateMon, e);
        });
}

int apm_pxystopMonitoringProcCB(UPM_msgHdr* hdr, char** bodyP) {
    // Message 2202 carries a bare rc_procID, so that type is decoded directly, with no wrapper
    // record.
    return zr::call::asyncRecord<rc_procID>(hdr, bodyP, zem_unit, __LINE__, [](rc_procID* p, zemError* e) {
        return apm_usrstopMonitoringProcCB(p, e);
    });
}

int apm_pxychangeMonitoringProcCB(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::asyncRecord<apm_changeMonitoringMsg>(
        hdr, bodyP, zem_unit, __LINE__, [](apm_changeMonitoringMsg* m, zemError* e) {
            return apm_usrchangeMonitoringProcCB(&m->proc, m->rate, e);
        });
}

int apm_pxydumpStateMonitorCB(UPM_msgHdr* hdr, char** bodyP) {
    // Message 2210 has no payload, so asyncEmpty is used and the forwarder gets no record.
    return zr::call::asyncEmpty(hdr, bodyP, zem_unit, __LINE__,
                                [](zemError* e) { return apm_usrdumpStateMonitorCB(e); });
}

int apm_usrdispatchMessage(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::dispatch(apmAsyncTable, hdr, bodyP);
}
// Ties apm_usrdispatchMessage to APM_COMPONENT (20), the same number every request in
// apm_requests.cpp sends.
ZR_REGISTER_DISPATCHER(APM_COMPONENT, apm_usrdispatchMessage);

// Touches no callback slot, so callbacks registered before this call stay registered.
int apm_GuiInit(zemError* err) {
    zem_clearError(err);
    return 0;
}

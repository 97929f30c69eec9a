// A byte stream from the agent through the pump: whole-message receive, the queue, and dispatch
// through the real managers' dispatchers to their asynchronous decoders and registered callbacks.
// The whole messages at the front of the input are written to a socket pair whose far end stays
// open, so the pump drains them and dispatches; then the rest (a message cut short, or nothing) is
// written and the far end closed, so the run ends in the end-of-file and truncation paths.
//
// With ZR_FUZZ_REQUIRE_DISPATCH set, the process fails at exit when no message reached a decoder's
// callback (the seed replay in CTest checks that the target still gets that far).
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "apm.h"
#include "cam.h"
#include "dm.h"
#include "em.h"
#include "ipm.h"
#include "mm.h"
#include "nm.h"
#include "rm.h"
#include "sam.h"
#include "upm_transport.h"

namespace {

long g_callbacks = 0;

// A callback that accepts what it is given.
template <typename... A> int accept(A...) {
    g_callbacks++;
    return 0;
}

void frozenClock(struct timeval* now) {
    *now = UPM_lastProxyContact;
} // never a keep-alive

int32_t be32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}

// The length of the leading run of whole messages with a body length the transport accepts.
size_t wholeMessages(const uint8_t* data, size_t size) {
    size_t at = 0;
    while (size - at >= sz_UPM_msgHdr_bytes) {
        int32_t length = be32(data + at + 20);
        if (length < 0 || length > UPM_MAX_BODY_LENGTH || size_t(length) > size - at - sz_UPM_msgHdr_bytes)
            break;
        at += sz_UPM_msgHdr_bytes + size_t(length);
    }
    return at;
}

void requireDispatch() {
    if (g_callbacks == 0) {
        fprintf(stderr, "fuzz_wire_pump: no message reached a manager's callback\n");
        _exit(1);
    }
}

void pump() {
    zemError err;
    for (int i = 0; i < 4 && UPM_isProxyConnected(); i++)
        UPM_execute(&err);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!freopen("/dev/null", "w", stdout)) abort(); // trace lines of dropped messages
    UPM_setTimeSource(frozenClock);
    UPM_setStallLimit(1); // a message cut short is given up at once
    if (getenv("ZR_FUZZ_REQUIRE_DISPATCH")) atexit(requireDispatch);
    // The managers' own dispatchers, as their registrars install them.
    UPM_registerDispatcher(ZR_COMP_RUM, rum_usrdispatchMessage);
    UPM_registerDispatcher(ZR_COMP_APM, apm_usrdispatchMessage);
    UPM_registerDispatcher(ZR_COMP_NM, nm_usrdispatchMessage);
    UPM_registerDispatcher(ZR_COMP_SAM, sam_usrdispatchMessage);
    UPM_registerDispatcher(ZR_COMP_EM, em_usrdispatchMessage);
    UPM_registerDispatcher(ZR_COMP_DM, dm_usrdispatchMessage);
    UPM_registerDispatcher(ZR_COMP_CAM, cam_usrdispatchMessage);
    UPM_registerDispatcher(ZR_COMP_IPM, ipm_usrdispatchMessage);
    zemError err;
    rc_procID self{};
    snprintf(self.procClass.name, sizeof self.procClass.name, "dummyClass");
    snprintf(self.procName, sizeof self.procName, "dummyProcess");
    em_UPMGuiInit(&self, accept<em_event*>);
    nm_SetNodeStateCB(accept<nm_nodeSummary*>, &err);
    apm_SetProcStateCB(accept<apm_procSummary*>, &err);
    apm_SetbeginMonitoringProcCB(accept<rc_procID*, int32_t, sam_stateMonID*>, &err);
    apm_SetstopMonitoringProcCB(accept<rc_procID*>, &err);
    apm_SetchangeMonitoringProcCB(accept<rc_procID*, int32_t>, &err);
    apm_SetdumpStateMonitorCB(accept<>, &err);
    cam_SetNodeAliasStateCB(accept<cam_aliasInfo*>, &err);
    dm_SetNodeStateCB(accept<dm_sourceSummary*, dm_nodeRT*>, &err);
    ipm_SetAddrStateCB(accept<ipm_ipSummary*>, &err);
    ipm_SetNicStateCB(accept<ipm_nicDef*>, &err);
    rum_SetRuleStateCB(accept<rum_ruleSummary*>, &err);
    rum_SetTraceMsgCB(accept<char*>, &err);
    rum_SetUserDefAsyncCB(accept<rum_userDefAsyncMsg*>, &err);
    sam_SetstartMonitoringObjectCB(accept<rc_objectID*, rc_objectInfo*>, &err);
    sam_SetupdateMonitoringObjectCB(accept<rc_objectID*, rc_objectUpdateInfo*>, &err);
    sam_SetstopMonitoringObjectCB(accept<rc_objectID*, int32_t>, &err);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0; // stays within the socket pair's buffer
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) abort();
    int big = 1 << 18;
    setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    setsockopt(sv[0], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    zemError err;
    if (UPM_setSocketNonBlocking(sv[0], &err) != 0) abort();
    UPM_proxySock = sv[0];

    const size_t whole = wholeMessages(data, size);
    if (whole && write(sv[1], data, whole) != ssize_t(whole)) abort();
    pump();
    if (size > whole && write(sv[1], data + whole, size - whole) != ssize_t(size - whole)) abort();
    close(sv[1]);
    pump();
    UPM_disconnectProxy(0);
    // A run that lost the connection keeps what it queued for the next connection; release it.
    UPM_msgHdr* h;
    char* b;
    while (UPM_userDequeueAsyncMessage(&h, &b, &err) == 0) {
        free(h);
        free(b);
    }
    if (mm_openScopeCount() != 0) abort();
    return 0;
}

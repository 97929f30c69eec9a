// A byte stream from the agent through the pump: whole-message receive, the queue, dispatch and
// the asynchronous decoder shapes. The input is written to a socket pair whose far end is then
// closed, so every run ends in a drained queue or a dropped connection.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "mm.h"
#include "upm_async.h"
#include "upm_transport.h"

namespace {

const char* const unit = "fuzz_wire_pump";

int nodeState(UPM_msgHdr* h, char** b) {
    return zr::call::asyncRecord<rc_nodeStatus>(h, b, unit, __LINE__,
                                                [](rc_nodeStatus*, zemError*) { return 0; });
}
int trace(UPM_msgHdr* h, char** b) {
    return zr::call::asyncText(h, b, unit, __LINE__, [](char*, zemError*) { return 0; });
}
int monitor(UPM_msgHdr* h, char** b) {
    return zr::call::asyncSeq<rc_procID, int32_t, rc_monitorID>(
        h, b, unit, __LINE__, [](rc_procID*, int32_t*, rc_monitorID*, zemError*) { return 0; });
}
int object(UPM_msgHdr* h, char** b) {
    return zr::call::asyncSeq<rc_objectID, rc_objectInfo>(
        h, b, unit, __LINE__, [](rc_objectID*, rc_objectInfo*, zemError* e) {
            zem_pushError(e, 0, "refused", 5001, "fuzz", 1); // exercise the encoded-error outcome
            return 1;
        });
}
int dump(UPM_msgHdr* h, char** b) {
    return zr::call::asyncEmpty(h, b, unit, __LINE__, [](zemError*) { return 0; });
}
int nic(UPM_msgHdr* h, char** b) {
    return zr::call::asyncRecord<rc_nicIpList>(h, b, unit, __LINE__,
                                               [](rc_nicIpList*, zemError*) { return 0; });
}

const zr::call::AsyncEntry kTable[] = {{1, nodeState}, {2, trace}, {3, monitor},
                                       {4, object},    {5, dump},  {6, nic}};
int dispatchAll(UPM_msgHdr* h, char** b) {
    return zr::call::dispatch(kTable, h, b);
}

void frozenClock(struct timeval* now) {
    *now = UPM_lastProxyContact;
} // never a keep-alive

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!freopen("/dev/null", "w", stdout)) abort(); // trace lines of dropped messages
    UPM_setTimeSource(frozenClock);
    for (int32_t c : {3, 20, 30, 50, 61, 80, 83, 85})
        UPM_registerDispatcher(c, dispatchAll);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0; // stays within the socket pair's buffer
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) abort();
    int big = 1 << 18;
    setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    setsockopt(sv[0], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    if (size && write(sv[1], data, size) != ssize_t(size)) abort();
    close(sv[1]);
    zemError err;
    if (UPM_setSocketNonBlocking(sv[0], &err) != 0) abort();
    UPM_proxySock = sv[0];
    for (int i = 0; i < 4 && UPM_isProxyConnected(); i++)
        UPM_execute(&err);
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

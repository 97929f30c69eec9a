// The shape of every asynchronous decoder and dispatcher of a manager proxy.
//
// A manager's dispatcher selects the decoder by message number and ignores other numbers:
//
//     static const zr::call::AsyncEntry nm_asyncTable[] = {{3010, nm_pxysignalNodeStateCB}};
//     int nm_usrdispatchMessage(UPM_msgHdr* hdr, char** bodyP) {
//         return zr::call::dispatch(nm_asyncTable, hdr, bodyP);
//     }
//     ZR_REGISTER_DISPATCHER(ZR_COMP_NM, nm_usrdispatchMessage);   // or UPM_registerDispatcher in GuiInit
//
// A decoder is one call:
//
//     int nm_pxysignalNodeStateCB(UPM_msgHdr* hdr, char** bodyP) {
//         return zr::call::asyncRecord<nm_nodeSummary>(hdr, bodyP, zem_unit, __LINE__,
//             [](nm_nodeSummary* s, zemError* e) { return nm_usrsignalNodeStateCB(s, e); });
//     }
//
// Payload shapes:
//     asyncRecord<T>(...)          one record; the callback gets (T*, zemError*)
//     asyncSeq<T1, T2, ...>(...)   records and 32-bit values one after another; the callback gets
//                                  (T1*, T2*, ..., zemError*), e.g. asyncSeq<rc_procID, int32_t,
//                                  rc_monitorID> for "process identifier, rate, monitor identifier"
//     asyncText(...)               a NUL-terminated text handed over in place: (char*, zemError*)
//     asyncEmpty(...)              no payload: (zemError*)
//
// The decoded values live in a memory scope released as soon as the callback returns, so a callback
// copies what it keeps. The outcome is stored in the header as for a reply: result 1 replaces the
// payload by the encoded error record, any other result leaves no payload; the pump releases both.
// A payload shorter than its records (or a text with no NUL inside the body) is never read past
// its end: the message is dropped with a "TRACE: " line on standard output naming the unit, the
// component and the message number, and the decoder returns 1 without calling back.
//
// The registrar must stand in a unit the program links for another reason (the one holding the
// manager's Set...CB functions), since an unreferenced unit of a static library is left out.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "mm.h"
#include "upm_records.h"
#include "upm_transport.h"
#include "zem_error.h"
#include "zr_wire.h"

namespace zr::call {

// The payload as a bounded view; false when the header announces bytes that are not there.
bool asyncBody(const UPM_msgHdr* hdr, char* const* bodyP, const char** body, size_t* length);

// Drops a malformed message: a trace line, the payload released, the header marked failed.
void asyncDropMalformed(UPM_msgHdr* hdr, char** bodyP, const char* unit, unsigned line);

// Step 4 of every decoder: the outcome into the header (and an encoded error as the new payload).
void asyncStoreOutcome(UPM_msgHdr* hdr, char** bodyP, int result, const zemError* err);

// Releases the decoded scope, reporting a failure as the library's other callers do.
void asyncRelease(void* key, const char* unit, unsigned line);

template <class... T, class F>
int asyncSeq(UPM_msgHdr* hdr, char** bodyP, const char* unit, unsigned line, F&& usr) {
    const char* body = nullptr;
    size_t length = 0;
    if (!asyncBody(hdr, bodyP, &body, &length)) {
        asyncDropMalformed(hdr, bodyP, unit, line);
        return 1;
    }
    if (mm_startScope(unit, int(line)) != 0) {
        asyncDropMalformed(hdr, bodyP, unit, line);
        return 1;
    }
    void* key = nullptr;
    bool ok = true;
    auto alloc = [&]<class X>(X*& slot) {
        slot = static_cast<X*>(mm_Malloc(sizeof(X)));
        if (!slot)
            ok = false;
        else if (!key)
            key = slot;
    };
    std::tuple<T*...> recs{};
    std::apply([&](T*&... r) { (alloc(r), ...); }, recs);
    if (!ok || !key) {
        if (key)
            rc_free(key);
        else
            mm_endScope();
        asyncDropMalformed(hdr, bodyP, unit, line);
        return 1;
    }
    mm_assocScope(key, unit, int(line));

    wire::In in(body, length);
    std::apply([&](T*... r) { ((in.bad ? (void)0 : wire::Elem<T>::dec(in, *r)), ...); }, recs);
    if (in.bad) {
        asyncRelease(key, unit, line);
        asyncDropMalformed(hdr, bodyP, unit, line);
        return 1;
    }

    char* payload = *bodyP; // detached: the outcome may replace it
    *bodyP = nullptr;
    zemError err;
    zem_clearError(&err);
    int rc = std::apply([&](T*... r) { return int(usr(r..., &err)); }, recs);
    asyncStoreOutcome(hdr, bodyP, rc, &err);
    free(payload);
    asyncRelease(key, unit, line);
    return rc;
}

template <class T, class F>
int asyncRecord(UPM_msgHdr* hdr, char** bodyP, const char* unit, unsigned line, F&& usr) {
    return asyncSeq<T>(hdr, bodyP, unit, line, std::forward<F>(usr));
}

template <class F> int asyncText(UPM_msgHdr* hdr, char** bodyP, const char* unit, unsigned line, F&& usr) {
    const char* body = nullptr;
    size_t length = 0;
    if (!asyncBody(hdr, bodyP, &body, &length) || length == 0 || !memchr(body, 0, length)) {
        asyncDropMalformed(hdr, bodyP, unit, line);
        return 1;
    }
    char* payload = *bodyP;
    *bodyP = nullptr;
    zemError err;
    zem_clearError(&err);
    int rc = int(usr(payload, &err));
    asyncStoreOutcome(hdr, bodyP, rc, &err);
    free(payload);
    return rc;
}

template <class F> int asyncEmpty(UPM_msgHdr* hdr, char** bodyP, const char* unit, unsigned line, F&& usr) {
    (void)unit;
    (void)line;
    char* payload = *bodyP;
    *bodyP = nullptr;
    zemError err;
    zem_clearError(&err);
    int rc = int(usr(&err));
    asyncStoreOutcome(hdr, bodyP, rc, &err);
    free(payload);
    return rc;
}

// One row of a manager's dispatch table.
struct AsyncEntry {
    int32_t message;
    int (*decode)(UPM_msgHdr* hdr, char** bodyP);
};

// Calls the decoder of the header's message number; other numbers are ignored (0).
template <size_t N> int dispatch(const AsyncEntry (&table)[N], UPM_msgHdr* hdr, char** bodyP) {
    for (const AsyncEntry& e : table)
        if (e.message == hdr->request) return e.decode(hdr, bodyP);
    return 0;
}

// Installs a dispatcher with the pump when the program starts.
struct DispatchRegistrar {
    DispatchRegistrar(int32_t component, UPM_dispatchFn fn) { UPM_registerDispatcher(component, fn); }
};

} // namespace zr::call

#define ZR_REGISTER_DISPATCHER(component, fn)                                                                \
    static const zr::call::DispatchRegistrar zr_dispatchRegistrar_##fn {                                     \
        (component), (fn)                                                                                    \
    }

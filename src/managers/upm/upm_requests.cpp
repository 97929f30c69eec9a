// The transport's own requests (component 9000): asynchronous-delivery settings, connected users,
// the agent trace ring and the agent state.
#include "adm_records.h"
#include "upm_call.h"
#include "upm_transport.h"

static const char* const zem_unit = "upm_core";

using namespace zr::call;

// info is value-initialised, so fields not set here go out as zero; the cookie is the one from the
// last successful authorisation.
int UPM_setAsyncInfo(int32_t mask, int32_t value, zemError* err) {
    UPM_asyncInfo info{};
    info.lead[0] = 1;
    info.asyncMask = mask;
    info.asyncValue = value;
    info.cookie = UPM_userCookie;
    return UPM_submitAsyncInfo(&info, err);
}

int UPM_submitAsyncInfo(const UPM_asyncInfo* info, zemError* err) {
    // Sends the record as the body and expects no reply body to decode.
    return request(ZR_COMP_UPM, UPM_REQ_SUBMIT_ASYNC_INFO, in(*info), none(), err, zem_unit, __LINE__);
}

int UPM_getLocalConnectedUserInfo(int* count, UPM_connectedUserInfo** users, zemError* err) {
    // The reply is decoded as a list: its element count into *count and the elements into *users.
    return request(ZR_COMP_UPM, UPM_REQ_CONNECTED_USERS, in(), list(count, users), err, zem_unit, __LINE__);
}

namespace {
// int32 count, then count trace elements, returned as an array of element pointers.
struct TraceRing {
    int* count;
    adm_traceElement*** out;
    // Both outputs are cleared first, so a bad stream, an empty ring or any failure below leaves
    // count 0 and a null array.
    void dec(zr::wire::In& in, void*& first) {
        *out = nullptr;
        uint32_t n = in.u32();
        *count = 0;
        if (in.bad || n == 0) return;
        // Each element needs at least minSize bytes, so a count the remaining input cannot hold is
        // refused before anything is allocated; with 100 bytes left and a minSize of 24, at most 4
        // fit.
        if (n > in.left() / zr::wire::Codec<adm_traceElement>::minSize) {
            in.bad = true;
            return;
        }
        auto** ptrs = static_cast<adm_traceElement**>(mm_Malloc(n * sizeof(adm_traceElement*)));
        if (!ptrs) {
            in.bad = true;
            return;
        }
        noteAlloc(first, ptrs);
        // The loop also stops once an earlier element's decode has marked the stream bad.
        for (uint32_t i = 0; i < n && !in.bad; i++) {
            ptrs[i] = static_cast<adm_traceElement*>(mm_Malloc(sizeof(adm_traceElement)));
            if (!ptrs[i]) {
                in.bad = true;
                return;
            }
            zr::wire::Codec<adm_traceElement>::dec(in, *ptrs[i]);
        }
        // The outputs are set only after every element has decoded, so the caller sees all of the
        // ring or none of it.
        if (in.bad) return;
        *count = int(n);
        *out = ptrs;
    }
    void clear() {
        *count = 0;
        *out = nullptr;
    }
};
} // namespace

int UPM_getAgentTraceRing(int* count, adm_traceElement*** elements, zemError* err) {
    return request(ZR_COMP_UPM, UPM_REQ_GET_TRACE_RING, in(), TraceRing{count, elements}, err, zem_unit,
                   __LINE__);
}

int UPM_clearAgentTraceRing(zemError* err) {
    return request(ZR_COMP_UPM, UPM_REQ_CLEAR_TRACE_RING, in(), none(), err, zem_unit, __LINE__);
}

// *text is nulled before the request, so it is defined even if no text gets decoded.
int UPM_getAgentState(int32_t* state, char** text, zemError* err) {
    *text = nullptr;
    return request(ZR_COMP_UPM, UPM_REQ_GET_AGENT_STATE, in(), seq(value(state), zr::call::text(text)), err,
                   zem_unit, __LINE__);
}

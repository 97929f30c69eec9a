/*
 * Carries out the non-template half of every manager request. sendRequest and sendAwaited clear
 * err, let the caller's callback encode the inputs into a buffer of the announced length, and pass
 * it to the transport, with a null body when the length is 0. finishReply owns the reply body and
 * frees it on every path. An error reply becomes 1 with the agent's reasons in err; any other
 * reply has its outputs decoded into a new memory scope tied to their first allocation.
 */
#include "upm_call.h"

#include <cstdlib>

namespace zr::call {

int sendRequest(int32_t component, int32_t request, size_t length, void (*encode)(const void* ctx, void* buf),
                const void* ctx, UPM_msgHdr* replyHdr, char** replyBody, zemError* err, const char* unit,
                unsigned line) {
    zem_clearError(err);
    std::vector<uint8_t> payload(length);
    if (length) encode(ctx, payload.data());
    int rc =
        UPM_exchange(component, request, length ? payload.data() : nullptr, length, replyHdr, replyBody, err);
    (void)unit;
    (void)line;
    return rc;
}

int sendAwaited(int32_t component, int32_t request, size_t length, void (*encode)(const void* ctx, void* buf),
                const void* ctx, UPM_replyHandler onReply, uint64_t* ticket, zemError* err) {
    zem_clearError(err);
    std::vector<uint8_t> payload(length);
    if (length) encode(ctx, payload.data());
    return UPM_sendAwaited(component, request, length ? payload.data() : nullptr, length, std::move(onReply),
                           ticket, err);
}

int finishReply(const UPM_msgHdr& hdr, char* body, zemError* err, const char* unit, unsigned line,
                void (*decode)(void* ctx, wire::In& in, void*& first), void* ctx, void (*clear)(void* ctx)) {
    size_t length = hdr.length > 0 && body ? size_t(hdr.length) : 0;
    // An error reply with no body returns 1 with err as it was cleared before the exchange; a body
    // that does not decode leaves only 13016.
    if (hdr.result == UPM_RESULT_ERROR) {
        clear(ctx);
        if (length) {
            zemError received{};
            if (wire::decode(body, length, received) < 0) {
                zem_clearError(err);
                zem_pushTableError(err, UPM_message_table, 13016, unit, line);
            } else {
                *err = received;
            }
        }
        free(body);
        return 1;
    }

    if (mm_startScope(unit, int(line)) != 0) {
        clear(ctx);
        free(body);
        zem_pushTableError(err, UPM_message_table, 13023, unit, line);
        return 1;
    }
    wire::In in(body, length);
    void* first = nullptr;
    decode(ctx, in, first);
    if (in.bad) {
        mm_endScope(); // the scope has no key yet: rc_free(first) would not find it
        clear(ctx);
        free(body);
        zem_pushTableError(err, UPM_message_table, 13016, unit, line);
        return 1;
    }
    // Outputs that allocate nothing, such as value, none or an empty list, close the scope at
    // once, leaving nothing for rc_free.
    if (first)
        mm_assocScope(first, unit, int(line));
    else
        mm_endScope();
    free(body);
    return hdr.result;
}

} // namespace zr::call

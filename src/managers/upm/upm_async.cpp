// The non-template steps shared by every asynchronous decoder.
#include "upm_async.h"

#include <cstdio>
#include <cstdlib>

namespace zr::call {

bool asyncBody(const UPM_msgHdr* hdr, char* const* bodyP, const char** body, size_t* length) {
    // A negative announced length is malformed, and a positive one needs a body; length 0 accepts
    // a missing body and gives a null view.
    if (hdr->length < 0) return false;
    if (hdr->length > 0 && (!bodyP || !*bodyP)) return false;
    *body = bodyP ? *bodyP : nullptr;
    *length = size_t(hdr->length);
    return true;
}

void asyncDropMalformed(UPM_msgHdr* hdr, char** bodyP, const char* unit, unsigned line) {
    fprintf(stdout, "TRACE: %s, line %u: malformed message %d of component %d (%d bytes) dropped\n",
            unit ? unit : "", line, int(hdr->request), int(hdr->component), int(hdr->length));
    fflush(stdout);
    if (bodyP) {
        free(*bodyP);
        *bodyP = nullptr;
    }
    hdr->result = UPM_RESULT_ERROR;
    hdr->length = 0;
}

void asyncStoreOutcome(UPM_msgHdr* hdr, char** bodyP, int result, const zemError* err) {
    hdr->result = result;
    hdr->length = 0;
    // Only UPM_RESULT_ERROR carries a payload, the encoded error. *bodyP is overwritten without
    // being freed, so the caller must have detached the old body first.
    if (result != UPM_RESULT_ERROR) return;
    size_t n = sz_zemError(err);
    char* buf = static_cast<char*>(malloc(n));
    if (!buf) return; // the outcome stays in the result field alone
    hton_zemError(err, buf);
    hdr->length = int32_t(n);
    *bodyP = buf;
}

void asyncRelease(void* key, const char* unit, unsigned line) {
    // A failing rc_free is reported on standard output with the unit and line, not returned.
    if (rc_free(key) != 0) fprintf(stdout, "RC_FREE location: %s : %d\n\n", unit ? unit : "", int(line));
}

} // namespace zr::call

// Event manager: identity, display callback, decoder and dispatcher of the event message
// (component 61).
#include "em.h"

#include <cstdio>

#include "upm_async.h"

// Unit name passed with __LINE__ to zr::call::asyncRecord by the decoder below.
static const char* const zem_unit = "em_async";

namespace {
bool initialised = false;
// The buffer is 66 bytes, but the "%.31s:%.31s" format writes at most 31 + 1 + 31 = 63 characters
// plus the NUL, so only 64 bytes are ever used.
char identity[32 + 1 + 32 + 1] = "";
em_displayEventCB_t displayCB = nullptr;
} // namespace

// Each call overwrites the identity and the callback; a null id leaves just ":".
int em_UPMGuiInit(rc_procID* id, em_displayEventCB_t cb) {
    snprintf(identity, sizeof identity, "%.31s:%.31s", id ? id->procClass.name : "", id ? id->procName : "");
    displayCB = cb;
    initialised = true;
    return 0;
}

const char* em_identity() {
    return identity;
}

// Before em_UPMGuiInit it prints to stdout and returns 1; after it, a null callback drops the
// event and still returns 0.
int em_usrdisplayEventCB(em_event* event, zemError* err) {
    zem_clearError(err);
    if (!initialised) {
        fputs("EM Not initialized\n", stdout);
        fflush(stdout);
        return 1;
    }
    if (displayCB) displayCB(event);
    return 0;
}

int em_pxydisplayEventCB(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::asyncRecord<em_event>(hdr, bodyP, zem_unit, __LINE__, em_usrdisplayEventCB);
}

namespace {
const zr::call::AsyncEntry emAsyncTable[] = {
    {EM_MSG_EVENT, em_pxydisplayEventCB},
};
} // namespace

int em_usrdispatchMessage(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::dispatch(emAsyncTable, hdr, bodyP);
}

ZR_REGISTER_DISPATCHER(ZR_COMP_EM, em_usrdispatchMessage);

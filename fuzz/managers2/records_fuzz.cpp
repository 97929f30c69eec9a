// Decoders of the sensor, attribute, managed IP, data source, event, administration and security
// records and the asynchronous dispatchers of those proxies. The first byte picks the target, the
// rest is the body. A record that decodes must encode to a form that decodes back to the same form.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "adm.h"
#include "atm.h"
#include "dm.h"
#include "em.h"
#include "ipm.h"
#include "mm.h"
#include "sam.h"
#include "sec.h"

namespace {

// Decodes the body into a zeroed heap record, re-encodes it into a buffer of exactly the size
// zr::wire::size reports, decodes that into a second zeroed record, which must consume every byte,
// and encodes again; the two encodings must match byte for byte, so decode and encode reach a
// fixed point even when the first input was not in canonical form. A body that does not decode
// ends the run quietly.
template <class T> void roundTrip(const uint8_t* data, size_t size) {
    // Everything the decoders allocate belongs to this scope, which mm_endScope closes after both
    // records are freed; if the scope cannot be opened nothing is tried.
    if (mm_startScope("records_fuzz", __LINE__) != 0) return;
    T* first = static_cast<T*>(calloc(1, sizeof(T)));
    if (first && zr::wire::decode(data, size, *first) >= 0) {
        std::vector<uint8_t> once(zr::wire::size(*first));
        if (size_t(zr::wire::encode(*first, once.data())) != once.size()) __builtin_trap();
        T* second = static_cast<T*>(calloc(1, sizeof(T)));
        if (!second) __builtin_trap();
        if (zr::wire::decode(once.data(), once.size(), *second) != int(once.size())) __builtin_trap();
        std::vector<uint8_t> twice(zr::wire::size(*second));
        zr::wire::encode(*second, twice.data());
        if (once != twice) __builtin_trap();
        free(second);
    }
    free(first);
    mm_endScope();
}

int ignoreStart(rc_objectID*, rc_objectInfo*) {
    return 0;
}
int ignoreUpdate(rc_objectID*, rc_objectUpdateInfo*) {
    return 0;
}
int ignoreStop(rc_objectID*, int32_t) {
    return 0;
}
int ignoreAddr(ipm_ipSummary*) {
    return 0;
}
int ignoreNic(ipm_nicDef*) {
    return 0;
}
int ignoreSource(dm_sourceSummary*, dm_nodeRT*) {
    return 0;
}
int ignoreEvent(em_event*) {
    return 0;
}

// Installs callbacks that ignore what they get for the sam, ipm, dm and em asynchronous messages,
// so each dispatcher has a receiver; the static flag makes this happen once per process, not once
// per input.
void registerCallbacks() {
    static bool done = false;
    if (done) return;
    done = true;
    zemError err;
    sam_SetstartMonitoringObjectCB(ignoreStart, &err);
    sam_SetupdateMonitoringObjectCB(ignoreUpdate, &err);
    sam_SetstopMonitoringObjectCB(ignoreStop, &err);
    ipm_SetAddrStateCB(ignoreAddr, &err);
    ipm_SetNicStateCB(ignoreNic, &err);
    dm_SetNodeStateCB(ignoreSource, &err);
    rc_procID self{};
    em_UPMGuiInit(&self, ignoreEvent);
}

// A whole message as the pump hands it over: the next byte picks the message number.
void dispatchMessage(int (*dispatcher)(UPM_msgHdr*, char**), int32_t component, const int32_t* numbers,
                     size_t count, const uint8_t* data, size_t size) {
    if (size == 0) return;
    registerCallbacks();
    UPM_msgHdr hdr{};
    hdr.component = component;
    // The first body byte picks the message number modulo the table size, and the remaining bytes
    // become the body; for the bytes 5, 0xA, 0xB with the sam table of four entries, 5 % 4 = 1
    // selects 40 and the length is 2.
    hdr.request = numbers[data[0] % count];
    hdr.length = int32_t(size - 1);
    char* body = nullptr;
    // A one-byte input passes a null body of length zero, and free(nullptr) below then does
    // nothing.
    if (size > 1) {
        body = static_cast<char*>(malloc(size - 1));
        memcpy(body, data + 1, size - 1);
    }
    dispatcher(&hdr, &body);
    free(body);
    // The dispatcher must close every scope it opened, also when the body fails to decode.
    if (mm_openScopeCount() != 0) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t* body = data + 1;
    size_t n = size - 1;
    static const int32_t samMsgs[] = {39, 40, 41, 7};
    static const int32_t ipmMsgs[] = {12, 36, 1};
    static const int32_t dmMsgs[] = {142, 0};
    static const int32_t emMsgs[] = {100, 101};
    // The first byte modulo 24 picks one of twenty record round trips (0 to 19) or one of four
    // dispatchers (20 to 23); a first byte of 45 gives 21, the ipm dispatcher, which then takes
    // its message number from the next byte.
    switch (data[0] % 24) {
    case 0:
        roundTrip<sam_dataValue>(body, n);
        break;
    case 1:
        roundTrip<sam_scope>(body, n);
        break;
    case 2:
        roundTrip<sam_monitorDef>(body, n);
        break;
    case 3:
        roundTrip<sam_stateMonitorDef>(body, n);
        break;
    case 4:
        roundTrip<sam_monitorData>(body, n);
        break;
    case 5:
        roundTrip<sam_activeMonitorEntry>(body, n);
        break;
    case 6:
        roundTrip<atm_attrObjId>(body, n);
        break;
    case 7:
        roundTrip<atm_userData>(body, n);
        break;
    case 8:
        roundTrip<ipm_ipDef>(body, n);
        break;
    case 9:
        roundTrip<ipm_nicDef>(body, n);
        break;
    case 10:
        roundTrip<ipm_nicGroupDef>(body, n);
        break;
    case 11:
        roundTrip<dm_sourceDef>(body, n);
        break;
    case 12:
        roundTrip<dm_dsCmd>(body, n);
        break;
    case 13:
        roundTrip<dm_output>(body, n);
        break;
    case 14:
        roundTrip<dm_volumeTypeDef>(body, n);
        break;
    case 15:
        roundTrip<em_event>(body, n);
        break;
    case 16:
        roundTrip<adm_traceElement>(body, n);
        break;
    case 17:
        roundTrip<adm_agentSummary>(body, n);
        break;
    case 18:
        roundTrip<sec_userSummary>(body, n);
        break;
    case 19:
        roundTrip<em_downtimeEvent>(body, n);
        break;
    case 20:
        dispatchMessage(sam_usrdispatchMessage, 50, samMsgs, 4, body, n);
        break;
    case 21:
        dispatchMessage(ipm_usrdispatchMessage, 85, ipmMsgs, 3, body, n);
        break;
    case 22:
        dispatchMessage(dm_usrdispatchMessage, 80, dmMsgs, 2, body, n);
        break;
    case 23:
        dispatchMessage(em_usrdispatchMessage, 61, emMsgs, 2, body, n);
        break;
    }
    return 0;
}

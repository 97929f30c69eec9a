// The transport's and the runtime's record decoders; the first byte picks the record. Whatever
// decodes re-encodes to exactly sz_ bytes, which decode again in full.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "mm.h"
#include "upm_records.h"

namespace {

// Runs the decode, re-encode, decode check on a value-initialised record on the stack; only the
// second decode must consume the whole re-encoded buffer, and the two encodings are not compared.
template <class T> void roundTrip(const uint8_t* data, size_t size) {
    if (mm_startScope("fuzz_wire_records", __LINE__) != 0) abort();
    // A one-byte block tied to the scope; the caller's check of mm_openScopeCount expects freeing
    // it at the end to leave no scope open.
    void* key = mm_Malloc(1);
    mm_assocScope(key, "fuzz_wire_records", __LINE__);
    T rec{};
    int n = zr::wire::decode(data, size, rec);
    if (n >= 0) {
        // A decoder may not report more bytes than it was given.
        if (size_t(n) > size) abort();
        std::vector<uint8_t> out(zr::wire::size(rec));
        if (size_t(zr::wire::encode(rec, out.data())) != out.size()) abort();
        T again{};
        if (zr::wire::decode(out.data(), out.size(), again) != int(out.size())) abort();
    }
    if (rc_free(key) != 0) abort();
}

using Fn = void (*)(const uint8_t*, size_t);
const Fn kDecoders[] = {
    roundTrip<UPM_asyncInfo>,     roundTrip<UPM_authReq>,
    roundTrip<UPM_authAns>,       roundTrip<UPM_connectedUserInfo>,
    roundTrip<rc_objectInfo>,     roundTrip<rc_appRTInfo>,
    roundTrip<rc_nicIpList>,      roundTrip<rc_target>,
    roundTrip<rc_textBlock>,      roundTrip<rc_attrs>,
    roundTrip<rc_envVar>,         roundTrip<rc_nodeList>,
    roundTrip<rc_nodeStatusList>, roundTrip<rc_dataSourceInfo>,
    roundTrip<rc_ipAddrInfo>,     roundTrip<rc_sockaddr_in>,
    roundTrip<rc_socketAddr>,     roundTrip<rc_objectUpdateInfo>,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte modulo the table's eighteen entries picks the record; a byte of 19 selects
    // UPM_authReq.
    kDecoders[data[0] % (sizeof kDecoders / sizeof kDecoders[0])](data + 1, size - 1);
    if (mm_openScopeCount() != 0) abort();
    return 0;
}

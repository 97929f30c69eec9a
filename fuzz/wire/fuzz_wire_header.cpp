// The message header and the error record, as a reply's first bytes and body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "upm_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* in = reinterpret_cast<const char*>(data);
    UPM_msgHdr hdr{};
    int n = ntoh_UPM_msgHdr(in, &hdr, size);
    if (n < 0) {
        if (size >= 24) abort(); // 24 bytes always make a header
        return 0;
    }
    if (n != 24) abort();
    char back[24];
    if (hton_UPM_msgHdr(&hdr, back) != 24) abort();
    for (int i = 0; i < 4; i++)
        if (back[i] != 0) abort(); // the lead bytes never travel

    zemError err{};
    int m = ntoh_zemError(in + 24, &err, size - 24);
    if (m < 0) return 0;
    if (size_t(m) > size - 24 || err.count < 0) abort();
    // What is stored reads back the same.
    std::vector<char> out(sz_zemError(&err));
    if (size_t(hton_zemError(&err, out.data())) != out.size()) abort();
    zemError again{};
    if (ntoh_zemError(out.data(), &again, out.size()) != int(out.size())) abort();
    return 0;
}

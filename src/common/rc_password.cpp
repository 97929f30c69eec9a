/*
 * Encodes passwords into a fixed 224-character text and decodes them again. A random layout number
 * r from 0 to 7 is stored at index 2 as 77 + r, and the length n + 35 is stored at index p = r +
 * 3. The n per-character shifts follow at p + 1, each written as shift + 80, and the n rotated
 * characters start at q = p + 1 + n + r. Every other position holds random filler. Decoding reads
 * the same positions back, and texts shorter than 31 characters go to the older fixed rotation.
 */
#include "rc_password.h"

#include <cstring>
#include <random>

namespace {

constexpr int kShiftBase = 80;
constexpr int kLengthBase = 35;
constexpr int kLayoutBase = 77; // "M"
// An encoded text is always 224 characters, so anything shorter than 31 is taken to be the older
// form.
constexpr size_t kMinNewForm = 31;

bool forbidden(int c) {
    return c == '"' || c == '\\';
}

std::mt19937& rng() {
    thread_local std::mt19937 engine{std::random_device{}()};
    return engine;
}

int randomInt() {
    return int(rng()() & 0x7fffffff);
}

char filler() {
    // Filler codes range from 33 to 122; the double quote and backslash become 's', so filler
    // never adds a forbidden character.
    int c = 33 + randomInt() % 90;
    return forbidden(c) ? 's' : char(c);
}

// A shift written as s + 80 must not itself be a backslash (s = 12).
int nextShift(int s) {
    ++s;
    return s == '\\' - kShiftBase ? s + 1 : s;
}

} // namespace

int rc_NewEncryptChar(int c, int shift) {
    if (c < 32 || c > 126) return c;
    // The rotation wraps within 32 to 126: 'a' (97) with shift 10 gives 87, and '#' (35) with
    // shift 10 gives 35 - 10 + 94 = 119.
    return c > shift + 32 ? c - shift : c - shift + 94;
}

int rc_NewDecryptChar(int c, int shift) {
    if (c < 33 || c > 126) return c;
    // This is the inverse of rc_NewEncryptChar: 119 with shift 10 is above 115, so the result is
    // 119 + 10 - 94 = 35.
    return c > 125 - shift ? c + shift - 94 : c + shift;
}

int rc_NewEncryptPW(const char* password, char* output) {
    if (!password || !output) return 1;
    size_t n = strnlen(password, RC_PW_MAXLEN);
    for (size_t i = 0; i < RC_PW_ENCODED_LEN; ++i)
        output[i] = filler();
    output[RC_PW_ENCODED_LEN] = '\0';

    int r = randomInt() % 8;
    // For example, with r = 0 and password "ab": index 2 is 'M', index 3 is 37, the shifts sit at
    // 4 and 5, and q = 3 + 1 + 2 + 0 = 6, so the encoded characters are at 6 and 7. With r = 7 and
    // n = 90, the last character lands at index 197, inside the 224 characters.
    size_t p = size_t(r) + 3;
    output[0] = 'A';
    output[2] = char(kLayoutBase + r);
    output[p] = char(int(n) + kLengthBase);
    size_t q = p + 1 + n + size_t(r);
    for (size_t i = 0; i < n; ++i) {
        int x = static_cast<unsigned char>(password[i]);
        // Shifts run from 10 to 29; the correction below can raise one to 30, which is written as
        // 'n' (110).
        int s = 10 + randomInt() % 20;
        if (s + kShiftBase == '\\') s = nextShift(s - 1);
        int e = rc_NewEncryptChar(x, s);
        // Raising the shift by one moves e by one, so a '"' (34) becomes 33 and a '\' (92) becomes
        // 91, and neither is forbidden.
        if (forbidden(e)) {
            s = nextShift(s);
            e = rc_NewEncryptChar(x, s);
        }
        output[p + 1 + i] = char(s + kShiftBase);
        output[q + i] = char(e);
    }
    return 0;
}

int rc_NewDecryptPW(const char* encoded, char* output) {
    if (!output) return 1;
    output[0] = '\0';
    if (!encoded) return 1;
    size_t len = strlen(encoded);
    if (len < kMinNewForm) {
        memcpy(output, encoded, len + 1);
        rc_OldDecryptPW(output);
        return 0;
    }
    int layout = static_cast<unsigned char>(encoded[2]);
    if (layout < kLayoutBase || layout > kLayoutBase + 7) return 1;
    // This inverts the encoder: layout 77 + r gives p = r + 3, and layout - 76 is r + 1, which
    // matches q = p + 1 + n + r.
    size_t p = size_t(layout - 74);
    int n = static_cast<unsigned char>(encoded[p]) - kLengthBase;
    if (n < 0 || size_t(n) > RC_PW_MAXLEN) return 1;
    size_t q = p + size_t(n) + size_t(layout - 76);
    // This checks that the last encoded character lies inside the text before any byte is read.
    if (q + size_t(n) > len) return 1;
    for (size_t i = 0; i < size_t(n); ++i) {
        int s = static_cast<unsigned char>(encoded[p + 1 + i]) - kShiftBase;
        output[i] = char(rc_NewDecryptChar(static_cast<unsigned char>(encoded[q + i]), s));
    }
    output[n] = '\0';
    return 0;
}

void rc_OldDecryptPW(char* text) {
    if (!text) return;
    for (char* c = text; *c; ++c) {
        int x = static_cast<unsigned char>(*c);
        if (x < 32 || x > 126) continue;
        *c = char(x < 108 ? x + 19 : x - 76);
    }
}

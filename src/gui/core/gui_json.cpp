#include "gui_json.h"

#include <cstdint>
#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0.
size_t utf8Len(const std::string& s, size_t i) {
    // Lead bytes C2–DF start two-byte sequences, E0–EF three-byte and F0–F4 four-byte sequences.
    // C0, C1 and F5–FF are never valid leads and return 0.
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    uint32_t min;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, min = 0x10000;
    else
        return 0;
    // A sequence cut off by the end of the string is invalid.
    if (i + n > s.size()) return 0;
    // Keeps the lead byte's payload bits: 0x7F >> n is 0x1F for two bytes, 0x0F for three and 0x07
    // for four.
    uint32_t cp = c & (0x7F >> n);
    for (size_t k = 1; k < n; k++) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and surrogates. E2 82 AC decodes to 0x20AC ≥
    // 0x800 and gives 3; E0 80 80 decodes to 0 < 0x800 and gives 0.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

} // namespace

std::string GUI_JsonString(const std::string& s) {
    std::string r = "\"";
    char buf[8];
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            size_t n = utf8Len(s, i);
            if (n) {
                r.append(s, i, n);
                i += n;
            } else {
                // An invalid byte is escaped alone and the next byte is examined afresh, so one
                // bad byte does not swallow the bytes after it.
                snprintf(buf, sizeof buf, "\\u%04x", c);
                r += buf;
                i++;
            }
            continue;
        }
        switch (c) {
        case '"':
            r += "\\\"";
            break;
        case '\\':
            r += "\\\\";
            break;
        case '\b':
            r += "\\b";
            break;
        case '\f':
            r += "\\f";
            break;
        case '\n':
            r += "\\n";
            break;
        case '\r':
            r += "\\r";
            break;
        case '\t':
            r += "\\t";
            break;
        default:
            // Only bytes below 0x20 are escaped this way; 0x7F and '/' pass through unchanged.
            if (c < 0x20) {
                snprintf(buf, sizeof buf, "\\u%04x", c);
                r += buf;
            } else {
                r += char(c);
            }
        }
        i++;
    }
    r += '"';
    return r;
}

/*
 * String helpers for the console: heap copies freed with HC_String_Delete, bounded copying and
 * field placement in fixed-width lines, a line splitter, duration and clock texts, validation and
 * compaction of dotted IPv4 input, path helpers and whole-string character tests. Null inputs are
 * reported through HC_g_ProgramError and answered with null, zero or an empty text. Several
 * functions return a static buffer or keep state between calls, so such a result stays valid only
 * until the same function is called again and those functions are not reentrant.
 */
#include "hc_string.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hc_core.h"

namespace {

const char* const unit = "hc_string";

#define HC_REPORT(msg) HC_g_ProgramError((msg), unit, __LINE__)

// Allocates len + 2 bytes so one extra character and the NUL always fit; an extra of '\0' adds
// nothing. Copies are freed with delete[], as HC_String_Delete does.
char* heapCopy(const char* text, size_t len, char extra = '\0') {
    char* copy = new char[len + 2];
    std::memcpy(copy, text, len);
    size_t n = len;
    if (extra) copy[n++] = extra;
    copy[n] = '\0';
    return copy;
}

// Only the space counts as blank in address input; a tab is rejected as an illegal character and
// kept by the compaction.
bool isBlank(char c) { return c == ' '; }

// Longest input the address functions look at.
constexpr size_t kIPInputMax = 64;

} // namespace

char* HC_String_NewSTRCPY(const char* text) {
    if (!text) return nullptr;
    return heapCopy(text, std::strlen(text));
}

void HC_String_Delete(char* text) {
    if (!text) {
        HC_REPORT("stringP is NULL");
        return;
    }
    delete[] text;
}

int HC_String_SafeSTRNCPY(char* dest, const char* src, int n) {
    if (!src) {
        HC_REPORT("source_stringP is NULL");
        return 0;
    }
    if (!dest) {
        HC_REPORT("dest_stringP is NULL");
        return 0;
    }
    if (n < 0) {
        HC_REPORT("SafeSTRNCPY: negative length");
        return 0;
    }
    // At most n bytes are scanned, so src need not end within n; dest needs n + 1 bytes, since a
    // longer source is cut and terminated at dest[n]. E.g. "abcdef" with n 4 writes "abcd" and
    // returns 4.
    size_t len = strnlen(src, size_t(n));
    if (len < size_t(n)) {
        std::memcpy(dest, src, len + 1);
        return int(len);
    }
    std::memcpy(dest, src, size_t(n));
    dest[n] = '\0';
    return n;
}

void HC_String_InitAndFill(char* text, int count, char c) {
    if (!text) {
        HC_REPORT("stringP is NULL");
        return;
    }
    // A negative count writes only the NUL; otherwise text needs count + 1 bytes.
    if (count < 0) count = 0;
    std::memset(text, c, size_t(count));
    text[count] = '\0';
}

int HC_String_InsertInField(char* dest, int fieldStart, int fieldWidth, const char* text,
                            hc_String_InsertFieldAlignment alignment) {
    if (!dest) {
        HC_REPORT("dest_stringP is NULL");
        return 0;
    }
    if (!text) {
        HC_REPORT("source_stringP is NULL");
        return 0;
    }
    size_t destLen = std::strlen(dest);
    // Summed in long long so a large start plus width cannot overflow before the bound check.
    long long fieldEnd = (long long)fieldStart + fieldWidth;
    if (fieldStart < 0 || fieldWidth < 0 || fieldEnd > (long long)destLen) {
        HC_REPORT("Field spec extends beyond end of dest_stringP buffer");
        return 0;
    }
    size_t len = std::strlen(text);
    size_t width = size_t(fieldWidth);
    int col;
    // A text wider than the field is cut to the width and placed at the field start whatever the
    // alignment.
    if (len > width) {
        len = width;
        col = fieldStart;
    } else {
        switch (alignment) {
        case HC_String_AlignLeft: col = fieldStart; break;
        case HC_String_AlignRight: col = int(fieldEnd) - int(len); break;
        // Centring rounds toward the left: 3 characters in a field of width 8 at 10 go to 10 + 4 -
        // 1 = 13, leaving 3 columns before and 2 after.
        case HC_String_AlignCentred: col = fieldStart + fieldWidth / 2 - int(len) / 2; break;
        default: HC_REPORT("Bad HC_String_FieldAlignment"); return 0;
        }
    }
    // Only the text is written; the rest of the field keeps what dest held and no NUL is added.
    // The return is the column just past the field.
    std::memcpy(dest + col, text, len);
    return int(fieldEnd);
}

char* HC_String_ReadLine(char* buffer) {
    // The cursor persists between calls: a non-null buffer starts a new scan and null continues
    // the last one. Each LF in the buffer is overwritten with a NUL.
    static char* cursor = nullptr;
    if (buffer) cursor = buffer;
    if (!cursor || *cursor == '\0') return nullptr;
    char* start = cursor;
    char* end = std::strchr(cursor, '\n');
    if (end) {
        *end = '\0';
        cursor = end + 1;
    } else {
        // A last line without LF leaves the cursor on the terminator, so the next call returns
        // null; a final LF likewise yields no empty line.
        cursor = start + std::strlen(start);
    }
    return start;
}

const char* HC_String_TimeToDuration(const time_t* start) {
    static char buf[128];
    buf[0] = '\0';
    if (!start) {
        HC_REPORT("timeP is NULL");
        return buf;
    }
    long long d = (long long)std::time(nullptr) - (long long)*start;
    // A future start gives an empty text, and so does a zero difference, because each unit is
    // printed only when non-zero.
    if (d < 0) return buf;
    size_t n = 0;
    auto add = [&](const char* fmt, long long v) {
        n += size_t(std::snprintf(buf + n, sizeof buf - n, fmt, v));
    };
    // E.g. 90061 seconds gives "1 Day  1 Hour  1 Min  1 Sec", each unit followed by two spaces
    // except seconds.
    long long days = d / 86400;
    if (days > 0) add(days == 1 ? "%lld Day  " : "%lld Days  ", days);
    d -= days * 86400;
    long long hours = d / 3600;
    if (hours > 0) add(hours == 1 ? "%lld Hour  " : "%lld Hours  ", hours);
    d -= hours * 3600;
    long long mins = d / 60;
    if (mins > 0) add("%lld Min  ", mins);
    d -= mins * 60;
    if (d > 0) add("%lld Sec", d);
    return buf;
}

const char* HC_String_GetTimeString(const time_t* when) {
    static char buf[64];
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A null pointer means the current time.
    time_t t = when ? *when : std::time(nullptr);
    buf[0] = '\0';
    struct tm tmv;
    const struct tm* tm = HC_LocalTime(t, &tmv) ? &tmv : nullptr;
    // The range checks guard the table lookups; on any failure the text is empty.
    if (!tm || tm->tm_wday < 0 || tm->tm_wday > 6 || tm->tm_mon < 0 || tm->tm_mon > 11) return buf;
    // The ctime layout, written out so that it does not depend on the locale.
    std::snprintf(buf, sizeof buf, "%.3s %.3s%3d %.2d:%.2d:%.2d %lld", days[tm->tm_wday],
                  months[tm->tm_mon], tm->tm_mday, tm->tm_hour, tm->tm_min, tm->tm_sec,
                  (long long)tm->tm_year + 1900);
    return buf;
}

bool HC_LocalTime(time_t when, struct tm* out) {
    // localtime() looks at the zone file on every call; localtime_r() never looks again once the
    // zone is read. tzset() reads it again only when TZ or the file (its identity and time stamp)
    // changed, so it is called when TZ's value differs from the last one seen and otherwise at
    // most once a second.
    static bool read = false;
    static bool hadTz = false;
    static std::string lastTz;
    static time_t checked = 0;
    const char* tz = std::getenv("TZ");
    const time_t now = std::time(nullptr);
    if (!read || (tz != nullptr) != hadTz || (tz && lastTz != tz) || now != checked) {
        tzset();
        read = true;
        hadTz = tz != nullptr;
        lastTz = tz ? tz : "";
        checked = now;
    }
    // A null out still refreshes the zone but returns false.
    return out && localtime_r(&when, out) != nullptr;
}

int HC_String_ValidateUserFormatIPAddr(const char* text, const char** errText) {
    static char msg[160];
    const char* dummy;
    if (!errText) errText = &dummy;
    *errText = nullptr;
    if (!text) {
        HC_REPORT("stringP is NULL");
        text = "";
    }
    char copy[kIPInputMax + 1];
    // Input beyond kIPInputMax characters is ignored, so a long text is judged on its first
    // kIPInputMax only.
    size_t len = strnlen(text, kIPInputMax);
    std::memcpy(copy, text, len);
    copy[len] = '\0';

    auto fail = [&](const char* m) {
        *errText = m;
        return 0;
    };
    int dots = 0;
    for (size_t i = 0; i < len; i++)
        if (copy[i] == '.') dots++;
    // The dot count comes first, so "1.2.3" and "1.2.3.4.5" fail here before any octet is read.
    if (dots != 3) return fail("must contain 4 octets");

    // Pieces between dots; empty pieces are skipped, as a token splitter does.
    const char* pieces[4];
    int count = 0;
    for (char* p = copy; *p;) {
        while (*p == '.') p++;
        if (!*p) break;
        char* s = p;
        while (*p && *p != '.') p++;
        if (*p) *p++ = '\0';
        if (count == 4) return fail("must contain 4 octets");
        pieces[count++] = s;
    }
    // Empty pieces make the count short: "1..2.3" has 3 dots but only three pieces and fails here,
    // while a piece of spaces reaches the digit check.
    if (count != 4) return fail("must contain 4 octets");

    for (const char* piece : pieces) {
        int digits = 0;
        long value = 0;
        for (const char* c = piece; *c; c++) {
            // Spaces inside an octet are skipped, so "1 2" reads as 12; the compaction removes
            // them for storage.
            if (isBlank(*c)) continue;
            if (!std::isdigit(static_cast<unsigned char>(*c))) {
                std::snprintf(msg, sizeof msg, "contains illegal character \"%c\"", *c);
                return fail(msg);
            }
            // The value stops growing after four digits while digits keeps counting, so a long
            // octet cannot overflow before the length check.
            if (digits < 4) value = value * 10 + (*c - '0');
            digits++;
        }
        if (digits == 0) return fail("no numbers between dots");
        if (digits >= 4) {
            std::snprintf(msg, sizeof msg, "octet \"%s\" is too long", piece);
            return fail(msg);
        }
        // E.g. "256" has three digits and fails here, while "0255" already failed as too long.
        if (value > 255) {
            std::snprintf(msg, sizeof msg, "octet \"%s\" is greater than 255", piece);
            return fail(msg);
        }
    }
    return 1;
}

const char* HC_String_CompressUserFormatIPAddr(const char* text) {
    static char buf[kIPInputMax + 1];
    buf[0] = '\0';
    if (!text) {
        HC_REPORT("stringP is NULL");
        return buf;
    }
    size_t n = 0;
    // Spaces are removed and at most kIPInputMax input characters are read, so the result always
    // fits the buffer.
    for (size_t i = 0; text[i] && i < kIPInputMax; i++)
        if (!isBlank(text[i])) buf[n++] = text[i];
    buf[n] = '\0';
    return buf;
}

char* HC_String_CopyFilespecWTrailingSlash(const char* path, char sep) {
    if (!path) {
        HC_REPORT("stringP is NULL");
        return nullptr;
    }
    size_t len = std::strlen(path);
    if (len == 0) {
        HC_REPORT("CopyFilespecWTrailingSlash: empty filespec");
        return nullptr;
    }
    // A separator is appended only when the path does not already end in one.
    return heapCopy(path, len, path[len - 1] == sep ? '\0' : sep);
}

char* HC_String_ExtractFilename(const char* path) {
    if (!path) {
        HC_REPORT("stringP is NULL");
        return nullptr;
    }
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\') name = p + 1;
    return heapCopy(name, std::strlen(name));
}

namespace {
// An empty text passes, since no character fails, and a null one fails; the caller's line is
// passed so the report names the public function.
template <class Pred>
int allOf(const char* text, Pred pred, unsigned line) {
    if (!text) {
        HC_g_ProgramError("stringP is NULL", unit, line);
        return 0;
    }
    for (const char* p = text; *p; p++)
        if (!pred(static_cast<unsigned char>(*p))) return 0;
    return 1;
}
} // namespace

int HC_String_IsAllWhite(const char* text) {
    return allOf(text, [](unsigned char c) { return std::isspace(c) != 0; }, __LINE__);
}

int HC_String_IsAllDigit(const char* text) {
    return allOf(text, [](unsigned char c) { return c >= '0' && c <= '9'; }, __LINE__);
}

int HC_String_IsAllHexDigit(const char* text) {
    // strchr also matches the NUL that ends its set, so c is required to be non-zero as well.
    return allOf(text, [](unsigned char c) { return std::strchr("0123456789ABCDEFabcdef", c) && c; },
                 __LINE__);
}

const char* HC_String_StripWhitespace(const char* text) {
    // The previous result is freed on every call, so a returned text lives only until the next
    // call; a null text gives a constant empty string.
    static char* held = nullptr;
    delete[] held;
    held = nullptr;
    if (!text) return "";
    const char* b = text;
    while (*b && std::isspace(static_cast<unsigned char>(*b))) b++;
    const char* e = b + std::strlen(b);
    while (e > b && std::isspace(static_cast<unsigned char>(e[-1]))) e--;
    held = heapCopy(b, size_t(e - b));
    return held;
}

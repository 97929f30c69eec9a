/*
 * Converts multi-line texts between LF, CR LF and canonical newline forms, each converter paired
 * with a length function that gives the max to pass, and routes programming-error reports to one
 * registered callback. A null text is reported through HC_g_ProgramError and then handled as an
 * empty text, and a null destination or negative max makes a converter return 0. Reporting builds
 * no text at all while no callback is registered.
 */
#include "hc_core.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace {

const char* const unit = "hc_core";
// The only receiver of error reports; while it is null, HC_g_ProgramError returns before
// formatting anything.
HC_ProgramErrorCB g_programErrorCB = nullptr;

// A null text is a caller fault; it is reported and treated as empty.
const char* checked(const char* text, unsigned line) {
    if (text) return text;
    HC_g_ProgramError("text is NULL", unit, line);
    return "";
}

// A negative max still writes an empty string so the caller reads no garbage; false makes the
// converter return 0.
bool destOK(char* dest, int max, unsigned line) {
    if (!dest) {
        HC_g_ProgramError("dest_stringP is NULL", unit, line);
        return false;
    }
    if (max < 0) {
        HC_g_ProgramError("max is negative", unit, line);
        dest[0] = '\0';
        return false;
    }
    return true;
}

} // namespace

int HC_NLFormat_GetWindowsFormatLen(const char* text) {
    text = checked(text, __LINE__);
    int n = 0;
    for (const char* p = text; *p; p++) {
        // An LF not already preceded by CR will gain one, so it counts twice; e.g. "a\nb\r\n"
        // gives 5 + 1 = 6.
        if (*p == '\n' && (p == text || p[-1] != '\r')) n++;
        n++;
    }
    return n;
}

int HC_NLFormat_CvtUnixToWindows(char* dest, const char* src, int max) {
    if (!destOK(dest, max, __LINE__)) return 0;
    src = checked(src, __LINE__);
    int n = 0;
    for (const char* p = src; *p; p++) {
        if (*p == '\n' && (p == src || p[-1] != '\r')) {
            // A line end is never split: a CR without its LF would read back as a stray character.
            if (n + 2 > max) break;
            dest[n++] = '\r';
            dest[n++] = '\n';
            continue;
        }
        // A converter stops at the first character that does not fit, so a short max yields a
        // prefix of the full conversion.
        if (n + 1 > max) break;
        dest[n++] = *p;
    }
    dest[n] = '\0';
    return n;
}

int HC_NLFormat_GetUnixFormatLen(const char* text) {
    text = checked(text, __LINE__);
    int n = 0;
    for (const char* p = text; *p; p++)
        if (*p != '\r') n++;
    return n;
}

int HC_NLFormat_CvtWindowsToUnix(char* dest, const char* src, int max) {
    if (!destOK(dest, max, __LINE__)) return 0;
    src = checked(src, __LINE__);
    int n = 0;
    // Every CR is dropped, a lone one not followed by LF included.
    for (const char* p = src; *p && n < max; p++)
        if (*p != '\r') dest[n++] = *p;
    dest[n] = '\0';
    return n;
}

int HC_NLFormat_GetCanonicalLen(const char* text) {
    text = checked(text, __LINE__);
    int n = HC_NLFormat_GetUnixFormatLen(text);
    size_t len = std::char_traits<char>::length(text);
    // An LF is counted when the text lacks a final one, so an empty text has canonical length 1.
    if (len == 0 || text[len - 1] != '\n') n++;
    return n;
}

int HC_NLFormat_CvtEitherToCanonical(char* dest, const char* src, int max) {
    if (!destOK(dest, max, __LINE__)) return 0;
    src = checked(src, __LINE__);
    int n = 0;
    for (const char* p = src; *p && n < max; p++)
        if (*p != '\r') dest[n++] = *p;
    size_t len = std::char_traits<char>::length(src);
    // The final LF is tested on the source, so a text ending in CR LF gains nothing; the added LF
    // is dropped rather than exceed max.
    if ((len == 0 || src[len - 1] != '\n') && n < max) dest[n++] = '\n';
    dest[n] = '\0';
    return n;
}

void HC_NLFormat_DumpText(const char* text) {
    text = checked(text, __LINE__);
    std::fputs("++++++++++++++++++++++++\n", stdout);
    for (const char* p = text; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        // Each LF is shown as a visible \n and also ends the output line; a non-printable byte
        // prints its decimal value and a line end.
        if (c == '\n')
            std::fputs("\\n\n", stdout);
        else if (c == '\r')
            std::fputs("\\r", stdout);
        else if (std::isprint(c))
            std::fputc(c, stdout);
        else
            std::printf("<%d>\n", c);
    }
    std::fputs("------------------------\n\n", stdout);
    std::fflush(stdout);
}

void HC_g_RegisterProgramErrorCB(HC_ProgramErrorCB cb) { g_programErrorCB = cb; }

void HC_g_ProgramError(const char* message, const char* unitName, unsigned line) {
    if (!g_programErrorCB) return;
    std::string text = "File \"";
    text += unitName ? unitName : "";
    text += "\", line ";
    text += std::to_string(line);
    text += ": ";
    text += message ? message : "";
    // The text is a local string, so a callback that keeps it must copy it before returning.
    g_programErrorCB(text.c_str());
}

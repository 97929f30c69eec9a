/*
 * Implements the input validators, each stopping at the first violation it finds. Most first check
 * a length limit, where the limit is the number of characters without the terminator. Then they
 * check characters one by one. A null text is treated as "" everywhere except in
 * GUI_ValidateLength, which accepts it. Fail writes the message to the error line when one is
 * given and always returns false. FailS, FailLen and FailChar first build that message in a
 * 256-byte buffer from a printf format, with the text shortened by TruncateString.
 */
#include "gui_uiconv_validate.h"

#include "gui_uiconv_field.h"
#include "gui_zem_mappings.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

bool IsAlnum(char c) {
    // The cast keeps bytes above 127 from reaching isalnum as negative values on signed-char
    // platforms, which the C library does not accept.
    return isalnum(static_cast<unsigned char>(c)) != 0;
}
bool IsSpace(char c) {
    return isspace(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c) {
    // Only ASCII 0-9 count, whatever the locale, unlike the isalnum and isspace checks.
    return c >= '0' && c <= '9';
}

bool Fail(UIConv_ErrorLine_c* line, const char* text) {
    if (line) line->DisplayError(text);
    return false;
}
// "<format with %s>" of the shortened text.
bool FailS(UIConv_ErrorLine_c* line, const char* format, const char* text) {
    // snprintf cuts a message longer than 255 characters instead of writing past buf.
    char buf[256];
    snprintf(buf, sizeof buf, format, TruncateString(text));
    return Fail(line, buf);
}
// "... \"%s\" longer than %d characters"
bool FailLen(UIConv_ErrorLine_c* line, const char* format, const char* text, int limit) {
    char buf[256];
    snprintf(buf, sizeof buf, format, TruncateString(text), limit);
    return Fail(line, buf);
}
bool FailChar(UIConv_ErrorLine_c* line, const char* format, const char* text, char c) {
    char buf[256];
    snprintf(buf, sizeof buf, format, TruncateString(text), c);
    return Fail(line, buf);
}
// The longest accepted length; a longer text fails with the format.
bool CheckMax(UIConv_ErrorLine_c* line, const char* text, int max, const char* format) {
    // A limit of 31 fits a 32-byte record field with its terminator; e.g. a 32-character name
    // fails with max shown as 31.
    if (int(strlen(text)) > max) return FailLen(line, format, text, max);
    return true;
}

} // namespace

bool GUI_ValidateLength(UIConv_ErrorLine_c* line, const char* what, const char* text, int max) {
    // A null text passes here, while the other validators check null as an empty string.
    if (!text || int(strlen(text)) <= max) return true;
    char format[96];
    // The doubled %% come out of this snprintf as %s and %d, so the result is itself a format for
    // FailLen; e.g. what "Label" gives "Label \"%s\" longer than %d characters".
    snprintf(format, sizeof format, "%s \"%%s\" longer than %%d characters", what);
    return FailLen(line, format, text, max);
}

bool GUI_ValidateObjectName(UIConv_ErrorLine_c* line, const char* name, bool allowDot) {
    if (!name) name = "";
    if (!GUI_ValidateObjectNameLength(line, name)) return false;
    // An empty name passes: name[0] is then the terminator, not a digit, and the loop below runs
    // zero times.
    if (IsDigit(name[0])) return Fail(line, "Name may not start with a numeric character.");
    // Letters, digits and '_' are accepted, and '.' only with allowDot; e.g. "a-b" is reported
    // with the character "-".
    for (const char* p = name; *p; ++p)
        if (!IsAlnum(*p) && *p != '_' && !(allowDot && *p == '.'))
            return FailChar(line, "Name \"%s\" contains illegal character \"%c\".", name, *p);
    return true;
}

bool GUI_ValidateObjectNameLength(UIConv_ErrorLine_c* line, const char* name) {
    return CheckMax(line, name ? name : "", 31, "Name \"%s\" longer than %d characters");
}

bool GUI_ValidateNodeName(UIConv_ErrorLine_c* line, const char* name) {
    if (!name) name = "";
    // The checks run in order (length, then ',' or '/', then white space), so "a b,c" reports the
    // comma, not the space.
    if (!CheckMax(line, name, 31, "Node \"%s\" longer than %d characters")) return false;
    for (const char* p = name; *p; ++p)
        if (*p == ',' || *p == '/')
            return FailChar(line, "Node name \"%s\" contains illegal character \"%c\".", name, *p);
    for (const char* p = name; *p; ++p)
        if (IsSpace(*p)) return FailS(line, "Node name \"%s\" must not contain spaces", name);
    return true;
}

bool GUI_ValidateProcessName(UIConv_ErrorLine_c* line, const char* name) {
    if (!name) name = "";
    if (!CheckMax(line, name, 31, "Process \"%s\" longer than %d characters")) return false;
    for (const char* p = name; *p; ++p) {
        // Letters, digits, '-' and '_' pass; the message below shows only the offending character,
        // not the name.
        if (IsAlnum(*p) || *p == '-' || *p == '_') continue;
        char buf[128];
        snprintf(buf, sizeof buf, "Process name contains non alphanumeric characters. \"%c\".", *p);
        return Fail(line, buf);
    }
    return true;
}

bool GUI_ValidateDescription(UIConv_ErrorLine_c* line, const char* text) {
    return CheckMax(line, text ? text : "", 63, "Description \"%s\" longer than %d characters");
}

bool GUI_ValidateCmdLine(UIConv_ErrorLine_c* line, const char* text) {
    return CheckMax(line, text ? text : "", 255, "Command line \"%s\" longer than %d characters");
}

bool GUI_ValidateCmdLineWithNoPath(UIConv_ErrorLine_c* line, const char* text) {
    if (!text) text = "";
    if (!CheckMax(line, text, 255, "Filename \"%s\" longer than %d characters")) return false;
    // Only the part before the first space is checked for '/' or '\\'; e.g. "tool /tmp/x" passes
    // and "bin/tool" fails.
    for (const char* p = text; *p && *p != ' '; ++p)
        if (*p == '/' || *p == '\\') return FailS(line, "Filename \"%s\" must not contain path", text);
    return true;
}

bool GUI_ValidatePath(UIConv_ErrorLine_c* line, const char* path, bool domainHasNT) {
    if (!path) path = "";
    if (!CheckMax(line, path, 255, "Path \"%s\" longer than %d characters")) return false;
    // With NT nodes in the domain, spaces are allowed and only the 255-character limit applies.
    if (!domainHasNT)
        for (const char* p = path; *p; ++p)
            if (IsSpace(*p)) return FailS(line, "Path \"%s\" must not contain spaces", path);
    return true;
}

bool GUI_ValidateEnvVarName(UIConv_ErrorLine_c* line, const char* name) {
    if (!name) name = "";
    if (!CheckMax(line, name, 127, "Variable name \"%s\" longer than %d characters")) return false;
    for (const char* p = name; *p; ++p)
        if (IsSpace(*p)) return FailS(line, "Environment variable \"%s\" must not contain spaces", name);
    return true;
}

bool GUI_ValidateEnvVarValue(UIConv_ErrorLine_c* line, const char* value) {
    return CheckMax(line, value ? value : "", 255, "Variable value \"%s\" longer than %d characters");
}

bool GUI_ValidateAttrValue(UIConv_ErrorLine_c* line, const char* value) {
    return CheckMax(line, value ? value : "", 200, "Attribute value \"%s\" longer than %d characters");
}

bool GUI_ValidateServiceName(UIConv_ErrorLine_c* line, const char* name) {
    return CheckMax(line, name ? name : "", 256, "Service name \"%s\" longer than %d characters");
}

bool GUI_ValidateStartupParams(UIConv_ErrorLine_c* line, const char* text) {
    return CheckMax(line, text ? text : "", 511, "Parameters \"%s\" longer than %d characters");
}

bool GUI_ValidateNumericString(UIConv_ErrorLine_c* line, const char* text) {
    if (!text) text = "";
    // An empty string passes, and so do digits of any length; a sign or a blank fails.
    for (const char* p = text; *p; ++p)
        if (!IsDigit(*p)) return FailS(line, "\"%s\" is illegal number.", text);
    return true;
}

bool GUI_ValidateRealNumericString(UIConv_ErrorLine_c* line, const char* text) {
    if (!text) text = "";
    int dots = 0;
    for (const char* p = text; *p; ++p) {
        if (IsDigit(*p)) continue;
        // The first '.' passes; a second makes dots 2 and falls through to the error, e.g.
        // "1.2.3". Note that "." and "5." both pass.
        if (*p == '.' && ++dots == 1) continue;
        return FailS(line, "\"%s\" is illegal syntax, must be \"nnn\" or \"nnn.nn\".", text);
    }
    return true;
}

bool GUI_ValidateNoQuotes(UIConv_ErrorLine_c* line, const char* text) {
    if (!text) text = "";
    // Only double quotes are refused; single quotes pass.
    if (strchr(text, '"')) return FailS(line, "String \"%s\" must not contain quotes", text);
    return true;
}

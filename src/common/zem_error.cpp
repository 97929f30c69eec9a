/*
 * Fills a fixed-capacity error record and reads its newest entry. Pushes store entries until
 * ZEM_MAX_ERRORS are held, but count goes on rising (up to INT16_MAX), so count can exceed the
 * number of stored entries and readers clamp it. Table errors take their text from a message table
 * indexed by code minus the table's base. OS errors use the strerror text, or a numbered fallback
 * when that text is too long.
 */
#include "zem_error.h"

#include <cstdio>
#include <cstring>

const char* zem_tableText(const zem_msgTable& table, int32_t code) {
    // The subtraction is done in 64 bits so that extreme codes cannot overflow. With base 1000,
    // code 1003 reads row 3, and code 999 gives index -1 and null.
    int64_t index = int64_t(code) - table.base;
    if (index < 0 || uint64_t(index) >= table.rows) return nullptr;
    return table.texts[index];
}

void zem_clearError(zemError* err) {
    if (!err) return;
    // Only the first entry is reset. Stale later entries cannot be reached, because readers index
    // by count.
    err->count = 0;
    err->entries[0].kind = 0;
    err->entries[0].code = 0;
    err->entries[0].text[0] = '\0';
    err->entries[0].location[0] = '\0';
}

static void copyText(char* dst, size_t width, const char* src) {
    if (!src) src = "";
    // width must be at least 1. Text is cut at width-1 bytes, and a null source becomes an empty
    // string.
    size_t n = strnlen(src, width - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

void zem_pushError(zemError* err, int32_t kind, const char* text, int32_t code, const char* unit,
                   unsigned line) {
    if (!err) return;
    // Once the record is full, or count is negative, nothing is stored, but count still goes up.
    // count therefore records how many pushes happened, not how many entries were kept.
    if (err->count >= 0 && err->count < ZEM_MAX_ERRORS) {
        zemErrorCode& e = err->entries[err->count];
        e.kind = kind;
        copyText(e.text, sizeof e.text, text);
        e.code = code;
        snprintf(e.location, sizeof e.location, "%s, line %u", unit ? unit : "", line);
    }
    if (err->count < INT16_MAX) err->count++;
}

void zem_pushTableError(zemError* err, const zem_msgTable& table, int32_t code, const char* unit,
                        unsigned line) {
    const char* text = zem_tableText(table, code);
    zem_pushError(err, ZEM_ERRKIND_TABLE, text ? text : "", code, unit, line);
}

void zem_pushOSError(zemError* err, int errnum, const char* unit, unsigned line, size_t textLimit) {
    char buf[ZEM_ERRTEXT_LEN];
    const char* sys = strerror(errnum);
    // The system text is used only when it is shorter than textLimit. Otherwise, for errno 13, the
    // text becomes "OS Error: 13".
    if (sys && strlen(sys) < textLimit) {
        copyText(buf, sizeof buf, sys);
    } else {
        snprintf(buf, sizeof buf, "OS Error: %d", errnum);
    }
    zem_pushError(err, ZEM_ERRKIND_OS, buf, errnum, unit, line);
}

const zemErrorCode* zem_newestError(const zemError* err) {
    if (!err || err->count <= 0) return nullptr;
    // After an overflow this is the last stored entry, not the latest push.
    int n = err->count < ZEM_MAX_ERRORS ? err->count : ZEM_MAX_ERRORS;
    return &err->entries[n - 1];
}

bool zem_newestIs(const zemError* err, int32_t code) {
    const zemErrorCode* e = zem_newestError(err);
    // An OS error with the same number does not match; only table errors count.
    return e && e->kind == ZEM_ERRKIND_TABLE && e->code == code;
}

int32_t zem_newestCode(const zemError* err) {
    const zemErrorCode* e = zem_newestError(err);
    return e ? e->code : 0;
}

int32_t zem_newestTableCode(const zemError* err) {
    const zemErrorCode* e = zem_newestError(err);
    return e && e->kind == ZEM_ERRKIND_TABLE ? e->code : 0;
}

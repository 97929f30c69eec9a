// The error record carried by every library call and every error reply, and the message tables
// whose rows give the codes and texts of the entries.
#pragma once

#include <cstddef>
#include <cstdint>

enum : int32_t {
    ZEM_ERRKIND_TABLE = 0, // a message of the library's or a manager's table
    ZEM_ERRKIND_OS = 2,    // an operating-system or name-service error number
    ZEM_ERRKIND_ALL = 3,   // a request addressed to every agent of the domain failed (set by the agent)
};

inline constexpr int ZEM_MAX_ERRORS = 5;
inline constexpr int ZEM_ERRTEXT_LEN = 80;
inline constexpr int ZEM_ERRLOC_LEN = 120;

struct zemErrorCode {
    int32_t kind;
    char text[ZEM_ERRTEXT_LEN];
    int32_t code;
    char location[ZEM_ERRLOC_LEN];
};

struct zemError {
    int16_t count; // entries pushed; keeps counting past ZEM_MAX_ERRORS
    zemErrorCode entries[ZEM_MAX_ERRORS];
};

// A message table: code = base + index of the row; rows left null are unused codes.
struct zem_msgTable {
    int32_t base;
    const char* const* texts;
    size_t rows;
};

// The text of a code in a table, or null when the code is not one of its rows.
const char* zem_tableText(const zem_msgTable& table, int32_t code);

// Clears the record as every library operation does on entry.
void zem_clearError(zemError* err);

// Pushes one entry (stored while fewer than five are held; the count grows in every case).
void zem_pushError(zemError* err, int32_t kind, const char* text, int32_t code, const char* unit,
                   unsigned line);

// Pushes a table message: kind 0, the table's text for the code.
void zem_pushTableError(zemError* err, const zem_msgTable& table, int32_t code, const char* unit,
                        unsigned line);

// Pushes an operating-system error: kind 2 with the system's text for the number when it is
// shorter than textLimit characters, "OS Error: %d" otherwise.
void zem_pushOSError(zemError* err, int errnum, const char* unit, unsigned line, size_t textLimit = 50);

// The newest stored entry, or null when the record is empty.
const zemErrorCode* zem_newestError(const zemError* err);

// True when the newest entry is kind 0 with the given code.
bool zem_newestIs(const zemError* err, int32_t code);
// The code of the newest entry, 0 when there is none: of whatever kind it is, or only a table entry's.
int32_t zem_newestCode(const zemError* err);
int32_t zem_newestTableCode(const zemError* err);

// Each unit names itself once (static const char* const zem_unit = "upm_core";) and pushes with
// these, so that the location reads "unit, line N".
#define ZEM_PUSH(err, kind, text, code) zem_pushError((err), (kind), (text), (code), zem_unit, __LINE__)
#define ZEM_PUSH_TABLE(err, table, code) zem_pushTableError((err), (table), (code), zem_unit, __LINE__)
#define ZEM_PUSH_OS(err, errnum) zem_pushOSError((err), (errnum), zem_unit, __LINE__)

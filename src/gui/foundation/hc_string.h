// String utilities of the console: heap copies, bounded copies, fixed-width row layout, in-place
// line splitting, elapsed-time and clock texts, dotted address validation and file names.
// Functions documented as returning a static buffer overwrite it on their next call; none of
// them is safe for concurrent use. Argument faults are reported through HC_g_ProgramError.
#pragma once

#include <ctime>

enum hc_String_InsertFieldAlignment {
    HC_String_AlignLeft = 0,
    HC_String_AlignRight = 1,
    HC_String_AlignCentred = 2,
};

// Heap copy (new[]) of text; null gives null. Free it with HC_String_Delete.
char* HC_String_NewSTRCPY(const char* text);
void HC_String_Delete(char* text);

// Copies at most n characters; returns the source length when shorter than n, else writes a NUL
// at dest[n] (dest holds n + 1 bytes) and returns n. Null arguments copy nothing and return 0.
int HC_String_SafeSTRNCPY(char* dest, const char* src, int n);

// Writes count copies of c and a NUL.
void HC_String_InitAndFill(char* text, int count, char c);

// Places text into the already filled dest (no NUL written) and returns fieldStart + fieldWidth
// so that calls chain along a row; 0 when the field lies outside dest or the alignment is bad.
int HC_String_InsertInField(char* dest, int fieldStart, int fieldWidth, const char* text,
                            hc_String_InsertFieldAlignment alignment);

// Splits a buffer in place into lines: a non-null argument starts at that buffer, null goes on
// with the previous one; null once the buffer is used up.
char* HC_String_ReadLine(char* buffer);

// Elapsed time since *start as "1 Day  2 Hours  3 Min  4 Sec" (zero units left out; empty for a
// start in the future). Static buffer.
const char* HC_String_TimeToDuration(const time_t* start);

// The clock time *when (now for null) in ctime form without the newline. Static 64-byte buffer.
const char* HC_String_GetTimeString(const time_t* when);

// localtime_r without a file-system call per conversion: the time zone is read once, and again
// when TZ changes or (checked at most once a second) when the zone file changed. False when the
// time cannot be converted.
bool HC_LocalTime(time_t when, struct tm* out);

// 1 for a valid dotted address (blanks anywhere in an octet are allowed); otherwise 0 with
// *errText pointing to the reason in a static buffer (*errText is set to null first).
int HC_String_ValidateUserFormatIPAddr(const char* text, const char** errText);

// A validated address with every blank removed. Static buffer.
const char* HC_String_CompressUserFormatIPAddr(const char* text);

// Heap copy of a non-empty path ending in sep (appended when missing).
char* HC_String_CopyFilespecWTrailingSlash(const char* path, char sep);

// Heap copy of what follows the last '/' or '\\' (the whole path when there is none).
char* HC_String_ExtractFilename(const char* path);

// 1 when every character is white space / a decimal digit / a hex digit; 1 for an empty text.
int HC_String_IsAllWhite(const char* text);
int HC_String_IsAllDigit(const char* text);
int HC_String_IsAllHexDigit(const char* text);

// Copy of text without leading and trailing white space, held until the next call.
const char* HC_String_StripWhitespace(const char* text);

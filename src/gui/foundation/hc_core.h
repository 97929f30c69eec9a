// Newline-format conversion for multi-line texts exchanged with the agents, and the hook through
// which the foundation (and anything built on it) reports programming errors.
#pragma once

// Three newline formats: Unix (LF), Windows (CR LF) and canonical (no CR, always ends in LF).
// Every converter writes at most max characters into dest followed by a NUL, so dest must hold
// max + 1 bytes; max comes from the matching length function. Converters return the number of
// characters written (without the NUL).
int HC_NLFormat_GetWindowsFormatLen(const char* text);
int HC_NLFormat_CvtUnixToWindows(char* dest, const char* src, int max);
int HC_NLFormat_GetUnixFormatLen(const char* text);
int HC_NLFormat_CvtWindowsToUnix(char* dest, const char* src, int max);
int HC_NLFormat_GetCanonicalLen(const char* text);
int HC_NLFormat_CvtEitherToCanonical(char* dest, const char* src, int max);

// Diagnostic dump of a text to standard output, control characters made visible.
void HC_NLFormat_DumpText(const char* text);

// One process-wide receiver of programming-error texts; a later registration replaces it and a
// null one switches reporting off.
typedef void (*HC_ProgramErrorCB)(const char* text);
void HC_g_RegisterProgramErrorCB(HC_ProgramErrorCB cb);

// Formats "File \"<unit>\", line <line>: <message>" and hands it to the registered callback.
void HC_g_ProgramError(const char* message, const char* unit, unsigned line);

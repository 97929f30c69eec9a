// Text utilities for sites-file lines and command lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// In place: leading and trailing whitespace removed, each inner run of whitespace made one blank.
void rc_CompressWhiteSpace(char* text);
// In place: leading and trailing whitespace removed.
void rc_StripWhiteSpace(char* text);

// The next token of a command line, from *position on. token must hold strlen(text) + 1 bytes.
// Returns 0 with the token and *position just after it; 1 with an empty token at a newline or the
// end of the text (position left there); 2 on a backslash that escapes nothing inside quotes.
int rc_GetNextToken(const char* text, char* token, int* position);

// Runs "$ZR_DIR/bin/zrExpand" with the words of command as its arguments and returns the last line
// of its output without the newline, as a copy the caller releases with free(). Null when the
// program cannot be started.
char* rc_expandCmdLine(const char* command);

// Finds name: directly when it holds a "/", else in the directories of PATH in order. Writes the
// path into path (pathSize bytes) and returns 0, or returns 1 when no file is found.
int rc_FindFileInPath(const char* name, char* path, size_t pathSize = 1024);

// One domain line: a kind and a dotted IPv4 address (40 bytes).
struct rc_domainLine {
    int32_t kind;
    char addr[36];
};

// 1 when a kind-1 address of either list has no kind-1 line with the same address in the other.
int rc_DomainLinesChanged(int oldCount, const rc_domainLine* oldLines, int newCount,
                          const rc_domainLine* newLines);

// The argument words rc_expandCmdLine passes: the text split at blanks, tabs and newlines, every
// other character (quotes and backslashes included) taken literally.
std::vector<std::string> rc_commandWords(const char* text);

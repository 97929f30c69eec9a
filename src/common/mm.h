// Memory scopes: every decoded reply is allocated in the current scope and released at once with
// rc_free on the scope's key (its first allocation, named by mm_assocScope).
#pragma once

#include <cstddef>

// unit: the name of the calling unit, a text that lasts as long as the program (it is kept, and
// formatted only when the list is displayed).
int mm_startScope(const char* unit, int line);
void* mm_Malloc(size_t size);
// As mm_Malloc, but not zeroed: for a block that its caller writes whole before anyone reads it
// (a decoder filling every byte of an array of records).
void* mm_MallocOverwritten(size_t size);
int mm_assocScope(void* address, const char* unit, int line);
int rc_free(void* address);
void mm_DisplayMemoryList(const char* target);

// Releases the newest scope whatever its key; for callers whose scope ended up holding nothing
// to hand out.
int mm_endScope();

// Number of open scopes (diagnostics and tests).
int mm_openScopeCount();

#define MM_START_SCOPE() mm_startScope(__FILE__, __LINE__)
#define MM_ASSOC_SCOPE(p) mm_assocScope((p), __FILE__, __LINE__)

// A scope opened on construction and released on destruction, for callers that own the results of
// a library call only for one block of code.
class mm_ScopeGuard {
public:
    mm_ScopeGuard(const char* unit = "mm_ScopeGuard", int line = 0);
    ~mm_ScopeGuard();
    mm_ScopeGuard(const mm_ScopeGuard&) = delete;
    mm_ScopeGuard& operator=(const mm_ScopeGuard&) = delete;

private:
    void* key_ = nullptr;
};

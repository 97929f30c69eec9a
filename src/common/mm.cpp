/*
 * Keeps a stack of memory scopes in two global pointers shared by every caller: scopes form a
 * doubly linked list from oldest to newest, and each holds a linked list of its blocks.
 * mm_startScope pushes a scope, mm_Malloc and mm_MallocOverwritten add blocks to the newest one,
 * and mm_assocScope gives that scope its key. rc_free finds a scope by key anywhere in the stack
 * and releases it with all its blocks, while mm_endScope pops the newest whatever its key.
 * mm_ScopeGuard runs the start, key allocation, association and release for one block of code.
 */
#include "mm.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Header placed in front of each caller's block in the same allocation; mem points just past it,
// and prev/next link the blocks of one scope in allocation order.
struct mm_block {
    void* mem;
    size_t size;
    mm_block* prev;
    mm_block* next;
};
// The caller's bytes follow the record and must be aligned as malloc's are.
static_assert(sizeof(mm_block) % alignof(std::max_align_t) == 0);

// Where a scope was created and associated: the unit (a static text) and line, formatted only when
// the list is displayed.
struct mm_place {
    const char* unit;
    int line;
};

// key stays null until mm_assocScope sets it; total sums the sizes handed out in this scope.
struct mm_scope {
    void* key;
    mm_place created;
    bool firstScope;     // created when no other scope existed ("line:" in its text)
    mm_place associated; // unit null: not associated yet
    long total;
    mm_block* first;
    mm_block* last;
    mm_scope* prev;
    mm_scope* next;
};

mm_scope* TopMemScopeRecP = nullptr; // oldest
mm_scope* BotMemScopeRecP = nullptr; // newest, the current scope

void releaseScope(mm_scope* s) {
    mm_block* b = s->first;
    while (b) {
        mm_block* next = b->next;
        // Freeing the record frees the caller's bytes too, since both come from one allocation;
        // mem itself is never passed to free.
        free(b); // the block's bytes follow its record
        b = next;
    }
    free(s);
}

} // namespace

int mm_startScope(const char* unit, int line) {
    // calloc leaves key, associated.unit and the links null, which the rest of the code reads as
    // unassociated and unlinked.
    auto* s = static_cast<mm_scope*>(calloc(1, sizeof(mm_scope)));
    if (!s) {
        fprintf(stderr, "Error mallocing memory.\n");
        return 1;
    }
    s->created = {unit ? unit : "", line};
    s->firstScope = !TopMemScopeRecP;
    s->prev = BotMemScopeRecP;
    if (BotMemScopeRecP)
        BotMemScopeRecP->next = s;
    else
        TopMemScopeRecP = s;
    BotMemScopeRecP = s;
    return 0;
}

namespace {

// A block and its record in one allocation: the record first, the caller's bytes after it.
void* allocate(size_t size, bool zeroed) {
    // A zero-size request returns null without touching any scope.
    if (size == 0) return nullptr;
    if (!BotMemScopeRecP) {
        fprintf(stderr, "Must start memory scope before you can malloc.\n");
        return nullptr;
    }
    mm_block* b = nullptr;
    // Guards the addition below: without it a size near SIZE_MAX would wrap around and allocate a
    // tiny block.
    if (size <= SIZE_MAX - sizeof(mm_block))
        b = static_cast<mm_block*>(zeroed ? calloc(1, sizeof(mm_block) + size)
                                          : malloc(sizeof(mm_block) + size));
    if (!b) {
        fprintf(stderr, "Error mallocing memory.\n");
        return nullptr;
    }
    mm_scope* s = BotMemScopeRecP;
    // b + 1 is the first byte after the record; the static_assert above keeps it aligned like
    // malloc's memory.
    b->mem = b + 1;
    b->size = size;
    b->prev = s->last;
    b->next = nullptr;
    if (s->last)
        s->last->next = b;
    else
        s->first = b;
    s->last = b;
    s->total += long(size);
    return b->mem;
}

} // namespace

void* mm_Malloc(size_t size) {
    return allocate(size, true);
}

void* mm_MallocOverwritten(size_t size) {
    return allocate(size, false);
}

int mm_assocScope(void* address, const char* unit, int line) {
    if (!BotMemScopeRecP) return 1;
    // Only the newest scope can be associated, and a second call overwrites its key and place.
    BotMemScopeRecP->key = address;
    BotMemScopeRecP->associated = {unit ? unit : "", line};
    return 0;
}

int rc_free(void* address) {
    if (!TopMemScopeRecP) {
        fprintf(stderr, "End of memory scope called before any Start\n");
        return 1;
    }
    mm_scope* s = BotMemScopeRecP;
    // Searches from newest to oldest, so if two scopes share a key the newest is released; a null
    // address never matches, and the call then returns 1.
    while (s && !(s->key == address && address != nullptr))
        s = s->prev;
    if (!s) {
        fprintf(stdout, "No memory scope found for address.\n");
        return 1;
    }
    // Unlinks the scope from either end or from the middle, moving Top or Bot when it was the
    // oldest or the newest.
    if (s->prev)
        s->prev->next = s->next;
    else
        TopMemScopeRecP = s->next;
    if (s->next)
        s->next->prev = s->prev;
    else
        BotMemScopeRecP = s->prev;
    releaseScope(s);
    return 0;
}

void mm_DisplayMemoryList(const char* target) {
    FILE* out = nullptr;
    bool close = false;
    // A null target or "stderr" writes to stderr, "stdout" writes to stdout, and anything else is
    // a file path opened for writing and closed afterwards; if it cannot be opened nothing is
    // written.
    if (!target || strcmp(target, "stderr") == 0)
        out = stderr;
    else if (strcmp(target, "stdout") == 0)
        out = stdout;
    else {
        out = fopen(target, "w");
        close = true;
    }
    if (!out) return;
    fprintf(out, "\n=============== Current Allocated Memory ====================\n\n");
    for (mm_scope* s = TopMemScopeRecP; s; s = s->next) {
        char createdAt[100], associatedAt[100];
        snprintf(createdAt, sizeof createdAt, s->firstScope ? "%s line: %d" : "%s line %d", s->created.unit,
                 s->created.line);
        if (s->associated.unit)
            snprintf(associatedAt, sizeof associatedAt, "%s line: %d", s->associated.unit,
                     s->associated.line);
        else
            snprintf(associatedAt, sizeof associatedAt, "Not Associated yet");
        fprintf(out, "Scope: 0x%lx  Total bytes allocated: %ld\n  Created at: %s\n  Associated at: %s\n",
                (unsigned long)(uintptr_t)s, s->total, createdAt, associatedAt);
        for (mm_block* b = s->first; b; b = b->next)
            fprintf(out, "\t%-8ld bytes @  0x%lx\n", long(b->size), (unsigned long)(uintptr_t)b->mem);
    }
    if (close)
        fclose(out);
    else
        fflush(out);
}

int mm_endScope() {
    mm_scope* s = BotMemScopeRecP;
    if (!s) {
        fprintf(stderr, "End of memory scope called before any Start\n");
        return 1;
    }
    // Pops only the newest scope, so the one below becomes current again for later allocations.
    BotMemScopeRecP = s->prev;
    if (BotMemScopeRecP)
        BotMemScopeRecP->next = nullptr;
    else
        TopMemScopeRecP = nullptr;
    releaseScope(s);
    return 0;
}

int mm_openScopeCount() {
    int n = 0;
    for (mm_scope* s = TopMemScopeRecP; s; s = s->next)
        n++;
    return n;
}

mm_ScopeGuard::mm_ScopeGuard(const char* unit, int line) {
    // If the scope cannot be created, key_ stays null and the destructor does nothing.
    if (mm_startScope(unit, line) != 0) return;
    // The scope's key is a one-byte anchor so that it can be released even if nothing is decoded.
    key_ = mm_Malloc(1);
    if (key_) mm_assocScope(key_, unit, line);
}

mm_ScopeGuard::~mm_ScopeGuard() {
    // Releases the scope by its key even when newer scopes sit above it, because rc_free searches
    // the whole stack.
    if (key_) rc_free(key_);
}

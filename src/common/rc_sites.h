// The domain's sites file "<ZR_DIR>/config/<ZR_DOMAIN>-sites": its reader, its writers (under the
// hard-link lock, each change advancing the transaction number on the first line) and the lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "rc_brand.h"
#include "rc_records.h"
#include "zem_error.h"

inline constexpr int RC_SITES_MAXLINES = 128;  // lines examined after the first, and nodes kept
inline constexpr size_t RC_SITES_NODELEN = 30; // characters of a node name that are kept
inline constexpr int RC_PROCTYPE_CONSOLE = 4;

// One site line: "+ <site>:<value1>,<value2>,<value2> <node> <address>".
struct rc_siteInfo {
    int32_t siteNumber;
    int32_t value1;
    int32_t value2;
    char nodeName[32];
    char nodeAddr[32];
};

// The sites file name from ZR_DIR and ZR_DOMAIN; 1 (and an entry) when either is unset or the name
// does not fit.
int rc_GetSitesFileName(char* out, size_t outSize, zemError* err);

// Reads the sites file and resolves its active nodes. On success the two comma-separated lists are
// copies the caller releases with free(); port is -1 when the file names none; localIndex is the
// index of the local node among the nodes kept, or -1.
int rc_GetSitesInfo(int* count, int* localIndex, int* port, char** addressList, char** proxyList,
                    zemError* err);

// The node names of the active lines, unresolved, as an array the caller releases with free().
int rc_GetSites(int* count, rc_nodeID** names, zemError* err);

// The transaction number on the first line.
int rc_GetSitesTid(int* number, zemError* err);

// Writes "KORVEL_SITES_TID %.8d" at the start of an open file (opened for update); with number 0
// the current number plus 1. Numbers wrap past 99999999. A first line of another length is
// replaced with the rest of the file kept.
int rc_SetSitesTid(FILE* file, int number, zemError* err);

// Under the lock: advances the transaction number and appends the site unless a line already names
// its node. Returns 0, or non-zero with the reason in msg; the file is never changed without the
// lock and the lock is never left behind.
int rc_AddSite(const rc_siteInfo* site, char* msg, size_t msgSize = RC_MSGBUF_LEN);

// Under the lock: advances the transaction number and marks every active line of the node "-".
int rc_DemoteSite(const char* nodeName, char* msg, size_t msgSize = RC_MSGBUF_LEN);

// The whole sites file of the installation in directory, as a block of its size plus 1 allocated in
// the current memory scope.
int rc_GetSitesFile(const char* directory, char** text, zemError* err);

// Replaces the contents of the sites file of the installation in directory (under the lock, by
// writing a new file and renaming it over the old, so that readers see one or the other).
int rc_WriteSitesFile(const char* directory, const char* text, zemError* err);

// The lock is a hard link "<path>.lock" to the file: tried once, then up to 19 more times one
// second apart. 0 when obtained, 1 when not (at once when the file itself cannot be linked).
int rc_LockFile(const char* path);
// Removes the link: 0, or -1 when it cannot.
int rc_UnlockFile(const char* path);

// Overrides the lock's attempts and interval (tests and tools); 0 restores 20 attempts 1 s apart.
void rc_setLockRetry(int attempts, unsigned intervalMs);

// The reading process's type (the console, 4, by default): another process that finds its own node
// in the file gets only its own name in the lists.
void rc_SetProcessType(int type);
// 1 once a read of the sites file found the local node.
int rc_IsPrimaryManager();

// Names of the local node and user, computed on first use and kept for the life of the process.
#pragma once

#include <cstddef>

// The local node name: the value of ZR_NODE when set and not empty, else the host name (first 30
// characters) cut at the first "." and in lower case. Empty when the host name cannot be read
// ("gethostname()" and the reason are printed on standard error).
const char* rc_GetMyNode();

// The Windows domain or node sent with an authorisation: ZR_NODE when set, else rc_GetMyNode().
const char* rc_GetMyNTDomainOrNode();

// The login name of the real user from the password database, or "ZRUSER" when there is none.
const char* rc_GetUserName();

// The local node name limited to 31 characters, in lower case.
const char* rc_GetMyNodeID();

// Derives a node name from a host name as rc_GetMyNode does (first 30 characters, cut at the first
// ".", lower case) into out (of outSize bytes, always NUL-terminated).
void rc_nodeNameFromHost(const char* host, char* out, size_t outSize);

// Local network interface queries (IPv4 addresses of the interfaces that are up) and the dotted
// address check.
#pragma once

#include "rc_records.h"

// Fills list with up to capacity addresses and returns how many there are in all (which may be
// more than capacity), or -1 when the interfaces cannot be listed.
int rc_GetIpList(rc_inetAddr* list, int capacity);

// The netmask of the interface that holds address, into netmask (17 bytes). 0 when found, else 1.
int rc_GetNetmask(const char* address, char* netmask);

// The base (first) address of the interface whose network contains address, into base (17 bytes);
// "0.0.0.0" and 1 when no interface matches.
int rc_GetAdapterBaseIP(const char* address, char* base);

// 0 when address is held by a local interface, else 1.
int rc_ValidateLocalIP(const char* address);

// 1 when text is not empty, holds no letter and exactly three "." characters.
int rc_IsIPAddress(const char* text);

// ICMP echo tests: 0 when an echo reply arrived, 1 when none did or sending failed, -1 when no ICMP
// socket could be opened. An unprivileged ICMP datagram socket is used where the system allows it,
// a raw socket otherwise.
#pragma once

// count 0 sends 4 requests; seconds 0 waits 1 second (the deadline is twice the seconds).
int rc_Ping(const char* address, int count, int seconds);
int rc_PingNoRere(const char* address, int count, int seconds);
// From the source address (bound, not routed).
int rc_Aping(const char* target, const char* source, int count, int seconds);
int rc_ApingNoRere(const char* target, const char* source, int count, int seconds);

// The workers behind them; useRere selects the domain-aware wait, which here is the plain wait.
int rc_pinger(const char* address, int count, int seconds, int useRere);
int rc_apinger(const char* target, const char* source, int count, int seconds, int useRere);

// The Internet checksum of len bytes.
unsigned short rc_inetChecksum(const void* data, int len);

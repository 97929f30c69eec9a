/*
 * Sends ICMP echo requests and reports whether a matching echo reply arrives. ping resolves the
 * target, and optionally the source, then opens an unprivileged datagram ICMP socket or falls back
 * to a raw one. It sends count requests back to back and then waits for a reply carrying this
 * socket's identifier from the target. The public wrappers differ only in whether a source address
 * is bound; the useRere flag is accepted but not used. rc_inetChecksum fills in each request's
 * checksum.
 */
#include "rc_ping.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <bitset>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kPacketSize = 64;
constexpr int kReceiveSize = 192;

bool resolve(const char* name, in_addr* out) {
    if (!name || !*name) return false;
    // A dotted address is used as given; anything else is resolved, and the first IPv4 result is
    // taken.
    if (inet_pton(AF_INET, name, out) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &res) != 0 || !res) return false;
    *out = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
    freeaddrinfo(res);
    return true;
}

// The socket and whether replies carry the IP header (raw) or not (datagram).
int openIcmp(bool* raw) {
    // The datagram socket needs no privilege where the system allows it; the raw socket usually
    // needs it. *raw tells the receive loop whether replies begin with an IP header.
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        *raw = false;
        return fd;
    }
    fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    *raw = true;
    return fd;
}

long nowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The monotonic clock is used so that changes to the wall clock neither stretch nor cut short
    // the wait.
    return long(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int ping(const char* target, const char* source, int count, int seconds) {
    in_addr dst{}, src{};
    if (!resolve(target, &dst)) return 1;
    if (source && !resolve(source, &src)) return 1;
    if (count <= 0) count = 4;
    if (seconds <= 0) seconds = 1;

    bool raw = false;
    int fd = openIcmp(&raw);
    if (fd < 0) return -1;
    // The destructor closes the socket on every return path below.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};

    if (source) {
        sockaddr_in me{};
        me.sin_family = AF_INET;
        me.sin_addr = src;
        int on = 1;
        // SO_DONTROUTE sends only to directly reachable hosts through the bound source address,
        // bypassing gateways.
        if (bind(fd, reinterpret_cast<sockaddr*>(&me), sizeof me) != 0 ||
            setsockopt(fd, SOL_SOCKET, SO_DONTROUTE, &on, sizeof on) != 0)
            return 1;
    }

    // On a raw socket the reply echoes this identifier; on a datagram socket it is replaced after
    // the send, as below.
    uint16_t ident = uint16_t(getpid() & 0xffff);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = dst;
    for (int seq = 0; seq < count; ++seq) {
        unsigned char packet[kPacketSize] = {};
        icmphdr* h = reinterpret_cast<icmphdr*>(packet);
        h->type = ICMP_ECHO;
        h->code = 0;
        h->un.echo.id = htons(ident);
        h->un.echo.sequence = htons(uint16_t(seq));
        // The payload bytes take the values of their own offsets, after the 8-byte header.
        for (int i = int(sizeof(icmphdr)); i < kPacketSize; ++i)
            packet[i] = (unsigned char)i;
        // The checksum field is still zero when the sum is taken, which the Internet checksum
        // requires.
        h->checksum = rc_inetChecksum(packet, kPacketSize);
        if (sendto(fd, packet, kPacketSize, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) != kPacketSize)
            return 1;
    }
    if (!raw) {
        // The kernel puts the socket's own identifier into datagram echo requests.
        sockaddr_in bound{};
        socklen_t len = sizeof bound;
        // This runs after sendto because the datagram socket gets its port (which the kernel uses
        // as the echo identifier) on its first send.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len) == 0) ident = ntohs(bound.sin_port);
    }

    std::bitset<1024> seen;
    // The deadline is twice the seconds: with seconds = 3, the loop waits at most 6000 ms, in
    // polls of up to 1000 ms each.
    long deadline = nowMs() + 2000L * seconds;
    int emptyWaits = 0;
    while (nowMs() < deadline) {
        long left = deadline - nowMs();
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, int(left < 1000 ? left : 1000));
        if (r < 0) {
            if (errno == EINTR) continue;
            // A library call must not end the console: the failed wait is a failed ping.
            fprintf(stderr, "Error from select - %d\n", errno);
            return 1;
        }
        if (r == 0) {
            // Empty polls are counted over the whole wait, not in a row; with seconds = 3, the
            // third poll that times out ends the wait even before the deadline.
            if (++emptyWaits >= seconds) break;
            continue;
        }
        unsigned char buf[kReceiveSize];
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            fprintf(stderr, "Error from rcvfrom - %d\n", errno);
            return 1;
        }
        const unsigned char* icmp = buf;
        ssize_t icmpLen = n;
        // A raw socket receives every ICMP packet for the host with its IP header; ihl counts
        // 32-bit words, so ihl 5 means 20 bytes to skip.
        if (raw) {
            if (n < ssize_t(sizeof(iphdr))) continue;
            const iphdr* ip = reinterpret_cast<const iphdr*>(buf);
            ssize_t hl = ssize_t(ip->ihl) * 4;
            if (hl < ssize_t(sizeof(iphdr)) || n < hl) continue;
            // With a bound source, only packets addressed to that source are considered.
            if (source && ip->daddr != src.s_addr) continue;
            icmp = buf + hl;
            icmpLen = n - hl;
        }
        if (icmpLen < ssize_t(sizeof(icmphdr))) continue;
        icmphdr h;
        memcpy(&h, icmp, sizeof h);
        // Replies to other processes' pings, and other ICMP types, are skipped by type and
        // identifier.
        if (h.type != ICMP_ECHOREPLY || ntohs(h.un.echo.id) != ident) continue;
        if (from.sin_addr.s_addr != dst.s_addr) continue;
        unsigned seq = ntohs(h.un.echo.sequence) % 1024;
        if (seen.test(seq)) continue;
        seen.set(seq);
        // The first matching reply ends the test with success; later requests are not waited for.
        return 0;
    }
    return 1;
}

} // namespace

unsigned short rc_inetChecksum(const void* data, int len) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t sum = 0;
    for (; len > 1; len -= 2, p += 2)
        sum += uint32_t(p[0] << 8 | p[1]);
    if (len == 1) sum += uint32_t(p[0] << 8);
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    // The sum is built in network order, so htons gives the bytes in the order the header field
    // needs.
    return htons(uint16_t(~sum & 0xffff));
}

int rc_pinger(const char* address, int count, int seconds, int /*useRere*/) {
    return ping(address, nullptr, count, seconds);
}

int rc_apinger(const char* target, const char* source, int count, int seconds, int /*useRere*/) {
    // A null source is refused here; passing it on would make ping skip the bind.
    if (!source) return 1;
    return ping(target, source, count, seconds);
}

int rc_Ping(const char* address, int count, int seconds) {
    return rc_pinger(address, count, seconds, 1);
}
int rc_PingNoRere(const char* address, int count, int seconds) {
    return rc_pinger(address, count, seconds, 0);
}
int rc_Aping(const char* target, const char* source, int count, int seconds) {
    return rc_apinger(target, source, count, seconds, 1);
}
int rc_ApingNoRere(const char* target, const char* source, int count, int seconds) {
    return rc_apinger(target, source, count, seconds, 0);
}

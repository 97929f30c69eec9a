/*
 * Answers questions about the local IPv4 addresses. listInterfaces takes a snapshot of every
 * interface that is up, recording each address's value, mask and interface name; an interface with
 * several addresses appears once per address, in the order getifaddrs gives. Each public function
 * takes a fresh snapshot and matches against it, so the results follow changes to the interfaces
 * between calls. Addresses are written as dotted text into 17-byte buffers.
 */
#include "rc_netif.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct IfAddr {
    in_addr addr;
    in_addr mask;
    std::string name;
};

bool listInterfaces(std::vector<IfAddr>& out) {
    out.clear();
    ifaddrs* all = nullptr;
    // On failure the vector has already been cleared, and callers treat false as "cannot list".
    if (getifaddrs(&all) != 0) return false;
    for (ifaddrs* i = all; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        IfAddr a{};
        a.addr = reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr;
        // An entry without a netmask gets mask 0, which rc_GetAdapterBaseIP skips.
        a.mask = i->ifa_netmask ? reinterpret_cast<sockaddr_in*>(i->ifa_netmask)->sin_addr : in_addr{};
        a.name = i->ifa_name ? i->ifa_name : "";
        out.push_back(a);
    }
    freeifaddrs(all);
    return true;
}

bool parse(const char* text, in_addr* out) {
    return text && inet_pton(AF_INET, text, out) == 1;
}

void put(char* dst, in_addr a) {
    char buf[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &a, buf, sizeof buf);
    // The 17-byte limit matches the callers' buffers; a dotted IPv4 address needs at most 16 bytes
    // including the NUL.
    snprintf(dst, 17, "%s", buf);
}

} // namespace

int rc_GetIpList(rc_inetAddr* list, int capacity) {
    std::vector<IfAddr> ifs;
    if (!listInterfaces(ifs)) return -1;
    // For example, with three addresses and capacity 2, two are written and 3 is returned; a null
    // list gives just the count.
    for (size_t i = 0; i < ifs.size() && list && int(i) < capacity; ++i)
        put(list[i].addr, ifs[i].addr);
    return int(ifs.size());
}

int rc_GetNetmask(const char* address, char* netmask) {
    in_addr want{};
    std::vector<IfAddr> ifs;
    if (netmask) snprintf(netmask, 17, "%s", "0.0.0.0");
    if (!netmask || !parse(address, &want) || !listInterfaces(ifs)) return 1;
    for (const auto& i : ifs) {
        if (i.addr.s_addr == want.s_addr) {
            put(netmask, i.mask);
            return 0;
        }
    }
    return 1;
}

int rc_GetAdapterBaseIP(const char* address, char* base) {
    in_addr want{};
    std::vector<IfAddr> ifs;
    if (base) snprintf(base, 17, "%s", "0.0.0.0");
    if (!base || !parse(address, &want) || !listInterfaces(ifs)) return 1;
    for (const auto& i : ifs) {
        if (i.mask.s_addr == 0) continue;
        if ((i.addr.s_addr & i.mask.s_addr) != (want.s_addr & i.mask.s_addr)) continue;
        // The interface's first address in the list is its base address.
        for (const auto& j : ifs) {
            if (j.name == i.name) {
                put(base, j.addr);
                return 0;
            }
        }
    }
    return 1;
}

int rc_ValidateLocalIP(const char* address) {
    in_addr want{};
    std::vector<IfAddr> ifs;
    if (!parse(address, &want) || !listInterfaces(ifs)) return 1;
    for (const auto& i : ifs)
        if (i.addr.s_addr == want.s_addr) return 0;
    return 1;
}

int rc_IsIPAddress(const char* text) {
    if (!text || !*text) return 0;
    int dots = 0;
    for (const char* c = text; *c; ++c) {
        if (isalpha(static_cast<unsigned char>(*c))) return 0;
        if (*c == '.') ++dots;
    }
    return dots == 3 ? 1 : 0;
}

// Failure detection manager records: per-node failure-detection addresses and domain settings.
#pragma once

#include <cstdint>

#include "rc_records.h"
#include "zem_error.h"
#include "zr_reqtable.h"
#include "zr_wire.h"

inline constexpr int32_t FDM_COMPONENT = 75;

enum FDM_net_type_e : int32_t {
    FDM_NET_DOMAIN = 1,
    FDM_NET_VERIFICATION = 3,
    FDM_NET_ISOLATION = 4,
};

// The text an unset address holds.
inline constexpr const char* FDM_ADDR_NOT_SET = "0.0.0.0";

// Number of isolation address slots that always travel in fdm_domainInfo.
inline constexpr int FDM_MAX_ISOLATION_ADDRS = 10;

struct fdm_addrInfo {
    int32_t netType; // FDM_net_type_e
    rc_inetAddr addr;
    rc_inetAddr addr2;
};
static_assert(sizeof(fdm_addrInfo) == 40);
ZR_LAYOUT(fdm_addrInfo, I32<&S::netType>, Rec<&S::addr>, Rec<&S::addr2>)

struct fdm_domainInfo {
    int32_t timePair[2]; // both values of the entry chosen in the time list
    int32_t value1;
    rc_inetAddr addr;
    int32_t value2;
    int32_t isolationCount;                          // slots in use, 0 to 10
    fdm_addrInfo isolation[FDM_MAX_ISOLATION_ADDRS]; // all ten travel whatever the count
    rc_textBlock script;                             // the isolation script
};

namespace zr::wire {
// The count of isolation addresses in use indexes a ten-slot array: a received count outside 0..10
// is refused as malformed rather than handed to readers that would index past the slots.
struct FdmIsolationCount {
    static constexpr size_t minSize = 4;
    static size_t size(const fdm_domainInfo&) { return 4; }
    static void enc(Out& o, const fdm_domainInfo& r) { o.u32(uint32_t(r.isolationCount)); }
    static void dec(In& in, fdm_domainInfo& r) {
        int32_t n = int32_t(in.u32());
        if (in.bad) return;
        if (n < 0 || n > FDM_MAX_ISOLATION_ADDRS) {
            in.bad = true;
            return;
        }
        r.isolationCount = n;
    }
};
} // namespace zr::wire
ZR_LAYOUT(fdm_domainInfo, Fixed<&S::timePair>, I32<&S::value1>, Rec<&S::addr>, I32<&S::value2>,
          Custom<FdmIsolationCount>, Fixed<&S::isolation>, Rec<&S::script>)

struct fdm_pmNodeInfo {
    uint32_t addrCount;
    fdm_addrInfo* addrs;
    int32_t value;
};
ZR_LAYOUT(fdm_pmNodeInfo, Arr32<&S::addrCount, &S::addrs>, I32<&S::value>)

// The body of fdm_DefineNodeAddrs: node, int32 count and that many addresses, int32 flag.
struct fdm_defineNodeAddrsArgs {
    rc_nodeID node;
    uint32_t addrCount;
    fdm_addrInfo* addrs;
    int32_t flag;
};
ZR_LAYOUT(fdm_defineNodeAddrsArgs, Rec<&S::node>, Arr32<&S::addrCount, &S::addrs>, I32<&S::flag>)

enum : int32_t {
    FDM_REQ_DEFINE_NODE_ADDRS = 7500,
    FDM_REQ_LIST_NODE_ADDRS = 7501,
    FDM_REQ_GET_FD_DOMAIN_INFO = 7502,
    FDM_REQ_SET_FD_DOMAIN_INFO = 7503,
};

inline constexpr zr_requestName fdm_requestNames[] = {
    {FDM_REQ_DEFINE_NODE_ADDRS, "fdm_DefineNodeAddrs"},
    {FDM_REQ_LIST_NODE_ADDRS, "fdm_ListNodeAddrs"},
    {FDM_REQ_GET_FD_DOMAIN_INFO, "fdm_GetFdDomainInfo"},
    {FDM_REQ_SET_FD_DOMAIN_INFO, "fdm_SetFdDomainInfo"},
};

// Failure detection manager request functions.
#include "fdm.h"

#include "upm_call.h"

static const char* const zem_unit = "fdm_requests";

using namespace zr::call;

// Like the other managers' call macros, it picks up err from the enclosing function by name.
#define FDM_CALL(req, inputs, outputs) request(FDM_COMPONENT, (req), inputs, outputs, err, zem_unit, __LINE__)

int fdm_DefineNodeAddrs(rc_nodeID* node, int32_t count, fdm_addrInfo* addrs, int32_t flag, zemError* err) {
    fdm_defineNodeAddrsArgs args{};
    args.node = *node;
    // Only a positive count is cast, so -1 becomes 0 addresses rather than 4294967295.
    args.addrCount = count > 0 ? uint32_t(count) : 0;
    args.addrs = addrs;
    args.flag = flag;
    return FDM_CALL(FDM_REQ_DEFINE_NODE_ADDRS, in(args), none());
}

int fdm_ListNodeAddrs(rc_nodeID* node, int32_t* count, fdm_addrInfo** addrs, zemError* err) {
    return FDM_CALL(FDM_REQ_LIST_NODE_ADDRS, in(*node), list(count, addrs));
}

int fdm_GetFdDomainInfo(fdm_domainInfo** info, zemError* err) {
    // No inputs; the reply is one fdm_domainInfo, whose decoder refuses an isolation count outside
    // 0..10.
    return FDM_CALL(FDM_REQ_GET_FD_DOMAIN_INFO, in(), one(info));
}

int fdm_SetFdDomainInfo(fdm_domainInfo* info, zemError* err) {
    return FDM_CALL(FDM_REQ_SET_FD_DOMAIN_INFO, in(*info), none());
}

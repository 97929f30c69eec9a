// Failure detection manager proxy (component 75). It has no asynchronous side.
//
// Every request returns 0 on success, 1 with the reasons in err, or any other value the agent put
// into the reply; results are released with rc_free.
#pragma once

#include <cstdint>

#include "fdm_records.h"
#include "zem_error.h"

// Sends the node, the count, that many addresses and the flag (the console passes 1). A negative
// count sends none.
int fdm_DefineNodeAddrs(rc_nodeID* node, int32_t count, fdm_addrInfo* addrs, int32_t flag, zemError* err);
int fdm_ListNodeAddrs(rc_nodeID* node, int32_t* count, fdm_addrInfo** addrs, zemError* err);
int fdm_GetFdDomainInfo(fdm_domainInfo** info, zemError* err);
// Always sends all ten isolation address slots, whatever the count field says.
int fdm_SetFdDomainInfo(fdm_domainInfo* info, zemError* err);

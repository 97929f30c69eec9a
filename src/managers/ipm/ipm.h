// Managed IP manager proxy (component 85): managed addresses, NICs, NIC groups and the unplumbed NIC.
//
// Every request returns 0 on success, 1 with the reasons in err, or any other value the agent put
// into the reply. Results live in a memory scope that the caller releases with rc_free on the
// returned pointer; a list of count 0 returns a null array and needs no rc_free.
#pragma once

#include <cstdint>
#include <functional>

#include "ipm_records.h"
#include "upm_records.h"
#include "zem_error.h"

int ipm_AddIP(ipm_ipID* ip, ipm_ipDef* def, zemError* err);
int ipm_DeleteIP(ipm_ipID* ip, zemError* err);
int ipm_ModifyIP(ipm_ipID* ip, ipm_ipDef* def, zemError* err);
int ipm_ModifyIPRt(ipm_ipID* ip, ipm_ipRt* rt, int32_t value, zemError* err);
int ipm_AssignIP(ipm_ipID* ip, rc_nodeID* node, ipm_interfaceID* interface, rc_inetAddr* addr,
                 rc_macAddr* mac, int32_t value, zemError* err);
int ipm_ReleaseIP(ipm_ipID* ip, int32_t value1, int32_t value2, zemError* err);
int ipm_GetIP(ipm_ipID* ip, ipm_ipDef** def, zemError* err);
int ipm_GetIPRt(ipm_ipID* ip, ipm_ipRt** rt, zemError* err);
int ipm_ListIPs(int32_t* count, ipm_ipSummary** ips, zemError* err);
// The same list with its reply awaited from the event loop (UPM_sendAwaited): 0 when the request
// went out (*ticket names it for UPM_cancelAwaited), 1 with the reasons in err when it did not.
// done runs from the pump with what ipm_ListIPs returns and fills in; ips is done's to release.
using ipm_ipListDone = std::function<void(int rc, int32_t count, ipm_ipSummary* ips, const zemError& err)>;
int ipm_ListIPsAwaited(ipm_ipListDone done, uint64_t* ticket, zemError* err);

int ipm_AddNIC(ipm_targetIf* nic, ipm_nicDef* def, zemError* err);
int ipm_DelNIC(ipm_targetIf* nic, zemError* err);
int ipm_ModNIC(ipm_targetIf* nic, ipm_nicDef* def, zemError* err);
int ipm_GetNIC(ipm_targetIf* nic, ipm_nicDef** def, zemError* err);
int ipm_ListNICs(int32_t* count, ipm_nicDef** nics, zemError* err);
int ipm_ListNICsByNode(rc_nodeID* node, int32_t* count, ipm_nicDef** nics, zemError* err);
int ipm_ListNICsByGroup(ipm_nicGrpID* group, int32_t* count, ipm_nicDef** nics, zemError* err);

int ipm_AddNicGroup(ipm_nicGrpID* group, ipm_nicGroupDef* def, zemError* err);
int ipm_DelNicGroup(ipm_nicGrpID* group, zemError* err);
int ipm_ModNicGroup(ipm_nicGrpID* group, ipm_nicGroupDef* def, zemError* err);
int ipm_GetNicGroup(ipm_nicGrpID* group, ipm_nicGroupDef** def, zemError* err);
int ipm_ListNicGroups(int32_t* count, ipm_nicGroupDef** groups, zemError* err);
int ipm_GetNICSum(ipm_targetIf* nic, ipm_nicSummary** summary, zemError* err);
int ipm_ListNICSums(int32_t* count, ipm_nicSummary** summaries, zemError* err);
int ipm_ListNICSumsByNode(rc_nodeID* node, int32_t* count, ipm_nicSummary** summaries, zemError* err);
int ipm_GetNicGroupSum(ipm_nicGrpID* group, ipm_nicGroupSummary** summary, zemError* err);
int ipm_ListNicGroupSums(int32_t* count, ipm_nicGroupSummary** summaries, zemError* err);
int ipm_ListNicGroupsBySubnet(ipm_nicGrpID* group, int32_t* count, ipm_nicGroupDef** groups, zemError* err);
// Sends the old name first, the new name second.
int ipm_RenNicGroup(ipm_nicGrpID* oldGroup, ipm_nicGrpID* newGroup, zemError* err);

int ipm_CreateUnplumbedNic(zemError* err);
int ipm_SetUnplumbedNic(rc_nodeID* node, zemError* err);
// *value is copied; *node is the scope's record, released with rc_free.
int ipm_GetUnplumbedNic(int32_t* value, rc_nodeID** node, zemError* err);
int ipm_ClearUnplumbedNic(zemError* err);
int ipm_ModNICSum(ipm_targetIf* nic, ipm_nicSummary* summary, zemError* err);
int ipm_SetTargetNic(ipm_ipID* ip, rc_nodeID* node, ipm_interfaceID* interface, zemError* err);
int ipm_UpdStateMon(rc_nodeID* node, rc_objectUpdateInfo* update, zemError* err);
int ipm_UnlockUnplumbed(zemError* err);
int ipm_UnmanAssignIP(ipm_ipID* ip, rc_nodeID* node, ipm_interfaceID* interface, rc_inetAddr* addr,
                      zemError* err);
int ipm_UnmanReleaseIP(ipm_ipID* ip, rc_nodeID* node, ipm_interfaceID* interface, zemError* err);
int ipm_ListNames(rc_inetAddr* addr, int32_t* count, ipm_ipSummary** ips, zemError* err);
// The NIC, its base address and a second address.
int ipm_ModNICBaseIP(ipm_targetIf* nic, rc_inetAddr* baseAddr, rc_inetAddr* addr2, zemError* err);

// Asynchronous side. Records handed to callbacks are valid only during the call.
typedef int (*ipm_addrStateCB_t)(ipm_ipSummary* summary);
typedef int (*ipm_nicStateCB_t)(ipm_nicDef* nic);

int ipm_SetAddrStateCB(ipm_addrStateCB_t cb, zemError* err);
int ipm_SetNicStateCB(ipm_nicStateCB_t cb, zemError* err);

int ipm_usrsignalAddrStateCB(ipm_ipSummary* summary, zemError* err);
int ipm_usrsignalNicStateCB(ipm_nicDef* nic, zemError* err);

int ipm_pxysignalAddrStateCB(UPM_msgHdr* hdr, char** bodyP);
int ipm_pxysignalNicStateCB(UPM_msgHdr* hdr, char** bodyP);

// Selects the decoder by message number; other numbers are ignored.
int ipm_usrdispatchMessage(UPM_msgHdr* hdr, char** bodyP);

// The first call marks the proxy initialised and returns 0; later calls push 16001 and return 1.
int ipm_GuiInit(zemError* err);

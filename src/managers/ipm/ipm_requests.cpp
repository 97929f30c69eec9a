// Managed IP manager request functions and message table.
#include "ipm.h"

#include "upm_call.h"

// Passed with __LINE__ by every request below, including the awaited list.
static const char* const zem_unit = "ipm_requests";

namespace {
// Row i holds the text of code 16000 + i, so deleting the null row for the unused code 16002 would
// put "Invalid State" on 16003 and shift every later text onto the wrong code.
const char* const ipmTexts[] = {
    "IPMERR_SUCCESS",
    "Managed IP Address Manager Already Initialized",
    nullptr, // 16002: unused
    "Invalid Node State for Operation",
    "Invalid State",
    "Managed IP Address Already Assigned",
    "Managed IP Address is not Assigned",
    "Managed IP Address Already Exists",
    "No Such Interface",
    "No Such Managed IP",
    "No Such Node",
    "Unable to Assign Managed IP",
    "Unable to Release Managed IP",
    "Unable to Choose Interface",
    "Managed IP Not Assigned at Node",
    "Can't Get Active Managed IP's",
    "Can't Get Interface List",
    "Can't Get Managed IP or Subnet List",
    "Can't Set Managed IP or Subnet List",
    "No Suitable Interface Found (i.e. no interface with a matching subnet)",
    "Unable to determine IP address from supplied host name",
    "Managed IP Request Timeout",
    "NIC already exists",
    "NIC does not exist",
    "Nic group does not exist",
    "Nic group already exists",
    "Nic group subnet does not exist",
    "Interface specified is ineligible for this ip address",
    "IPM_LAST_ERR_CODE",
};
} // namespace

// The row count comes from the array, 29 here, so codes 16000 through 16028 have rows, and adding
// a text extends the range without editing this line.
const zem_msgTable IPM_message_table = {IPMERR_BASE, ipmTexts, sizeof ipmTexts / sizeof ipmTexts[0]};

using namespace zr::call;

// Like the other managers' call macros, it uses the enclosing function's err by name.
#define IPM_CALL(req, inputs, outputs) request(IPM_COMPONENT, (req), inputs, outputs, err, zem_unit, __LINE__)

// Sends the name, then the whole definition, including all ten addrs slots and the target list.
int ipm_AddIP(ipm_ipID* ip, ipm_ipDef* def, zemError* err) {
    return IPM_CALL(IPM_REQ_ADD_IP, in(*ip, *def), none());
}

int ipm_DeleteIP(ipm_ipID* ip, zemError* err) {
    return IPM_CALL(IPM_REQ_DELETE_IP, in(*ip), none());
}

int ipm_ModifyIP(ipm_ipID* ip, ipm_ipDef* def, zemError* err) {
    return IPM_CALL(IPM_REQ_MODIFY_IP, in(*ip, *def), none());
}

// The wire order is name, then route record, then value.
int ipm_ModifyIPRt(ipm_ipID* ip, ipm_ipRt* rt, int32_t value, zemError* err) {
    return IPM_CALL(IPM_REQ_MODIFY_IP_RT, in(*ip, *rt, value), none());
}

int ipm_AssignIP(ipm_ipID* ip, rc_nodeID* node, ipm_interfaceID* interface, rc_inetAddr* addr,
                 rc_macAddr* mac, int32_t value, zemError* err) {
    // Every pointer is dereferenced before sending, so none may be null; the six inputs go out in
    // parameter order.
    return IPM_CALL(IPM_REQ_ASSIGN_IP, in(*ip, *node, *interface, *addr, *mac, value), none());
}

int ipm_ReleaseIP(ipm_ipID* ip, int32_t value1, int32_t value2, zemError* err) {
    return IPM_CALL(IPM_REQ_RELEASE_IP, in(*ip, value1, value2), none());
}

// Reads back one ipm_ipDef, the same record that ipm_AddIP and ipm_ModifyIP send.
int ipm_GetIP(ipm_ipID* ip, ipm_ipDef** def, zemError* err) {
    return IPM_CALL(IPM_REQ_GET_IP, in(*ip), one(def));
}

int ipm_GetIPRt(ipm_ipID* ip, ipm_ipRt** rt, zemError* err) {
    return IPM_CALL(IPM_REQ_GET_IP_RT, in(*ip), one(rt));
}

// No inputs; the reply is a counted list stored into *count and *ips.
int ipm_ListIPs(int32_t* count, ipm_ipSummary** ips, zemError* err) {
    return IPM_CALL(IPM_REQ_LIST_IPS, in(), list(count, ips));
}

// Uses IPM_REQ_LIST_IPS like ipm_ListIPs, so both decode the same ipm_ipSummary list; done is
// handed on by move rather than copied.
int ipm_ListIPsAwaited(ipm_ipListDone done, uint64_t* ticket, zemError* err) {
    return requestAwaitedList<ipm_ipSummary>(IPM_COMPONENT, IPM_REQ_LIST_IPS, in(), std::move(done), ticket,
                                             err, zem_unit, __LINE__);
}

int ipm_AddNIC(ipm_targetIf* nic, ipm_nicDef* def, zemError* err) {
    // The key is sent separately from def->target, which travels again inside the definition.
    return IPM_CALL(IPM_REQ_ADD_NIC, in(*nic, *def), none());
}

int ipm_DelNIC(ipm_targetIf* nic, zemError* err) {
    return IPM_CALL(IPM_REQ_DEL_NIC, in(*nic), none());
}

int ipm_ModNIC(ipm_targetIf* nic, ipm_nicDef* def, zemError* err) {
    return IPM_CALL(IPM_REQ_MOD_NIC, in(*nic, *def), none());
}

int ipm_GetNIC(ipm_targetIf* nic, ipm_nicDef** def, zemError* err) {
    return IPM_CALL(IPM_REQ_GET_NIC, in(*nic), one(def));
}

int ipm_ListNICs(int32_t* count, ipm_nicDef** nics, zemError* err) {
    return IPM_CALL(IPM_REQ_LIST_NICS, in(), list(count, nics));
}

int ipm_ListNICsByNode(rc_nodeID* node, int32_t* count, ipm_nicDef** nics, zemError* err) {
    return IPM_CALL(IPM_REQ_LIST_NICS_BY_NODE, in(*node), list(count, nics));
}

int ipm_ListNICsByGroup(ipm_nicGrpID* group, int32_t* count, ipm_nicDef** nics, zemError* err) {
    return IPM_CALL(IPM_REQ_LIST_NICS_BY_GROUP, in(*group), list(count, nics));
}

int ipm_AddNicGroup(ipm_nicGrpID* group, ipm_nicGroupDef* def, zemError* err) {
    // The group name travels twice, once as the key and once as def->group inside the definition.
    return IPM_CALL(IPM_REQ_ADD_NIC_GROUP, in(*group, *def), none());
}

int ipm_DelNicGroup(ipm_nicGrpID* group, zemError* err) {
    return IPM_CALL(IPM_REQ_DEL_NIC_GROUP, in(*group), none());
}

int ipm_ModNicGroup(ipm_nicGrpID* group, ipm_nicGroupDef* def, zemError* err) {
    return IPM_CALL(IPM_REQ_MOD_NIC_GROUP, in(*group, *def), none());
}

int ipm_GetNicGroup(ipm_nicGrpID* group, ipm_nicGroupDef** def, zemError* err) {
    return IPM_CALL(IPM_REQ_GET_NIC_GROUP, in(*group), one(def));
}

int ipm_ListNicGroups(int32_t* count, ipm_nicGroupDef** groups, zemError* err) {
    return IPM_CALL(IPM_REQ_LIST_NIC_GROUPS, in(), list(count, groups));
}

int ipm_GetNICSum(ipm_targetIf* nic, ipm_nicSummary** summary, zemError* err) {
    return IPM_CALL(IPM_REQ_GET_NIC_SUM, in(*nic), one(summary));
}

int ipm_ListNICSums(int32_t* count, ipm_nicSummary** summaries, zemError* err) {
    return IPM_CALL(IPM_REQ_LIST_NIC_SUMS, in(), list(count, summaries));
}

int ipm_ListNICSumsByNode(rc_nodeID* node, int32_t* count, ipm_nicSummary** summaries, zemError* err) {
    return IPM_CALL(IPM_REQ_LIST_NIC_SUMS_BY_NODE, in(*node), list(count, summaries));
}

int ipm_GetNicGroupSum(ipm_nicGrpID* group, ipm_nicGroupSummary** summary, zemError* err) {
    return IPM_CALL(IPM_REQ_GET_NIC_GROUP_SUM, in(*group), one(summary));
}

int ipm_ListNicGroupSums(int32_t* count, ipm_nicGroupSummary** summaries, zemError* err) {
    return IPM_CALL(IPM_REQ_LIST_NIC_GROUP_SUMS, in(), list(count, summaries));
}

int ipm_ListNicGroupsBySubnet(ipm_nicGrpID* group, int32_t* count, ipm_nicGroupDef** groups, zemError* err) {
    return IPM_CALL(IPM_REQ_LIST_NIC_GROUPS_BY_SUBNET, in(*group), list(count, groups));
}

int ipm_RenNicGroup(ipm_nicGrpID* oldGroup, ipm_nicGrpID* newGroup, zemError* err) {
    return IPM_CALL(IPM_REQ_REN_NIC_GROUP, in(*oldGroup, *newGroup), none());
}

// Takes no inputs and expects no reply fields, so only the return code and err report the outcome.
int ipm_CreateUnplumbedNic(zemError* err) {
    return IPM_CALL(IPM_REQ_CREATE_UNPLUMBED_NIC, in(), none());
}

int ipm_SetUnplumbedNic(rc_nodeID* node, zemError* err) {
    return IPM_CALL(IPM_REQ_SET_UNPLUMBED_NIC, in(*node), none());
}

// seq reads the reply in order: first the plain value into *value, then one rc_nodeID record into
// *node.
int ipm_GetUnplumbedNic(int32_t* value, rc_nodeID** node, zemError* err) {
    return IPM_CALL(IPM_REQ_GET_UNPLUMBED_NIC, in(), seq(zr::call::value(value), one(node)));
}

int ipm_ClearUnplumbedNic(zemError* err) {
    return IPM_CALL(IPM_REQ_CLEAR_UNPLUMBED_NIC, in(), none());
}

int ipm_ModNICSum(ipm_targetIf* nic, ipm_nicSummary* summary, zemError* err) {
    // Pairs the NIC key with a full summary record; ipm_GetNICSum reads the same record back.
    return IPM_CALL(IPM_REQ_MOD_NIC_SUM, in(*nic, *summary), none());
}

int ipm_SetTargetNic(ipm_ipID* ip, rc_nodeID* node, ipm_interfaceID* interface, zemError* err) {
    // Sends the name, node and interface, the same three values that ipm_UnmanReleaseIP sends.
    return IPM_CALL(IPM_REQ_SET_TARGET_NIC, in(*ip, *node, *interface), none());
}

int ipm_UpdStateMon(rc_nodeID* node, rc_objectUpdateInfo* update, zemError* err) {
    // Sends the node, followed by the whole update record.
    return IPM_CALL(IPM_REQ_UPD_STATE_MON, in(*node, *update), none());
}

int ipm_UnlockUnplumbed(zemError* err) {
    return IPM_CALL(IPM_REQ_UNLOCK_UNPLUMBED, in(), none());
}

int ipm_UnmanAssignIP(ipm_ipID* ip, rc_nodeID* node, ipm_interfaceID* interface, rc_inetAddr* addr,
                      zemError* err) {
    // Same inputs as ipm_AssignIP, without the MAC address and the trailing value.
    return IPM_CALL(IPM_REQ_UNMAN_ASSIGN_IP, in(*ip, *node, *interface, *addr), none());
}

int ipm_UnmanReleaseIP(ipm_ipID* ip, rc_nodeID* node, ipm_interfaceID* interface, zemError* err) {
    // Names the address and where it sits, unlike ipm_ReleaseIP, which sends the name with two
    // int32 values.
    return IPM_CALL(IPM_REQ_UNMAN_RELEASE_IP, in(*ip, *node, *interface), none());
}

int ipm_ListNames(rc_inetAddr* addr, int32_t* count, ipm_ipSummary** ips, zemError* err) {
    // Looks up by address and answers with the same summary list as ipm_ListIPs.
    return IPM_CALL(IPM_REQ_LIST_NAMES, in(*addr), list(count, ips));
}

int ipm_ModNICBaseIP(ipm_targetIf* nic, rc_inetAddr* baseAddr, rc_inetAddr* addr2, zemError* err) {
    // The NIC key goes first, then the base address, then the second address.
    return IPM_CALL(IPM_REQ_MOD_NIC_BASE_IP, in(*nic, *baseAddr, *addr2), none());
}

// Managed IP manager records: managed addresses, network interfaces (NICs) and NIC groups.
#pragma once

#include <cstdint>

#include "rc_records.h"
#include "zem_error.h"
#include "zr_reqtable.h"
#include "zr_wire.h"

// The component that IPM_CALL and ipm_ListIPsAwaited pass on every request.
inline constexpr int32_t IPM_COMPONENT = 85;

// Asynchronous messages (component 85).
enum : int32_t {
    // Numbers 12 and 36 are absent from the request numbers below, so a message number never
    // equals a request number.
    IPM_MSG_ADDR_STATE = 12,
    IPM_MSG_NIC_STATE = 36,
};

// Codes of IPM_message_table (base 16000; 16002 is an unused row).
enum : int32_t {
    // Each code's text in ipmTexts sits at code minus IPMERR_BASE, e.g. 16009 - 16000 = 9 gives
    // "No Such Managed IP"; inserting a code here means inserting a row there at the same place.
    IPMERR_BASE = 16000,
    IPMERR_SUCCESS = 16000,
    IPMERR_ALREADY_INIT = 16001,
    IPMERR_INVALID_NODE_STATE = 16003,
    IPMERR_INVALID_STATE = 16004,
    IPMERR_ALREADY_ASSIGNED = 16005,
    IPMERR_NOT_ASSIGNED = 16006,
    IPMERR_ALREADY_EXISTS = 16007,
    IPMERR_NO_SUCH_INTERFACE = 16008,
    IPMERR_NO_SUCH_IP = 16009,
    IPMERR_NO_SUCH_NODE = 16010,
    IPMERR_ASSIGN_FAILED = 16011,
    IPMERR_RELEASE_FAILED = 16012,
    IPMERR_CHOOSE_INTERFACE = 16013,
    IPMERR_NOT_ASSIGNED_AT_NODE = 16014,
    IPMERR_GET_ACTIVE_IPS = 16015,
    IPMERR_GET_INTERFACE_LIST = 16016,
    IPMERR_GET_IP_LIST = 16017,
    IPMERR_SET_IP_LIST = 16018,
    IPMERR_NO_SUITABLE_INTERFACE = 16019,
    IPMERR_RESOLVE_HOST = 16020,
    IPMERR_TIMEOUT = 16021,
    IPMERR_NIC_EXISTS = 16022,
    IPMERR_NO_SUCH_NIC = 16023,
    IPMERR_NO_SUCH_NIC_GROUP = 16024,
    IPMERR_NIC_GROUP_EXISTS = 16025,
    IPMERR_NO_SUCH_SUBNET = 16026,
    IPMERR_INELIGIBLE_INTERFACE = 16027,
    // IPMERR_LAST has its own row at index 28, so the message table holds 29 rows.
    IPMERR_LAST = 16028,
};
// Defined in ipm_requests.cpp over ipmTexts.
extern const zem_msgTable IPM_message_table;

// Managed IP address states (1 and 3 are transitions, shown as starting; others shown as unknown).
enum : int32_t {
    IPM_ADDR_ASSIGNING = 1,
    IPM_ADDR_ASSIGNED = 2,
    IPM_ADDR_RELEASING = 3,
    IPM_ADDR_RELEASED = 4,
    IPM_ADDR_NO_RESPONSE = 5,
    IPM_ADDR_FAILED = 6,
};

// NIC states and usage.
enum : int32_t {
    // These values index ipm_nicStateString directly, so a state outside 0-4 has no display row
    // and must be checked before the lookup.
    IPM_NIC_UNMANAGED = 0,
    IPM_NIC_UNKNOWN = 1,
    IPM_NIC_ALIVE = 2,
    IPM_NIC_NO_RESPONSE = 3,
    IPM_NIC_UNAVAILABLE = 4,
};
enum : int32_t {
    // Usage starts at 1, and ipm_nicStatusString keeps an empty row 0 so that, for example,
    // IPM_NIC_STANDBY (2) selects "Standby" without subtracting.
    IPM_NIC_USABLE = 1,
    IPM_NIC_STANDBY = 2,
    IPM_NIC_RESERVED = 3,
};

// Display names indexed by the NIC state (0-4) and by the usage (1-3).
inline constexpr const char* ipm_nicStateString[] = {"Unmanaged", "Unknown", "Alive", "No Response",
                                                     "Unavailable"};
inline constexpr const char* ipm_nicStatusString[] = {"", "Usable", "Standby", "Reserved"};

// ---------------------------------------------------------------------------------------------
// Identifiers

struct ipm_ipID {
    // Travels as exactly 32 bytes (Text<32>), as do the interface and group names below.
    char name[32];
};
ZR_LAYOUT(ipm_ipID, Text<32, &S::name>)

struct ipm_interfaceID {
    char name[32];
};
ZR_LAYOUT(ipm_interfaceID, Text<32, &S::name>)

// The NIC group name, laid out as an rc_id.
struct ipm_nicGrpID {
    char name[32];
};
ZR_LAYOUT(ipm_nicGrpID, Text<32, &S::name>)

struct ipm_targetIf {
    rc_nodeID node;
    ipm_interfaceID interface;
};
// This size check and the ones below stop the build when any member, including the rc_ records,
// changes size.
static_assert(sizeof(ipm_targetIf) == 64);
ZR_LAYOUT(ipm_targetIf, Rec<&S::node>, Rec<&S::interface>)

struct ipm_targetIfList {
    // The count is 16 bits on the wire (Arr16), so a list holds at most 65535 targets, and count
    // must equal the length of the array behind targets.
    uint16_t count;
    ipm_targetIf* targets;
};
ZR_LAYOUT(ipm_targetIfList, Arr16<&S::count, &S::targets>)

// ---------------------------------------------------------------------------------------------
// Managed IP addresses

// All ten addresses of addrs travel whatever is in use.
struct ipm_ipDef {
    char description[64];
    int32_t value1;
    rc_inetAddr addr;
    rc_macAddr mac;
    // Only the count and the pointer are members, so copying an ipm_ipDef shares the same targets
    // array rather than duplicating it.
    ipm_targetIfList targets;
    int32_t value2;
    int32_t value3;
    int32_t value4;
    int32_t value5;
    // Fixed<> sends all ten slots, so unused slots go out as whatever they hold; initialise the
    // whole struct before sending.
    rc_inetAddr addrs[10];
    rc_inetAddr addr2;
};
ZR_LAYOUT(ipm_ipDef, Text<64, &S::description>, I32<&S::value1>, Rec<&S::addr>, Rec<&S::mac>,
          Rec<&S::targets>, I32<&S::value2>, I32<&S::value3>, I32<&S::value4>, I32<&S::value5>,
          Fixed<&S::addrs>, Rec<&S::addr2>)

struct ipm_ipSummary {
    ipm_ipID ip;
    int32_t state;
    rc_nodeID node;
    ipm_interfaceID interface;
    rc_macAddr mac;
    rc_inetAddr addr;
};
// The address-state message, ipm_ListIPs and ipm_ListNames all decode into this record.
static_assert(sizeof(ipm_ipSummary) == 152);
ZR_LAYOUT(ipm_ipSummary, Rec<&S::ip>, I32<&S::state>, Rec<&S::node>, Rec<&S::interface>, Rec<&S::mac>,
          Rec<&S::addr>)

struct ipm_ipRt {
    // Read back by ipm_GetIPRt and sent by ipm_ModifyIPRt together with a separate int32.
    int32_t value;
    rc_nodeID node;
    ipm_interfaceID interface;
    rc_inetAddr addr;
};
static_assert(sizeof(ipm_ipRt) == 88);
ZR_LAYOUT(ipm_ipRt, I32<&S::value>, Rec<&S::node>, Rec<&S::interface>, Rec<&S::addr>)

// ---------------------------------------------------------------------------------------------
// NICs and NIC groups

struct ipm_nicDef {
    // Node plus interface name make the key that ipm_AddNIC, ipm_GetNIC and the other NIC requests
    // send.
    ipm_targetIf target;
    char description[64];
    int32_t usage; // IPM_NIC_USABLE ...
    int32_t state; // IPM_NIC_UNMANAGED ...
    ipm_nicGrpID group;
    int32_t value1;
    int32_t nicToNic;      // NIC-to-NIC fail-over on
    int32_t moveOnFailure; // addresses move on failure
    int32_t fixedTarget;   // fail-over target is failTarget (0: chosen automatically)
    ipm_interfaceID failTarget;
    rc_macAddr mac;
    int32_t value2;
    char text[64];
    rc_inetAddr baseAddr; // "0.0.0.0" when none
    rc_inetAddr addr2;
};
// The same record is the NIC-state message body and the definition exchanged by ipm_AddNIC,
// ipm_ModNIC, ipm_GetNIC and the NIC lists.
static_assert(sizeof(ipm_nicDef) == 352);
ZR_LAYOUT(ipm_nicDef, Rec<&S::target>, Text<64, &S::description>, I32<&S::usage>, I32<&S::state>,
          Rec<&S::group>, I32<&S::value1>, I32<&S::nicToNic>, I32<&S::moveOnFailure>, I32<&S::fixedTarget>,
          Rec<&S::failTarget>, Rec<&S::mac>, I32<&S::value2>, Text<64, &S::text>, Rec<&S::baseAddr>,
          Rec<&S::addr2>)

// True when the NIC has a base address (the text "0.0.0.0", or nothing, means none).
inline bool ipm_nicHasBaseAddr(const ipm_nicDef* nic) {
    return nic->baseAddr.addr[0] != '\0' && strcmp(nic->baseAddr.addr, "0.0.0.0") != 0;
}

// Keyed by the same target and group as ipm_nicDef; ipm_GetNICSum, ipm_ListNICSums and
// ipm_ModNICSum exchange this record.
struct ipm_nicSummary {
    ipm_targetIf target;
    int32_t value1;
    int32_t value2;
    ipm_nicGrpID group;
    int32_t value3;
    int32_t value4;
    char text[64];
};
static_assert(sizeof(ipm_nicSummary) == 176);
ZR_LAYOUT(ipm_nicSummary, Rec<&S::target>, I32<&S::value1>, I32<&S::value2>, Rec<&S::group>, I32<&S::value3>,
          I32<&S::value4>, Text<64, &S::text>)

// All ten addresses of addrs travel whatever is in use.
struct ipm_nicGroupDef {
    ipm_nicGrpID group;
    char description[64];
    // Three fixed slots, sent in full like the ten slots in addrs.
    rc_inetAddr addrs3[3];
    int32_t value1;
    rc_inetAddr addrs[10];
    int32_t value2;
    int32_t value3;
    int32_t value4;
    rc_inetAddr addr;
};
static_assert(sizeof(ipm_nicGroupDef) == 356);
ZR_LAYOUT(ipm_nicGroupDef, Rec<&S::group>, Text<64, &S::description>, Fixed<&S::addrs3>, I32<&S::value1>,
          Fixed<&S::addrs>, I32<&S::value2>, I32<&S::value3>, I32<&S::value4>, Rec<&S::addr>)

struct ipm_nicGroupSummary {
    // Returned by ipm_GetNicGroupSum and ipm_ListNicGroupSums; its ten-slot addrs is also sent in
    // full.
    ipm_nicGrpID group;
    rc_inetAddr addr;
    int32_t value1;
    rc_inetAddr addrs[10];
    int32_t value2;
    int32_t value3;
    int32_t value4;
};
static_assert(sizeof(ipm_nicGroupSummary) == 240);
ZR_LAYOUT(ipm_nicGroupSummary, Rec<&S::group>, Rec<&S::addr>, I32<&S::value1>, Fixed<&S::addrs>,
          I32<&S::value2>, I32<&S::value3>, I32<&S::value4>)

// ---------------------------------------------------------------------------------------------
// Request numbers (component 85), for agent-side routing.

enum : int32_t {
    // The numbers are not contiguous: 6, 8, 12, 36, 40, 41, 44 and 46 are unused, and 12 and 36
    // are the message numbers above.
    IPM_REQ_ADD_IP = 1,
    IPM_REQ_DELETE_IP = 2,
    IPM_REQ_MODIFY_IP = 3,
    IPM_REQ_MODIFY_IP_RT = 4,
    IPM_REQ_ASSIGN_IP = 5,
    IPM_REQ_RELEASE_IP = 7,
    IPM_REQ_GET_IP = 9,
    IPM_REQ_GET_IP_RT = 10,
    IPM_REQ_LIST_IPS = 11,
    IPM_REQ_ADD_NIC = 13,
    IPM_REQ_DEL_NIC = 14,
    IPM_REQ_MOD_NIC = 15,
    IPM_REQ_GET_NIC = 16,
    IPM_REQ_LIST_NICS = 17,
    IPM_REQ_LIST_NICS_BY_NODE = 18,
    IPM_REQ_LIST_NICS_BY_GROUP = 19,
    IPM_REQ_ADD_NIC_GROUP = 20,
    IPM_REQ_DEL_NIC_GROUP = 21,
    IPM_REQ_MOD_NIC_GROUP = 22,
    IPM_REQ_GET_NIC_GROUP = 23,
    IPM_REQ_LIST_NIC_GROUPS = 24,
    IPM_REQ_GET_NIC_SUM = 25,
    IPM_REQ_LIST_NIC_SUMS = 26,
    IPM_REQ_LIST_NIC_SUMS_BY_NODE = 27,
    IPM_REQ_GET_NIC_GROUP_SUM = 28,
    IPM_REQ_LIST_NIC_GROUP_SUMS = 29,
    IPM_REQ_LIST_NIC_GROUPS_BY_SUBNET = 30,
    IPM_REQ_REN_NIC_GROUP = 31,
    IPM_REQ_CREATE_UNPLUMBED_NIC = 32,
    IPM_REQ_SET_UNPLUMBED_NIC = 33,
    IPM_REQ_GET_UNPLUMBED_NIC = 34,
    IPM_REQ_CLEAR_UNPLUMBED_NIC = 35,
    IPM_REQ_MOD_NIC_SUM = 37,
    IPM_REQ_SET_TARGET_NIC = 38,
    IPM_REQ_UPD_STATE_MON = 39,
    IPM_REQ_UNLOCK_UNPLUMBED = 42,
    IPM_REQ_UNMAN_ASSIGN_IP = 43,
    IPM_REQ_UNMAN_RELEASE_IP = 45,
    IPM_REQ_LIST_NAMES = 47,
    IPM_REQ_MOD_NIC_BASE_IP = 48,
};

// Each request number above appears once, in ascending order, beside the name of the function in
// ipm_requests.cpp that sends it.
inline constexpr zr_requestName ipm_requestTable[] = {
    {IPM_REQ_ADD_IP, "ipm_AddIP"},
    {IPM_REQ_DELETE_IP, "ipm_DeleteIP"},
    {IPM_REQ_MODIFY_IP, "ipm_ModifyIP"},
    {IPM_REQ_MODIFY_IP_RT, "ipm_ModifyIPRt"},
    {IPM_REQ_ASSIGN_IP, "ipm_AssignIP"},
    {IPM_REQ_RELEASE_IP, "ipm_ReleaseIP"},
    {IPM_REQ_GET_IP, "ipm_GetIP"},
    {IPM_REQ_GET_IP_RT, "ipm_GetIPRt"},
    {IPM_REQ_LIST_IPS, "ipm_ListIPs"},
    {IPM_REQ_ADD_NIC, "ipm_AddNIC"},
    {IPM_REQ_DEL_NIC, "ipm_DelNIC"},
    {IPM_REQ_MOD_NIC, "ipm_ModNIC"},
    {IPM_REQ_GET_NIC, "ipm_GetNIC"},
    {IPM_REQ_LIST_NICS, "ipm_ListNICs"},
    {IPM_REQ_LIST_NICS_BY_NODE, "ipm_ListNICsByNode"},
    {IPM_REQ_LIST_NICS_BY_GROUP, "ipm_ListNICsByGroup"},
    {IPM_REQ_ADD_NIC_GROUP, "ipm_AddNicGroup"},
    {IPM_REQ_DEL_NIC_GROUP, "ipm_DelNicGroup"},
    {IPM_REQ_MOD_NIC_GROUP, "ipm_ModNicGroup"},
    {IPM_REQ_GET_NIC_GROUP, "ipm_GetNicGroup"},
    {IPM_REQ_LIST_NIC_GROUPS, "ipm_ListNicGroups"},
    {IPM_REQ_GET_NIC_SUM, "ipm_GetNICSum"},
    {IPM_REQ_LIST_NIC_SUMS, "ipm_ListNICSums"},
    {IPM_REQ_LIST_NIC_SUMS_BY_NODE, "ipm_ListNICSumsByNode"},
    {IPM_REQ_GET_NIC_GROUP_SUM, "ipm_GetNicGroupSum"},
    {IPM_REQ_LIST_NIC_GROUP_SUMS, "ipm_ListNicGroupSums"},
    {IPM_REQ_LIST_NIC_GROUPS_BY_SUBNET, "ipm_ListNicGroupsBySubnet"},
    {IPM_REQ_REN_NIC_GROUP, "ipm_RenNicGroup"},
    {IPM_REQ_CREATE_UNPLUMBED_NIC, "ipm_CreateUnplumbedNic"},
    {IPM_REQ_SET_UNPLUMBED_NIC, "ipm_SetUnplumbedNic"},
    {IPM_REQ_GET_UNPLUMBED_NIC, "ipm_GetUnplumbedNic"},
    {IPM_REQ_CLEAR_UNPLUMBED_NIC, "ipm_ClearUnplumbedNic"},
    {IPM_REQ_MOD_NIC_SUM, "ipm_ModNICSum"},
    {IPM_REQ_SET_TARGET_NIC, "ipm_SetTargetNic"},
    {IPM_REQ_UPD_STATE_MON, "ipm_UpdStateMon"},
    {IPM_REQ_UNLOCK_UNPLUMBED, "ipm_UnlockUnplumbed"},
    {IPM_REQ_UNMAN_ASSIGN_IP, "ipm_UnmanAssignIP"},
    {IPM_REQ_UNMAN_RELEASE_IP, "ipm_UnmanReleaseIP"},
    {IPM_REQ_LIST_NAMES, "ipm_ListNames"},
    {IPM_REQ_MOD_NIC_BASE_IP, "ipm_ModNICBaseIP"},
};

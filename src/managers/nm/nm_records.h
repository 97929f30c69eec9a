// Node manager records: node definitions, summaries, run-time and history records, domain info.
#pragma once

#include <cstdint>

#include "rc_records.h"
#include "zem_error.h"
#include "zr_reqtable.h"
#include "zr_wire.h"

// The component number that NM_CALL sends every request under and that the dispatcher is
// registered for.
inline constexpr int32_t NM_COMPONENT = 30;

enum nm_nodeState_t : int32_t {
    NM_NODE_NO_AGENT = 0,
    NM_NODE_SHUT_DOWN = 1,
    NM_NODE_RUNNING = 2,
    NM_NODE_FAILED = 3,
    NM_NODE_AGENT_FAILED = 4,
};
// Only a running node counts as active.
inline bool nm_nodeIsActive(int32_t state) {
    // Only state 2 counts as active: a shut down (1), failed (3) or agent failed (4) node, or one
    // with no agent (0), gives false.
    return state == NM_NODE_RUNNING;
}

enum nm_nodeType_t : int32_t {
    NM_NODE_PRIMARY = 0,
    NM_NODE_SECONDARY = 1,
};

enum nm_fdmType_t : int32_t {
    NM_FDM_UNKNOWN = 0,
    NM_FDM_ENHANCED = 1,
    NM_FDM_STANDARD = 2,
};

// Bits of nm_domainInfo::platformMask.
enum : int32_t {
    // These are bits, so a domain with both platforms has platformMask 3; test each one with &.
    NM_DOMAIN_HAS_NT = 1,
    NM_DOMAIN_HAS_UNIX = 2,
};

// The wire order is the order in the ZR_LAYOUT below, not the order of the members. A member that
// is not listed there is not sent or received.
struct nm_nodeDef {
    char text64[64];  // sent empty on create
    char text32a[32]; // sent empty on create
    char osName[32];
    char osVersion[32];
    int32_t memoryMB;  // negative: not available
    int32_t virtualMB; // negative: not available
    char architecture[32];
    char text32b[32];   // sent empty on create
    // Arr32 pairs addrCount with addrs, so addrs must hold addrCount addresses when the record is
    // sent.
    uint32_t addrCount; // int32 count, then the addresses
    rc_inetAddr* addrs;
    rc_attrs attrs;   // the only part the console edits
    int32_t nodeType; // nm_nodeType_t
    int32_t value;    // a new node is created with 2
    int32_t fdmType;  // nm_fdmType_t; a new node is created with 1 (enhanced)
};
typedef nm_nodeDef nodeDef;
ZR_LAYOUT(nm_nodeDef, Text<64, &S::text64>, Text<32, &S::text32a>, Text<32, &S::osName>,
          Text<32, &S::osVersion>, I32<&S::memoryMB>, I32<&S::virtualMB>, Text<32, &S::architecture>,
          Text<32, &S::text32b>, Arr32<&S::addrCount, &S::addrs>, Rec<&S::attrs>, I32<&S::nodeType>,
          I32<&S::value>, I32<&S::fdmType>)

struct nm_nodeSummary {
    rc_nodeID node;
    char text64[64];
    // Compare against nm_nodeState_t, or pass it to nm_nodeIsActive.
    int32_t state;    // nm_nodeState_t
    int32_t nodeType; // nm_nodeType_t
    char osName[32];
    char osVersion[32];
    char architecture[32];
    int32_t value1;
    int32_t value2;
};
typedef nm_nodeSummary nodeSummary;
// The other members add up to 64 + 4 + 4 + 3 * 32 + 4 + 4 = 176 bytes. The assertion therefore
// holds only while rc_nodeID takes the remaining 32 bytes with no padding.
static_assert(sizeof(nm_nodeSummary) == 208);
ZR_LAYOUT(nm_nodeSummary, Rec<&S::node>, Text<64, &S::text64>, I32<&S::state>, I32<&S::nodeType>,
          Text<32, &S::osName>, Text<32, &S::osVersion>, Text<32, &S::architecture>, I32<&S::value1>,
          I32<&S::value2>)

struct nm_nodeRT {
    int32_t value1;
    // The nested record is encoded through its own ZR_LAYOUT by Rec.
    rc_checksum checksum;
    int32_t value2;
};
ZR_LAYOUT(nm_nodeRT, I32<&S::value1>, Rec<&S::checksum>, I32<&S::value2>)

struct nm_nodeHist {
    int32_t value1;
    char text1[32];
    int32_t value2;
    char text2[32];
};
ZR_LAYOUT(nm_nodeHist, I32<&S::value1>, Text<32, &S::text1>, I32<&S::value2>, Text<32, &S::text2>)

struct nm_domainInfo {
    int32_t value1;
    char text1[32];
    // Holds a combination of the NM_DOMAIN_ bits, for example 3 for both.
    int32_t platformMask; // NM_DOMAIN_HAS_NT, NM_DOMAIN_HAS_UNIX
    char text2[32];
    char text3[32];
    char text4[32];
    int32_t value2;
    int32_t value3;
};
ZR_LAYOUT(nm_domainInfo, I32<&S::value1>, Text<32, &S::text1>, I32<&S::platformMask>, Text<32, &S::text2>,
          Text<32, &S::text3>, Text<32, &S::text4>, I32<&S::value2>, I32<&S::value3>)

// Client-side error codes: 1000 + index.
extern const zem_msgTable NM_message_table;
// Each code is 1000 plus its index in nmTexts. For example, 1016 is index 16, "Target node is not
// currently running.", so these values and that array's order must change together.
enum : int32_t {
    NMERR_NO_ERROR = 1000,
    NMERR_ALREADY_INIT = 1001,
    NMERR_TARGET_NOT_RUNNING = 1016,
    NMERR_PRIMARIES_NOT_RUNNING = 1019,
    NMERR_ALREADY_SECONDARY = 1020,
    NMERR_NEED_ONE_PRIMARY = 1021,
};

enum : int32_t {
    // The numbers have gaps. 3010 is taken by NM_MSG_NODE_STATE, so a new request must not reuse
    // it.
    NM_REQ_CREATE_NODE = 3000,
    NM_REQ_DELETE_NODE = 3001,
    NM_REQ_GET_NODE_DEF = 3002,
    NM_REQ_GET_NODE_RT = 3003,
    NM_REQ_LIST_NODES = 3005,
    NM_REQ_LIST_NODE_RTS = 3006,
    NM_REQ_NODE_EXISTS = 3007,
    NM_REQ_MODIFY_NODE_RT = 3008,
    NM_REQ_REPORT_NODE_STATE = 3009,
    NM_REQ_MODIFY_NODE = 3012,
    NM_REQ_PROMOTE_NODE = 3013,
    NM_REQ_GET_DOMAIN_INFO = 3015,
    NM_REQ_SET_NODE_STATE = 3017,
    NM_REQ_SET_NODE_STATE_FLAGS = 3018,
    NM_REQ_QUERY_REGISTRY_DWORD = 3023,
    NM_REQ_QUERY_REGISTRY_STRING = 3024,
    NM_REQ_SET_REGISTRY_DWORD = 3025,
    NM_REQ_SET_REGISTRY_STRING = 3026,
    NM_REQ_GET_SITES_FILE = 3031,
    NM_REQ_DEMOTE_NODE = 3032,
};

enum : int32_t {
    // Shares the 3000 range with the request numbers and sits between 3009 and 3012.
    NM_MSG_NODE_STATE = 3010,
};

// Pairs each NM_REQ_ number with its function name. Each request appears once, and the message
// number 3010 is left out because it is not a request.
inline constexpr zr_requestName nm_requestNames[] = {
    {NM_REQ_CREATE_NODE, "nm_CreateNode"},
    {NM_REQ_DELETE_NODE, "nm_DeleteNode"},
    {NM_REQ_GET_NODE_DEF, "nm_GetNodeDef"},
    {NM_REQ_GET_NODE_RT, "nm_GetNodeRT"},
    {NM_REQ_LIST_NODES, "nm_ListNodes"},
    {NM_REQ_LIST_NODE_RTS, "nm_ListNodeRTs"},
    {NM_REQ_NODE_EXISTS, "nm_NodeExists"},
    {NM_REQ_MODIFY_NODE_RT, "nm_ModifyNodeRT"},
    {NM_REQ_REPORT_NODE_STATE, "nm_ReportNodeState"},
    {NM_REQ_MODIFY_NODE, "nm_ModifyNode"},
    {NM_REQ_PROMOTE_NODE, "nm_PromoteNode"},
    {NM_REQ_GET_DOMAIN_INFO, "nm_GetDomainInfo"},
    {NM_REQ_SET_NODE_STATE, "nm_SetNodeState"},
    {NM_REQ_SET_NODE_STATE_FLAGS, "nm_SetNodeStateFlags"},
    {NM_REQ_QUERY_REGISTRY_DWORD, "nm_QueryRegistryValueDWORD"},
    {NM_REQ_QUERY_REGISTRY_STRING, "nm_QueryRegistryValueString"},
    {NM_REQ_SET_REGISTRY_DWORD, "nm_SetRegistryValueDWORD"},
    {NM_REQ_SET_REGISTRY_STRING, "nm_SetRegistryValueString"},
    {NM_REQ_GET_SITES_FILE, "nm_GetSitesFile"},
    {NM_REQ_DEMOTE_NODE, "nm_DemoteNode"},
};

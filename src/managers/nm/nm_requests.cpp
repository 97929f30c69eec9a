// Node manager request functions and message table.
#include "nm.h"

#include "upm_call.h"

// Passed with __LINE__ on each request so that errors record where they came from.
static const char* const zem_unit = "nm_requests";

namespace {
// Entry i is the text for code 1000 + i. There are 22 entries (1000 to 1021), so a new text goes
// at the end, as 1022, and existing entries must not move.
const char* const nmTexts[] = {
    "No Error",
    "NM already initalized",
    "The Node is Running",
    "The State is Invalid",
    "Could not notify the GUI",
    "No such node",
    "Node properties have not been cached",
    "Node is Already a Primary Agent Node",
    "Sites File Has Changed, Please Run \"zr_cmd rescan\"",
    "Sites file on this node too out of synch with remainder of domain",
    "Cannot promote an agent while it is running. Please shutdown the agent first.",
    "This agent has been promoted to a primary. Please restart the agent.",
    "Cannot promote an agent until it has been started at least once.",
    "The IP Address is already in use.",
    "Unable to ping, possibly because deDoviz could not setuid to root",
    "Cannot set failure detection type to ENHANCED - addresses must first be defined",
    "Target node is not currently running.",
    "Registry Operatons on Non-Windows NT Machines are not supported",
    "An error has occured while attempting the requested registry operation",
    "All Primary Agents MUST be running to perform this operation",
    "Node is already a Secondary Agent",
    "Domain Requires at least One Primary Agent",
};
} // namespace

// The count is computed from the array, so an appended text is covered without editing this line.
const zem_msgTable NM_message_table = {1000, nmTexts, sizeof nmTexts / sizeof nmTexts[0]};

using namespace zr::call;

// Relies on the calling function naming its error parameter err. __LINE__ expands at each use, so
// the recorded line is that of the request function.
#define NM_CALL(req, inputs, outputs) request(NM_COMPONENT, (req), inputs, outputs, err, zem_unit, __LINE__)

int nm_CreateNode(rc_nodeID* node, nm_nodeDef* def, zemError* err) {
    // The node goes on the wire first, then the whole definition in its ZR_LAYOUT order. none()
    // means the reply carries no result.
    return NM_CALL(NM_REQ_CREATE_NODE, in(*node, *def), none());
}

int nm_DeleteNode(rc_nodeID* node, zemError* err) {
    return NM_CALL(NM_REQ_DELETE_NODE, in(*node), none());
}

int nm_GetNodeDef(rc_nodeID* node, nm_nodeDef** def, zemError* err) {
    // The returned definition lives in its own scope; the caller releases it with rc_free(*def).
    return NM_CALL(NM_REQ_GET_NODE_DEF, in(*node), one(def));
}

int nm_GetNodeRT(rc_nodeID* node, nm_nodeRT** rt, zemError* err) {
    return NM_CALL(NM_REQ_GET_NODE_RT, in(*node), one(rt));
}

int nm_ListNodes(int32_t* count, nm_nodeSummary** nodes, zemError* err) {
    // When the count is 0, *nodes is null and nothing needs releasing.
    return NM_CALL(NM_REQ_LIST_NODES, in(), list(count, nodes));
}

int nm_ListNodeRTs(int32_t* count, rc_nodeID** nodes, nm_nodeRT** rts, zemError* err) {
    // Both arrays share one scope, so only *nodes is passed to rc_free.
    return NM_CALL(NM_REQ_LIST_NODE_RTS, in(), lists(count, nodes, rts));
}

int nm_NodeExists(rc_nodeID* node, int32_t* exists, zemError* err) {
    // value() reads a plain int32 into *exists, and nothing is allocated.
    return NM_CALL(NM_REQ_NODE_EXISTS, in(*node), value(exists));
}

int nm_ModifyNodeRT(rc_nodeID* node, nm_nodeRT* rt, zemError* err) {
    return NM_CALL(NM_REQ_MODIFY_NODE_RT, in(*node, *rt), none());
}

int nm_ReportNodeState(rc_nodeID* node, int32_t state, zemError* err) {
    return NM_CALL(NM_REQ_REPORT_NODE_STATE, in(*node, state), none());
}

int nm_ModifyNode(rc_nodeID* node, nm_nodeDef* def, zemError* err) {
    return NM_CALL(NM_REQ_MODIFY_NODE, in(*node, *def), none());
}

int nm_PromoteNode(rc_nodeID* node, zemError* err) {
    return NM_CALL(NM_REQ_PROMOTE_NODE, in(*node), none());
}

int nm_GetDomainInfo(nm_domainInfo** info, zemError* err) {
    return NM_CALL(NM_REQ_GET_DOMAIN_INFO, in(), one(info));
}

int nm_SetNodeState(rc_nodeID* node, int32_t value1, int32_t value2, zemError* err) {
    // The two scalars follow the node in this order, as int32s.
    return NM_CALL(NM_REQ_SET_NODE_STATE, in(*node, value1, value2), none());
}

int nm_SetNodeStateFlags(rc_nodeID* node, int32_t value1, int32_t value2, zemError* err) {
    return NM_CALL(NM_REQ_SET_NODE_STATE_FLAGS, in(*node, value1, value2), none());
}

int nm_QueryRegistryValueDWORD(rc_nodeID* node, const char* key, const char* valueName, int32_t* result,
                               zemError* err) {
    // The parameter is named result rather than value, as it is in the header, because a parameter
    // named value would hide zr::call::value and this call would not compile.
    return NM_CALL(NM_REQ_QUERY_REGISTRY_DWORD, in(*node, key, valueName), value(result));
}

int nm_QueryRegistryValueString(rc_nodeID* node, const char* key, const char* valueName, char** result,
                                zemError* err) {
    // text() returns a string allocated in a scope, released with rc_free(*result).
    return NM_CALL(NM_REQ_QUERY_REGISTRY_STRING, in(*node, key, valueName), text(result));
}

int nm_SetRegistryValueDWORD(rc_nodeID* node, const char* key, const char* valueName, int32_t data,
                             zemError* err) {
    // Named data for the same reason as result above: value would hide zr::call::value.
    return NM_CALL(NM_REQ_SET_REGISTRY_DWORD, in(*node, key, valueName, data), none());
}

int nm_SetRegistryValueString(rc_nodeID* node, const char* key, const char* valueName, const char* data,
                              zemError* err) {
    return NM_CALL(NM_REQ_SET_REGISTRY_STRING, in(*node, key, valueName, data), none());
}

int nm_GetSitesFile(char** contents, zemError* err) {
    // Takes no arguments; the contents come back as one string to be released with rc_free.
    return NM_CALL(NM_REQ_GET_SITES_FILE, in(), text(contents));
}

int nm_DemoteNode(rc_nodeID* node, zemError* err) {
    return NM_CALL(NM_REQ_DEMOTE_NODE, in(*node), none());
}

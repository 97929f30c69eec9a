// Node alias manager request functions and message table.
#include "cam.h"

#include "upm_call.h"

static const char* const zem_unit = "cam_requests";

namespace {
// The position of each text fixes its code as 17000 plus the index, so inserting a text shifts
// every later code; the fifteenth and last entry is 17014.
const char* const camTexts[] = {
    "Success",
    "CAMERR_ALREADY_INIT",
    "The supplied node does not exist",
    "Node aliases are not supported on the target node",
    "The supplied node alias has already been assigned to a node by ZR",
    "CAMERR_NODE_ALIAS_EXISTS",
    "The target node is not in a suitable state to be assigned a node alias",
    "The state of the node alias is invalid for the operation",
    "Unable to assign the node alias",
    "Unable to release the node alias",
    "The supplied node alias does not exist",
    "The node alias is already in use by this or another node",
    "Unable to assign the node alias to the target node",
    "Unable to release the node alias from the target node",
    "Invalid format for Node Alias",
};
} // namespace

// The count is worked out from the array (15 here), so the table covers 17000 to 17014 and follows
// any edit of camTexts.
const zem_msgTable CAM_message_table = {17000, camTexts, sizeof camTexts / sizeof camTexts[0]};

using namespace zr::call;

// Expands inside each request function and uses its err parameter; every input is dereferenced, so
// none of those pointers may be null.
#define CAM_CALL(req, inputs, outputs) request(CAM_COMPONENT, (req), inputs, outputs, err, zem_unit, __LINE__)

int cam_AddNodeAlias(rc_nodeID* alias, zemError* err) {
    return CAM_CALL(CAM_REQ_ADD_NODE_ALIAS, in(*alias), none());
}

int cam_DeleteNodeAlias(rc_nodeID* alias, zemError* err) {
    return CAM_CALL(CAM_REQ_DELETE_NODE_ALIAS, in(*alias), none());
}

int cam_ModifyNodeAlias(cam_aliasInfo* info, zemError* err) {
    // The whole record is sent in order: alias, state flags, then node.
    return CAM_CALL(CAM_REQ_MODIFY_NODE_ALIAS, in(*info), none());
}

int cam_GetNodeAlias(rc_nodeID* alias, cam_aliasInfo** info, zemError* err) {
    // On success *info points at one record decoded from the reply.
    return CAM_CALL(CAM_REQ_GET_NODE_ALIAS, in(*alias), one(info));
}

int cam_ListNodeAliases(int32_t* count, cam_aliasInfo** aliases, zemError* err) {
    // A count of 0 leaves *aliases null and needs no rc_free.
    return CAM_CALL(CAM_REQ_LIST_NODE_ALIASES, in(), list(count, aliases));
}

int cam_AssignNodeAlias(rc_nodeID* alias, rc_nodeID* target, zemError* err) {
    // Alias first, then the target node.
    return CAM_CALL(CAM_REQ_ASSIGN_NODE_ALIAS, in(*alias, *target), none());
}

int cam_ReleaseNodeAlias(rc_nodeID* alias, zemError* err) {
    return CAM_CALL(CAM_REQ_RELEASE_NODE_ALIAS, in(*alias), none());
}

// Node alias manager records.
#pragma once

#include <cstdint>

#include "rc_records.h"
#include "zem_error.h"
#include "zr_reqtable.h"
#include "zr_wire.h"

inline constexpr int32_t CAM_COMPONENT = 83;

// Alias state flags.
enum : int32_t {
    CAM_ALIAS_ASSIGNING = 1,
    CAM_ALIAS_ASSIGNED = 2,
    CAM_ALIAS_UNASSIGNED = 4,
};
// The state an alias shows: the flags are tested in the order 4, 2, 1; 0 when none is set.
inline int32_t cam_aliasState(int32_t flags) {
    if (flags & CAM_ALIAS_UNASSIGNED) return CAM_ALIAS_UNASSIGNED;
    if (flags & CAM_ALIAS_ASSIGNED) return CAM_ALIAS_ASSIGNED;
    if (flags & CAM_ALIAS_ASSIGNING) return CAM_ALIAS_ASSIGNING;
    return 0;
}

struct cam_aliasInfo {
    rc_nodeID alias;
    int32_t stateFlags; // CAM_ALIAS_ flags
    rc_nodeID node;     // where the alias is assigned, unless unassigned
};
static_assert(sizeof(cam_aliasInfo) == 68);
ZR_LAYOUT(cam_aliasInfo, Rec<&S::alias>, I32<&S::stateFlags>, Rec<&S::node>)

// Client-side error codes: 17000 + index.
extern const zem_msgTable CAM_message_table;
enum : int32_t {
    CAMERR_SUCCESS = 17000,
    CAMERR_ALREADY_INIT = 17001,
};

enum : int32_t {
    CAM_REQ_ADD_NODE_ALIAS = 1,
    CAM_REQ_DELETE_NODE_ALIAS = 2,
    CAM_REQ_MODIFY_NODE_ALIAS = 3,
    CAM_REQ_GET_NODE_ALIAS = 4,
    CAM_REQ_LIST_NODE_ALIASES = 5,
    CAM_REQ_ASSIGN_NODE_ALIAS = 6,
    CAM_REQ_RELEASE_NODE_ALIAS = 8,
};

enum : int32_t {
    CAM_MSG_ALIAS_STATE = 10,
};

inline constexpr zr_requestName cam_requestNames[] = {
    {CAM_REQ_ADD_NODE_ALIAS, "cam_AddNodeAlias"},         {CAM_REQ_DELETE_NODE_ALIAS, "cam_DeleteNodeAlias"},
    {CAM_REQ_MODIFY_NODE_ALIAS, "cam_ModifyNodeAlias"},   {CAM_REQ_GET_NODE_ALIAS, "cam_GetNodeAlias"},
    {CAM_REQ_LIST_NODE_ALIASES, "cam_ListNodeAliases"},   {CAM_REQ_ASSIGN_NODE_ALIAS, "cam_AssignNodeAlias"},
    {CAM_REQ_RELEASE_NODE_ALIAS, "cam_ReleaseNodeAlias"},
};

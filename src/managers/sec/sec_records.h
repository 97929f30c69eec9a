// Security manager records: the users allowed to drive the cluster and their access rights.
#pragma once

#include <cstdint>

#include "rc_records.h"
#include "zem_error.h"
#include "zr_reqtable.h"
#include "zr_wire.h"

inline constexpr int32_t SEC_COMPONENT = 65;

// Access rights masks the console sends.
enum : int32_t {
    SEC_RIGHTS_RESTRICTED = 1,
    SEC_RIGHTS_FULL = 15,
};

// A user entry: the name travels as text[31] (at most 30 characters) in a 32-byte host field,
// then the node or domain it applies to ("*" for all nodes).
struct sec_userID {
    char user[32];
    rc_nodeID node;
};
static_assert(sizeof(sec_userID) == 64);
ZR_LAYOUT(sec_userID, Text<31, &S::user>, Rec<&S::node>)

struct sec_userDef {
    char description[64]; // travels as text[63]
    int32_t value;        // the console sends 0
    int32_t rights;       // SEC_RIGHTS_...
};
static_assert(sizeof(sec_userDef) == 72);
ZR_LAYOUT(sec_userDef, Text<63, &S::description>, I32<&S::value>, I32<&S::rights>)

struct sec_userSummary {
    sec_userID user;
    char description[64]; // travels as text[63]
    int32_t value1;
    int32_t value2;
};
static_assert(sizeof(sec_userSummary) == 136);
ZR_LAYOUT(sec_userSummary, Rec<&S::user>, Text<63, &S::description>, I32<&S::value1>, I32<&S::value2>)

// Request numbers (component 65), for agent-side routing.
enum : int32_t {
    SEC_REQ_CREATE_USER = 0,
    SEC_REQ_DELETE_USER = 1,
    SEC_REQ_MODIFY_USER = 2,
    SEC_REQ_GET_USER_DEF = 7,
    SEC_REQ_LIST_USERS = 8,
};

inline constexpr zr_requestName sec_requestTable[] = {
    {SEC_REQ_CREATE_USER, "sec_CreateUser"}, {SEC_REQ_DELETE_USER, "sec_DeleteUser"},
    {SEC_REQ_MODIFY_USER, "sec_ModifyUser"}, {SEC_REQ_GET_USER_DEF, "sec_GetUserDef"},
    {SEC_REQ_LIST_USERS, "sec_ListUsers"},
};

// Attribute manager records: the object an attribute belongs to, and opaque user data.
#pragma once

#include <cstdint>

#include "rc_records.h"
#include "zem_error.h"
#include "zr_reqtable.h"
#include "zr_wire.h"

inline constexpr int32_t ATM_COMPONENT = 70;

// Object kinds of atm_attrObjId; the domain (2) and any other kind carry no identifier.
enum : int32_t { ATM_OBJ_NODE = 0, ATM_OBJ_PROCESS = 1, ATM_OBJ_DOMAIN = 2, ATM_OBJ_RULE = 3 };

struct atm_attrObjId {
    int32_t kind;
    union {
        rc_nodeID node; // kind 0
        rc_procID proc; // kind 1
        rc_ruleID rule; // kind 3
    };
};
ZR_LAYOUT(atm_attrObjId, Union<&S::kind, Case<ATM_OBJ_NODE, &S::node>, Case<ATM_OBJ_PROCESS, &S::proc>,
                               Case<ATM_OBJ_RULE, &S::rule>>)

// Opaque user data: int32 type, int32 length, that many bytes. Decoding always leaves a copy in
// the current scope, an empty one (a single NUL byte) for length 0, so data is never null after
// a successful decode.
struct atm_userData {
    int32_t type;
    int32_t length;
    char* data;
};

namespace zr::wire {
struct AtmUserDataBytes {
    static constexpr size_t minSize = 4;
    static size_t len(const atm_userData& u) { return u.data && u.length > 0 ? size_t(u.length) : 0; }
    static size_t size(const atm_userData& u) { return 4 + len(u); }
    static void enc(Out& o, const atm_userData& u) {
        o.u32(uint32_t(len(u)));
        o.bytes(u.data, len(u));
    }
    static void dec(In& in, atm_userData& u) {
        uint32_t n = in.u32();
        u.length = 0;
        u.data = nullptr;
        if (in.bad) return;
        if (n > in.left() || n > uint32_t(INT32_MAX)) {
            in.bad = true;
            return;
        }
        // One byte more than the data, zeroed, so an empty or textual block is NUL-terminated.
        char* d = static_cast<char*>(mm_Malloc(size_t(n) + 1));
        if (!d) {
            in.bad = true;
            return;
        }
        in.bytes(d, n);
        d[n] = '\0';
        u.data = d;
        u.length = int32_t(n);
    }
};
} // namespace zr::wire
ZR_LAYOUT(atm_userData, I32<&S::type>, Custom<AtmUserDataBytes>)

struct atm_userDataSummary {
    rc_id id;
    int32_t value1;
    int32_t value2;
};
static_assert(sizeof(atm_userDataSummary) == 40);
ZR_LAYOUT(atm_userDataSummary, Rec<&S::id>, I32<&S::value1>, I32<&S::value2>)

// Request numbers (component 70), for agent-side routing.
enum : int32_t {
    ATM_REQ_ADD_ATTR = 8000,
    ATM_REQ_REMOVE_ATTR = 8001,
    ATM_REQ_MODIFY_ATTR = 8002,
    ATM_REQ_LIST_OBJ_ATTRS = 8003,
    ATM_REQ_LIST_OBJS_BY_ATTR = 8004,
    ATM_REQ_SET_USER_DATA = 8005,
    ATM_REQ_GET_USER_DATA = 8006,
    ATM_REQ_DELETE_USER_DATA = 8007,
    ATM_REQ_LIST_USER_DATA = 8008,
};

inline constexpr zr_requestName atm_requestTable[] = {
    {ATM_REQ_ADD_ATTR, "atm_AddAttr"},
    {ATM_REQ_REMOVE_ATTR, "atm_RemoveAttr"},
    {ATM_REQ_MODIFY_ATTR, "atm_ModifyAttr"},
    {ATM_REQ_LIST_OBJ_ATTRS, "atm_ListObjAttrs"},
    {ATM_REQ_LIST_OBJS_BY_ATTR, "atm_ListObjsByAttr"},
    {ATM_REQ_SET_USER_DATA, "atm_SetUserData"},
    {ATM_REQ_GET_USER_DATA, "atm_GetUserData"},
    {ATM_REQ_DELETE_USER_DATA, "atm_DeleteUserData"},
    {ATM_REQ_LIST_USER_DATA, "atm_ListUserData"},
};

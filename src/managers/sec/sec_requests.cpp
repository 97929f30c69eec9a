// Security manager request functions.
#include "sec.h"

#include "upm_call.h"

// Unit name that finishReply attaches, together with the line of the call, to any error it pushes
// for these requests.
static const char* const zem_unit = "sec_requests";

using namespace zr::call;

// Expects a zemError* named err at the call site, and __LINE__ expands there, so each request
// reports its own line.
#define SEC_CALL(req, inputs, outputs) request(SEC_COMPONENT, (req), inputs, outputs, err, zem_unit, __LINE__)

int sec_CreateUser(sec_userID* user, sec_userDef* def, zemError* err) {
    return SEC_CALL(SEC_REQ_CREATE_USER, in(*user, *def), none());
}

int sec_DeleteUser(sec_userID* user, zemError* err) {
    return SEC_CALL(SEC_REQ_DELETE_USER, in(*user), none());
}

int sec_ModifyUser(sec_userID* user, sec_userDef* def, zemError* err) {
    return SEC_CALL(SEC_REQ_MODIFY_USER, in(*user, *def), none());
}

int sec_GetUserDef(sec_userID* user, sec_userDef** def, zemError* err) {
    return SEC_CALL(SEC_REQ_GET_USER_DEF, in(*user), one(def));
}

int sec_ListUsers(int32_t* count, sec_userSummary** users, zemError* err) {
    // A count of 0 leaves users null and keeps no scope, so rc_free is needed only when the count
    // is positive.
    return SEC_CALL(SEC_REQ_LIST_USERS, in(), list(count, users));
}

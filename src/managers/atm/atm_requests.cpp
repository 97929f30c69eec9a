// Attribute manager request functions.
#include "atm.h"

#include "upm_call.h"

static const char* const zem_unit = "atm_requests";

using namespace zr::call;

// Expands inside each request function and uses that function's err parameter, so any function
// that uses it must name its error argument err; every input is dereferenced before the call, so
// none of those pointers may be null.
#define ATM_CALL(req, inputs, outputs) request(ATM_COMPONENT, (req), inputs, outputs, err, zem_unit, __LINE__)

int atm_AddAttr(atm_attrObjId* object, rc_attrEntry* attr, zemError* err) {
    // Object goes first and attribute second; none() means no result is read back from the reply.
    return ATM_CALL(ATM_REQ_ADD_ATTR, in(*object, *attr), none());
}

int atm_RemoveAttr(atm_attrObjId* object, rc_attrEntry* attr, zemError* err) {
    return ATM_CALL(ATM_REQ_REMOVE_ATTR, in(*object, *attr), none());
}

int atm_ModifyAttr(atm_attrObjId* object, rc_attrEntry* attr, zemError* err) {
    return ATM_CALL(ATM_REQ_MODIFY_ATTR, in(*object, *attr), none());
}

int atm_ListObjAttrs(atm_attrObjId* object, int32_t* count, rc_attrEntry** attrs, zemError* err) {
    // Both count and array are filled from the reply; a count of 0 leaves a null array.
    return ATM_CALL(ATM_REQ_LIST_OBJ_ATTRS, in(*object), list(count, attrs));
}

int atm_ListObjsByAttr(rc_attrEntry* attr, int32_t* count, atm_attrObjId** objects, zemError* err) {
    return ATM_CALL(ATM_REQ_LIST_OBJS_BY_ATTR, in(*attr), list(count, objects));
}

int atm_SetUserData(rc_id* id, atm_userData* data, zemError* err) {
    // The id goes before the block, which is encoded as type, a length word and the bytes; the
    // length is 0 when data->data is null or data->length is not positive.
    return ATM_CALL(ATM_REQ_SET_USER_DATA, in(*id, *data), none());
}

int atm_GetUserData(rc_id* id, atm_userData** data, zemError* err) {
    return ATM_CALL(ATM_REQ_GET_USER_DATA, in(*id), one(data));
}

int atm_DeleteUserData(rc_id* id, zemError* err) {
    return ATM_CALL(ATM_REQ_DELETE_USER_DATA, in(*id), none());
}

int atm_ListUserData(int32_t* count, atm_userDataSummary** summaries, zemError* err) {
    // in() with no arguments sends nothing but the request number.
    return ATM_CALL(ATM_REQ_LIST_USER_DATA, in(), list(count, summaries));
}

// Attribute manager proxy (component 70): attributes of nodes, processes and rules, and opaque
// user data. It has no asynchronous side and no message table of its own.
//
// Every request returns 0 on success, 1 with the reasons in err, or any other value the agent put
// into the reply. Results live in a memory scope that the caller releases with rc_free on the
// returned pointer; a list of count 0 returns a null array and needs no rc_free.
#pragma once

#include <cstdint>

#include "atm_records.h"
#include "zem_error.h"

int atm_AddAttr(atm_attrObjId* object, rc_attrEntry* attr, zemError* err);
int atm_RemoveAttr(atm_attrObjId* object, rc_attrEntry* attr, zemError* err);
int atm_ModifyAttr(atm_attrObjId* object, rc_attrEntry* attr, zemError* err);
int atm_ListObjAttrs(atm_attrObjId* object, int32_t* count, rc_attrEntry** attrs, zemError* err);
int atm_ListObjsByAttr(rc_attrEntry* attr, int32_t* count, atm_attrObjId** objects, zemError* err);
int atm_SetUserData(rc_id* id, atm_userData* data, zemError* err);
int atm_GetUserData(rc_id* id, atm_userData** data, zemError* err);
int atm_DeleteUserData(rc_id* id, zemError* err);
int atm_ListUserData(int32_t* count, atm_userDataSummary** summaries, zemError* err);

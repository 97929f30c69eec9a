// Security manager proxy (component 65): the users allowed to drive the cluster. It has no
// asynchronous side.
//
// Every request returns 0 on success, 1 with the reasons in err, or any other value the agent put
// into the reply. Results live in a memory scope that the caller releases with rc_free on the
// returned pointer; a list of count 0 returns a null array and needs no rc_free.
#pragma once

#include <cstdint>

#include "sec_records.h"
#include "zem_error.h"

int sec_CreateUser(sec_userID* user, sec_userDef* def, zemError* err);
int sec_DeleteUser(sec_userID* user, zemError* err);
int sec_ModifyUser(sec_userID* user, sec_userDef* def, zemError* err);
int sec_GetUserDef(sec_userID* user, sec_userDef** def, zemError* err);
int sec_ListUsers(int32_t* count, sec_userSummary** users, zemError* err);

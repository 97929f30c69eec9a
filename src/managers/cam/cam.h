// Node alias manager proxy (component 83): aliases that are assigned to one node at a time.
//
// Every request returns 0 on success, 1 with the reasons in err, or any other value the agent put
// into the reply; results are released with rc_free.
#pragma once

#include <cstdint>

#include "cam_records.h"
#include "upm_records.h"
#include "zem_error.h"

int cam_AddNodeAlias(rc_nodeID* alias, zemError* err);
int cam_DeleteNodeAlias(rc_nodeID* alias, zemError* err);
int cam_ModifyNodeAlias(cam_aliasInfo* info, zemError* err);
int cam_GetNodeAlias(rc_nodeID* alias, cam_aliasInfo** info, zemError* err);
int cam_ListNodeAliases(int32_t* count, cam_aliasInfo** aliases, zemError* err);
int cam_AssignNodeAlias(rc_nodeID* alias, rc_nodeID* target, zemError* err);
int cam_ReleaseNodeAlias(rc_nodeID* alias, zemError* err);

// Asynchronous side. The record handed to the callback is valid only during the call.
typedef int (*cam_aliasStateCB_t)(cam_aliasInfo* info);

int cam_SetNodeAliasStateCB(cam_aliasStateCB_t cb, zemError* err);
int cam_usrsignalNodeAliasStateCB(cam_aliasInfo* info, zemError* err);
int cam_pxysignalNodeAliasStateCB(UPM_msgHdr* hdr, char** bodyP);
// Selects the decoder by message number; other numbers are ignored.
int cam_usrdispatchMessage(UPM_msgHdr* hdr, char** bodyP);

// The first call returns 0; every later one pushes 17001 "CAMERR_ALREADY_INIT" and returns 1.
int cam_GuiInit(zemError* err);

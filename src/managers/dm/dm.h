// Data source manager proxy (component 80): volume types, data sources and their attach states.
//
// Every request returns 0 on success, 1 with the reasons in err, or any other value the agent put
// into the reply. Results live in a memory scope that the caller releases with rc_free on the
// returned pointer; a list of count 0 returns a null array and needs no rc_free.
#pragma once

#include <cstdint>

#include "dm_records.h"
#include "upm_records.h"
#include "zem_error.h"

int dm_CreateVolumeType(dm_volumeTypeDef* def, zemError* err);
int dm_DeleteVolumeType(dm_volumeTypeID* volumeType, zemError* err);
int dm_ListVolumeTypes(int32_t* count, dm_volumeTypeSummary** volumeTypes, zemError* err);
int dm_GetVolumeType(dm_volumeTypeID* volumeType, dm_volumeTypeDef** def, zemError* err);
int dm_ModifyVolumeType(dm_volumeTypeDef* def, zemError* err);
int dm_CreateDataSource(dm_sourceDef* def, zemError* err);
int dm_DeleteDataSource(dm_sourceID* source, zemError* err);
int dm_ListDataSources(int32_t* count, dm_sourceSummary** sources, zemError* err);
int dm_ListDataSourcesByNode(rc_nodeID* node, int32_t* count, dm_sourceSummary** sources, zemError* err);
int dm_GetDataSourcesByNode(rc_nodeID* node, int32_t* count, dm_sourceDef** sources, zemError* err);
int dm_GetDataSource(dm_sourceID* source, dm_sourceDef** def, zemError* err);
int dm_ModifyDataSource(dm_sourceDef* def, zemError* err);
// The command text travels whole with its NUL, before the source, node and environment.
int dm_IssueDataSourceCmd(const char* command, dm_sourceID* source, rc_nodeID* node, rc_envVar* env,
                          dm_output** output, zemError* err);
int dm_ModifyDataSourceRT(dm_sourceID* source, dm_nodeRT* rt, zemError* err);

// Asynchronous side. Records handed to callbacks are valid only during the call.
typedef int (*dm_nodeStateCB_t)(dm_sourceSummary* summary, dm_nodeRT* rt);

int dm_SetNodeStateCB(dm_nodeStateCB_t cb, zemError* err);
int dm_usrsignalNodeStateCB(dm_sourceSummary* summary, dm_nodeRT* rt, zemError* err);
int dm_pxysignalNodeStateCB(UPM_msgHdr* hdr, char** bodyP);

// Selects the decoder by message number; other numbers are ignored.
int dm_usrdispatchMessage(UPM_msgHdr* hdr, char** bodyP);

// The first call marks the proxy initialised and returns 0; later calls push 14005 and return 1.
int dm_GuiInit(zemError* err);

// Node manager proxy (component 30): node definitions, run-time state and agent roles.
//
// Every request returns 0 on success, 1 with the reasons in err, or any other value the agent put
// into the reply. Results live in a memory scope that the caller releases with rc_free on the
// returned pointer; a list of count 0 returns null arrays and needs no rc_free.
#pragma once

#include <cstdint>

#include "nm_records.h"
#include "upm_records.h"
#include "zem_error.h"

int nm_CreateNode(rc_nodeID* node, nm_nodeDef* def, zemError* err);
int nm_DeleteNode(rc_nodeID* node, zemError* err);
int nm_GetNodeDef(rc_nodeID* node, nm_nodeDef** def, zemError* err);
int nm_GetNodeRT(rc_nodeID* node, nm_nodeRT** rt, zemError* err);
int nm_ListNodes(int32_t* count, nm_nodeSummary** nodes, zemError* err);
// Two arrays of one count in one scope: release with rc_free(*nodes).
int nm_ListNodeRTs(int32_t* count, rc_nodeID** nodes, nm_nodeRT** rts, zemError* err);
int nm_NodeExists(rc_nodeID* node, int32_t* exists, zemError* err);
int nm_ModifyNodeRT(rc_nodeID* node, nm_nodeRT* rt, zemError* err);
int nm_ReportNodeState(rc_nodeID* node, int32_t state, zemError* err);
int nm_ModifyNode(rc_nodeID* node, nm_nodeDef* def, zemError* err);
int nm_PromoteNode(rc_nodeID* node, zemError* err);
int nm_GetDomainInfo(nm_domainInfo** info, zemError* err);
int nm_SetNodeState(rc_nodeID* node, int32_t value1, int32_t value2, zemError* err);
int nm_SetNodeStateFlags(rc_nodeID* node, int32_t value1, int32_t value2, zemError* err);
int nm_QueryRegistryValueDWORD(rc_nodeID* node, const char* key, const char* valueName, int32_t* value,
                               zemError* err);
int nm_QueryRegistryValueString(rc_nodeID* node, const char* key, const char* valueName, char** value,
                                zemError* err);
int nm_SetRegistryValueDWORD(rc_nodeID* node, const char* key, const char* valueName, int32_t value,
                             zemError* err);
int nm_SetRegistryValueString(rc_nodeID* node, const char* key, const char* valueName, const char* value,
                              zemError* err);
int nm_GetSitesFile(char** contents, zemError* err);
int nm_DemoteNode(rc_nodeID* node, zemError* err);

// Asynchronous side. The summary handed to the callback is valid only during the call.
typedef int (*nm_nodeStateCB_t)(nm_nodeSummary* summary);

int nm_SetNodeStateCB(nm_nodeStateCB_t cb, zemError* err);
int nm_usrsignalNodeStateCB(nm_nodeSummary* summary, zemError* err);
int nm_pxysignalNodeStateCB(UPM_msgHdr* hdr, char** bodyP);
// Selects the decoder by message number; other numbers are ignored.
int nm_usrdispatchMessage(UPM_msgHdr* hdr, char** bodyP);

// The first call returns 0; every later one pushes 1001 "NM already initalized" and returns 1.
int nm_GuiInit(zemError* err);

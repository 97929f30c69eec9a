// Application and process manager proxy (component 20): folders, classes, processes, services,
// configurations, utility processes, run-time state and start/stop commands.
//
// Every request returns 0 on success, 1 with the reasons in err, or any other value the agent put
// into the reply. Results live in a memory scope that the caller releases with rc_free on the
// returned pointer (for parallel lists, the first array); a list of count 0 returns null arrays.
#pragma once

#include <cstdint>
#include <functional>

#include "apm_records.h"
#include "upm_records.h"
#include "zem_error.h"

int apm_ListApplFolders(int32_t* count, apm_applFolderSummary** folders, zemError* err);
int apm_CreateProcClass(rc_procClassID* procClass, apm_procClassDef* def, zemError* err);
int apm_ModifyProcClass(rc_procClassID* procClass, apm_procClassDef* def, zemError* err);
int apm_DeleteProcClass(rc_procClassID* procClass, zemError* err);
int apm_ListProcClasses(apm_applFolderID* folder, int32_t* count, apm_procClassSummary** classes,
                        zemError* err);
int apm_GetProcClassDef(rc_procClassID* procClass, apm_procClassDef** def, zemError* err);
int apm_CreateProc(rc_procID* proc, apm_procDef* def, zemError* err);
int apm_ModifyProc(rc_procID* proc, apm_procDef* def, zemError* err);
int apm_DeleteProc(rc_procID* proc, zemError* err);
int apm_DeleteProcAndConfigs(rc_procID* proc, zemError* err);
int apm_ListProcs(rc_procClassID* procClass, int32_t* count, apm_procSummary** procs, zemError* err);
// The same list with its reply awaited from the event loop (UPM_sendAwaited): 0 when the request
// went out (*ticket names it for UPM_cancelAwaited), 1 with the reasons in err when it did not.
// done runs from the pump with what apm_ListProcs returns and fills in; procs is done's to release
// (rc_free).
using apm_procListDone =
    std::function<void(int rc, int32_t count, apm_procSummary* procs, const zemError& err)>;
int apm_ListProcsAwaited(rc_procClassID* procClass, apm_procListDone done, uint64_t* ticket, zemError* err);
int apm_GetProcDef(rc_procID* proc, apm_procDef** def, zemError* err);
int apm_GetProcRT(rc_procID* proc, apm_procRT** rt, zemError* err);
int apm_CreateConfig(apm_configID* config, apm_configDef* def, zemError* err);
int apm_ModifyConfig(apm_configID* config, apm_configDef* def, zemError* err);
int apm_DeleteConfig(apm_configID* config, zemError* err);
int apm_ListConfigs(rc_procID* proc, int32_t* count, apm_configSummary** configs, zemError* err);
int apm_GetConfigDef(apm_configID* config, apm_configDef** def, zemError* err);
int apm_CreateUtilProc(apm_utilProcID* utilProc, apm_utilProcDef* def, zemError* err);
int apm_ModifyUtilProc(apm_utilProcID* utilProc, apm_utilProcDef* def, zemError* err);
int apm_DeleteUtilProc(apm_utilProcID* utilProc, zemError* err);
int apm_ListUtilProcs(apm_applFolderID* folder, int32_t* count, apm_utilProcSummary** utilProcs,
                      zemError* err);
int apm_GetUtilProcDef(apm_utilProcID* utilProc, apm_utilProcDef** def, zemError* err);
// text511 and text255 travel in fields of 511 and 255 bytes, cut to 510 and 254 characters.
int apm_StartProc(rc_procID* proc, rc_nodeID* node, int32_t value1, int32_t startMode, const char* text511,
                  const char* text255, int32_t value2, zemError* err);
int apm_StopProc(rc_procID* proc, int32_t value1, int32_t value2, zemError* err);
int apm_StartUtilProc(apm_utilProcID* utilProc, rc_nodeID* node, int32_t value1, const char* text511,
                      int32_t value2, const char* text255, rc_envVar* envVars, zemError* err);
int apm_UIProcHasFailed(rc_procID* proc, int32_t value, zemError* err);
int apm_DumpTable(rc_nodeID* node, zemError* err);
int apm_updateProcState(rc_procID* proc, int32_t value1, int32_t value2, zemError* err);
int apm_ListProcRTs(rc_procClassID* procClass, int32_t* count, rc_procID** procs, apm_procRT** rts,
                    zemError* err);
int apm_ListProcsByNode(rc_nodeID* node, int32_t* count, apm_procSummary** procs, zemError* err);
int apm_ForceProcState(rc_procID* proc, int32_t state, zemError* err);
int apm_ListServicesByNode(rc_nodeID* node, int32_t* count, apm_ntServiceSummary** services, zemError* err);
int apm_ListAllServices(int32_t* count, apm_ntServiceSummary** services, zemError* err);
// Runs a command on a list of nodes; the reply is a status per node. The two texts travel in
// 255-byte fields.
int apm_RunCommand(const char* command, const char* text255a, const char* text255b, rc_nodeList* nodes,
                   rc_nodeStatusList** status, zemError* err);
int apm_GetProcSummary(rc_procID* proc, apm_procSummary** summary, zemError* err);
int apm_StateMonInitDone(zemError* err);
int apm_StateMonGetInitInfo(rc_nodeID* node, apm_stateMonRestartInfo** info, zemError* err);
int apm_UIUpdateInitialProcState(rc_procID* proc, int32_t value1, int32_t value2, zemError* err);
int apm_UIProcResponsivenessUpdate(rc_procID* proc, int32_t value, zemError* err);

// Asynchronous side. Records handed to callbacks are valid only during the call.
typedef int (*apm_procStateCB_t)(apm_procSummary* summary);
typedef int (*apm_beginMonitoringProcCB_t)(rc_procID* proc, int32_t rate, sam_stateMonID* stateMon);
typedef int (*apm_stopMonitoringProcCB_t)(rc_procID* proc);
typedef int (*apm_changeMonitoringProcCB_t)(rc_procID* proc, int32_t rate);
typedef int (*apm_dumpStateMonitorCB_t)();

int apm_SetProcStateCB(apm_procStateCB_t cb, zemError* err);
int apm_SetbeginMonitoringProcCB(apm_beginMonitoringProcCB_t cb, zemError* err);
int apm_SetstopMonitoringProcCB(apm_stopMonitoringProcCB_t cb, zemError* err);
int apm_SetchangeMonitoringProcCB(apm_changeMonitoringProcCB_t cb, zemError* err);
int apm_SetdumpStateMonitorCB(apm_dumpStateMonitorCB_t cb, zemError* err);

int apm_usrsignalProcStateCB(apm_procSummary* summary, zemError* err);
int apm_usrbeginMonitoringProcCB(rc_procID* proc, int32_t rate, sam_stateMonID* stateMon, zemError* err);
int apm_usrstopMonitoringProcCB(rc_procID* proc, zemError* err);
int apm_usrchangeMonitoringProcCB(rc_procID* proc, int32_t rate, zemError* err);
int apm_usrdumpStateMonitorCB(zemError* err);

int apm_pxysignalProcStateCB(UPM_msgHdr* hdr, char** bodyP);
int apm_pxybeginMonitoringProcCB(UPM_msgHdr* hdr, char** bodyP);
int apm_pxystopMonitoringProcCB(UPM_msgHdr* hdr, char** bodyP);
int apm_pxychangeMonitoringProcCB(UPM_msgHdr* hdr, char** bodyP);
int apm_pxydumpStateMonitorCB(UPM_msgHdr* hdr, char** bodyP);

// Selects the decoder by message number; other numbers are ignored.
int apm_usrdispatchMessage(UPM_msgHdr* hdr, char** bodyP);

// Resets the error record and returns 0.
int apm_GuiInit(zemError* err);

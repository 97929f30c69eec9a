// Application and process manager request functions.
#include "apm.h"

#include "upm_call.h"

// Sent with __LINE__ through APM_CALL so that failures name this unit and the calling line.
static const char* const zem_unit = "apm_requests";

using namespace zr::call;

// Takes err from the enclosing function, so every function using it needs a parameter named
// exactly err. The input values are encoded in the order they appear in in().
#define APM_CALL(req, inputs, outputs) request(APM_COMPONENT, (req), inputs, outputs, err, zem_unit, __LINE__)

int apm_ListApplFolders(int32_t* count, apm_applFolderSummary** folders, zemError* err) {
    // The request has an empty body; list fills count and the array, which is null when count is 0
    // and is released with rc_free.
    return APM_CALL(APM_REQ_LIST_APPL_FOLDERS, in(), list(count, folders));
}

int apm_CreateProcClass(rc_procClassID* procClass, apm_procClassDef* def, zemError* err) {
    // The identifier is sent before the definition; none() means the reply carries only the status
    // and errors.
    return APM_CALL(APM_REQ_CREATE_PROC_CLASS, in(*procClass, *def), none());
}

int apm_ModifyProcClass(rc_procClassID* procClass, apm_procClassDef* def, zemError* err) {
    return APM_CALL(APM_REQ_MODIFY_PROC_CLASS, in(*procClass, *def), none());
}

int apm_DeleteProcClass(rc_procClassID* procClass, zemError* err) {
    return APM_CALL(APM_REQ_DELETE_PROC_CLASS, in(*procClass), none());
}

int apm_ListProcClasses(apm_applFolderID* folder, int32_t* count, apm_procClassSummary** classes,
                        zemError* err) {
    return APM_CALL(APM_REQ_LIST_PROC_CLASSES, in(*folder), list(count, classes));
}

int apm_GetProcClassDef(rc_procClassID* procClass, apm_procClassDef** def, zemError* err) {
    // one() gives back a single record allocated in the reply's memory scope, for the caller to
    // release with rc_free.
    return APM_CALL(APM_REQ_GET_PROC_CLASS_DEF, in(*procClass), one(def));
}

int apm_CreateProc(rc_procID* proc, apm_procDef* def, zemError* err) {
    return APM_CALL(APM_REQ_CREATE_PROC, in(*proc, *def), none());
}

int apm_ModifyProc(rc_procID* proc, apm_procDef* def, zemError* err) {
    return APM_CALL(APM_REQ_MODIFY_PROC, in(*proc, *def), none());
}

int apm_DeleteProc(rc_procID* proc, zemError* err) {
    return APM_CALL(APM_REQ_DELETE_PROC, in(*proc), none());
}

int apm_DeleteProcAndConfigs(rc_procID* proc, zemError* err) {
    // A separate request number (2017) from apm_DeleteProc (2016); both send only the process
    // identifier.
    return APM_CALL(APM_REQ_DELETE_PROC_AND_CONFIGS, in(*proc), none());
}

int apm_ListProcs(rc_procClassID* procClass, int32_t* count, apm_procSummary** procs, zemError* err) {
    return APM_CALL(APM_REQ_LIST_PROCS, in(*procClass), list(count, procs));
}

int apm_ListProcsAwaited(rc_procClassID* procClass, apm_procListDone done, uint64_t* ticket, zemError* err) {
    // Sends the same request number as apm_ListProcs, but returns once the request is out; done is
    // moved into the pending request and later receives the count, array and errors that
    // apm_ListProcs would return.
    return requestAwaitedList<apm_procSummary>(APM_COMPONENT, APM_REQ_LIST_PROCS, in(*procClass),
                                               std::move(done), ticket, err, zem_unit, __LINE__);
}

int apm_GetProcDef(rc_procID* proc, apm_procDef** def, zemError* err) {
    return APM_CALL(APM_REQ_GET_PROC_DEF, in(*proc), one(def));
}

int apm_GetProcRT(rc_procID* proc, apm_procRT** rt, zemError* err) {
    return APM_CALL(APM_REQ_GET_PROC_RT, in(*proc), one(rt));
}

int apm_CreateConfig(apm_configID* config, apm_configDef* def, zemError* err) {
    return APM_CALL(APM_REQ_CREATE_CONFIG, in(*config, *def), none());
}

int apm_ModifyConfig(apm_configID* config, apm_configDef* def, zemError* err) {
    return APM_CALL(APM_REQ_MODIFY_CONFIG, in(*config, *def), none());
}

int apm_DeleteConfig(apm_configID* config, zemError* err) {
    return APM_CALL(APM_REQ_DELETE_CONFIG, in(*config), none());
}

int apm_ListConfigs(rc_procID* proc, int32_t* count, apm_configSummary** configs, zemError* err) {
    return APM_CALL(APM_REQ_LIST_CONFIGS, in(*proc), list(count, configs));
}

int apm_GetConfigDef(apm_configID* config, apm_configDef** def, zemError* err) {
    return APM_CALL(APM_REQ_GET_CONFIG_DEF, in(*config), one(def));
}

int apm_CreateUtilProc(apm_utilProcID* utilProc, apm_utilProcDef* def, zemError* err) {
    return APM_CALL(APM_REQ_CREATE_UTIL_PROC, in(*utilProc, *def), none());
}

int apm_ModifyUtilProc(apm_utilProcID* utilProc, apm_utilProcDef* def, zemError* err) {
    return APM_CALL(APM_REQ_MODIFY_UTIL_PROC, in(*utilProc, *def), none());
}

int apm_DeleteUtilProc(apm_utilProcID* utilProc, zemError* err) {
    return APM_CALL(APM_REQ_DELETE_UTIL_PROC, in(*utilProc), none());
}

int apm_ListUtilProcs(apm_applFolderID* folder, int32_t* count, apm_utilProcSummary** utilProcs,
                      zemError* err) {
    return APM_CALL(APM_REQ_LIST_UTIL_PROCS, in(*folder), list(count, utilProcs));
}

int apm_GetUtilProcDef(apm_utilProcID* utilProc, apm_utilProcDef** def, zemError* err) {
    return APM_CALL(APM_REQ_GET_UTIL_PROC_DEF, in(*utilProc), one(def));
}

int apm_StartProc(rc_procID* proc, rc_nodeID* node, int32_t value1, int32_t startMode, const char* text511,
                  const char* text255, int32_t value2, zemError* err) {
    // The body order is proc, node, value1, startMode, the two fixed texts, then value2; the texts
    // are cut to 510 and 254 characters to fit fields of 511 and 255 bytes.
    return APM_CALL(
        APM_REQ_START_PROC,
        in(*proc, *node, value1, startMode, fixedText<511>(text511), fixedText<255>(text255), value2),
        none());
}

int apm_StopProc(rc_procID* proc, int32_t value1, int32_t value2, zemError* err) {
    return APM_CALL(APM_REQ_STOP_PROC, in(*proc, value1, value2), none());
}

int apm_StartUtilProc(apm_utilProcID* utilProc, rc_nodeID* node, int32_t value1, const char* text511,
                      int32_t value2, const char* text255, rc_envVar* envVars, zemError* err) {
    // Unlike apm_StartProc, value2 here comes before the 255-byte text, and the environment record
    // goes last; the body follows this order.
    return APM_CALL(
        APM_REQ_START_UTIL_PROC,
        in(*utilProc, *node, value1, fixedText<511>(text511), value2, fixedText<255>(text255), *envVars),
        none());
}

int apm_UIProcHasFailed(rc_procID* proc, int32_t value, zemError* err) {
    return APM_CALL(APM_REQ_UI_PROC_HAS_FAILED, in(*proc, value), none());
}

int apm_DumpTable(rc_nodeID* node, zemError* err) {
    return APM_CALL(APM_REQ_DUMP_TABLE, in(*node), none());
}

int apm_updateProcState(rc_procID* proc, int32_t value1, int32_t value2, zemError* err) {
    return APM_CALL(APM_REQ_UPDATE_PROC_STATE, in(*proc, value1, value2), none());
}

int apm_ListProcRTs(rc_procClassID* procClass, int32_t* count, rc_procID** procs, apm_procRT** rts,
                    zemError* err) {
    // Fills two parallel arrays of count entries each; the caller releases the first (procs) with
    // rc_free.
    return APM_CALL(APM_REQ_LIST_PROC_RTS, in(*procClass), lists(count, procs, rts));
}

int apm_ListProcsByNode(rc_nodeID* node, int32_t* count, apm_procSummary** procs, zemError* err) {
    return APM_CALL(APM_REQ_LIST_PROCS_BY_NODE, in(*node), list(count, procs));
}

int apm_ForceProcState(rc_procID* proc, int32_t state, zemError* err) {
    return APM_CALL(APM_REQ_FORCE_PROC_STATE, in(*proc, state), none());
}

int apm_ListServicesByNode(rc_nodeID* node, int32_t* count, apm_ntServiceSummary** services, zemError* err) {
    return APM_CALL(APM_REQ_LIST_SERVICES_BY_NODE, in(*node), list(count, services));
}

int apm_ListAllServices(int32_t* count, apm_ntServiceSummary** services, zemError* err) {
    return APM_CALL(APM_REQ_LIST_ALL_SERVICES, in(), list(count, services));
}

int apm_RunCommand(const char* command, const char* text255a, const char* text255b, rc_nodeList* nodes,
                   rc_nodeStatusList** status, zemError* err) {
    // command goes in as a plain string, while the two other texts are sent in fixed 255-byte
    // fields; the reply is one status list with an entry per node.
    return APM_CALL(APM_REQ_RUN_COMMAND,
                    in(command, fixedText<255>(text255a), fixedText<255>(text255b), *nodes), one(status));
}

int apm_GetProcSummary(rc_procID* proc, apm_procSummary** summary, zemError* err) {
    return APM_CALL(APM_REQ_GET_PROC_SUMMARY, in(*proc), one(summary));
}

int apm_StateMonInitDone(zemError* err) {
    // Sends an empty body and expects only a status back.
    return APM_CALL(APM_REQ_STATE_MON_INIT_DONE, in(), none());
}

int apm_StateMonGetInitInfo(rc_nodeID* node, apm_stateMonRestartInfo** info, zemError* err) {
    // The returned record holds a counted list of apm_stateMonProcInfo entries in the reply's
    // memory scope.
    return APM_CALL(APM_REQ_STATE_MON_GET_INIT_INFO, in(*node), one(info));
}

int apm_UIUpdateInitialProcState(rc_procID* proc, int32_t value1, int32_t value2, zemError* err) {
    return APM_CALL(APM_REQ_UI_UPDATE_INITIAL_PROC_STATE, in(*proc, value1, value2), none());
}

int apm_UIProcResponsivenessUpdate(rc_procID* proc, int32_t value, zemError* err) {
    // Sends the process identifier followed by one int32.
    return APM_CALL(APM_REQ_UI_PROC_RESPONSIVENESS_UPDATE, in(*proc, value), none());
}

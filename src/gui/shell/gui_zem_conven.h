// Agent-call conventions of the console: the wrappers around the proxies' get, create, modify and
// delete requests, which turn each expected agent code into a sentence on the caller's message line
// and anything else into the agent error box; the agent error box with "zr_agent_error.log"; the
// start-error interpreter of processes and utility processes; the first process/service box;
// the define/modify dialog pair; and the naming conventions of generated triggers.
//
// Wrappers return 1 on success and 0 on failure. The message line may be null (silent callers:
// expected codes then show nothing). Get wrappers set *out to the record (release it with
// rc_free) or to null on failure.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

#include "apm_records.h"
#include "dm_records.h"
#include "gui_group_model.h"
#include "fdm_records.h"
#include "nm_records.h"
#include "rm_records.h"
#include "sam_records.h"
#include "zem_error.h"

class UIConv_ErrorLine_c;
class tk_Window;

// ---------------------------------------------------------------------------------------------
// Failure reporting

// The special-error interception of the domain connection (lost connection, access denial,
// replicated-database mismatch): returns 1 when it reported the error, which then goes no further.
// Start-up installs it; without one nothing is intercepted.
using GUI_SpecialErrorInterceptor = int (*)(const zemError* err, UIConv_ErrorLine_c* errorLine);
void GUI_SetSpecialErrorInterceptor(GUI_SpecialErrorInterceptor fn);
int GUI_ApplySpecialErrorInterception(const zemError* err, UIConv_ErrorLine_c* errorLine);

// The agent error box: a list of the error's levels, deepest first, also written to
// "zr_agent_error.log" in the current directory.
void GUI_ZEM_ERROR_PRIVATE(const zemError* err, const char* sourceFile, unsigned line);
#define GUI_ZEM_ERROR(err) GUI_ZEM_ERROR_PRIVATE((err), zem_unit, __LINE__)
// The lines the box shows for an error (also what goes to the log).
QStringList GUI_ZEM_ErrorLines(const zemError* err, const char* sourceFile, unsigned line);

// Writes "Management Console: new memory alloc failed.\n" to the trace output.
void GUI_MemAllocFailed();

// Position of the agent error box by display type (0 small, 1 large); start-up sets it.
void GUI_ZEM_SetDisplayScreenSize(int displayType);

extern const char* const AccessDeniedMsg;
extern const char* const GUI_MainApplFolderID;  // "main"
extern const char* const GUI_MainRuleFolderID;  // "main"
extern const char* const GUI_AvailRuleFolderID; // "Availability Rules"

// ---------------------------------------------------------------------------------------------
// Wrappers. procType is the process type (0 process, 1 service, 3 utility process, 4 proxy);
// isService chooses the word "Service" or "Configuration" in configuration messages.

int GUI_GetNodeDefWrapper(UIConv_ErrorLine_c* line, rc_nodeID* node, nm_nodeDef** def);
int GUI_CreateNodeDefWrapper(UIConv_ErrorLine_c* line, rc_nodeID* node, nm_nodeDef* def);
int GUI_ModifyNodeDefWrapper(UIConv_ErrorLine_c* line, rc_nodeID* node, nm_nodeDef* def);

int GUI_GetProcDefWrapper(UIConv_ErrorLine_c* line, rc_procID* proc, apm_procDef** def);
int GUI_CreateProcWrapper(UIConv_ErrorLine_c* line, rc_procID* proc, apm_procDef* def, int32_t procType);
int GUI_ModifyProcWrapper(UIConv_ErrorLine_c* line, rc_procID* proc, apm_procDef* def, int32_t procType);
int GUI_GetConfigDefWrapper(UIConv_ErrorLine_c* line, apm_configID* config, apm_configDef** def);
int GUI_CreateConfigWrapper(UIConv_ErrorLine_c* line, apm_configID* config, apm_configDef* def,
                            bool isService);
int GUI_ModifyConfigWrapper(UIConv_ErrorLine_c* line, apm_configID* config, apm_configDef* def,
                            bool isService);
int GUI_GetUtilProcDefWrapper(UIConv_ErrorLine_c* line, apm_utilProcID* utilProc, apm_utilProcDef** def);

int GUI_GetDataSourceDefWrapper(UIConv_ErrorLine_c* line, dm_sourceID* source, dm_sourceDef** def);
int GUI_CreateDataSourceDefWrapper(UIConv_ErrorLine_c* line, dm_sourceDef* def);
int GUI_ModifyDataSourceDefWrapper(UIConv_ErrorLine_c* line, dm_sourceDef* def);
int GUI_GetVolumeTypeDefWrapper(UIConv_ErrorLine_c* line, dm_volumeTypeID* type, dm_volumeTypeDef** def);
int GUI_CreateVolumeTypeDefWrapper(UIConv_ErrorLine_c* line, dm_volumeTypeDef* def);
int GUI_ModifyVolumeTypeDefWrapper(UIConv_ErrorLine_c* line, dm_volumeTypeDef* def);
int GUI_DeleteVolumeTypeDefWrapper(UIConv_ErrorLine_c* line, dm_volumeTypeID* type);

int GUI_CreateTriggerDefWrapper(UIConv_ErrorLine_c* line, rc_monitorID* trigger, sam_monitorDef* def);
int GUI_ModifyTriggerDefWrapper(UIConv_ErrorLine_c* line, rc_monitorID* trigger, sam_monitorDef* def);
// skipVerify: sam_DeleteMonitorNoVerify instead of sam_DeleteMonitor.
int GUI_DeleteTriggerDefWrapper(UIConv_ErrorLine_c* line, rc_monitorID* trigger, bool skipVerify = false);
int GUI_CreateMonitorDefWrapper(UIConv_ErrorLine_c* line, sam_stateMonID* monitor, sam_stateMonitorDef* def);
int GUI_ModifyMonitorDefWrapper(UIConv_ErrorLine_c* line, sam_stateMonID* monitor, sam_stateMonitorDef* def);
int GUI_GetMonitorDefWrapper(UIConv_ErrorLine_c* line, sam_stateMonID* monitor, sam_stateMonitorDef** def);
int GUI_DeleteMonitorDefWrapper(UIConv_ErrorLine_c* line, sam_stateMonID* monitor);

int GUI_GetRuleDefWrapper(UIConv_ErrorLine_c* line, rum_ruleID* rule, rum_ruleDef** def);
// Availability rules (def->ruleType 2) go through the availability requests.
int GUI_CreateRuleDefWrapper(UIConv_ErrorLine_c* line, rum_ruleID* rule, rum_ruleDef* def);
int GUI_ModifyRuleDefWrapper(UIConv_ErrorLine_c* line, rum_ruleID* rule, rum_ruleDef* def);
int GUI_DeleteRuleDefWrapper(UIConv_ErrorLine_c* line, rum_ruleID* rule);
int GUI_EnableDisableRuleWrapper(UIConv_ErrorLine_c* line, rum_ruleID* rule, bool enable);
// True when the rule exists; 10023 is a silent false, other failures go to the agent error box.
bool GUI_RuleDefExists(const char* ruleName);

int GUI_GetFdDomainInfoWrapper(fdm_domainInfo** info);
// Signals a trigger from this console's node with a number, a text and a state value.
int GUI_FireSigTriggerWrapper(rc_monitorID* trigger, int32_t number, const char* text, int32_t state);
// Deletes the generated process-, data-source- and IP-address-state triggers listed in the
// availability rule's definition (only those whose names the naming functions give for this
// rule); returns the number deleted.
int GUI_DeleteRulesTriggersSilently(rum_ruleID* rule, const rum_ruleDef* def);

// Interprets the failed start of a process, service (procType 0, 1, 4) or utility process (3).
void GUI_StartProc_UtilProc_ErrorWrapper(const zemError* err, int32_t procType, const char* nodeName,
                                         const char* name, UIConv_ErrorLine_c* line);

// The modal box "Info: First Process/Service For Class" after the first process or service of a
// class was created.
void GUI_DisplayFirstPrcSvcInfoBox(const rc_procID* proc, int32_t procType, tk_Window* owner = nullptr);
QString GUI_FirstPrcSvcInfoText(const rc_procID* proc, int32_t procType);

// ---------------------------------------------------------------------------------------------
// The open "define" and "modify" dialogs of one dialog class.

enum DefModType { DefModType_Define = 0, DefModType_Modify = 1 };

class gui_DefModBoxInstPair_c {
public:
    void SetPointer(int type, tk_Window* box);
    void ClearPointer(int type, tk_Window* box);
    tk_Window* GetPointer(int type) const;

private:
    tk_Window* current_open_def_boxP_ = nullptr;
    tk_Window* current_open_mod_boxP_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Naming conventions of the generated triggers (GUI_GetAvailRule_...): gui_group_model.h.

// True for the built-in state sensors ("zr_ProcState", "zr_NodeState", ...).
bool GUI_IsBuiltInStateSensor(const char* sensorName);

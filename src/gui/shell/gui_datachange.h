// The fan-out of changes to open data windows: the notification interface every live window
// carries, the one registry of those windows, and the entry functions that the manager proxies
// call with each decoded asynchronous message.
#pragma once

#include <cstdint>

#include "hc_dlist.h"

struct nm_nodeSummary;
struct apm_procSummary;
struct rum_ruleSummary;
struct dm_sourceSummary;
struct dm_nodeRT;
struct cam_aliasInfo;
struct ipm_ipSummary;
struct ipm_nicDef;
struct em_event;
struct rc_procClassID;
struct rc_procID;

// A window that wants notices derives from this next to its window base, overrides what it shows,
// and registers with gui_g_centralDataChangeNotifier in its constructor. Its destructor
// unregisters it. Record pointers are valid only during the call: rows keep copies.
class gui_dataDisplayCallbacksBase_c {
public:
    gui_dataDisplayCallbacksBase_c() = default;
    virtual ~gui_dataDisplayCallbacksBase_c();
    gui_dataDisplayCallbacksBase_c(const gui_dataDisplayCallbacksBase_c&) = delete;
    gui_dataDisplayCallbacksBase_c& operator=(const gui_dataDisplayCallbacksBase_c&) = delete;

    virtual void NotifyAllDisplays_CB() {}
    virtual void DomainNodeList_Changed_CB() {}
    virtual void DomainClassList_Changed_CB() {}
    virtual void DomainUtilProcList_Changed_CB() {}
    virtual void DomainDataSourceList_Changed_CB() {}
    virtual void DomainIPAddrList_Changed_CB() {}
    virtual void DomainAliasList_Changed_CB() {}
    virtual void DomainVolumeTypeList_Changed_CB() {}
    virtual void DomainTriggerList_Changed_CB() {}
    virtual void DomainMonitorList_Changed_CB() {}
    virtual void DomainRuleList_Changed_CB() {}
    virtual void ValidUserList_Changed_CB() {}
    virtual void NodeRTStatus_Changed_CB(nm_nodeSummary*) {}
    virtual void ProcRTStatus_Changed_CB(apm_procSummary*) {}
    virtual void DataSourceRTStatus_Changed_CB(dm_sourceSummary*, dm_nodeRT*) {}
    virtual void IPAddrRTStatus_Changed_CB(ipm_ipSummary*) {}
    virtual void NICRTStatus_Changed_CB(ipm_nicDef*) {}
    virtual void AliasRTStatus_Changed_CB(cam_aliasInfo*) {}
    virtual void RuleRTStatus_Changed_CB(rum_ruleSummary*) {}
    virtual void NewEvent_CB(char*) {}
    virtual void ProcListForClass_Changed_CB(rc_procClassID*) {}
    virtual void ConfigListForProc_Changed_CB(rc_procID*) {}
    virtual void SensorListForClass_Changed_CB(rc_procClassID*) {}
    virtual void ActuatorListForClass_Changed_CB(rc_procClassID*) {}
};

// The registry of open data windows, in registration order; it does not own them. Each fan-out
// calls the operation of every registered window, first registered first. A window removed while
// a fan-out runs (deleted from a nested event loop) is skipped safely.
class gui_dataChangeNotifier_c {
public:
    gui_dataChangeNotifier_c() = default;
    gui_dataChangeNotifier_c(const gui_dataChangeNotifier_c&) = delete;
    gui_dataChangeNotifier_c& operator=(const gui_dataChangeNotifier_c&) = delete;

    void AddContainerDisplayCB_s(gui_dataDisplayCallbacksBase_c* cbsP);
    // Not found: internal error "RemoveContainerDisplayCB_s: cbsP not found" (gui_notify, 89).
    void RemoveContainerDisplayCB_s(gui_dataDisplayCallbacksBase_c* cbsP);
    int Count() const { return list_.count; }

    void NotifyAllDisplays();
    void DomainNodeList_Changed();
    void DomainClassList_Changed();
    void DomainUtilProcList_Changed();
    void DomainTriggerList_Changed();
    void DomainMonitorList_Changed();
    void DomainDataSourceList_Changed();
    void DomainIPAddrList_Changed();
    void DomainAliasList_Changed();
    void DomainVolumeTypeList_Changed();
    void DomainRuleList_Changed();
    void ValidUserList_Changed();
    void NodeRTStatus_Changed(nm_nodeSummary* summary);
    void ProcRTStatus_Changed(apm_procSummary* summary);
    void DataSourceRTStatus_Changed(dm_sourceSummary* summary, dm_nodeRT* nodeRT);
    void IPAddrRTStatus_Changed(ipm_ipSummary* summary);
    void NICRTStatus_Changed(ipm_nicDef* nic);
    void AliasRTStatus_Changed(cam_aliasInfo* alias);
    void RuleRTStatus_Changed(rum_ruleSummary* summary);
    void ProcListForClass_Changed(rc_procClassID* procClass);
    void ConfigListForProc_Changed(rc_procID* proc);
    void SensorListForClass_Changed(rc_procClassID* procClass);
    void ActuatorListForClass_Changed(rc_procClassID* procClass);

private:
    struct Walk {
        HC_DListMember* current;
        HC_DListMember* resume; // successor of current when current was removed during its call
        Walk* outer;
    };
    template <class F> void FanOut(F call);

    HC_DList list_;
    Walk* walks_ = nullptr; // fan-outs in progress, innermost first
};

extern gui_dataChangeNotifier_c gui_g_centralDataChangeNotifier;

// Where event and rule-trace notices go: start-up installs a function that hands them to the event
// log window (gui_event_log_windowP) when that window exists. Without one they are dropped.
using GUI_EventLogFn = void (*)(int severity, const char* text);
void GUI_AsyncEntry_SetEventLog(GUI_EventLogFn fn);

// Gate: while closed (the initial state), every entry function drops its notice after its trace
// lines. Start-up opens it once the main window and the event log exist; nothing closes it.
extern int gui_async_enabled_flag;
int GUI_AsyncEntry_Enable();

// Trace lines of the entry functions are written (through UIConv_Trace) while *flag is non-zero;
// start-up points this at its start-up trace switch. Null: no trace.
void GUI_AsyncEntry_SetTraceFlag(const int* flag);

// Severity of rule-trace lines in the event log.
inline constexpr int GUI_EVENT_SEVERITY_TRACE = 4;

// Entry functions, registered with the proxies by start-up.
int GUI_AsyncEntry_NodeChangeCB(nm_nodeSummary* summary);
int GUI_AsyncEntry_ProcChangeCB(apm_procSummary* summary);
int GUI_AsyncEntry_RuleChangeCB(rum_ruleSummary* summary);
int GUI_AsyncEntry_RuleTraceCB(char* text);
int GUI_AsyncEntry_DataSourceChangeCB(dm_sourceSummary* summary, dm_nodeRT* nodeRT);
int GUI_AsyncEntry_AliasChangeCB(cam_aliasInfo* alias);
int GUI_AsyncEntry_IPAddrChangeCB(ipm_ipSummary* summary);
int GUI_AsyncEntry_NICChangeCB(ipm_nicDef* nic);
int GUI_AsyncEntry_EventLogCB(em_event* event);

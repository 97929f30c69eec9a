/*
 * Keeps the registry of data windows and delivers each change to them: an entry function checks
 * the gate and trace switch, then calls one notifier operation, which walks the registry and calls
 * the matching _CB of every window. Walks can nest, because a window's call may run a nested event
 * loop. Each walk is linked into walks_ so that a removal during any walk moves that walk past the
 * removed window. Event and rule-trace notices bypass the registry and go to the installed log
 * function.
 */
#include "gui_datachange.h"

#include "gui_uiconv_error.h"
#include "gui_zem_lists.h"

#include "cam_records.h"
#include "dm_records.h"
#include "em_records.h"
#include "ipm_records.h"
#include "nm_records.h"

gui_dataChangeNotifier_c gui_g_centralDataChangeNotifier;
// Starts at 0, so notices arriving before GUI_AsyncEntry_Enable are dropped after their trace
// lines.
int gui_async_enabled_flag = 0;

namespace {
// Points at the caller's switch and is read on every notice, so flipping the switch takes effect
// at once; null means no trace.
const int* g_traceFlag = nullptr;
GUI_EventLogFn g_eventLog = nullptr;
bool Tracing() {
    return g_traceFlag && *g_traceFlag;
}
} // namespace

// Every window unregisters here, so one that was never registered reaches the not-found internal
// error below.
gui_dataDisplayCallbacksBase_c::~gui_dataDisplayCallbacksBase_c() {
    gui_g_centralDataChangeNotifier.RemoveContainerDisplayCB_s(this);
}

// ---------------------------------------------------------------------------------------------
// Registry

void gui_dataChangeNotifier_c::AddContainerDisplayCB_s(gui_dataDisplayCallbacksBase_c* cbsP) {
    list_.AddNewMemberBefore(nullptr, cbsP);
}

void gui_dataChangeNotifier_c::RemoveContainerDisplayCB_s(gui_dataDisplayCallbacksBase_c* cbsP) {
    // A pointer not in the list is reported and ignored, leaving every walk untouched.
    HC_DListMember* m = list_.SearchForItem(cbsP);
    if (!m) {
        UiConv_INTERNAL_ERROR_Pvt_Func("RemoveContainerDisplayCB_s: cbsP not found", "gui_notify", 89);
        return;
    }
    // Each walk in progress is moved off the member before it is unlinked. If it is the walk's
    // current window, current is cleared and resume set to its successor. If the walk was already
    // resuming at it, resume moves one further. Example: A, B, C with a walk calling A; removing A
    // gives resume B, then removing B gives resume C, so the walk continues at C.
    for (Walk* w = walks_; w; w = w->outer) {
        if (w->current == m) {
            w->current = nullptr;
            w->resume = m->next;
        } else if (w->resume == m) {
            w->resume = m->next;
        }
    }
    list_.RemoveMember(m);
}

template <class F> void gui_dataChangeNotifier_c::FanOut(F call) {
    // The walk lives in this frame and is pushed on walks_ for the loop, so fan-outs nested inside
    // a window's call form a chain that removal can reach.
    Walk w{list_.first, nullptr, walks_};
    walks_ = &w;
    while (w.current) {
        call(static_cast<gui_dataDisplayCallbacksBase_c*>(w.current->item));
        // A surviving current advances to its successor, read only after the call so a successor
        // removed meanwhile is not visited; a cleared current continues at resume. resume is then
        // reset so it only holds a successor recorded during the last call.
        w.current = w.current ? w.current->next : w.resume;
        w.resume = nullptr;
    }
    walks_ = w.outer;
}

#define GUI_FANOUT0(op)                                                                                      \
    void gui_dataChangeNotifier_c::op() {                                                                    \
        GUI_ZEM_SharedReads shared; /* each window rebuilds from one read of each list */                    \
        FanOut([](gui_dataDisplayCallbacksBase_c* d) { d->op##_CB(); });                                     \
    }
// Record operations pass the same pointer to every window and open no shared-reads scope.
#define GUI_FANOUT1(op, T)                                                                                   \
    void gui_dataChangeNotifier_c::op(T* a) {                                                                \
        FanOut([a](gui_dataDisplayCallbacksBase_c* d) { d->op##_CB(a); });                                   \
    }
// Each line defines one operation; its name must match a _CB virtual taking the same argument, or
// the lambda does not compile.
GUI_FANOUT0(NotifyAllDisplays)
GUI_FANOUT0(DomainNodeList_Changed)
GUI_FANOUT0(DomainClassList_Changed)
GUI_FANOUT0(DomainUtilProcList_Changed)
GUI_FANOUT0(DomainTriggerList_Changed)
GUI_FANOUT0(DomainMonitorList_Changed)
GUI_FANOUT0(DomainDataSourceList_Changed)
GUI_FANOUT0(DomainIPAddrList_Changed)
GUI_FANOUT0(DomainAliasList_Changed)
GUI_FANOUT0(DomainVolumeTypeList_Changed)
GUI_FANOUT0(DomainRuleList_Changed)
GUI_FANOUT0(ValidUserList_Changed)
GUI_FANOUT1(NodeRTStatus_Changed, nm_nodeSummary)
GUI_FANOUT1(ProcRTStatus_Changed, apm_procSummary)
GUI_FANOUT1(IPAddrRTStatus_Changed, ipm_ipSummary)
GUI_FANOUT1(NICRTStatus_Changed, ipm_nicDef)
GUI_FANOUT1(AliasRTStatus_Changed, cam_aliasInfo)
GUI_FANOUT1(RuleRTStatus_Changed, rum_ruleSummary)
GUI_FANOUT1(ProcListForClass_Changed, rc_procClassID)
GUI_FANOUT1(ConfigListForProc_Changed, rc_procID)
GUI_FANOUT1(SensorListForClass_Changed, rc_procClassID)
GUI_FANOUT1(ActuatorListForClass_Changed, rc_procClassID)
#undef GUI_FANOUT0
#undef GUI_FANOUT1

void gui_dataChangeNotifier_c::DataSourceRTStatus_Changed(dm_sourceSummary* summary, dm_nodeRT* nodeRT) {
    // Written out because it carries two records; like the other record operations it opens no
    // shared-reads scope.
    FanOut([=](gui_dataDisplayCallbacksBase_c* d) { d->DataSourceRTStatus_Changed_CB(summary, nodeRT); });
}

// ---------------------------------------------------------------------------------------------
// Entry functions

int GUI_AsyncEntry_Enable() {
    // Opens the gate for good and always returns 0.
    gui_async_enabled_flag = 1;
    return 0;
}

void GUI_AsyncEntry_SetTraceFlag(const int* flag) {
    g_traceFlag = flag;
}

void GUI_AsyncEntry_SetEventLog(GUI_EventLogFn fn) {
    g_eventLog = fn;
}

int GUI_AsyncEntry_NodeChangeCB(nm_nodeSummary* summary) {
    // Forgotten before the gate is checked, so even a dropped notice makes later reads fresh.
    GUI_ZEM_ForgetSharedReads(); // lists read before it are not current any more
    if (Tracing()) UIConv_Trace("TRACE: GUI_AsyncEntry_NodeChangeCB\n");
    if (gui_async_enabled_flag && summary) gui_g_centralDataChangeNotifier.NodeRTStatus_Changed(summary);
    return 0;
}

int GUI_AsyncEntry_ProcChangeCB(apm_procSummary* summary) {
    GUI_ZEM_ForgetSharedReads(); // lists read before it are not current any more
    if (Tracing()) UIConv_Trace("TRACE: GUI_AsyncEntry_ProcChangeCB\n");
    if (gui_async_enabled_flag && summary) gui_g_centralDataChangeNotifier.ProcRTStatus_Changed(summary);
    return 0;
}

int GUI_AsyncEntry_RuleChangeCB(rum_ruleSummary* summary) {
    GUI_ZEM_ForgetSharedReads();
    GUI_ZEM_NoteRuleSummary(summary); // known even while the windows hear nothing
    if (Tracing()) UIConv_Trace("TRACE: GUI_AsyncEntry_RuleChangeCB\n");
    if (gui_async_enabled_flag && summary) gui_g_centralDataChangeNotifier.RuleRTStatus_Changed(summary);
    return 0;
}

int GUI_AsyncEntry_RuleTraceCB(char* text) {
    if (Tracing()) UIConv_Trace("TRACE: GUI_AsyncEntry_RuleTraceCB: %s\n", text ? text : "");
    // Rule trace text goes straight to the event log at trace severity, with null text becoming an
    // empty line; unlike the change entries it forgets no shared reads.
    if (gui_async_enabled_flag && g_eventLog) g_eventLog(GUI_EVENT_SEVERITY_TRACE, text ? text : "");
    return 0;
}

int GUI_AsyncEntry_DataSourceChangeCB(dm_sourceSummary* summary, dm_nodeRT* nodeRT) {
    GUI_ZEM_ForgetSharedReads(); // lists read before it are not current any more
    // Trace lines need both records, since they read fields of each.
    if (Tracing() && summary && nodeRT) {
        UIConv_Trace("TRACE: GUI_AsyncEntry_DataSourceChangeCB\n");
        UIConv_Trace("       ds:    %s\n", summary->source.name);
        UIConv_Trace("       act:   %d\n", summary->value1);
        UIConv_Trace("       cur:   %d\n", summary->attached);
        UIConv_Trace("       max:   %d\n", summary->maxAttaches);
        UIConv_Trace("       node:  %s\n", nodeRT->node.name);
        UIConv_Trace("       state: %d\n", nodeRT->state);
    }
    if (gui_async_enabled_flag && summary && nodeRT)
        gui_g_centralDataChangeNotifier.DataSourceRTStatus_Changed(summary, nodeRT);
    return 0;
}

int GUI_AsyncEntry_AliasChangeCB(cam_aliasInfo* alias) {
    GUI_ZEM_ForgetSharedReads(); // lists read before it are not current any more
    if (Tracing() && alias) {
        UIConv_Trace("TRACE: GUI_AsyncEntry_AliasChangeCB\n");
        UIConv_Trace("       ip:    %s\n", alias->alias.name);
        UIConv_Trace("       state:   %d\n", alias->stateFlags);
        UIConv_Trace("       node:   %s\n", alias->node.name);
    }
    if (gui_async_enabled_flag && alias) gui_g_centralDataChangeNotifier.AliasRTStatus_Changed(alias);
    return 0;
}

int GUI_AsyncEntry_IPAddrChangeCB(ipm_ipSummary* summary) {
    GUI_ZEM_ForgetSharedReads(); // lists read before it are not current any more
    if (Tracing() && summary) {
        UIConv_Trace("TRACE: GUI_AsyncEntry_IPAddrChangeCB\n");
        UIConv_Trace("       ip:    %s\n", summary->ip.name);
        UIConv_Trace("       state:   %d\n", summary->state);
        UIConv_Trace("       node:   %s\n", summary->node.name);
        UIConv_Trace("       interface:   %s\n", summary->interface.name);
    }
    if (gui_async_enabled_flag && summary) gui_g_centralDataChangeNotifier.IPAddrRTStatus_Changed(summary);
    return 0;
}

int GUI_AsyncEntry_NICChangeCB(ipm_nicDef* nic) {
    GUI_ZEM_ForgetSharedReads(); // lists read before it are not current any more
    if (Tracing() && nic) {
        UIConv_Trace("TRACE: GUI_AsyncEntry_NICChangeCB\n");
        UIConv_Trace("       interface:    %s\n", nic->target.interface.name);
        UIConv_Trace("       node:         %s\n", nic->target.node.name);
        UIConv_Trace("       status:       %d\n", nic->usage);
        UIConv_Trace("       state:        %d\n", nic->state);
        UIConv_Trace("       groupID:      %s\n", nic->group.name);
        UIConv_Trace("       testNic:      %d\n", nic->value1);
    }
    if (gui_async_enabled_flag && nic) gui_g_centralDataChangeNotifier.NICRTStatus_Changed(nic);
    return 0;
}

int GUI_AsyncEntry_EventLogCB(em_event* event) {
    if (Tracing()) UIConv_Trace("TRACE: GUI_AsyncEntry_EventLogCB\n");
    // A null event or no installed log function drops the notice; a null message becomes an empty
    // line.
    if (gui_async_enabled_flag && g_eventLog && event)
        g_eventLog(event->severity, event->message ? event->message : "");
    return 0;
}

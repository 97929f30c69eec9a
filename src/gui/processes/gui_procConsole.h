// The process console: the managed processes, services and proxies of the domain with their live
// state; starting and stopping them, deleting them with their configurations, and the ways to
// their definitions, sensors, actuators, utility processes and state monitors. The start box, the
// shared stop action and the utility process box live beside it (gui_procConsole_actions.cpp).
#pragma once

#include <QByteArray>
#include <QPointer>

#include <functional>
#include <memory>

#include "apm_records.h"
#include "gui_datachange.h"
#include "gui_datachange_shapes.h"
#include "gui_list_fill.h"
#include "gui_uiconv_combo.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_find.h"
#include "gui_uiconv_list.h"
#include "tk_window.h"

// How the definition dialogs of processes, services and proxies open: procType 0 process,
// 1 service, 4 proxy; proc null defines a new one (empty class), else modifies that one. The
// definition windows register it; until then the commands that need it report that they are
// not available. The same for utility process definitions (name null: define).
using GUI_ProcDefinitionOpener = std::function<void(int32_t procType, const rc_procID* proc)>;
using GUI_UtilProcDefinitionOpener = std::function<void(const char* utilProcName)>;
void GUI_SetProcDefinitionOpener(GUI_ProcDefinitionOpener opener);
void GUI_SetUtilProcDefinitionOpener(GUI_UtilProcDefinitionOpener opener);
bool GUI_HasProcDefinitionOpener();
bool GUI_HasUtilProcDefinitionOpener();
// Opens what was registered (false when nothing is).
bool GUI_OpenProcDefinition(int32_t procType, const rc_procID* proc);
bool GUI_OpenUtilProcDefinition(const char* utilProcName);

// Registers the family's windows with the main window (process console 20008, utility processes
// 20029) and with the rule console (signaled triggers). Start-up calls it once.
void GUI_RegisterProcessWindows();

class gui_liveProcConsole_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    // Shows the one console, creating it when none is open.
    static gui_liveProcConsole_c* ExternalOpen();
    static gui_liveProcConsole_c* Instance() { return instance_; }
    // The show-proxies setting outlives the console (off at start).
    static bool ShowProxies() { return showProxies_; }
    // Forgets the setting and the remembered position (tests).
    static void ResetRunState();

    gui_liveProcConsole_c();
    ~gui_liveProcConsole_c() override;

    int Event(const tk_Event& ev) override;
    void NotifyAllDisplays_CB() override;
    void DomainNodeList_Changed_CB() override { Pvt_RebuildNodeCombo(); }
    void ProcListForClass_Changed_CB(rc_procClassID*) override { Pvt_RebuildProcList(); }
    void ProcRTStatus_Changed_CB(apm_procSummary* summary) override;

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* List() const { return list_.List(); }
    UIConv_ListFind* Find() { return &find_; }
    UIConv_dynCombo_c* NodeCombo() const { return nodeCombo_.get(); }
    // The start box this console opened last, while it is open.
    class gui_startPrcSvcBox_c* StartBox() const;

    // Rebuilds. The process list is read with its reply awaited and its rows are made in slices,
    // with the event loop running in between and the busy pointer on (a domain's processes can
    // take a while to come and to show); the rows in place stay until the new ones replace them
    // all at once. Pvt_RebuildProcList: the processes changed; Pvt_RefilterProcList: a filter did.
    void Pvt_RebuildProcList() { Pvt_StartFill(true); }
    void Pvt_RefilterProcList() { Pvt_StartFill(false); }
    void Pvt_RebuildNodeCombo();
    // A list read or its rows are under way; its reply has come.
    bool Filling() const { return fill_ && fill_->Filling(); }
    bool FillReplied() const { return fill_ && fill_->Replied(); }

private:
    void Pvt_StartFill(bool processesChanged);
    void Pvt_ReadFilters();
    void Pvt_SetCommandStates();
    const apm_procSummary* Selected() const;
    void Start();
    void Delete();
    void Edit();
    void OpenClassMembers(bool sensors);

    static gui_liveProcConsole_c* instance_;
    static UIConv_RememberedPlace place_;
    static bool showProxies_;

    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c list_;
    UIConv_ListFind find_;
    std::unique_ptr<UIConv_Radio_c> radio_;
    std::unique_ptr<UIConv_dynCombo_c> nodeCombo_;
    int radioValue_ = 20012;
    QByteArray nodeFilter_;
    gui_RowShape<apm_procSummary> rows_; // filtered by the radio, the node and the proxy setting
    QPointer<tk_Window> startBox_;
    std::unique_ptr<gui_listFill_c<apm_procSummary, gui_ZEM_procSummaryListforClass>> fill_;
};

// Stops a process, service or proxy after asking; messages go to line. The window owns the question.
void gui_stopPrcSvc(tk_Window* window, UIConv_ErrorLine_c* line, const apm_procSummary& summary);

// The start box of one process or service: the running nodes and the parameter source.
class gui_startPrcSvcBox_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    // Reads the process's run-time record first; null when it cannot (the reason went to line).
    static gui_startPrcSvcBox_c* Open(const apm_procSummary& proc, UIConv_ErrorLine_c* line);
    gui_startPrcSvcBox_c(const apm_procSummary& proc, const apm_procRT& rt, UIConv_ErrorLine_c* line);
    ~gui_startPrcSvcBox_c() override;

    int Event(const tk_Event& ev) override;
    void NotifyAllDisplays_CB() override { Pvt_RebuildNodeList(); }
    void DomainNodeList_Changed_CB() override { Pvt_RebuildNodeList(); }
    void NodeRTStatus_Changed_CB(nm_nodeSummary*) override { Pvt_RebuildNodeList(); }

    UIConv_dynVtList_c* Nodes() const { return nodes_.List(); }
    int Source() const;
    void Pvt_RebuildNodeList();

private:
    void Pvt_RebuildNodeList_Locked();
    void SetSource(int radio);
    void StartIt();

    apm_procSummary proc_;
    UIConv_ErrorLine_c line_; // the console's message line (it may close first: the line then shows nothing)
    UIConv_dynVtList_RunTime_c nodes_;
    std::unique_ptr<UIConv_Radio_c> radio_;
    QString typed_; // the parameters last typed, restored when the typed source is chosen again
    int source_ = 23201;
};

// The utility process box: utility processes of the domain, the running nodes, the parameter
// source; start, define, modify and delete. One at most.
class gui_startUtilProcBox_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    static gui_startUtilProcBox_c* ExternalOpen();
    static gui_startUtilProcBox_c* Instance() { return instance_; }
    gui_startUtilProcBox_c();
    ~gui_startUtilProcBox_c() override;

    int Event(const tk_Event& ev) override;
    void DomainUtilProcList_Changed_CB() override { Pvt_RebuildUtilList(); }
    void DomainNodeList_Changed_CB() override { Pvt_RebuildNodeList(); }
    void NodeRTStatus_Changed_CB(nm_nodeSummary*) override { Pvt_RebuildNodeList(); }
    void NotifyAllDisplays_CB() override {
        Pvt_RebuildUtilList();
        Pvt_RebuildNodeList();
    }

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* UtilProcs() const { return utils_.List(); }
    UIConv_dynVtList_c* Nodes() const { return nodes_.List(); }
    int Source() const;
    void Pvt_RebuildUtilList();
    void Pvt_RebuildNodeList();

private:
    void Pvt_RebuildUtilList_Locked();
    void Pvt_RebuildNodeList_Locked();
    void LoadSelected();
    void SetSource(int radio);
    void StartIt();
    void DeleteIt();
    QString SelectedUtil() const;

    static gui_startUtilProcBox_c* instance_;
    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c utils_;
    UIConv_dynVtList_RunTime_c nodes_;
    std::unique_ptr<UIConv_Radio_c> radio_;
    QString typed_;
    int source_ = 23301;
};

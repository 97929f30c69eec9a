// The node console: the nodes of the domain with the live state of their agents; adding,
// changing, deleting, promoting and demoting nodes, shutting agents down; the node properties and
// agent status boxes hang off it.
#pragma once

#include <QPointer>

#include <memory>

#include "gui_datachange.h"
#include "gui_datachange_shapes.h"
#include "gui_uiconv_combo.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_find.h"
#include "gui_uiconv_list.h"
#include "nm_records.h"
#include "tk_window.h"

class gui_liveNodeConsole_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    // Shows the one console, creating it when none is open.
    static gui_liveNodeConsole_c* ExternalOpen();
    static gui_liveNodeConsole_c* Instance() { return instance_; }
    // Forgets the single-primary notice and the remembered position (tests).
    static void ResetRunState();

    gui_liveNodeConsole_c();
    ~gui_liveNodeConsole_c() override;

    int Event(const tk_Event& ev) override;
    void NotifyAllDisplays_CB() override { Pvt_RebuildNodeList(); }
    void DomainNodeList_Changed_CB() override { Pvt_RebuildNodeList(); }
    void NodeRTStatus_Changed_CB(nm_nodeSummary* summary) override;

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* List() const { return list_.List(); }
    UIConv_ListFind* Find() { return &find_; }
    int Filter() const { return filter_; }
    int RebuildCount() const { return rebuilds_; }

    // Guarded rebuild (a notice during a rebuild's nested event loop rebuilds once more after it).
    void Pvt_RebuildNodeList();

private:
    void Pvt_RebuildNodeList_Locked();
    void Pvt_UpdateLabelToMatchFilter();
    const nm_nodeSummary* Selected() const;
    // The definition's node type, or -1 after reporting the failure.
    int NodeTypeOf(const char* node);
    void DeleteNode();
    void Promote();
    void Demote();
    void Shutdown(bool stopProcs);
    void OpenDefinition(bool modify);

    static gui_liveNodeConsole_c* instance_;
    static UIConv_RememberedPlace place_;
    static bool singlePrimaryNoticeShown_;

    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c list_;
    UIConv_ListFind find_;
    std::unique_ptr<UIConv_Radio_c> radio_;
    int filter_ = 20402;
    gui_RowShape<nm_nodeSummary> rows_; // filtered by filter_
    int lastCode_ = 0;
    int rebuilds_ = 0;
    QPointer<tk_Window> defBox_;
};

// The properties of one node (read-only).
class gui_viewNodePropsBox_c : public tk_Window {
public:
    // Null when the definition could not be read or no agent has run on the node yet (the reason
    // went to line).
    static gui_viewNodePropsBox_c* Open(const char* node, UIConv_ErrorLine_c* line);
    explicit gui_viewNodePropsBox_c(const nm_nodeDef& def, const char* node);
    ~gui_viewNodePropsBox_c() override;
    UIConv_dynVtList_c* AddressList() const { return addrs_.List(); }

private:
    UIConv_dynVtList_RunTime_c addrs_;
};

// The uptime and counters of the domain and of one node's agent (read-only).
class gui_viewAgentStatusBox_c : public tk_Window {
public:
    static gui_viewAgentStatusBox_c* Open(const char* node, UIConv_ErrorLine_c* line);
    gui_viewAgentStatusBox_c();
    ~gui_viewAgentStatusBox_c() override;
};

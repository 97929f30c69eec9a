// The data source console: the data sources of the domain with their attach counts, the valid
// nodes of the selected one with its attach state on each, a node filter, and the commands sent to
// a data source on a node (attach, detach, query and those its type accepts); the data source
// definition and the shared disk console open from it.
#pragma once

#include <QPointer>

#include <memory>

#include "gui_datachange.h"
#include "gui_datasource.h"
#include "gui_storage_rows.h"
#include "gui_uiconv_combo.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_find.h"
#include "gui_uiconv_list.h"
#include "tk_window.h"

class gui_liveDataSourceConsole_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    // Shows the one console, creating it when none is open.
    static gui_liveDataSourceConsole_c* ExternalOpen();
    static gui_liveDataSourceConsole_c* Instance() { return instance_; }

    gui_liveDataSourceConsole_c();
    ~gui_liveDataSourceConsole_c() override;

    int Event(const tk_Event& ev) override;
    void NotifyAllDisplays_CB() override { Pvt_RebuildDataSourceList(); }
    void DomainDataSourceList_Changed_CB() override { Pvt_RebuildDataSourceList(); }
    void DomainNodeList_Changed_CB() override { Pvt_RebuildNodeFilter(); }
    void DataSourceRTStatus_Changed_CB(dm_sourceSummary* summary, dm_nodeRT* nodeRT) override;

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* DataSourceList() const { return dsList_.List(); }
    UIConv_dynVtList_c* NodeList() const { return nodeList_.List(); }
    UIConv_ListFind* Find() { return &find_; }
    UIConv_dynCombo_c* NodeFilter() const { return filter_.get(); }
    // The node chosen in the filter; empty for all nodes.
    QString FilterNode() const;

    void Pvt_RebuildDataSourceList();
    void Pvt_RebuildNodeList();
    void Pvt_RebuildNodeFilter();

private:
    void Pvt_RebuildDataSourceList_Locked();
    void UpdateTypeCommands();
    const dm_sourceSummary* SelectedSource() const;
    const gui_ZEM_nodeRTEntry* SelectedNode() const;
    void IssueCommand(int code);
    void CommandFailed(const zemError& err, GUI_DSCommand cmd, const std::string& ds, const std::string& type,
                       const std::string& node);
    void DeleteSource();
    void OpenDefinition(bool modify);

    static gui_liveDataSourceConsole_c* instance_;
    static UIConv_RememberedPlace place_;

    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c dsList_;
    UIConv_dynVtList_RunTime_c nodeList_;
    UIConv_ListFind find_;
    QString nodesOf_; // the source whose nodes the node list shows
    std::unique_ptr<UIConv_dynCombo_c> filter_;
    QPointer<tk_Window> defBox_;
};

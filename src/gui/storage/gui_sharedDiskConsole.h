// The shared disk console: the nodes of the domain and, for the selected node, its disks marked
// shared or not, as the node's shared disk tool reports them; a disk can be made shareable or
// taken out of sharing. The tool runs on the node through the data source manager's command.
#pragma once

#include <string>
#include <vector>

#include "gui_datachange.h"
#include "gui_datasource.h"
#include "gui_storage_rows.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_list.h"
#include "tk_window.h"

class gui_sharedDiskConsole_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    static gui_sharedDiskConsole_c* ExternalOpen();
    static gui_sharedDiskConsole_c* Instance() { return instance_; }

    gui_sharedDiskConsole_c();
    ~gui_sharedDiskConsole_c() override;

    int Event(const tk_Event& ev) override;
    void NotifyAllDisplays_CB() override { RebuildNodes(); }
    void DomainNodeList_Changed_CB() override { RebuildNodes(); }

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* NodeList() const { return nodes_.List(); }
    UIConv_dynVtList_c* DiskList() const { return disks_.List(); }

    void RebuildNodes();
    void RebuildDisks();

private:
    // Runs the tool on node; false (after no message) when the request or the tool failed, with
    // the tool's exit code or the agent's error code in *code.
    bool RunTool(const std::string& node, const std::string& command, std::string* output, int32_t* code);
    void Manage(bool makeShareable);
    std::string SelectedNode() const;

    static gui_sharedDiskConsole_c* instance_;
    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c nodes_;
    UIConv_dynVtList_RunTime_c disks_;
};

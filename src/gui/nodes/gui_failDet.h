// Failure detection: the domain's heartbeat timing (a time pair: minimum detection time and
// heartbeat interval), each node's type (standard or enhanced), the isolation addresses and
// script (gui_failDetMaster_c); the operator's own times (gui_failDetOther_c); and one node's
// network paths (gui_failDetModNode_c).
#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

#include "fdm_records.h"
#include "gui_datachange.h"
#include "gui_node_rows.h"
#include "gui_uiconv_combo.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_list.h"
#include "tk_window.h"

class gui_failDetOther_c;
class gui_failDetModNode_c;

class gui_failDetMaster_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    // The one window, created when none is open; null when the settings cannot be read.
    static gui_failDetMaster_c* ExternalOpen();
    static gui_failDetMaster_c* Instance() { return instance_; }

    explicit gui_failDetMaster_c(const fdm_domainInfo& info);
    ~gui_failDetMaster_c() override;

    int Event(const tk_Event& ev) override;
    void DomainNodeList_Changed_CB() override { RebuildNodes(); }
    void NotifyAllDisplays_CB() override { RebuildNodes(); }

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* NodeList() const { return nodes_.List(); }
    UIConv_dynVtList_c* IsolationList() const { return isol_.List(); }
    UIConv_dynCombo_c* TimeCombo() const { return times_.get(); }
    // The custom entry takes the pair and is selected.
    void SetCustomTimes(int32_t minDetectMs, int32_t heartbeatMs);
    bool HasCustomTimes() const { return customSet_; }

    void AddIsolation();
    void DeleteIsolation();
    void SetNodeType(int32_t fdmType);
    bool Save();

private:
    void RebuildNodes();
    void FillTimes(const fdm_domainInfo& info);

    static gui_failDetMaster_c* instance_;
    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c nodes_, isol_;
    std::unique_ptr<UIConv_dynCombo_c> times_;
    QObject* isolField_ = nullptr;
    QObject* scriptField_ = nullptr;
    bool customSet_ = false;
    GUI_FailDetTimePair custom_{0, 0};
    QPointer<gui_failDetOther_c> other_;
    QPointer<gui_failDetModNode_c> paths_;
};

class gui_failDetOther_c : public tk_Window {
public:
    using Done = std::function<void(int32_t minDetectMs, int32_t heartbeatMs)>;
    gui_failDetOther_c(int32_t minDetectMs, int32_t heartbeatMs, Done done);
    ~gui_failDetOther_c() override;
    int Event(const tk_Event& ev) override;
    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    bool Ok();

private:
    Done done_;
    UIConv_ErrorLine_c errLine_;
};

class gui_failDetModNode_c : public tk_Window {
public:
    // Null (after "Node \"%s\" is not defined." or the agent error box) when the paths cannot be read.
    static gui_failDetModNode_c* Open(const char* node, UIConv_ErrorLine_c* line);
    gui_failDetModNode_c(const char* node, const std::vector<fdm_addrInfo>& paths);
    ~gui_failDetModNode_c() override;

    int Event(const tk_Event& ev) override;
    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* PathList() const { return list_.List(); }
    std::vector<fdm_addrInfo> Paths() const;
    void AddPath();
    void ModifyPath();
    void DeletePath();
    bool Save();

private:
    // The path the fields describe; false after a message.
    bool ReadFields(fdm_addrInfo* out);
    void ShowPath(const fdm_addrInfo& p);

    QByteArray node_;
    std::vector<fdm_addrInfo> original_;
    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c list_;
    std::unique_ptr<UIConv_Radio_c> dst_;
    std::unique_ptr<UIConv_dynCombo_c> netType_;
};

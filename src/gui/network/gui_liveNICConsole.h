// The NIC console: the network interfaces of every node with their state and usage, filtered by
// node, NIC group, state or usage; changing an interface's usage, resetting it, its description,
// the NIC details box (gui_NICdetailsConsole_c) and the NIC group notebook.
#pragma once

#include <QPointer>

#include <memory>

#include "gui_datachange.h"
#include "gui_uiconv_combo.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_find.h"
#include "gui_uiconv_list.h"
#include "ipm_records.h"
#include "tk_window.h"

class gui_NICdetailsConsole_c;

class gui_liveNICConsole_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    static gui_liveNICConsole_c* ExternalOpen();
    static gui_liveNICConsole_c* Instance() { return instance_; }

    gui_liveNICConsole_c();
    ~gui_liveNICConsole_c() override;

    int Event(const tk_Event& ev) override;
    void NotifyAllDisplays_CB() override;
    void DomainNodeList_Changed_CB() override;
    void NICRTStatus_Changed_CB(ipm_nicDef* nic) override;

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* List() const { return list_.List(); }
    UIConv_ListFind* Find() { return &find_; }
    UIConv_dynCombo_c* ValueCombo() const { return valueCombo_.get(); }
    int FilterKind() const { return filter_; }
    gui_NICdetailsConsole_c* DetailsBox() const { return details_; }

    // Chooses the filter kind (29501 to 29504), refills the value list and rebuilds.
    void SetFilter(int kind);
    void Pvt_RebuildValueList();
    void Pvt_RebuildNICList();

private:
    const ipm_nicDef* Selected() const;
    bool Passes(const ipm_nicDef& n) const;
    void ChangeUsage(int32_t usage);
    void Reset();
    void Details();
    void Description();
    void OpenGroups(bool testing);

    static gui_liveNICConsole_c* instance_;

    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c list_;
    UIConv_ListFind find_;
    std::unique_ptr<UIConv_dynCombo_c> valueCombo_;
    std::unique_ptr<UIConv_Radio_c> radio_;
    int filter_ = 29501;
    QPointer<gui_NICdetailsConsole_c> details_;
};

// The details of one NIC: description, NIC group and its fail-over settings. It edits a copy of
// the interface's record; OK saves it.
class gui_NICdetailsConsole_c : public tk_Window {
public:
    gui_NICdetailsConsole_c(const ipm_nicDef& nic, UIConv_ErrorLine_c* owner);
    int Event(const tk_Event& ev) override;
    const ipm_nicDef& Record() const { return nic_; }
    // Saves as the OK button does; false when the box stays open.
    bool Save();

private:
    void ShowFailOverControls();
    void RestoreFailOver();
    bool FailOverShown() const;

    ipm_nicDef nic_;
    UIConv_ErrorLine_c* owner_;
    std::unique_ptr<UIConv_dynCombo_c> failCombo_;
    std::unique_ptr<UIConv_dynCombo_c> groupCombo_;
    QObject* nic2nic_ = nullptr;
    QObject* move_ = nullptr;
    QObject* desc_ = nullptr;
};

// The trigger manager and the monitor manager: the domain's triggers and state monitors with New,
// Edit and Delete. Triggers generated for availability rules are listed but neither edited nor
// deleted here.
#pragma once

#include <string>

#include "gui_datachange.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_find.h"
#include "gui_uiconv_list.h"
#include "sam_records.h"
#include "tk_window.h"

// Row texts: name (32 columns), kind (10), description.
std::string GUI_TriggerRowText(const sam_monitorSummary& s);
std::string GUI_MonitorRowText(const sam_stateMonitorSummary& s);

class gui_trigDefMgr_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    static gui_trigDefMgr_c* Open();
    static gui_trigDefMgr_c* Instance();
    ~gui_trigDefMgr_c() override;
    int Event(const tk_Event& ev) override;
    void DomainTriggerList_Changed_CB() override;
    void NotifyAllDisplays_CB() override;
    void Rebuild();
    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* List() const { return list_.List(); }
    UIConv_ListFind* Find() { return &find_; }

private:
    gui_trigDefMgr_c();
    const sam_monitorSummary* Selected(const char* message);
    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c list_;
    UIConv_ListFind find_;
};

class gui_monitorDefMgr_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    static gui_monitorDefMgr_c* Open();
    static gui_monitorDefMgr_c* Instance();
    ~gui_monitorDefMgr_c() override;
    int Event(const tk_Event& ev) override;
    void DomainMonitorList_Changed_CB() override;
    void NotifyAllDisplays_CB() override;
    void Rebuild();
    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* List() const { return list_.List(); }
    UIConv_ListFind* Find() { return &find_; }

private:
    gui_monitorDefMgr_c();
    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c list_;
    UIConv_ListFind find_;
};

// The security manager: the users who may operate the domain from a console, with their access
// (read-only or full), and their definition. One window at a time.
#pragma once

#include <QAbstractItemView>

#include "tk_window.h"

#include <memory>

#include "gui_datachange.h"
#include "gui_uiconv_combo.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_find.h"
#include "gui_uiconv_list.h"
#include "sec_records.h"

enum : int {
    GUI_SECMGR_CMD_ADD = 21801,
    GUI_SECMGR_CMD_MODIFY = 21802,
    GUI_SECMGR_CMD_DELETE = 21803,
    GUI_SECMGR_CMD_SELECT = 21804,
};

class gui_secMgr_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    // Opens the window, or brings the open one forward.
    static gui_secMgr_c* Open();
    static gui_secMgr_c* Instance();
    // The main window's security manager command opens this window.
    static void RegisterOpener();

    gui_secMgr_c();
    ~gui_secMgr_c() override;

    int Event(const tk_Event& ev) override;
    void NotifyAllDisplays_CB() override;
    void ValidUserList_Changed_CB() override;

    void Pvt_RebuildUserList_Locked();
    // Add (modify false) or Modify from the fields; true when the manager accepted it.
    bool Pvt_AddModifyUser(bool modify);
    bool Pvt_DeleteUser();

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* UserList() const { return list_.List(); }
    UIConv_ListFind* Find() { return &find_; }

private:
    void Pvt_RebuildUserList();
    void ShowSelected();
    // The window's sentence for an expected code, else interception, else the agent error box.
    void ReportFailure(const zemError& err, const char* user, bool deleting);

    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c list_;
    UIConv_ListFind find_;
    std::unique_ptr<UIConv_Radio_c> access_;
};

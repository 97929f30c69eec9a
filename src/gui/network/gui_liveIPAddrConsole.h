// The managed IP address console: the floating addresses of the domain with their state and where
// each is assigned; assigning, releasing, adding and editing (gui_addIPAddrConsole_c) and deleting
// them.
#pragma once

#include <QPointer>

#include <memory>
#include <vector>

#include "gui_datachange.h"
#include "gui_list_fill.h"
#include "gui_uiconv_combo.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_find.h"
#include "gui_uiconv_list.h"
#include "gui_zem_conven.h"
#include "ipm_records.h"
#include "tk_window.h"

class gui_liveIPAddrConsole_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    static gui_liveIPAddrConsole_c* ExternalOpen();
    static gui_liveIPAddrConsole_c* Instance() { return instance_; }

    gui_liveIPAddrConsole_c();
    ~gui_liveIPAddrConsole_c() override;

    int Event(const tk_Event& ev) override;
    void NotifyAllDisplays_CB() override;
    void DomainIPAddrList_Changed_CB() override { Pvt_RebuildIPAddrList(); }
    void DomainNodeList_Changed_CB() override { Pvt_RebuildNodeCombo(); }
    void IPAddrRTStatus_Changed_CB(ipm_ipSummary* summary) override;

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* List() const { return list_.List(); }
    UIConv_ListFind* Find() { return &find_; }
    UIConv_dynCombo_c* NodeCombo() const { return nodeCombo_.get(); }
    UIConv_dynCombo_c* NICCombo() const { return nicCombo_.get(); }

    // The address list is read and its rows made from the event loop (see gui_list_fill.h).
    void Pvt_RebuildIPAddrList();
    bool Filling() const { return fill_ && fill_->Filling(); }
    bool FillReplied() const { return fill_ && fill_->Replied(); }
    void Pvt_RebuildNodeCombo();
    // The interfaces of the chosen node, after "Use Default".
    void Pvt_RebuildNICCombo();

private:
    const ipm_ipSummary* Selected() const;
    void Assign();
    void Release();
    void Delete();
    void Edit();

    static gui_liveIPAddrConsole_c* instance_;
    static UIConv_RememberedPlace place_;

    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c list_;
    UIConv_ListFind find_;
    std::unique_ptr<UIConv_dynCombo_c> nodeCombo_;
    std::unique_ptr<UIConv_dynCombo_c> nicCombo_;
    std::unique_ptr<gui_listFill_c<ipm_ipSummary, gui_ZEM_ipSummaryList>> fill_;
};

class gui_addIPAddrIPS_c;

// The managed IP address dialog: defines a new address or modifies one. At most one define and
// one modify dialog are open. Of the definition's values the dialog sets the description, the
// address, the MAC address, the target interfaces, the subnet mask (the last address of the
// record) and the network path test (the ten addresses are the test addresses, the second and
// third of the four values the test interval and the operation time-out in seconds); the others
// travel back as they were read.
class gui_addIPAddrConsole_c : public tk_Window {
public:
    // Shows the open dialog of that type (turned to ip when modifying another one) or a new one.
    // Modify: null (after a message on owner's line) when the address cannot be read.
    static gui_addIPAddrConsole_c* ExternalOpen(int defModType, const char* ip, UIConv_ErrorLine_c* owner);
    static gui_DefModBoxInstPair_c& Pair();

    gui_addIPAddrConsole_c(int defModType, const char* ip, const ipm_ipDef* def);
    ~gui_addIPAddrConsole_c() override;

    int Event(const tk_Event& ev) override;

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* NodeList() const { return nodeList_.List(); }
    UIConv_dynVtList_c* InterfaceList() const { return intList_.List(); }
    UIConv_dynVtList_c* TargetList() const { return targetList_.List(); }
    gui_addIPAddrIPS_c* PathTestBox() const { return ipsBox_; }
    // Validates the fields, then creates or modifies the address; true when the agent accepted it.
    bool Save();

    // The network path test the sub-window edits.
    struct PathTest {
        int32_t interval = 0;
        int32_t timeout = 0;
        std::vector<std::string> addrs;
    };
    const PathTest& Test() const { return test_; }
    void SetTest(const PathTest& t) { test_ = t; }

private:
    void ShowPrompt();
    void RebuildNodeList();
    void RebuildInterfaceList();
    void RebuildGroupCombo();
    void AddTarget();
    void DeleteTarget();
    void OpenPathTest();
    bool TargetsStillInDomain();

    int type_;
    ipm_ipDef base_{}; // modify: the definition as read, its target list taken out
    PathTest test_;
    UIConv_ErrorLine_c errLine_;
    QObject* addrField_ = nullptr;
    QObject* prompt_ = nullptr;
    QObject* nameSvc_ = nullptr;
    QObject* descField_ = nullptr;
    QObject* maskField_ = nullptr;
    QObject* macField_ = nullptr;
    std::unique_ptr<UIConv_dynCombo_c> groupCombo_;
    UIConv_dynVtList_RunTime_c nodeList_;
    UIConv_dynVtList_RunTime_c intList_;
    UIConv_dynVtList_RunTime_c targetList_;
    QPointer<gui_addIPAddrIPS_c> ipsBox_;
};

// The network path testing sub-window of the address dialog: test interval, operation time-out
// and up to ten test addresses; OK hands them to the dialog. Its messages go to the dialog's line.
class gui_addIPAddrIPS_c : public tk_Window {
public:
    explicit gui_addIPAddrIPS_c(gui_addIPAddrConsole_c* owner);
    int Event(const tk_Event& ev) override;
    UIConv_ErrorLine_c* ErrorLine() { return owner_ ? owner_->ErrorLine() : nullptr; }
    UIConv_dynVtList_c* TestList() const { return list_.List(); }
    bool Apply();

private:
    void AddAddr();
    void DeleteAddr();

    QPointer<gui_addIPAddrConsole_c> owner_;
    UIConv_dynVtList_RunTime_c list_;
};

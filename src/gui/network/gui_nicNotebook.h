// The NIC group notebook: the NIC group page (gui_NICgroupConsole_c: description, subnet and mask,
// renaming, deleting, which NICs belong to the group) and the NIC group testing page
// (gui_NICgrptstConsole_c: test interval, ping time-out, repetitions before failure and up to ten
// test addresses). OK saves the chosen group, Cancel leaves it (asking when it was changed).
//
// Of a NIC group's record the pages use the description, the first two of its three addresses
// (subnet and mask), the value after them (the test interval in seconds, 0: no test), the ten
// addresses (the test addresses) and the first two of the three values after them (ping
// time-out in seconds, repetitions before failure); the rest travels back as it was read.
#pragma once

#include <QPointer>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui_uiconv_combo.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_list.h"
#include "gui_uiconv_notebook.h"
#include "ipm_records.h"

class gui_NICgroupConsole_c;
class gui_NICgrptstConsole_c;

class gui_nic_notebookwin_c : public UIConv_NoteBookWin_c {
public:
    // Opens (or brings forward) the notebook on the group page or the testing page, with group
    // chosen when it is one. With no NIC group in the domain: "No NIC Groups created." on line
    // and null.
    static gui_nic_notebookwin_c* Open(bool testingPage, const char* group, UIConv_ErrorLine_c* line);
    static gui_nic_notebookwin_c* Instance() { return instance_; }

    gui_nic_notebookwin_c();
    ~gui_nic_notebookwin_c() override;
    int Event(const tk_Event& ev) override;

    gui_NICgroupConsole_c* GroupPage() const { return group_.get(); }
    gui_NICgrptstConsole_c* TestPage() const { return test_.get(); }
    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    bool ChooseGroup(const std::string& name);

    // Validates both pages and saves the chosen group; false (after saying why) when not saved.
    bool Save();
    // True when either page differs from the group as read.
    bool Changed() const;
    // Asks to save a changed group ("Do you wish to save ...?"); false when the caller should
    // stay (the save failed).
    bool OfferSave();

private:
    static gui_nic_notebookwin_c* instance_;
    UIConv_ErrorLine_c errLine_;
    std::unique_ptr<gui_NICgroupConsole_c> group_;
    std::unique_ptr<gui_NICgrptstConsole_c> test_;
};

class gui_NICgroupConsole_c : public UIConv_NoteBookPage_c {
public:
    explicit gui_NICgroupConsole_c(gui_nic_notebookwin_c* window);
    int Event(const tk_Event& ev) override;

    // Refills the group chooser; keeps the chosen group when it is still there.
    bool RebuildGroups();
    // Shows that group; false when it is not in the chooser.
    bool Load(const std::string& name);
    const std::string& Current() const { return current_; }
    const ipm_nicGroupDef& Def() const { return def_; }
    bool Changed() const;
    // Checks the page's fields; false after the message.
    bool Validate();
    // Writes the page into def; the NIC memberships are saved by SaveMembers.
    void Store(ipm_nicGroupDef* def) const;
    bool SaveMembers(const std::string& groupName);
    std::string NewName() const; // empty unless renaming
    int GroupCount() const { return combo_ ? combo_->Count() : 0; }

    UIConv_dynVtList_c* OutList() const { return outList_.List(); }
    UIConv_dynVtList_c* InList() const { return inList_.List(); }
    UIConv_dynCombo_c* Combo() const { return combo_.get(); }

private:
    void FillMembers();
    void Move(bool intoGroup);
    void Delete();
    std::set<std::string> MemberKeys() const;

    gui_nic_notebookwin_c* nb_;
    std::string current_;
    ipm_nicGroupDef def_{};
    std::set<std::string> members_; // keys of the NICs in the group as read
    std::vector<ipm_nicDef> nics_;  // every NIC as read
    std::unique_ptr<UIConv_dynCombo_c> combo_;
    UIConv_dynVtList_RunTime_c outList_;
    UIConv_dynVtList_RunTime_c inList_;
};

class gui_NICgrptstConsole_c : public UIConv_NoteBookPage_c {
public:
    explicit gui_NICgrptstConsole_c(gui_nic_notebookwin_c* window);
    int Event(const tk_Event& ev) override;

    void Load(const ipm_nicGroupDef& def);
    bool Changed(const ipm_nicGroupDef& def) const;
    bool Validate();
    void Store(ipm_nicGroupDef* def) const;
    int AddressCount() const { return list_->Count(); }
    UIConv_dynVtList_c* TestList() const { return list_.List(); }

private:
    void AddAddr();
    void DeleteAddr();
    std::vector<std::string> Addrs() const;

    gui_nic_notebookwin_c* nb_;
    std::unique_ptr<UIConv_dynCombo_c> interval_;
    UIConv_dynVtList_RunTime_c list_;
};

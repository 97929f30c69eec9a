// The console's main window: the resource groups of the domain with their live state, the
// commands on a group, the hub that opens every other console, and the change of domain.
#pragma once

#include <QAbstractItemView>
#include <QComboBox>

#include "tk_window.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "gui_datachange.h"
#include "gui_uiconv_combo.h"
#include "gui_uiconv_field.h"
#include "gui_rgConsole_status.h"
#include "gui_uiconv_list.h"
#include "rm_records.h"

class gui_intl_c;
class tk_FindField;

class gui_rgConsole_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    gui_rgConsole_c();
    ~gui_rgConsole_c() override;

    int Event(const tk_Event& ev) override;

    // Notices.
    void NotifyAllDisplays_CB() override;
    void DomainNodeList_Changed_CB() override;
    void DomainRuleList_Changed_CB() override;
    void RuleRTStatus_Changed_CB(rum_ruleSummary* summary) override;
    void NodeRTStatus_Changed_CB(nm_nodeSummary* summary) override;

    // Windows of other consoles register how they open; a command without an opener stays
    // disabled. The handler receives the main window and the selected group (or null).
    using Opener = std::function<void(gui_rgConsole_c* main, const rum_ruleSummary* selected)>;
    static void SetOpener(int code, Opener opener);
    static bool HasOpener(int code);

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* GroupList() const { return list_.List(); }
    gui_rgStatusBar_c* StatusBar() const { return status_.get(); }
    tk_FindField* GroupFind() const { return find_; } // the find field above the list
    const rum_ruleSummary* SelectedGroup() const;
    // The node filter's chosen node id ("" for all nodes).
    QString NodeFilter() const;
    int RadioFilter() const;

    // known: from the group summaries the console keeps (a filter change), not read anew. The rows
    // are made from the event loop (see Filling) and replace those on show at once at the end.
    void Pvt_RebuildRuleListField(bool known = false);
    // A rebuild of the group list is under way: its read awaited or its rows being made.
    bool Filling() const { return fill_ != nullptr; }
    // ... and its groups are in (its rows are being made).
    bool FillHasGroups() const;
    void Pvt_RebuildNodeComboField();
    void Pvt_RebuildPullDown();
    void Pvt_SetTitle();

private:
    bool CheckResourceFileVersion();
    void Pvt_ReadFilters();
    void SetUpCommands();
    void ChangeDomain(const QString& domain);
    bool SelectedOrMessage(const char* action, const rum_ruleSummary** out, bool xrAllowed = false);
    void BringOnline();
    void TakeOffline();
    void SetMonitoring(bool on);
    void DeleteGroup();
    void ShowAgentFailure(const zemError& err, int32_t expected1, const char* text1);
    struct GroupFill;
    void Pvt_FillRead(uint64_t reads);
    void Pvt_FillTake(const std::vector<rum_ruleSummary>* all, bool read);
    void Pvt_FillSlice();
    void Pvt_FillFinish();

    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c list_;
    std::unique_ptr<UIConv_Radio_c> radio_;
    std::unique_ptr<UIConv_dynCombo_c> nodeCombo_;
    std::unique_ptr<gui_intl_c> intl_;
    std::unique_ptr<gui_rgStatusBar_c> status_;
    tk_FindField* find_ = nullptr; // owned by the window
    // The filter as the fields show it, read again before every rebuild (each change of a
    // filter field rebuilds the list), so that a status notice does not query the widgets.
    int radioValue_ = 10003;
    QByteArray nodeFilter_;
    std::unique_ptr<GroupFill> fill_;
    uint64_t fillGeneration_ = 0;
};

// The console's main window while it exists (the application creates and deletes it).
extern gui_rgConsole_c* mainConsoleP;

// The rule console: the custom rules of the main rule folder with their enable state, the triggers
// of the selected rule, and the commands that enable, disable, create, edit and delete rules and
// open triggers, rule variables, the trigger manager and the signaled triggers.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gui_datachange.h"
#include "gui_uiconv_combo.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_find.h"
#include "gui_uiconv_list.h"
#include "rm_records.h"
#include "tk_window.h"

inline constexpr int GUI_RULE_ROW_WIDTH = 42;
inline constexpr int GUI_RULE_NAME_WIDTH = 28;

// The row text: the name in 28 columns (a longer name cut with "*" as its 28th character), then
// the enable state word in 8.
std::string GUI_RuleConsoleRowText(const rum_ruleSummary& s);

class gui_liveRuleConsole_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    // The one rule console: created on first use, else brought forward.
    static gui_liveRuleConsole_c* Open();
    static gui_liveRuleConsole_c* Instance();
    // The signaled-trigger window of the domain; the command stays disabled until one is set.
    static void SetSignaledTriggersOpener(std::function<void(tk_Window*)> opener);

    ~gui_liveRuleConsole_c() override;
    int Event(const tk_Event& ev) override;

    void NotifyAllDisplays_CB() override;
    void DomainRuleList_Changed_CB() override;
    void RuleRTStatus_Changed_CB(rum_ruleSummary* summary) override;

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* RuleList() const { return rules_.List(); }
    UIConv_dynVtList_c* TriggerList() const { return triggers_.List(); }
    UIConv_ListFind* Find() { return &find_; }
    const rum_ruleSummary* SelectedRule() const;
    void Pvt_RebuildRuleList();
    void Pvt_FillTriggerList();

private:
    gui_liveRuleConsole_c();
    bool Pvt_RuleOKForFilter(const rum_ruleSummary& s, bool* bad) const;
    void Pvt_UpdateLabelToMatchFilter();
    void EnableDisable(bool enable);
    void DeleteRule();
    void EditSelected(bool fromDoubleClick);
    void RuleVariables();
    void SetCommandStates();

    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c rules_, triggers_;
    UIConv_ListFind find_;
    QString triggersOf_; // the rule whose triggers the trigger list shows
    std::unique_ptr<UIConv_Radio_c> radio_;
    int filter_ = 20602;
};

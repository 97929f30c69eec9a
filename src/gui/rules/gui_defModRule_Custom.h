// The custom rule editor: the rule text in a code editor, the triggers that drive the rule (the
// trigger list box), its persistent variables, syntax check, import and export, and the common
// save, save-as, enable/disable and close sequences.
#pragma once

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "gui_attr_subord.h"
#include "gui_datachange.h"
#include "gui_defModRule_Common.h"
#include "gui_uiconv_list.h"
#include "rm_records.h"
#include "tk_window.h"

class gui_defModRule_CustomEditor_c;

class gui_ruleTrigListBox_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    explicit gui_ruleTrigListBox_c(gui_defModRule_CustomEditor_c* editor);
    ~gui_ruleTrigListBox_c() override;
    int Event(const tk_Event& ev) override;
    void DomainTriggerList_Changed_CB() override;
    void NotifyAllDisplays_CB() override;

    void SetDriving(const std::vector<std::string>& triggers);
    std::vector<std::string> Driving() const;
    void RebuildAvailable();
    UIConv_dynVtList_c* DriveList() const { return drive_.List(); }
    UIConv_dynVtList_c* AvailList() const { return avail_.List(); }

private:
    void Move(bool toDrive);
    gui_defModRule_CustomEditor_c* editor_;
    UIConv_dynVtList_RunTime_c drive_, avail_;
};

class gui_defModRule_CustomEditor_c : public tk_Window,
                                      public gui_defModRule_Common_c,
                                      public gui_dataDisplayCallbacksBase_c {
public:
    // Define: a new window for a new rule. Modify: the window of that rule (raised when open), or
    // null when the rule could not be read.
    static gui_defModRule_CustomEditor_c* ExternalOpen();
    // A failure to read the rule is shown on line (the opener's message line; may be null).
    static gui_defModRule_CustomEditor_c* ExternalOpen(const char* ruleName, UIConv_ErrorLine_c* line);
    static gui_defModRule_CustomEditor_c* FindOpen(const char* ruleName);

    ~gui_defModRule_CustomEditor_c() override;
    int Event(const tk_Event& ev) override;
    void RuleRTStatus_Changed_CB(rum_ruleSummary* summary) override;

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    gui_defModRule_CoreEditWin_c* Editor() const { return editor_.get(); }
    gui_ruleTrigListBox_c* TriggerBox() const { return trigBox_; }
    std::vector<GUI_RuleVar>& Vars() { return vars_; }
    std::string RuleName() const { return CommonBase_BaseName(); }
    void UpdateTitleAndMenus();
    // The persistent variables: kept by the window until the rule is first saved ("Define
    // Persistent Variables"), then edited in the domain at once ("Edit Persistent Variables").
    void OpenVariablesBox();
    gui_Attr_SubordBox_c* VariablesBox() const { return varsBox_; }

protected:
    bool CommonDerived_DataHasChanged() override;
    bool CommonDerived_ValidateFields() override;
    bool CommonDerived_DoSave(const char* name, const char* description, bool exists, bool ask) override;

private:
    gui_defModRule_CustomEditor_c();
    bool Load(const char* ruleName, UIConv_ErrorLine_c* line);
    void EditCommand(int code);
    void OpenVariables();
    void SetEnableMenu(bool enabled, bool known);

    UIConv_ErrorLine_c errLine_;
    std::unique_ptr<gui_defModRule_CoreEditWin_c> editor_;
    QPointer<gui_ruleTrigListBox_c> trigBox_;
    QPointer<gui_Attr_SubordBox_c> varsBox_;
    std::vector<GUI_RuleVar> vars_;
    rum_ruleDef loaded_{}; // the agent's fields of the last loaded definition, sent back as received
};

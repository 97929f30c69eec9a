// What both rule editors (the custom rule editor and the availability rule wizard) share: the text
// editing window with its import, export and syntax check, the syntax error window, the save-as
// box, and the common base that saves, saves as, enables and disables the rule and closes the
// window, measuring unsaved changes against the rule as it was last loaded or saved.
#pragma once

#include <QPlainTextEdit> // UIConv_EditTextBuff_c holds a QPointer to one
#include <QPointer>
#include <QString>

#include <string>
#include <vector>

#include "gui_rule_core.h"
#include "gui_uiconv_edit.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_filesel.h"
#include "tk_window.h"

class gui_ruleCodeEdit_c;
class gui_defModRule_CoreEditWin_c;

// The report of a syntax check. Clicking a report line that names a line number takes the editor
// that asked to that line.
class gui_ruleSyntaxErrorBox_c : public tk_Window {
public:
    explicit gui_ruleSyntaxErrorBox_c(gui_defModRule_CoreEditWin_c* editor);
    ~gui_ruleSyntaxErrorBox_c() override;
    void Init(const QString& title, const QString& report);
    int Event(const tk_Event& ev) override;
    QString Report() const;
    // The line a report line names ("... at rule line 12." -> 12), 0 when none.
    static int LineNamedBy(const QString& reportLine);
    void JumpFromReportLine(int reportLine); // 0-based line of the report

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    gui_defModRule_CoreEditWin_c* editor_;
    QPointer<QPlainTextEdit> text_;
};

class gui_defModRule_CoreEditWin_c : public UIConv_FileSelectionParent_c {
public:
    // Finds the text field of the owner and makes it a code editor.
    gui_defModRule_CoreEditWin_c(tk_Window* owner, const char* fieldName, UIConv_ErrorLine_c* line);
    ~gui_defModRule_CoreEditWin_c() override;

    gui_ruleCodeEdit_c* Field() const { return field_; }
    UIConv_EditTextBuff_c& Buffer() { return buffer_; }
    tk_Window* Owner() const { return owner_; }

    void SetText(const QString& text);
    QString GetText() const;
    // Import and export through the file selection box titled title; with again, the file chosen
    // last time ("again" before any choice opens the box).
    void ImportText(bool again, const QString& title);
    void ExportText(bool again, const QString& title);
    const QString& LastImportFile() const { return importFile_; }
    const QString& LastExportFile() const { return exportFile_; }
    bool ReadFile(const QString& path);
    bool WriteFile(const QString& path);

    // Has the agent check the text (wholeRule: mode 1, else 2 for a script); returns 0 no findings,
    // 1 warnings, 2 errors. Errors, and warnings when asked, open the syntax error window.
    int CheckSyntax(const char* ruleName, bool wholeRule, bool showWarnings);
    // True when the last check could not be made (the failure has been shown).
    bool LastCheckFailed() const { return checkFailed_; }
    gui_ruleSyntaxErrorBox_c* ErrorBox() const { return errorBox_; }
    void CloseErrorBox();
    bool GotoLine(int line);

    void NotifyParentOfUserAction(int type, const QString& filename) override;

private:
    tk_Window* owner_;
    UIConv_ErrorLine_c* line_;
    gui_ruleCodeEdit_c* field_ = nullptr;
    UIConv_EditTextBuff_c buffer_;
    QString importFile_, exportFile_;
    bool checkFailed_ = false;
    QPointer<gui_ruleSyntaxErrorBox_c> errorBox_;
};

class gui_defModRule_Common_c;

class gui_defModRule_CommonSaveAsBox_c : public tk_Window {
public:
    explicit gui_defModRule_CommonSaveAsBox_c(gui_defModRule_Common_c* base);
    ~gui_defModRule_CommonSaveAsBox_c() override;
    void Init(const QString& name, const QString& description);
    int Event(const tk_Event& ev) override;

private:
    gui_defModRule_Common_c* base_;
};

class gui_defModRule_Common_c : public GUI_RuleSaveHost {
public:
    enum { BaseState_Define = 0, BaseState_Modify = 1 };

    gui_defModRule_Common_c(tk_Window* self, UIConv_ErrorLine_c* line);
    ~gui_defModRule_Common_c() override;

    void CommonBase_Init(int baseState, bool isAvailRule);
    int CommonBase_BaseState() const { return baseState_; }
    bool CommonBase_IsAvailRule() const { return isAvail_; }
    int32_t CommonBase_RuleType() const { return isAvail_ ? 2 : 1; }

    // The rule as last loaded or saved.
    void CommonBase_SetBaseStateRuleData(const std::string& name, const std::string& text,
                                         const std::vector<std::string>& triggers);
    bool CommonBase_GetBaseStateRuleData(std::string* name, std::string* text,
                                         std::vector<std::string>* triggers);
    const std::string& CommonBase_BaseName() const { return baseName_; }
    bool CommonBase_BaseStateRuleTextHasDiffs(const std::string& text) const;
    bool CommonBase_BaseStateRuleTrigHasDiffs(const std::vector<std::string>& triggers) const;
    static const std::vector<GUI_RuleVar>& CommonBase_GetTracePersistentVars();

    // Commands.
    bool CommonBase_Save(bool ask = true);
    void CommonBase_SaveAs();
    bool CommonBase_SaveAsOK(const QString& name, const QString& description); // from the box
    void CommonBase_ToggleRuleEnableDisable(bool enable);
    bool CommonBase_HandleWindowClose(); // true: the window may close
    gui_defModRule_CommonSaveAsBox_c* SaveAsBox() const { return saveAs_; }

    // Pieces of the derived DoSave.
    bool CommonBase_InDoSave_ModifyPreProcess(const char* name, bool ask, int32_t ruleType, bool* wasEnabled);
    void CommonBase_InDoSave_ModifyPostProcess(const char* name, int32_t ruleType, bool wasEnabled,
                                               const std::string& text,
                                               const std::vector<std::string>& triggers);
    void CommonBase_InDoSave_CreatePostProcess(const char* name, int32_t ruleType, const std::string& text,
                                               const std::vector<std::string>& triggers);
    bool CommonBase_InDoSave_PersistentVars(const char* name, const std::vector<GUI_RuleVar>& vars);

    // GUI_RuleSaveHost
    GUI_SaveAnswer Ask(const char* title, const std::string& text, bool withCancel) override;
    void Info(const std::string& text) override;
    bool RuleIsEnabled(const char* name, int32_t ruleType) override;
    bool EnableDisable(const char* name, bool enable) override;
    void RuleListChanged() override;
    void ShowFailure(const zemError& err) override;

protected:
    virtual bool CommonDerived_DataHasChanged() = 0;
    virtual bool CommonDerived_ValidateFields() = 0;
    virtual bool CommonDerived_DoSave(const char* name, const char* description, bool exists, bool ask) = 0;
    virtual QString CommonDerived_Description() const { return description_; }

    tk_Window* self_;
    UIConv_ErrorLine_c* line_;
    QString description_;

private:
    int baseState_ = BaseState_Define;
    bool isAvail_ = false;
    std::string baseName_, baseText_;
    std::vector<std::string> baseTriggers_;
    QPointer<gui_defModRule_CommonSaveAsBox_c> saveAs_;
};

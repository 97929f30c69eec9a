// Utility process definition: the notebook BID_UTIL_TAB_DIALOG (gui_util_notebookwin_c) with the
// pages BID_UPROCDEFMOD (gui_defModUtilProcBox_Common_c: name, operation, execution environment,
// valid nodes), BID_UTILPROCREDIR (gui_utilProcRedirBox_c: redirection, desktop), the environment
// variables and the script page BID_EDIT_STATE_MON3.
//
// Entry points for other windows:
//   gui_util_notebookwin_c::ExternalOpen(DefModType_Define);                      new
//   gui_util_notebookwin_c::ExternalOpen(DefModType_Modify, "backup", line);      edit
#pragma once

#include <QPointer>
#include <QString>

#include <memory>

#include "apm_records.h"
#include "gui_envvar_subord.h"
#include "gui_procDef_util.h"
#include "gui_uiconv_field.h"
#include "tk_window.h"

class gui_defModUtilProcBox_Common_c;
class gui_utilProcRedirBox_c;
class gui_script_editor2_c;
class gui_NodeScope_SuperFields_c;
class UIConv_Radio_c;

class gui_util_notebookwin_c : public tk_Window {
public:
    // For modify the utility process is read from the agent (failure: the reason on line, null).
    static gui_util_notebookwin_c* ExternalOpen(int boxType, const char* name = nullptr,
                                                UIConv_ErrorLine_c* line = nullptr);
    ~gui_util_notebookwin_c() override;
    int Event(const tk_Event& ev) override;

    int BoxType() const { return boxType_; }
    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    gui_defModUtilProcBox_Common_c* GeneralPage() const { return general_.get(); }
    gui_utilProcRedirBox_c* OptionsPage() const { return options_.get(); }
    gui_EnvVar_SubordBox_c* EnvPage() const { return env_.get(); }
    gui_script_editor2_c* ScriptPage() const { return script_.get(); }
    const apm_utilProcDef* LoadedDef() const { return hasLoaded_ ? &loaded_ : nullptr; }
    // Cancel: asks "Confirmation of Utility Process Cancel" when something was changed; true when
    // closing.
    bool Cancel();

private:
    explicit gui_util_notebookwin_c(int boxType);
    void Load(const char* name, const apm_utilProcDef& def);
    // What the operator can change on every page, as one text: a change since opening shows in it.
    QString State() const;

    int boxType_;
    apm_utilProcDef loaded_{};
    bool hasLoaded_ = false;
    QString openedState_;
    UIConv_ErrorLine_c errLine_;
    std::unique_ptr<gui_defModUtilProcBox_Common_c> general_;
    std::unique_ptr<gui_utilProcRedirBox_c> options_;
    std::unique_ptr<gui_EnvVar_SubordBox_c> env_;
    std::unique_ptr<gui_script_editor2_c> script_;
};

class gui_defModUtilProcBox_Common_c : public tk_Window {
public:
    gui_defModUtilProcBox_Common_c(QWidget* container, gui_util_notebookwin_c* book);
    ~gui_defModUtilProcBox_Common_c() override;
    int Event(const tk_Event& ev) override;

    void Load(const char* name, const apm_utilProcDef& def);
    // The checks, then the create or modify request; true when the agent took it.
    bool Pvt_Execute();
    bool IsNT() const;
    void SetNT(bool nt);
    void ShowScriptState();
    gui_NodeScope_SuperFields_c* Scope() const { return scope_.get(); }
    // The page's fields as one text (see gui_util_notebookwin_c::State).
    QString State() const;

private:
    void ShowOperationFields();

    gui_util_notebookwin_c* book_;
    std::unique_ptr<UIConv_Radio_c> kind_, os_;
    std::unique_ptr<gui_NodeScope_SuperFields_c> scope_;
};

class gui_utilProcRedirBox_c : public tk_Window {
public:
    explicit gui_utilProcRedirBox_c(QWidget* container);
    void Load(const apm_utilProcDef& def);
    void Store(apm_utilProcDef* def) const;
    // The three redirection paths fit their records.
    bool Validate(UIConv_ErrorLine_c* line) const;
    void SetNT(bool nt);
    QString State() const;
};

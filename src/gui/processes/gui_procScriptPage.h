// A script page of the configuration and utility process notebooks: the script's kind (Perl,
// shell or batch), its text with the current line and go-to-line, import and export, and the
// agent's syntax check. The configuration's start script and the utility process's script use the
// layout BID_EDIT_STATE_MON3 (kind buttons FID_START_...), the configuration's stop script
// BID_EDIT_STATE_MON2 (FID_STOP_...).
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "tk_window.h"

class QWidget;
class UIConv_ErrorLine_c;
class UIConv_Radio_c;
class gui_defModRule_CoreEditWin_c;

inline constexpr int GUI_MAX_PROC_SCRIPT_LEN = 20000;

class gui_script_editor2_c : public tk_Window {
public:
    enum Which { StartScript, StopScript };
    // title: the script's name in the import and export boxes ("Start Script", "Stop Script",
    // "Utility Process Script"); line: the notebook's message line.
    gui_script_editor2_c(QWidget* container, Which which, const QString& title, UIConv_ErrorLine_c* line);
    ~gui_script_editor2_c() override;
    int Event(const tk_Event& ev) override;

    void SetScript(const QString& text, const QString& kind);
    QString Script() const;
    // "perl", "shell" or "batch".
    QString Kind() const;
    // Called whenever the text changes.
    void SetChangedCallback(std::function<void()> cb) { changed_ = std::move(cb); }
    // The name the syntax check reports the script under.
    void SetScriptName(const QString& name) { name_ = name; }
    gui_defModRule_CoreEditWin_c* Editor() const { return editor_.get(); }
    // Which of the configuration's scripts the page edits.
    Which Page() const { return which_; }
    // Checks the script with the agent and reports the outcome on the line.
    void CheckSyntax();

private:
    Which which_;
    QString title_;
    QString name_;
    UIConv_ErrorLine_c* line_;
    std::unique_ptr<gui_defModRule_CoreEditWin_c> editor_;
    std::unique_ptr<UIConv_Radio_c> kind_;
    std::function<void()> changed_;
};

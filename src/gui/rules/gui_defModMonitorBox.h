// State monitors: the definition box (kind, scope, the account the script runs as, timing) and the
// script editor of the monitor's script.
#pragma once

#include <QPointer>
#include <QString>

#include <memory>

#include "gui_uiconv_field.h"
#include "sam_records.h"
#include "tk_window.h"

class gui_defModRule_CoreEditWin_c;
class gui_script_editor_c;

// Applied to the QString length of the script, both when the box is saved and when the editor's OK
// hands the text over.
inline constexpr int GUI_MAX_SCRIPT_LEN = 20000;

class gui_DefModMonitorBox_c : public tk_Window {
public:
    static gui_DefModMonitorBox_c* ExternalOpen(int boxType, const char* name = nullptr,
                                                UIConv_ErrorLine_c* line = nullptr);
    ~gui_DefModMonitorBox_c() override;
    int Event(const tk_Event& ev) override;

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    const QString& Script() const { return script_; }
    void SetScript(const QString& text); // from the script editor
    // Null when no editor is open; the QPointer clears itself when the editor is destroyed.
    gui_script_editor_c* ScriptEditor() const { return editor_; }
    bool Pvt_Execute();

private:
    explicit gui_DefModMonitorBox_c(int boxType);
    void Load(const char* name, const sam_stateMonitorDef& def);
    void ShowScriptState();

    int boxType_;
    UIConv_ErrorLine_c errLine_;
    QString script_;
    // The last loaded definition, with its script pointer cleared; Pvt_Execute starts from it on
    // modify.
    sam_stateMonitorDef loaded_{};
    QPointer<gui_script_editor_c> editor_;
};

class gui_script_editor_c : public tk_Window {
public:
    // The kind only chooses the editor's title.
    enum Kind { MonitorScript, StartStopScript, IsolationScript };
    gui_script_editor_c(gui_DefModMonitorBox_c* owner, Kind kind, const QString& scriptType,
                        const QString& monitorName, const QString& text);
    ~gui_script_editor_c() override;
    int Event(const tk_Event& ev) override;
    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    gui_defModRule_CoreEditWin_c* Editor() const { return editor_.get(); }

private:
    void CopyFromMonitor();
    // A QPointer, so the editor notices when its box has closed and then drops the text at OK.
    QPointer<gui_DefModMonitorBox_c> owner_;
    UIConv_ErrorLine_c errLine_;
    std::unique_ptr<gui_defModRule_CoreEditWin_c> editor_;
    QString monitorName_;
};

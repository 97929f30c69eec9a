// The gallery's windows of the rule family: the rule console, the custom rule editor with its
// trigger list, syntax report and save-as box, the trigger and monitor managers, the sensor and
// scheduled trigger boxes with their condition and scope boxes, the state monitor box and its
// script editor. The demo domain's custom rule "disk_watch", trigger "disk_full" and state monitor
// "httpd_check" fill them.
#include "gui_gallery.h"

#include <QPointer>

#include "gui_defModMonitorBox.h"
#include "gui_defModRule_Common.h"
#include "gui_defModRule_Custom.h"
#include "gui_defModTimeTrigBox.h"
#include "gui_defModTrigBox.h"
#include "gui_liveRuleConsole.h"
#include "gui_rule_core.h"
#include "gui_trigDefMgr.h"
#include "gui_zem_conven.h"

namespace {

// Opens the editor of the demo's custom rule; the entry's window is closed with it.
gui_defModRule_CustomEditor_c* ruleEditor() {
    return gui_defModRule_CustomEditor_c::ExternalOpen("disk_watch", nullptr);
}

// A box that belongs to a window the entry opened first: both close after the picture.
template <class Box> GUI_GalleryShot withOwner(GUI_Gallery& g, tk_Window* owner, Box* box) {
    QPointer<tk_Window> o(owner);
    QPointer<tk_Window> b(box);
    return g.Window(box, [o, b] {
        if (b) b->Close();
        if (o) o->Close();
    });
}

} // namespace

GUI_GALLERY_ENTRY(rule_console, "Rule console", "BID_LIVERL") {
    return g.Window(gui_liveRuleConsole_c::Open());
}

GUI_GALLERY_ENTRY(rule_editor, "Custom rule editor", "BID_RULEDEFMOD_CUSTOM") {
    return g.Window(ruleEditor());
}

GUI_GALLERY_ENTRY(rule_editor_triggers, "Custom rule editor: the rule's triggers", "BID_RULEDEFMOD_TRIGS") {
    gui_defModRule_CustomEditor_c* editor = ruleEditor();
    if (!editor) return g.Window(nullptr);
    if (editor->TriggerBox()) return withOwner(g, editor, editor->TriggerBox());
    return withOwner(g, editor, new gui_ruleTrigListBox_c(editor));
}

GUI_GALLERY_ENTRY(rule_syntax_errors, "Custom rule editor: syntax check report", "BID_RULEDEFMOD_SYN_ERR") {
    gui_defModRule_CustomEditor_c* editor = ruleEditor();
    if (!editor || !editor->Editor()) return g.Window(nullptr);
    auto* box = new gui_ruleSyntaxErrorBox_c(editor->Editor());
    box->Init(QStringLiteral("Syntax Errors"),
              QStringLiteral("ERROR: undefined variable \"disk_limit\" at rule line 4.\n"
                             "WARNING: trigger \"disk_full\" is never tested at rule line 9.\n"));
    return withOwner(g, editor, box);
}

GUI_GALLERY_ENTRY(rule_save_as, "Custom rule editor: save as", "BID_RULEDEFMOD_COMM_SAVEAS") {
    gui_defModRule_CustomEditor_c* editor = ruleEditor();
    if (!editor) return g.Window(nullptr);
    auto* box = new gui_defModRule_CommonSaveAsBox_c(editor);
    box->Init(QStringLiteral("disk_watch_copy"), QStringLiteral("Watches the disks of the web servers"));
    return withOwner(g, editor, box);
}

GUI_GALLERY_ENTRY(trigger_manager, "Trigger manager", "BID_TRIGGER_MGR") {
    return g.Window(gui_trigDefMgr_c::Open());
}

GUI_GALLERY_ENTRY(monitor_manager, "Monitor manager", "BID_MONITOR_MGR") {
    return g.Window(gui_monitorDefMgr_c::Open());
}

GUI_GALLERY_ENTRY(trigger_box, "Sensor trigger", "BID_TRIGDEFMOD") {
    return g.Window(gui_defModTrigBox_Common_c::ExternalOpen(DefModType_Modify, "disk_full"));
}

GUI_GALLERY_ENTRY(trigger_condition, "Sensor trigger: condition", "BID_TRIGTYPE") {
    auto* trig = gui_defModTrigBox_Common_c::ExternalOpen(DefModType_Modify, "disk_full");
    if (!trig) return g.Window(nullptr);
    GUI_TrigCondition c = trig->Condition();
    if (c.kind == GUI_TrigCondition::None) {
        c.kind = GUI_TrigCondition::Threshold;
        c.delta = "90";
    }
    return withOwner(g, trig, new gui_trigTypeBox_c(trig, QStringLiteral("disk_usage"), c));
}

GUI_GALLERY_ENTRY(trigger_scope, "Sensor trigger: scope", "BID_TRIGPROCS") {
    auto* trig = gui_defModTrigBox_Common_c::ExternalOpen(DefModType_Modify, "disk_full");
    if (!trig) return g.Window(nullptr);
    return withOwner(
        g, trig, new gui_trigProcListBox_c(trig, GUI_TARGET_PROCESS, QStringLiteral("web"), trig->Scope()));
}

GUI_GALLERY_ENTRY(scheduled_trigger, "Scheduled trigger", "BID_SCHEDULED_TRIGGER") {
    // The demo's hand-signaled "maintenance" trigger opens without a schedule: a new one shows it.
    return g.Window(gui_defModTimeTrigBox_c::ExternalOpen(DefModType_Define));
}

GUI_GALLERY_ENTRY(state_monitor, "State monitor", "BID_STATE_MON_DEFMOD") {
    return g.Window(gui_DefModMonitorBox_c::ExternalOpen(DefModType_Modify, "httpd_check"));
}

GUI_GALLERY_ENTRY(state_monitor_script, "State monitor: script editor", "BID_EDIT_STATE_MON") {
    auto* mon = gui_DefModMonitorBox_c::ExternalOpen(DefModType_Modify, "httpd_check");
    if (!mon) return g.Window(nullptr);
    auto* ed =
        new gui_script_editor_c(mon, gui_script_editor_c::MonitorScript, QStringLiteral("Monitor Script"),
                                QStringLiteral("httpd_check"), mon->Script());
    return withOwner(g, mon, ed);
}

/*
 * Opens the rule family's windows: the sensor and scheduled trigger boxes, the monitor box, the
 * trigger and monitor managers, the live rule console and a rule's global attributes box. Each box
 * opener passes a null name as define mode and any other name as modify mode.
 * GUI_OpenTriggerForEdit reads the trigger's definition from the agent first and picks the box
 * from the definition's type. Its failures go to the caller's error line. GUI_RegisterRuleWindows
 * ties two of these openers to rgConsole opener ids, so the main window can reach them without
 * knowing the window classes.
 */
#include "gui_rules_open.h"

#include "gui_attr_subord.h"
#include "gui_connect.h"
#include "gui_defModMonitorBox.h"
#include "gui_defModTimeTrigBox.h"
#include "gui_defModTrigBox.h"
#include "gui_liveRuleConsole.h"
#include "gui_rgConsole.h"
#include "gui_rule_core.h"
#include "gui_trigDefMgr.h"
#include "gui_uiconv_field.h"
#include "gui_zem_conven.h"
#include "mm.h"
#include "sam.h"

static const char* const zem_unit = "gui_rules_open";

void GUI_OpenSensorTriggerBox(const char* name) {
    // A null name opens an empty box to define a trigger. Any other name opens that trigger for
    // modifying.
    gui_defModTrigBox_Common_c::ExternalOpen(name ? DefModType_Modify : DefModType_Define, name);
}

void GUI_OpenScheduledTriggerBox(const char* name) {
    gui_defModTimeTrigBox_c::ExternalOpen(name ? DefModType_Modify : DefModType_Define, name);
}

void GUI_OpenTriggerForEdit(UIConv_ErrorLine_c* line, const char* name) {
    rc_monitorID id{};
    // snprintf cuts a name longer than id.name and always ends it with a terminator, so the id
    // sent below is well formed.
    snprintf(id.name, sizeof id.name, "%s", name);
    sam_monitorDef* def = nullptr;
    zemError err;
    // On failure, special errors are handled first. Next the newest code 10022 becomes a "not
    // defined" sentence, which shows only when a line was given. Any other error goes to the agent
    // error box.
    if (sam_GetMonitorDef(&id, &def, &err) != 0) {
        if (GUI_InterceptSpecialZEMErrors(&err, line)) return;
        if (zem_newestIs(&err, 10022)) {
            if (line) line->DisplayError("Trigger \"%s\" is not defined.", id.name);
            return;
        }
        GUI_ZEM_ERROR(&err);
        return;
    }
    // A demand trigger opens in the scheduled trigger's box, which keeps it a demand trigger.
    if (def->value1 == GUI_TRIG_TYPE_DEMAND || def->value1 == GUI_TRIG_TYPE_TIME)
        gui_defModTimeTrigBox_c::ExternalOpen(DefModType_Modify, id.name, def, line);
    else
        gui_defModTrigBox_Common_c::ExternalOpen(DefModType_Modify, id.name, def, line);
    // Only the success path reaches here, after the chosen box has been opened with the
    // definition.
    rc_free(def);
}

void GUI_OpenMonitorBox(const char* name) {
    gui_monitorDefMgr_c* mgr = gui_monitorDefMgr_c::Instance();
    // Without a monitor manager window the box gets no error line.
    gui_DefModMonitorBox_c::ExternalOpen(name ? DefModType_Modify : DefModType_Define, name,
                                         mgr ? mgr->ErrorLine() : nullptr);
}

void GUI_OpenTriggerManager() {
    gui_trigDefMgr_c::Open();
}
void GUI_OpenMonitorManager() {
    gui_monitorDefMgr_c::Open();
}
void GUI_OpenRuleConsole() {
    gui_liveRuleConsole_c::Open();
}

void GUI_RegisterRuleWindows() {
    // The lambdas ignore the console and the rule summary. Ids 20006 and 20032 open the live rule
    // console and the monitor manager.
    gui_rgConsole_c::SetOpener(20006,
                               [](gui_rgConsole_c*, const rum_ruleSummary*) { GUI_OpenRuleConsole(); });
    gui_rgConsole_c::SetOpener(20032,
                               [](gui_rgConsole_c*, const rum_ruleSummary*) { GUI_OpenMonitorManager(); });
}

// The rule console's rule variables: the global attributes window of the rule, sent at once.
void GUI_OpenRuleVariablesOf(tk_Window*, UIConv_ErrorLine_c*, const char* ruleName) {
    // The rule named in the call, not an owner window or error line, decides which attributes box
    // opens.
    gui_attr_globalBox_c::ExternalOpen(GUI_AttrRuleObj(ruleName));
}

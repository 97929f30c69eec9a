// How the rule windows open each other: the rule console, the rule editors, the trigger and
// monitor managers and definition boxes, and the persistent-variables box of a rule.
#pragma once

class UIConv_ErrorLine_c;
class tk_Window;

// Define (null name) or modify the trigger of that name in the sensor or scheduled trigger box.
void GUI_OpenSensorTriggerBox(const char* triggerName);
void GUI_OpenScheduledTriggerBox(const char* triggerName);
// Fetches the trigger's definition and opens the box that fits its type (scheduled or demand
// triggers: the scheduled trigger box; others: the sensor trigger box). Failures go to line.
void GUI_OpenTriggerForEdit(UIConv_ErrorLine_c* line, const char* triggerName);
// Define (null) or modify a state monitor.
void GUI_OpenMonitorBox(const char* monitorName);
void GUI_OpenTriggerManager();
void GUI_OpenMonitorManager();
void GUI_OpenRuleConsole();
// The variables of a rule of the domain (the rule console's rule variables command).
void GUI_OpenRuleVariablesOf(tk_Window* owner, UIConv_ErrorLine_c* line, const char* ruleName);
// Registers the rule windows' openers with the main window (start-up calls it once).
void GUI_RegisterRuleWindows();

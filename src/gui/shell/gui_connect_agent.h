// Where the connection meets the windows above it: the agent error box, message lines, the main
// window's refresh and the reconnection notice to every open window.
#pragma once

#include <string>

#include "zem_error.h"

class UIConv_ErrorLine_c;
class tk_Window;

// The standard agent-error display of an error record.
void GUI_ShowAgentError(const zemError* err);
// An error sentence on a window's message line.
void GUI_ShowOnErrorLine(UIConv_ErrorLine_c* line, const std::string& text);
// After a connection: the main window (if it exists) receives its refresh event 20034.
void GUI_NotifyMainWindowConnected();
// After a reconnection: every registered window rebuilds from fresh data.
void GUI_NotifyAllWindowsReconnected();
// The owner of the console's modal questions (the main window, or none).
tk_Window* GUI_MainWindowAsOwner();
// The event log window's timer notice (every fourth tick).
void GUI_EventLogTimerNotify();
// Clean-up: hides and deletes the event log window, removes and deletes the main window (both
// deleted from the event loop, never inside a notice that may be using them).
void GUI_DeleteConsoleWindows();

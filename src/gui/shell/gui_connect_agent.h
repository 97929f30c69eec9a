// Where the connection meets the windows above it: the agent error box, message lines, the main
// window's refresh and the reconnection notice to every open window.
#pragma once

#include <string>

#include "zem_error.h"

class UIConv_ErrorLine_c;
class tk_Window;

// The console's own windows (main window and event log) as the shell reaches them. The shell
// knows no window family: the application installs an implementation when it creates them.
class GUI_ConsoleWindows_i {
public:
    virtual ~GUI_ConsoleWindows_i() = default;
    // The main window, or none.
    virtual tk_Window* MainWindow() = 0;
    // After a connection: the main window's refresh.
    virtual void MainWindowConnected() = 0;
    // The event log window's timer notice.
    virtual void EventLogTimerNotify() = 0;
    // Hides and deletes the event log window, removes and deletes the main window.
    virtual void DeleteWindows() = 0;
};

// Installs the console's windows (null: none; the caller keeps ownership).
void GUI_SetConsoleWindows(GUI_ConsoleWindows_i* windows);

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

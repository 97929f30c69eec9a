/*
 * Forwards the connection's notices to the console windows the application installs, doing nothing
 * while none is installed; the reconnection notice goes to the data-change registry instead, so it
 * reaches every registered window either way.
 */
#include "gui_connect_agent.h"

#include "gui_datachange.h"
#include "gui_uiconv_field.h"
#include "gui_zem_conven.h"

namespace {
GUI_ConsoleWindows_i* g_windows = nullptr;
}

void GUI_SetConsoleWindows(GUI_ConsoleWindows_i* windows) {
    g_windows = windows;
}

// A null record shows nothing and reports nothing.
void GUI_ShowAgentError(const zemError* err) {
    if (err) GUI_ZEM_ERROR_PRIVATE(err, "gui_connect", __LINE__);
}

void GUI_ShowOnErrorLine(UIConv_ErrorLine_c* line, const std::string& text) {
    if (line) line->DisplayError(text.c_str());
}

void GUI_NotifyMainWindowConnected() {
    if (g_windows) g_windows->MainWindowConnected();
}

void GUI_NotifyAllWindowsReconnected() {
    gui_g_centralDataChangeNotifier.NotifyAllDisplays();
}

tk_Window* GUI_MainWindowAsOwner() {
    return g_windows ? g_windows->MainWindow() : nullptr;
}

void GUI_EventLogTimerNotify() {
    if (g_windows) g_windows->EventLogTimerNotify();
}

void GUI_DeleteConsoleWindows() {
    if (g_windows) g_windows->DeleteWindows();
}

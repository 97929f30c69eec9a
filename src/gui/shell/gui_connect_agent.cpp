#include "gui_connect_agent.h"

#include "gui_datachange.h"
#include "gui_eventLogConsole.h"
#include "gui_rgConsole.h"
#include "gui_startup.h"
#include "gui_uiconv_field.h"
#include "gui_zem_conven.h"
#include "tk_wm.h"

void GUI_ShowAgentError(const zemError* err) {
    if (err) GUI_ZEM_ERROR_PRIVATE(err, "gui_connect", __LINE__);
}

void GUI_ShowOnErrorLine(UIConv_ErrorLine_c* line, const std::string& text) {
    if (line) line->DisplayError(text.c_str());
}

void GUI_NotifyMainWindowConnected() {
    if (mainConsoleP) mainConsoleP->Post(20034);
}

void GUI_NotifyAllWindowsReconnected() {
    gui_g_centralDataChangeNotifier.NotifyAllDisplays();
}

tk_Window* GUI_MainWindowAsOwner() {
    return mainConsoleP;
}

void GUI_EventLogTimerNotify() {
    if (gui_event_log_windowP) gui_event_log_windowP->TimerNotify();
}

void GUI_DeleteConsoleWindows() {
    if (gui_event_log_windowP) {
        gui_eventLogConsole_c* log = gui_event_log_windowP;
        gui_event_log_windowP = nullptr;
        log->Hide();
        log->deleteLater();
    }
    if (mainConsoleP) {
        gui_rgConsole_c* main = mainConsoleP;
        mainConsoleP = nullptr;
        if (auto* wm = tk_WindowManager::Instance()) wm->Remove(main);
        main->deleteLater();
    }
}

/*
 * Runs the console's periodic work and close handling on top of the toolkit's window manager, and
 * keeps the exit state. The timer keeps two phase counters, so the agent pump and the connection
 * check run on every second tick and the event log notice on every fourth, but only once
 * gui_init_flag is set. An exit goes through myExitFunction: confirmation, then clean_up, then
 * GUI_RequestExit, whose flag and status can still be read after the event loop has ended.
 */
#include "gui_mainloop.h"

#include <QCoreApplication>

#include "gui_connect.h"
#include "gui_connect_agent.h"
#include "gui_startup.h"
#include "gui_trace.h"
#include "tk_services.h"
#include "tk_window.h"
#include "upm_transport.h"

namespace {
bool g_exitRequested = false;
int g_exitStatus = 0;
} // namespace

gui_customWindowManager::gui_customWindowManager() = default;

void gui_customWindowManager::Timer() {
    // Both counters advance before the init check, so the phases keep counting during start-up. At
    // a 500 ms period, tick2_ returns to 0 once a second and tick4_ every two seconds.
    tick2_ = (tick2_ + 1) % 2;
    tick4_ = (tick4_ + 1) % 4;
    if (!gui_init_flag) return;
    if (tick2_ == 0) {
        if (!gui_no_agent_mode_flag && UPM_isProxyConnected()) GUI_PumpAgentTraffic();
        GUI_checkForConnectionErrors();
    }
    if (tick4_ == 0) GUI_EventLogTimerNotify();
}

int gui_customWindowManager::Dispatch(const tk_Event& ev) {
    if (ev.code == tk_EV_WINDOW_CLOSE) {
        tk_Window* main = GUI_MainWindowAsOwner();
        // An untargeted close applies to the front window. A targeted close whose window was
        // already deleted has a null target and is refused.
        tk_Window* target = ev.targeted ? ev.target.data() : Front();
        if (ev.targeted && !target) return -1; // the window is gone already
        // Closing the main window does not close it; it posts tk_EV_EXIT instead. An untargeted
        // close counts only when the main window is in front.
        if (main && target == main && (Front() == main || ev.targeted)) {
            user_exited = 1;
            tk_PostEvent(nullptr, tk_EV_EXIT);
            return 0;
        }
        if (auto* guard = dynamic_cast<gui_windowCloseGuard_i*>(target))
            if (!guard->HandleWindowClose()) return 0;
    }
    return tk_WindowManager::Dispatch(ev);
}

void handle_async(int) {
    GUI_PumpAgentTraffic();
}

bool confirm_exit() {
    if (gui_devo_flag) return true;
    tk_Answer a = tk_Ask(GUI_MainWindowAsOwner(), QStringLiteral("Confirmation of exit"),
                         QStringLiteral("Are you sure you want to exit the Management Console?"),
                         tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question);
    if (a == tk_Answer::Yes) return true;
    // Answering "No" resets user_exited, which Dispatch set when the main window was closed.
    user_exited = 0;
    return false;
}

void myExitFunction() {
    if (!confirm_exit()) return;
    clean_up();
    GUI_RequestExit(0);
}

void clean_up() {
    if (!gui_no_agent_mode_flag) {
        GUI_UnregisterProxyInput();
        if (UPM_isProxyConnected()) UPM_disconnectProxy(0);
    }
    GUI_DeleteConsoleWindows();
    // The toolkit objects (window manager, resource files) are deleted by GUI_Main once the
    // event loop has returned: this may run inside the window manager's own dispatch.
    GUI_StartupTrace("TRACE: cleanup done, exiting...\n");
}

void GUI_RequestExit(int status) {
    g_exitRequested = true;
    g_exitStatus = status;
    QCoreApplication::exit(status);
}

bool GUI_ExitRequested() {
    return g_exitRequested;
}
int GUI_ExitStatus() {
    return g_exitStatus;
}
void GUI_ClearExitRequest() {
    g_exitRequested = false;
    g_exitStatus = 0;
}

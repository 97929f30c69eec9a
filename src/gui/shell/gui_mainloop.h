// The event loop side of the console: the window manager with the pump timer and the close and
// exit rules, the proxy socket's input callback, the exit confirmation and the clean-up order.
#pragma once

#include "tk_wm.h"

// Period of the window manager's timer; the pump runs on every second tick.
inline constexpr int GUI_TIMER_PERIOD_MS = 500;

// A window that may refuse to close (editors with unsaved work). A close request reaching the
// window manager while such a window is in front is first offered to it.
class gui_windowCloseGuard_i {
public:
    virtual ~gui_windowCloseGuard_i() = default;
    // true: the window closes; false: the close request is dropped.
    virtual bool HandleWindowClose() = 0;
};

class gui_customWindowManager : public tk_WindowManager {
public:
    gui_customWindowManager();
    int Dispatch(const tk_Event& ev) override;
    int Ticks2() const { return tick2_; }
    int Ticks4() const { return tick4_; }
    void TimerTick() { Timer(); } // one timer event, as the timer delivers it

protected:
    void Timer() override;

private:
    int tick2_ = 0;
    int tick4_ = 0;
};

// Input callback of the proxy socket: pumps the agent's messages.
void handle_async(int fd);

// The exit function of the window manager: confirmation, clean-up, end of the event loop.
void myExitFunction();
// Asks "Are you sure ..." unless in developer mode; true to exit. "No" clears user_exited.
bool confirm_exit();
// Disconnects (without the disconnect handler), deletes the windows and the toolkit objects.
void clean_up();

// Ends the program with status: leaves the event loop when it runs and remembers the status for
// a start-up that is still running.
void GUI_RequestExit(int status);
bool GUI_ExitRequested();
int GUI_ExitStatus();
void GUI_ClearExitRequest();

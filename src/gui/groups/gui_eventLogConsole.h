// The event log: a text window that collects the agents' events and the rule trace lines. It
// exists for the whole run and is only shown and hidden.
#pragma once

#include "tk_window.h"

#include <QElapsedTimer>
#include <QTimer>

#include <ctime>
#include <memory>
#include <string>

#include "gui_uiconv_eventbuf.h"

inline constexpr int GUI_EVTLOG_BUFFER_SIZE = 100000;
inline constexpr int GUI_EVTLOG_MAX_LINES = 500;
inline constexpr int GUI_EVTLOG_LINE_MAX = 2048;
inline constexpr int GUI_EVTLOG_PAUSE_LIMIT = 300;
inline constexpr int GUI_SEVERITY_TRACE = 4;
// Events that arrive together are shown together: at most one refresh of the text this often.
inline constexpr int GUI_EVTLOG_REFRESH_MS = 50;

// The line of one event: the severity word (6 wide), the time without its weekday (15 wide, none
// for TRACE lines), then the text two columns after the time field; at most 2048 characters.
std::string GUI_EventLogLine(int severity, const char* text, time_t now);

class gui_eventLogConsole_c : public tk_Window {
public:
    gui_eventLogConsole_c();
    ~gui_eventLogConsole_c() override;

    int Event(const tk_Event& ev) override;

    void Show();
    void Hide();
    bool Shown() const { return shown_; }
    void AddNewEvent(int severity, const char* text);
    void TimerNotify();
    void ChangeTracingSetting(bool on, bool setCheckBox);
    void Refresh();

    int PauseCounter() const { return pause_; }
    bool Updating() const { return pause_ < 0; }
    const UIConv_eventBuffer_c& Buffer() const { return *buffer_; }

private:
    bool Checked(const char* field) const;
    void SetChecked(const char* field, bool on);
    void StartUpdating();
    void ScheduleRefresh();

    std::unique_ptr<UIConv_eventBuffer_c> buffer_;
    QTimer refreshTimer_; // the next refresh, while new lines wait for it
    QElapsedTimer lastRefresh_;
    bool shown_ = false;
    int pause_ = -1; // -1 while updating
};

// The event log window while it exists (the application creates and deletes it).
extern gui_eventLogConsole_c* gui_event_log_windowP;

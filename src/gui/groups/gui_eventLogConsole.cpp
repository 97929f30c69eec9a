/*
 * Formats event lines and keeps the event log window that shows them. AddNewEvent formats each
 * event with GUI_EventLogLine and adds it to the buffer. While the window is shown with its update
 * box checked, it then asks for a refresh through a single-shot timer, so a burst of events is
 * shown together. pause_ is -1 while updating. Unchecking the update box sets it to 0, each
 * TimerNotify adds 2, and past GUI_EVTLOG_PAUSE_LIMIT updating is turned back on. Show syncs the
 * trace box and starts updating; Hide stops the pending refresh.
 */
#include "gui_eventLogConsole.h"

#include <QAbstractButton>

#include <algorithm>
#include <cstring>

#include "gui_connect.h"
#include "gui_startup.h"
#include "hc_string.h"
#include "tk_wm.h"

namespace {

const char* const kSeverityWords[] = {"FATAL", "ERROR", "WARN", "Info", "TRACE"};

} // namespace

gui_eventLogConsole_c* gui_event_log_windowP = nullptr;

std::string GUI_EventLogLine(int severity, const char* text, time_t now) {
    const bool trace = severity == GUI_SEVERITY_TRACE;
    // A severity outside 0..4 gets an empty word, so its first six columns stay blank.
    const char* word = severity >= 0 && severity <= 4 ? kSeverityWords[severity] : "";
    std::string line(23, ' ');
    // The word is capped at 6 characters so it never runs into the time columns; "WARN" fills 4
    // and leaves two spaces.
    std::memcpy(line.data(), word, std::min<size_t>(strlen(word), 6));
    if (!trace) {
        char buf[32];
        struct tm tmv;
        // asctime's text begins with a three-letter weekday and a space, so buf + 4 skips them and
        // the 15 characters copied land in columns 6 to 20. If either call fails, those columns
        // stay blank.
        if (localtime_r(&now, &tmv) && asctime_r(&tmv, buf)) std::memcpy(line.data() + 6, buf + 4, 15);
    }
    // A TRACE line keeps 22 columns, so its text starts at column 22; every other line's text
    // starts at column 23.
    line.resize(trace ? 22 : 23);
    line += text ? text : "";
    // The cap counts the 22 or 23 prefix columns too.
    if (line.size() > size_t(GUI_EVTLOG_LINE_MAX)) line.resize(GUI_EVTLOG_LINE_MAX);
    return line;
}

gui_eventLogConsole_c::gui_eventLogConsole_c() : tk_Window(QStringLiteral("BID_EVTLOG_TEXT")) {
    buffer_ = std::make_unique<UIConv_eventBuffer_c>(this, "FID_EVENT_TEXT_EVTLOG");
    buffer_->Init(GUI_EVTLOG_BUFFER_SIZE, GUI_EVTLOG_MAX_LINES);
    GetField("FID_ERROR_CHECK_EVTLOG");
    GetField("FID_UPDATE_CHECK_EVTLOG");
    GetField("FID_TRACE_CHECK_EVTLOG");
    SetTitle(QStringLiteral("%1 Event Log").arg(QString::fromUtf8(product_name)));
    if (Root()) Root()->resize(860, 420);
    refreshTimer_.setSingleShot(true);
    // The timer only fires for ScheduleRefresh; the state is checked again because the box or the
    // window may have changed since it was started.
    QObject::connect(&refreshTimer_, &QTimer::timeout, this, [this] {
        if (shown_ && Checked("FID_UPDATE_CHECK_EVTLOG")) Refresh();
    });
}

gui_eventLogConsole_c::~gui_eventLogConsole_c() {
    if (gui_event_log_windowP == this) gui_event_log_windowP = nullptr;
}

bool gui_eventLogConsole_c::Checked(const char* field) const {
    auto* b = qobject_cast<QAbstractButton*>(FindField(QString::fromLatin1(field)));
    return b && b->isChecked();
}

void gui_eventLogConsole_c::SetChecked(const char* field, bool on) {
    if (auto* b = qobject_cast<QAbstractButton*>(FindField(QString::fromLatin1(field)))) {
        QSignalBlocker block(b); // setting the box by code is not the user's change
        b->setChecked(on);
    }
}

void gui_eventLogConsole_c::AddNewEvent(int severity, const char* text) {
    if (!text) text = "";
    if (gui_devo_flag && (strstr(text, "rogue") || strstr(text, "Rogue"))) return;
    buffer_->AddLine(GUI_EventLogLine(severity, text, time(nullptr)).c_str(), severity);
    // The line is always buffered; only the redraw depends on the window and the box, so lines
    // added while paused appear with the next refresh.
    if (shown_ && Checked("FID_UPDATE_CHECK_EVTLOG")) ScheduleRefresh();
}

// A burst of events rebuilds the text once per refresh interval, not once per event: the lines wait
// in the buffer (newest first, the oldest dropped past 500) and the next refresh shows them all.
void gui_eventLogConsole_c::ScheduleRefresh() {
    // A pending refresh will show this line too.
    if (refreshTimer_.isActive()) return;
    const qint64 since = lastRefresh_.isValid() ? lastRefresh_.elapsed() : GUI_EVTLOG_REFRESH_MS;
    // Last refresh 20 ms ago: the timer waits 30 ms. 70 ms ago, or never: it waits 0 and fires
    // from the event loop.
    refreshTimer_.start(int(std::max<qint64>(0, GUI_EVTLOG_REFRESH_MS - since)));
}

void gui_eventLogConsole_c::Refresh() {
    refreshTimer_.stop();
    // Manual refreshes also restart the spacing measured by ScheduleRefresh.
    lastRefresh_.start();
    buffer_->RefreshBuffer(Checked("FID_ERROR_CHECK_EVTLOG") ? UICONV_EVENT_FILTER_ERRORS
                                                             : UICONV_EVENT_FILTER_ALL);
}

void gui_eventLogConsole_c::StartUpdating() {
    SetChecked("FID_UPDATE_CHECK_EVTLOG", true);
    // -1 stops TimerNotify from counting.
    pause_ = -1;
    Refresh();
}

void gui_eventLogConsole_c::Show() {
    shown_ = true;
    tk_Window::Show();
    SetChecked("FID_TRACE_CHECK_EVTLOG", GUI_GetAsyncRuleTraceNotification());
    StartUpdating();
}

void gui_eventLogConsole_c::Hide() {
    shown_ = false;
    pause_ = -1;
    refreshTimer_.stop();
    tk_Window::Hide();
}

void gui_eventLogConsole_c::TimerNotify() {
    // From 0, after 151 calls pause_ is 302, which passes the limit of 300 and checks the update
    // box again.
    if (!shown_ || pause_ < 0) return;
    pause_ += 2;
    if (pause_ > GUI_EVTLOG_PAUSE_LIMIT) StartUpdating();
}

void gui_eventLogConsole_c::ChangeTracingSetting(bool on, bool setCheckBox) {
    if (setCheckBox) SetChecked("FID_TRACE_CHECK_EVTLOG", on);
    GUI_SetAsyncRuleTraceNotification(on ? 1 : 0);
}

int gui_eventLogConsole_c::Event(const tk_Event& ev) {
    switch (ev.code) {
    case tk_EV_CLOSED:
        Hide();
        return 0;
    case 20704:
        buffer_->Clear();
        return 0;
    case 20705:
        Refresh();
        return 0;
    case 20706:
        // Checking the box resumes at once with a refresh; unchecking it starts the pause count at
        // 0.
        if (Checked("FID_UPDATE_CHECK_EVTLOG"))
            StartUpdating();
        else
            pause_ = 0;
        return 0;
    case 20707:
        // false: the box already shows the user's choice.
        ChangeTracingSetting(Checked("FID_TRACE_CHECK_EVTLOG"), false);
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

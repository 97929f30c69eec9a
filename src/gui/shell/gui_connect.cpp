/*
 * Owns the console's connection to the domain's agents and the windows that report on it.
 * gui_domainConnection_c is a process-wide object. It keeps the candidate agents read from the
 * sites file and runs each connection attempt through GUI_ConnectToProxiesCore, whose callbacks
 * drive the splash and connection status windows. A loss, from the disconnect callback or from an
 * intercepted error, only sets proxyDisconnectedFlag_. CheckForConnectionErrors later runs the
 * reconnect loop, unless an attempt or reconnection already runs further up the stack. The free
 * entry points forward to the object, and the special-error handling shows one broadcast window at
 * a time.
 */
#include "gui_connect.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "gui_connect_agent.h"
#include "gui_mainloop.h"
#include "gui_startup.h"
#include "gui_trace.h"
#include "gui_zem_lists.h"
#include "hc_stringette.h"
#include "mm.h"
#include "rc_util.h"
#include "tk_resources.h"
#include "tk_services.h"
#include "tk_widgets.h"
#include "tk_wm.h"
#include "upm_transport.h"

// Stays -1 until a sites read succeeds. The view setup shows it only when it is positive.
int connect_UPMport = -1;
// Holds at most 30 characters plus a terminator. Writers use snprintf, and a reset puts back
// "<None>".
char connect_currentConnectedNodeName[31] = "<None>";
int sitesFile_UPMport = -1;
// At most one broadcast window exists. showBroadcast does nothing while this is set, and the box
// clears it on close or destruction.
gui_bcastErrorBox_c* open_bcastError_boxP = nullptr;
int input_id = 0;
// Set to 1 only when AddInput gave a positive id. GUI_UnregisterProxyInput removes the watcher
// only in that case.
int close_input_id = 0;

namespace {

// Each pointer is set when its window opens and cleared by ExternalClose or the destructor. The
// setup pointer is also cleared by the close event.
gui_splashBox_c* g_splash = nullptr;
gui_connectStatusBox_c* g_status = nullptr;
gui_viewSetupBox_c* g_setup = nullptr;

// Windows of this unit stand at (300, 100) on either display size.
void placeWindow(tk_Window* w) {
    if (auto* wm = tk_WindowManager::Instance()) wm->SetPosition(w, 300, 100);
}

void flushEvents() {
    tk_WindowManager::Flush();
}

// ---- callbacks of the window-free connection core

void cbStatusOpen(void*, int mode, const char* header, const char* line1, const char* line2) {
    gui_domainConnection_c& c = gui_domainConnection_c::Instance();
    // showBroadcast shows nothing until this has been noted, so broadcast errors from before the
    // first status window are dropped.
    c.NoteStatusWindowOpened();
    // The first entry of a connection sequence closes the broadcast error window, so that the
    // errors of the new connection can be shown.
    if (open_bcastError_boxP) {
        gui_bcastErrorBox_c* box = open_bcastError_boxP;
        // The pointer is cleared before the box goes. deleteLater defers the deletion to the event
        // loop, so a box still inside its own event handling is not destroyed under it.
        open_bcastError_boxP = nullptr;
        box->Hide();
        box->deleteLater();
    }
    // FirstConnect passes mode 0, which gets the splash. Reconnection rounds pass attempt numbers
    // from 1, which get the status box with a header, and the header carries any sites notice
    // once.
    if (mode == 0)
        gui_splashBox_c::ExternalOpen(line1, line2);
    else
        gui_connectStatusBox_c::ExternalOpen(c.StatusHeader(header).c_str(), line1, line2);
}

void cbStatusUpdate(void*, const char* line1, const char* line2) {
    // The status box is preferred whenever one exists. Otherwise the splash is updated, and
    // UpdateMessage does nothing when neither is open.
    if (gui_connectStatusBox_c::Instance())
        gui_connectStatusBox_c::UpdateMessage(line1, line2);
    else
        gui_splashBox_c::UpdateMessage(line1, line2);
}

void cbStatusClose(void*) {
    if (gui_connectStatusBox_c::Instance())
        gui_connectStatusBox_c::ExternalClose();
    else
        gui_splashBox_c::ExternalClose();
}

void cbMessage(void*, const char* text) {
    GUI_ShowStartupError(text);
}

void cbAgentError(void*, const zemError* err) {
    GUI_ShowAgentError(err);
}

void cbTrace(void*, const char* text) {
    GUI_StartupTrace("%s", text);
}

// Waits while the windows stay alive (the readiness wait polls every 5 seconds).
void cbWait(void*, int ms) {
    if (!QCoreApplication::instance()) {
        // Example: ms 1500 gives 1 second and 500000000 nanoseconds.
        struct timespec ts {
            ms / 1000, long(ms % 1000) * 1000000L
        };
        nanosleep(&ts, nullptr);
        return;
    }
    // A nested event loop keeps windows painting and handling input while the core waits. That is
    // how requests and losses can arrive in the middle of an attempt.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void cbConnected(void*, int sock) {
    GUI_RegisterProxyInput(sock);
}

GUI_ConnectCallbacks callbacks() {
    // The void* argument of every callback goes unused.
    GUI_ConnectCallbacks cb;
    cb.statusOpen = cbStatusOpen;
    cb.statusUpdate = cbStatusUpdate;
    cb.statusClose = cbStatusClose;
    cb.showMessage = cbMessage;
    cb.showAgentError = cbAgentError;
    cb.trace = cbTrace;
    cb.wait = cbWait;
    cb.connected = cbConnected;
    return cb;
}

void setFieldText(tk_Window* w, const char* field, const QString& text) {
    // A missing field is skipped without any error.
    if (QObject* f = w->GetField(field)) tk_SetText(f, text);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The owner of the connection

gui_domainConnection_c& gui_domainConnection_c::Instance() {
    // The object is never deleted, so the reference stays valid during exit and static
    // destruction.
    static gui_domainConnection_c* c = new gui_domainConnection_c(); // lives as long as the process
    return *c;
}

std::vector<std::string> gui_domainConnection_c::ProxyList() const {
    std::vector<std::string> l;
    for (int i = 0; i < list_.count; i++)
        l.emplace_back(list_.array[i] ? list_.array[i] : "");
    return l;
}

int gui_domainConnection_c::SetupSites(bool duringSession) {
    GUI_ProxyCandidates cand;
    std::string message;
    // Without the proxy list option the builder gets an empty list string.
    const char* connectList =
        commandOption_proxyListStringette ? commandOption_proxyListStringette->GetString() : "";
    if (GUI_BuildProxyCandidates(connectList, commandOption_UPMport, DomainName, &cand, &message) != 0) {
        // At start-up the failure is shown and 1 returned. During a session the known list stays
        // in place, and the failure is kept only as a notice for the status header.
        if (!duringSession) {
            GUI_ShowStartupError(message);
            return 1;
        }
        // The console runs: it does not start, so the start-up preamble is left out, and the
        // list already known stays in use.
        const std::string preamble = std::string(GUI_ConnectUnableToStart) + "\n\n";
        // rfind with position 0 tests for the preamble as a prefix and strips it only there.
        std::string text = message.rfind(preamble, 0) == 0 ? message.substr(preamble.size()) : message;
        text += "\n(trying the nodes already known)";
        // The notice is marked unshown only when its text changes, so the same failure repeated
        // over several rounds is shown once.
        if (text != sitesNotice_) {
            sitesNotice_ = text;
            sitesNoticeShown_ = false;
        }
        GUI_StartupTrace("TRACE: sites file not read again: %s\n", text.c_str());
        return 1;
    }
    if (attemptInProgress_) { // never replaced under an attempt (callers re-read between attempts)
        // The new candidates are freed because they are not adopted.
        GUI_FreeProxyCandidates(&cand);
        return 0;
    }
    GUI_FreeProxyCandidates(&list_);
    // list_ takes over cand's storage, which is why cand is not freed on this path.
    list_ = cand;
    sitesNotice_.clear();
    sitesNoticeShown_ = false;
    // Both ports come from the same sites read. GUI_ResetConnectState sets both back to -1.
    connect_UPMport = cand.port;
    sitesFile_UPMport = cand.port;
    return 0;
}

std::string gui_domainConnection_c::StatusHeader(const char* header) {
    std::string h = header ? header : "";
    if (!sitesNotice_.empty() && !sitesNoticeShown_) {
        // The notice goes under the header at most once until the next change of its text.
        h += "\n" + sitesNotice_;
        sitesNoticeShown_ = true;
    }
    return h;
}

int gui_domainConnection_c::ConnectToProxies(int mode, char** array, int count, int timeoutMs) {
    // The attempt walks its own copy of the entries.
    std::vector<std::string> names;
    for (int i = 0; i < count && array; i++)
        names.emplace_back(array[i] ? array[i] : "");
    // walk points into the strings of names, which stay valid because names does not change after
    // this loop.
    std::vector<char*> walk;
    for (std::string& n : names)
        walk.push_back(n.data());

    // Both flags describe only the attempt that follows.
    either_status_box_open_flag_ = false;
    lastAttemptEndsProgram_ = false;
    GUI_ConnectParams p;
    p.mode = mode;
    p.timeoutMs = timeoutMs;
    p.domain = DomainName;
    p.lostNode = connect_currentConnectedNodeName;
    GUI_ConnectResult r;
    // While set, SetupSites keeps the list and CheckForConnectionErrors does not reconnect, even
    // if a nested event loop in a callback calls them.
    attemptInProgress_ = true;
    int ok = GUI_ConnectToProxiesCore(p, walk.data(), int(walk.size()), callbacks(), &r);
    attemptInProgress_ = false;
    if (!ok) {
        // A socket registered for a failed attempt (agent gone during the readiness wait).
        if (!UPM_isProxyConnected()) GUI_UnregisterProxyInput();
        // Only a GUI_CONNECT_EXIT outcome makes the callers exit instead of reporting failure or
        // asking again.
        lastAttemptEndsProgram_ = r.outcome == GUI_CONNECT_EXIT;
        return 0;
    }
    // Keeps the entry as listed, which reconnectRound later moves to the end. The connected name
    // is used when the index is outside the copied entries.
    currentEntry_ = r.connectedIndex >= 0 && r.connectedIndex < int(names.size())
                        ? names[size_t(r.connectedIndex)]
                        : r.connectedName;
    snprintf(connect_currentConnectedNodeName, sizeof connect_currentConnectedNodeName, "%s",
             r.connectedName);
    // An open view setup window is refreshed so it shows the new agent.
    if (g_setup) g_setup->Refresh();
    GUI_NotifyMainWindowConnected();
    return 1;
}

int gui_domainConnection_c::FirstConnect(char** array, int count, int timeoutMs) {
    if (ConnectToProxies(0, array, count, timeoutMs)) return 1;
    // An attempt that ends the program asks for exit with no error text.
    if (lastAttemptEndsProgram_) {
        GUI_RequestExit(0);
        return 0;
    }
    // Otherwise no agent answered, and the start-up error names the domain and port.
    GUI_ShowStartupError(GUI_NoActiveAgentsText(DomainName, connect_UPMport));
    return 0;
}

void gui_domainConnection_c::ProxyDisconnected() {
    GUI_StartupTrace("TRACE: GUI_proxyDisconnectCallback\n");
    proxyDisconnectedFlag_ = true;
    GUI_ZEM_ForgetRuleSummaries(); // notices are missed until the windows read again
    GUI_UnregisterProxyInput();
    // A loss seen by the pump reconnects at once. A loss inside a window's request is left to the
    // next timer tick: reconnecting (and rebuilding every window) inside that request would
    // re-enter the window, and its caller, seeing the lost connection in the request's errors,
    // would have the console reconnect a second time.
    if (pumping_) CheckForConnectionErrors();
}

void gui_domainConnection_c::Pump() {
    // Only the outermost call clears pumping_, so a nested pump leaves ProxyDisconnected seeing
    // the outer pump still running. Errors of UPM_execute are dropped in scratch.
    const bool outer = !pumping_;
    pumping_ = true;
    zemError scratch;
    UPM_execute(&scratch);
    if (outer) pumping_ = false;
}

void gui_domainConnection_c::ConnectionLost() {
    // Nothing is reconnected or unregistered here. The next CheckForConnectionErrors handles it.
    proxyDisconnectedFlag_ = true;
    GUI_ZEM_ForgetRuleSummaries();
}

void gui_domainConnection_c::CheckForConnectionErrors() {
    if (!proxyDisconnectedFlag_) return;
    // A reconnection (or any attempt) already runs further up this stack, suspended in a nested
    // event loop: it sees the flag when it gets back. The sites file is read between its
    // attempts, never under one.
    if (reconnectionInProgressFlag_ || attemptInProgress_) return;
    reconnect();
}

void gui_domainConnection_c::reconnect() {
    reconnectionInProgressFlag_ = true;
    GUI_ZEM_ForgetRuleSummaries();
    // Each pass drops the old socket, runs one reconnection round and rebuilds every window.
    for (;;) {
        // A loss seen in an agent's answer leaves the socket open: drop it (without the handler)
        // so that connecting again is possible.
        GUI_UnregisterProxyInput();
        if (UPM_isProxyConnected()) UPM_disconnectProxy(0);
        tk_Beep();
        // False means the console is exiting, so the loop stops without rebuilding any window.
        if (!reconnectRound()) {
            reconnectionInProgressFlag_ = false;
            return;
        }
        tk_Beep();
        tk_Beep();
        // The flag is cleared before the windows rebuild: a loss during their requests sets it
        // again and is seen below.
        proxyDisconnectedFlag_ = false;
        GUI_NotifyAllWindowsReconnected();
        // The loop ends only when no new loss came during the rebuild and the agent is still
        // connected.
        if (!proxyDisconnectedFlag_ && UPM_isProxyConnected()) break;
        proxyDisconnectedFlag_ = true; // lost again: another reconnection, this node last
    }
    reconnectionInProgressFlag_ = false;
}

bool gui_domainConnection_c::reconnectRound() {
    // Taken before the attempts because a successful ConnectToProxies replaces currentEntry_.
    const std::string lost = currentEntry_;
    for (int attempt = 1;; attempt++) {
        // Between attempts the sites file is read again (the list known so far when it cannot
        // be), and the lost node goes last in whatever was read.
        if (!gui_no_agent_mode_flag) SetupSites(true);
        GUI_MoveProxyEntryToEnd(list_.array, list_.count, lost.c_str());
        if (ConnectToProxies(attempt, list_.array, list_.count, connect_timeoutMS)) return true;
        if (lastAttemptEndsProgram_) {
            clean_up();
            GUI_RequestExit(0);
            return false;
        }
        tk_Beep();
        // Yes is the default, and a No ends the console through clean_up and an exit request.
        tk_Answer a =
            tk_Ask(GUI_MainWindowAsOwner(), "Console",
                   QString::fromStdString(GUI_ReconnectQuestionText(DomainName, time(nullptr))),
                   tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question, tk_Answer::Yes); // No ends the console
        if (a != tk_Answer::Yes) {
            clean_up();
            GUI_RequestExit(0);
            return false;
        }
    }
}

void gui_domainConnection_c::Reset() {
    // Frees the candidate list and clears every flag, so the next connection starts like the first
    // one.
    GUI_FreeProxyCandidates(&list_);
    currentEntry_.clear();
    sitesNotice_.clear();
    sitesNoticeShown_ = false;
    proxyDisconnectedFlag_ = false;
    reconnectionInProgressFlag_ = false;
    attemptInProgress_ = false;
    either_status_box_open_flag_ = false;
    lastAttemptEndsProgram_ = false;
    pumping_ = false;
}

// ---------------------------------------------------------------------------------------------
// Entry points

int setup_sites() {
    return gui_domainConnection_c::Instance().SetupSites(false);
}

int ConnectToProxies(int mode, char** array, int count, int timeoutMs) {
    return gui_domainConnection_c::Instance().ConnectToProxies(mode, array, count, timeoutMs);
}

int GUI_firstConnectToDomain(char** array, int count, int timeoutMs) {
    return gui_domainConnection_c::Instance().FirstConnect(array, count, timeoutMs);
}

void GUI_proxyDisconnectCallback(const char*) {
    gui_domainConnection_c::Instance().ProxyDisconnected();
}

void GUI_checkForConnectionErrors() {
    gui_domainConnection_c::Instance().CheckForConnectionErrors();
}

void GUI_PumpAgentTraffic() {
    gui_domainConnection_c::Instance().Pump();
}

namespace {
// Messages that a request took off the socket together with its reply wait in the library's queue,
// where the socket watcher cannot see them: the pump runs for them as soon as the event loop is
// back, not at the next tick. One run is posted at a time.
bool pumpPosted = false;
void postPump() {
    // A run already posted and not yet started is enough, and without a Qt application nothing is
    // posted.
    if (pumpPosted || !QCoreApplication::instance()) return;
    pumpPosted = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            pumpPosted = false;
            // The posted run pumps only when the console is initialised, in agent mode and
            // connected at the time it runs.
            if (gui_init_flag && !gui_no_agent_mode_flag && UPM_isProxyConnected()) GUI_PumpAgentTraffic();
        },
        Qt::QueuedConnection);
}
} // namespace

void GUI_RegisterProxyInput(int sock) {
    // Any earlier watcher is removed first, so at most one socket is watched.
    GUI_UnregisterProxyInput();
    auto* wm = tk_WindowManager::Instance();
    if (!wm || sock < 0) return;
    // The library calls postPump when messages wait in its queue.
    UPM_setAsyncPendingHook(postPump);
    input_id = wm->AddInput(sock, handle_async);
    close_input_id = input_id > 0 ? 1 : 0;
}

void GUI_UnregisterProxyInput() {
    if (close_input_id && input_id > 0)
        if (auto* wm = tk_WindowManager::Instance()) wm->RemoveInput(input_id);
    input_id = 0;
    close_input_id = 0;
}

// ---------------------------------------------------------------------------------------------
// Special errors

namespace {

void showBroadcast(const std::string& text) {
    // Shown only when no broadcast window is open and a status window has been opened at some
    // point.
    if (open_bcastError_boxP || !gui_domainConnection_c::Instance().StatusWindowOpened()) return;
    open_bcastError_boxP = new gui_bcastErrorBox_c(text);
    open_bcastError_boxP->Show();
}

// The mismatch message tells the operator that the details are in "zr_mismatch.err".
void writeMismatchFile(const zemError* err) {
    // If the log file cannot be opened, nothing is written.
    FILE* f = rc_OpenLogFile("zr_mismatch.err");
    if (!f) return;
    time_t now = time(nullptr);
    char stamp[32] = "";
    struct tm tmv;
    // asctime_r ends its text with a newline, so the format has none after the stamp. If
    // localtime_r fails, the stamp stays empty.
    if (localtime_r(&now, &tmv)) asctime_r(&tmv, stamp);
    fprintf(f, "Timestamp: %sDomain: %s\nAgent: %s\n", stamp, DomainName, connect_currentConnectedNodeName);
    // Example: with count above ZEM_MAX_ERRORS only the stored entries are written. The precisions
    // bound text and location, which need not be terminated.
    int stored = err->count < ZEM_MAX_ERRORS ? err->count : ZEM_MAX_ERRORS;
    for (int i = 0; i < stored; i++) {
        const zemErrorCode& e = err->entries[i];
        fprintf(f, "[%d] kind %d code %d: %.*s (%.*s)\n", i + 1, int(e.kind), int(e.code), ZEM_ERRTEXT_LEN,
                e.text, ZEM_ERRLOC_LEN, e.location);
    }
    fclose(f);
}

} // namespace

int GUI_InterceptSpecialZEMErrors(const zemError* err) {
    return GUI_InterceptSpecialZEMErrors(err, nullptr);
}

int GUI_InterceptSpecialZEMErrors(const zemError* err, UIConv_ErrorLine_c* errorLine) {
    GUI_SpecialError kind = GUI_ClassifySpecialZEMError(err);
    switch (kind) {
    case GUI_SPECIAL_NONE:
        return 0;
    case GUI_SPECIAL_LOST:
        // A lost connection is only flagged here, and callers still get 1 as handled.
        gui_domainConnection_c::Instance().ConnectionLost();
        return 1;
    case GUI_SPECIAL_ACCESS:
        // With an error line, an access error shows there in its error-line wording. Without one
        // it goes to the broadcast window.
        if (errorLine) {
            GUI_ShowOnErrorLine(errorLine, GUI_SpecialZEMErrorText(kind, DomainName, true));
            return 1;
        }
        showBroadcast(GUI_SpecialZEMErrorText(kind, DomainName, false));
        return 1;
    case GUI_SPECIAL_MISMATCH:
        // A mismatch writes its details to the log before the broadcast text.
        writeMismatchFile(err);
        showBroadcast(GUI_SpecialZEMErrorText(kind, DomainName, false));
        return 1;
    case GUI_SPECIAL_BROADCAST:
    case GUI_SPECIAL_NO_CONTACT:
        showBroadcast(GUI_SpecialZEMErrorText(kind, DomainName, false));
        return 1;
    }
    // Reached only for a value outside the listed kinds.
    return 0;
}

void GUI_SetAsyncRuleTraceNotification(int on) {
    zemError err;
    // The overload with a bool and an error record does the request. Its failure opens the agent
    // error box.
    if (GUI_SetAsyncRuleTraceNotification(on != 0, &err) != 0) GUI_ShowAgentError(&err);
}

void GUI_ResetConnectState() {
    GUI_UnregisterProxyInput();
    gui_domainConnection_c::Instance().Reset();
    connect_UPMport = -1;
    sitesFile_UPMport = -1;
    snprintf(connect_currentConnectedNodeName, sizeof connect_currentConnectedNodeName, "<None>");
    // The destructor would clear the pointer too, but it is cleared here after the delete as well.
    delete open_bcastError_boxP;
    open_bcastError_boxP = nullptr;
    gui_splashBox_c::ExternalClose();
    gui_connectStatusBox_c::ExternalClose();
    delete g_setup;
    g_setup = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Splash window

gui_splashBox_c::gui_splashBox_c() : tk_Window(QStringLiteral("BID_SPLASH")) {
    SetTitle(QString::fromUtf8(product_name));
    setFieldText(this, "FID_VERSION_PROMPT_SPLASH", QString::fromLatin1(GUI_VERSION_TEXT));
    // The bitmap is set only when the field exists.
    if (QObject* f = GetField("FIELD_55")) tk_SetBitmap(f, QString::fromUtf8(splash_bitmap_name));
    GetField("FID_INNER_GROUP_SPLASH");
    placeWindow(this);
}

gui_splashBox_c::~gui_splashBox_c() {
    if (g_splash == this) g_splash = nullptr;
}

gui_splashBox_c* gui_splashBox_c::Instance() {
    return g_splash;
}

void gui_splashBox_c::SetTexts(const char* text1, const char* text2) {
    setFieldText(this, "FID_CONNECTING_PROMPT1_SPLASH", QString::fromUtf8(text1 ? text1 : ""));
    setFieldText(this, "FID_CONNECTING_PROMPT2_SPLASH", QString::fromUtf8(text2 ? text2 : ""));
}

void gui_splashBox_c::ExternalOpen(const char* text1, const char* text2) {
    // A splash that is already open is reused with new texts.
    if (!g_splash) g_splash = new gui_splashBox_c();
    g_splash->SetTexts(text1, text2);
    g_splash->Show();
    // Pending window events are flushed after each change, here and in the other open and update
    // calls.
    flushEvents();
}

void gui_splashBox_c::UpdateMessage(const char* text1, const char* text2) {
    if (!g_splash) return;
    g_splash->SetTexts(text1, text2);
    flushEvents();
}

void gui_splashBox_c::ExternalClose() {
    if (!g_splash) return;
    gui_splashBox_c* s = g_splash;
    // The pointer is cleared before the delete, so Instance() returns null from here on.
    g_splash = nullptr;
    s->Hide();
    delete s;
}

// ---------------------------------------------------------------------------------------------
// Connection status window

gui_connectStatusBox_c::gui_connectStatusBox_c() : tk_Window(QStringLiteral("BID_CONNECT_STATUS")) {
    SetTitle(QStringLiteral("%1 Connection Status").arg(QString::fromUtf8(product_name)));
    placeWindow(this);
}

gui_connectStatusBox_c::~gui_connectStatusBox_c() {
    if (g_status == this) g_status = nullptr;
}

gui_connectStatusBox_c* gui_connectStatusBox_c::Instance() {
    return g_status;
}

void gui_connectStatusBox_c::ExternalOpen(const char* header, const char* line1, const char* line2) {
    if (!g_status) g_status = new gui_connectStatusBox_c();
    setFieldText(g_status, "FID_HEADER_PROMPT1_STATUS", QString::fromUtf8(header ? header : ""));
    setFieldText(g_status, "FID_CONNECTING_PROMPT1_STATUS", QString::fromUtf8(line1 ? line1 : ""));
    setFieldText(g_status, "FID_CONNECTING_PROMPT2_STATUS", QString::fromUtf8(line2 ? line2 : ""));
    g_status->Show();
    flushEvents();
}

void gui_connectStatusBox_c::UpdateMessage(const char* line1, const char* line2) {
    if (!g_status) return;
    setFieldText(g_status, "FID_CONNECTING_PROMPT1_STATUS", QString::fromUtf8(line1 ? line1 : ""));
    setFieldText(g_status, "FID_CONNECTING_PROMPT2_STATUS", QString::fromUtf8(line2 ? line2 : ""));
    flushEvents();
}

void gui_connectStatusBox_c::ExternalClose() {
    if (!g_status) return;
    gui_connectStatusBox_c* s = g_status;
    g_status = nullptr;
    s->Hide();
    delete s;
}

// ---------------------------------------------------------------------------------------------
// Broadcast error window

gui_bcastErrorBox_c::gui_bcastErrorBox_c(const std::string& text)
    : tk_Window(QStringLiteral("BID_BCAST_ERROR")) {
    SetTitle(QStringLiteral("%1 Console Error").arg(QString::fromUtf8(product_name)));
    if (QObject* f = GetField("FID_MESSAGE_TEXT_BCAST_ERROR")) tk_SetText(f, QString::fromStdString(text));
    placeWindow(this);
}

gui_bcastErrorBox_c::~gui_bcastErrorBox_c() {
    if (open_bcastError_boxP == this) open_bcastError_boxP = nullptr;
}

int gui_bcastErrorBox_c::Event(const tk_Event& ev) {
    if (ev.code == tk_EV_CLOSED) {
        // The pointer is cleared before Close, so the next broadcast error can open a new window.
        if (open_bcastError_boxP == this) open_bcastError_boxP = nullptr;
        Close();
        return 0;
    }
    return tk_Window::Event(ev);
}

QString gui_bcastErrorBox_c::Text() const {
    return FieldText(QStringLiteral("FID_MESSAGE_TEXT_BCAST_ERROR"));
}

// ---------------------------------------------------------------------------------------------
// View setup window

gui_viewSetupBox_c::gui_viewSetupBox_c() : tk_Window(QStringLiteral("BID_SETUP")) {
    SetTitle(QStringLiteral("%1 View Setup").arg(QString::fromUtf8(product_name)));
    // The constructor fills the fields once, and ExternalOpen and a successful connection refill
    // them.
    Refresh();
    placeWindow(this);
}

void gui_viewSetupBox_c::Refresh() {
    setFieldText(this, "FIELD_13", QString::fromLatin1(GUI_ConsoleDirVarName()));
    setFieldText(this, "FIELD_15", QString::fromLatin1(GUI_DirVarName()));
    setFieldText(this, "FID_SETUP_DYNLABEL_CONSOLE_DIR", QString::fromUtf8(setup_ZR_CONSOLE_DIR));
    setFieldText(this, "FID_SETUP_DYNLABEL_AM_DIR", QString::fromUtf8(setup_ZR_DIR));
    setFieldText(this, "FID_SETUP_DYNLABEL_DOMAIN", QString::fromUtf8(DomainName));
    setFieldText(this, "FID_SETUP_DYNLABEL_AGENT", QString::fromUtf8(connect_currentConnectedNodeName));
    // Example: a connected port of -1 with option 5000 shows "5000". When neither is positive, the
    // field is blank.
    int port = connect_UPMport > 0 ? connect_UPMport : commandOption_UPMport;
    setFieldText(this, "FID_SETUP_DYNLABEL_PORT", port > 0 ? QString::number(port) : QString());
}

int gui_viewSetupBox_c::Event(const tk_Event& ev) {
    if (ev.code == tk_EV_CLOSED && g_setup == this) g_setup = nullptr; // a new one opens from now on
    return tk_Window::Event(ev);
}

gui_viewSetupBox_c::~gui_viewSetupBox_c() {
    if (g_setup == this) g_setup = nullptr;
}

gui_viewSetupBox_c* gui_viewSetupBox_c::Instance() {
    return g_setup;
}

gui_viewSetupBox_c* gui_viewSetupBox_c::ExternalOpen() {
    // An open window is refreshed and shown again instead of being recreated.
    if (g_setup)
        g_setup->Refresh();
    else
        g_setup = new gui_viewSetupBox_c();
    g_setup->Show();
    return g_setup;
}

// The console's domain connection: the candidate proxies, the first connection under the splash
// window, the status window during reconnection, loss detection and the reconnection loop, the
// special agent errors and the broadcast error window, and the rule-trace switch.
#pragma once

#include "tk_window.h"

#include "gui_connect_core.h"
#include "zem_error.h"

#include <string>
#include <vector>

class UIConv_ErrorLine_c;

extern int connect_UPMport;
extern char connect_currentConnectedNodeName[31];
extern int sitesFile_UPMport;
class gui_bcastErrorBox_c;
extern gui_bcastErrorBox_c* open_bcastError_boxP;
extern int input_id;
extern int close_input_id;

// The one owner of the domain connection's state: the candidate proxies, the entry in use, the
// attempt in progress, the disconnected and reconnecting flags. Nothing else writes them. An
// attempt walks its own copy of the list, and the list is re-read only between attempts, so
// nothing that runs in a nested event loop during an attempt (the readiness wait, a status window
// flush, a modal question) can free or reorder what the attempt walks.
class gui_domainConnection_c {
public:
    static gui_domainConnection_c& Instance();

    // setup_sites: the candidates from -connect or the sites file. At start-up a failure is shown
    // in a modal window and returns 1; during a session (reconnection) the list already known is
    // kept and the failure is reported once, on the connection status window.
    int SetupSites(bool duringSession);
    int FirstConnect(char** array, int count, int timeoutMs);
    int ConnectToProxies(int mode, char** array, int count, int timeoutMs);
    void ProxyDisconnected();
    void CheckForConnectionErrors();
    // Runs the asynchronous pump (the socket's input callback and the timer use it).
    void Pump();
    // A lost connection seen in an agent's answer: the next check reconnects.
    void ConnectionLost();

    bool Disconnected() const { return proxyDisconnectedFlag_; }
    bool Reconnecting() const { return reconnectionInProgressFlag_; }
    bool AttemptInProgress() const { return attemptInProgress_; }
    // A splash or status window has been opened by the current connection attempt.
    bool StatusWindowOpened() const { return either_status_box_open_flag_; }
    char** ProxyArray() const { return list_.array; }
    int ProxyCount() const { return list_.count; }
    std::vector<std::string> ProxyList() const;
    // The whole entry of the proxy in use (connect_currentConnectedNodeName shows 30 characters).
    const std::string& CurrentEntry() const { return currentEntry_; }
    // The last session re-read of the sites file failed with this text (empty when it did not).
    const std::string& SitesNotice() const { return sitesNotice_; }
    void Reset();

    // The status window opens (called by the attempt): the header, with a sites file failure of
    // this reconnection added to it once.
    std::string StatusHeader(const char* header);
    void NoteStatusWindowOpened() { either_status_box_open_flag_ = true; }

private:
    gui_domainConnection_c() = default;
    void reconnect();
    bool reconnectRound(); // attempts until connected (true) or the program ends (false)

    GUI_ProxyCandidates list_;
    std::string currentEntry_;
    std::string sitesNotice_;
    bool sitesNoticeShown_ = false;
    bool proxyDisconnectedFlag_ = false;
    bool reconnectionInProgressFlag_ = false;
    bool attemptInProgress_ = false;
    bool either_status_box_open_flag_ = false;
    bool lastAttemptEndsProgram_ = false;
    bool pumping_ = false;
};

// The entry points of the connection, each handed to the owner above.
// Builds the candidate list from -connect or the sites file. 0, or 1 after showing the failure.
int setup_sites();
// 1 when connected; 0 after the failure was shown.
int GUI_firstConnectToDomain(char** array, int count, int timeoutMs);
// mode 0 first connection, 1 first reconnection attempt, 2 and more later ones. 1 when connected
// and ready.
int ConnectToProxies(int mode, char** array, int count, int timeoutMs);

void GUI_proxyDisconnectCallback(const char* proxyName);
void GUI_checkForConnectionErrors();
// The asynchronous pump of the event loop (UPM_execute with a scratch error record).
void GUI_PumpAgentTraffic();
// Registers / removes the proxy socket's input callback.
void GUI_RegisterProxyInput(int sock);
void GUI_UnregisterProxyInput();

// 1 when the newest error is one of the special cases (and has been dealt with), 0 otherwise.
int GUI_InterceptSpecialZEMErrors(const zemError* err);
int GUI_InterceptSpecialZEMErrors(const zemError* err, UIConv_ErrorLine_c* errorLine);

// Switches rule trace messages on or off at the agent; a failure goes to the agent error box.
void GUI_SetAsyncRuleTraceNotification(int on);

// Forgets the connection state (a later start-up in the same process).
void GUI_ResetConnectState();

// The splash window of start-up (single instance).
class gui_splashBox_c : public tk_Window {
public:
    static void ExternalOpen(const char* text1, const char* text2);
    static void UpdateMessage(const char* text1, const char* text2);
    static void ExternalClose();
    static gui_splashBox_c* Instance();

private:
    gui_splashBox_c();
    ~gui_splashBox_c() override;
    void SetTexts(const char* text1, const char* text2);
};

// The connection status window of a reconnection (single instance).
class gui_connectStatusBox_c : public tk_Window {
public:
    static void ExternalOpen(const char* header, const char* line1, const char* line2);
    static void UpdateMessage(const char* line1, const char* line2);
    static void ExternalClose();
    static gui_connectStatusBox_c* Instance();

private:
    gui_connectStatusBox_c();
    ~gui_connectStatusBox_c() override;
};

// The one window for errors of domain-wide requests and other special agent errors.
class gui_bcastErrorBox_c : public tk_Window {
public:
    explicit gui_bcastErrorBox_c(const std::string& text);
    ~gui_bcastErrorBox_c() override;
    int Event(const tk_Event& ev) override;
    QString Text() const;
};

// The view setup window: directories, domain, agent and port in use (single instance).
class gui_viewSetupBox_c : public tk_Window {
public:
    static gui_viewSetupBox_c* ExternalOpen();
    static gui_viewSetupBox_c* Instance();
    ~gui_viewSetupBox_c() override;
    int Event(const tk_Event& ev) override;
    // Shows the current settings (the agent in use changes on reconnection).
    void Refresh();

private:
    gui_viewSetupBox_c();
};

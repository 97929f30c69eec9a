// The console's domain connection: the candidate proxies, the first connection under the splash
// window, the status window during reconnection, loss detection and the reconnection loop, the
// special agent errors and the broadcast error window, and the rule-trace switch.
#pragma once

#include "tk_window.h"

#include "gui_connect_core.h"
#include "zem_error.h"

class UIConv_ErrorLine_c;

extern char** connect_proxyArrayMMP;
extern int connect_proxyArrayCount;
extern int connect_UPMport;
extern char connect_currentConnectedNodeName[31];
extern int sitesFile_UPMport;
extern int proxyDisconnectedFlag;
extern int reconnectionInProgressFlag;
extern int either_status_box_open_flag;
class gui_bcastErrorBox_c;
extern gui_bcastErrorBox_c* open_bcastError_boxP;
extern int input_id;
extern int close_input_id;

// Builds the candidate list from -connect or the sites file. 0, or 1 after showing the failure.
int setup_sites();
// 1 when connected; 0 after the failure was shown.
int GUI_firstConnectToDomain(char** array, int count, int timeoutMs);
// mode 0 first connection, 1 first reconnection attempt, 2 and more later ones. 1 when connected
// and ready.
int ConnectToProxies(int mode, char** array, int count, int timeoutMs);

void GUI_proxyDisconnectCallback(const char* proxyName);
void GUI_checkForConnectionErrors();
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

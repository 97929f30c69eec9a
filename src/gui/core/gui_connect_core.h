// The window-free core of the domain connection: the candidate proxies (a -connect list or the
// sites file), connecting to each in turn with the time-out, the agent's readiness wait, the
// asynchronous-delivery settings, and the words for every failure and for the special agent
// errors. The console drives it with its splash and status windows; zrctl with its standard error.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "zem_error.h"

// Classes of asynchronous messages requested from the agent; bit value 16 asks for rule traces.
inline constexpr int32_t GUI_ASYNC_MASK_INITIAL = 463;
inline constexpr int32_t GUI_ASYNC_RULE_TRACE_BIT = 16;
inline constexpr int32_t GUI_ASYNC_VALUE = 1000000;
inline constexpr int GUI_CONNECT_TIMEOUT_MS_DEFAULT = 10000;
inline constexpr int GUI_READINESS_POLL_MS = 5000;
// Entries are kept and shown with up to 30 characters.
inline constexpr size_t GUI_CONNECT_NAME_LEN = 30;

// The text that opens every message of a failed start-up.
extern const char* const GUI_ConnectUnableToStart; // "Unable to start the Management Console."

// ---------------------------------------------------------------------------------------------
// Candidate proxies

struct GUI_ProxyCandidates {
    int count = 0;
    char** array = nullptr; // UPM_parseProxyList's array (release with GUI_FreeProxyCandidates)
    int port = -1;
};

// With a non-empty connectList the candidates are that text; otherwise the sites file of ZR_DIR and
// ZR_DOMAIN is read. The list is split and ordered by UPM_parseProxyList. The port is portOption
// when it is above 0, else the sites file's; it is stored in UPM_port. Returns 0, or 1 with the
// words to show in *message (the sites file errors and the missing port).
int GUI_BuildProxyCandidates(const char* connectList, int portOption, const char* domain,
                             GUI_ProxyCandidates* out, std::string* message);
void GUI_FreeProxyCandidates(GUI_ProxyCandidates* c);

// Moves the entry equal to name to the end of the list, the others keeping their order (the lost
// node is tried last on reconnection). name may also be an entry as it is kept for display (cut
// to 30 characters): an entry whose first 30 characters are name then matches. Nothing moves when
// no entry matches.
void GUI_MoveProxyEntryToEnd(char** array, int count, const char* name);

// ---------------------------------------------------------------------------------------------
// Connecting

// What the caller shows. Every member may be null.
struct GUI_ConnectCallbacks {
    void* ctx = nullptr;
    // The splash window (mode 0) or the status window (header given) opens with two lines.
    void (*statusOpen)(void* ctx, int mode, const char* header, const char* line1, const char* line2) = nullptr;
    void (*statusUpdate)(void* ctx, const char* line1, const char* line2) = nullptr;
    void (*statusClose)(void* ctx) = nullptr;
    // A modal message titled "Management Console Error"; lines are separated by "\n".
    void (*showMessage)(void* ctx, const char* text) = nullptr;
    // The standard agent-error display of an error record.
    void (*showAgentError)(void* ctx, const zemError* err) = nullptr;
    // "TRACE: " lines, each ending with its own newline.
    void (*trace)(void* ctx, const char* text) = nullptr;
    // Waits between readiness polls (the console keeps its windows alive meanwhile); null sleeps.
    void (*wait)(void* ctx, int ms) = nullptr;
    // The proxy socket is connected: register it for readable input.
    void (*connected)(void* ctx, int sock) = nullptr;
};

enum GUI_ConnectOutcome : int32_t {
    GUI_CONNECT_CONNECTED = 0,
    GUI_CONNECT_NO_PROXY = 1,   // every entry was tried and none answered (or the list was empty)
    GUI_CONNECT_STOPPED = 2,    // a failure that stops this attempt; its message has been shown
    GUI_CONNECT_EXIT = 3,       // the agent refused this console (version, access); the program ends
};

struct GUI_ConnectResult {
    GUI_ConnectOutcome outcome = GUI_CONNECT_NO_PROXY;
    int32_t code = 0;                             // newest error code of the last failure
    char connectedName[GUI_CONNECT_NAME_LEN + 1] = {}; // the entry in use, up to 30 characters
    int connectedIndex = -1;                           // its index in the array walked
    zemError err{};                               // the errors of the last failure
};

struct GUI_ConnectParams {
    int mode = 0;            // 0 first connection, 1 first reconnection attempt, 2 and more later ones
    int timeoutMs = GUI_CONNECT_TIMEOUT_MS_DEFAULT;
    const char* domain = "";
    const char* lostNode = ""; // the header of mode 1 names it
    int32_t asyncMask = -1; // -1: the current mask (GUI_GetAsyncInfoBitmask)
    int readinessPollMs = GUI_READINESS_POLL_MS;
};

// Tries the entries in order (an entry is a node name, or a node name, ":" and the address to
// connect to). Returns 1 when connected, the agent ready and the asynchronous settings accepted;
// 0 otherwise with the outcome in *result. The status window is closed on every path except a
// successful first connection (mode 0), which leaves the splash window to start-up.
int GUI_ConnectToProxiesCore(const GUI_ConnectParams& params, char** array, int count,
                             const GUI_ConnectCallbacks& cb, GUI_ConnectResult* result);

// "Could not find any active Primary Agents for\ndomain \"%s\".  (Using port %d)."
std::string GUI_NoActiveAgentsText(const char* domain, int port);

// The question asked after a failed reconnection, for the given local time.
std::string GUI_ReconnectQuestionText(const char* domain, time_t now);

// ---------------------------------------------------------------------------------------------
// Special agent errors, judged on the newest entry of an error record

enum GUI_SpecialError : int32_t {
    GUI_SPECIAL_NONE = 0,
    GUI_SPECIAL_BROADCAST,   // kind 3: a request to every agent of the domain failed
    GUI_SPECIAL_LOST,        // the connection is lost (13012, 13016, 13017, 13018, 13019, 13025)
    GUI_SPECIAL_NO_CONTACT,  // 15007, 7001
    GUI_SPECIAL_ACCESS,      // 8006
    GUI_SPECIAL_MISMATCH,    // 15009: replicated database inconsistency
};

GUI_SpecialError GUI_ClassifySpecialZEMError(const zemError* err);

// The words shown for a special error (empty for none and for a lost connection, which shows
// nothing). 8006 has a one-line form for a window's message line and a form for the broadcast
// error window.
std::string GUI_SpecialZEMErrorText(GUI_SpecialError kind, const char* domain, bool forErrorLine);

// ---------------------------------------------------------------------------------------------
// Asynchronous-delivery settings

// The mask of the current connection (initially 463).
int32_t GUI_GetAsyncInfoBitmask();
// Sets or clears the rule-trace bit; when it changed and a proxy is connected the new mask is sent
// with UPM_setAsyncInfo. 0, or 1 with the reasons in err (the bit keeps its new value).
int GUI_SetAsyncRuleTraceNotification(bool on, zemError* err);
bool GUI_GetAsyncRuleTraceNotification();

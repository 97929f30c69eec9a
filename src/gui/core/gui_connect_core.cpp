// The domain connection without windows: candidates, ordering, connecting in turn, the readiness
// wait, the asynchronous settings and the words for each failure.
#include "gui_connect_core.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mm.h"
#include "rc_sites.h"
#include "upm_transport.h"

// Every start-up failure message begins with this sentence; startupMessage adds an empty line and
// then the specific text.
const char* const GUI_ConnectUnableToStart = "Unable to start the Management Console.";

namespace {

// The asynchronous mask shared by the connection code and the rule-trace switch.
// GUI_ConnectToProxiesCore stores a mask only after UPM_setAsyncInfo accepted it.
// GUI_SetAsyncRuleTraceNotification stores its mask before sending it, so a later connection with
// asyncMask -1 sends that value.
int32_t g_asyncInfoBitmask = GUI_ASYNC_MASK_INITIAL;

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats into a 1024-byte buffer; vsnprintf stops at 1023 characters, so longer text comes back
// cut short but still terminated.
std::string format(const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// A start-up failure: the opening sentence, an empty line, then the text.
std::string startupMessage(const std::string& text) {
    return std::string(GUI_ConnectUnableToStart) + "\n\n" + text;
}

// The first n characters of an entry.
std::string cut(const char* s, size_t n) {
    // A null entry counts as empty, so callers can pass array slots unchecked.
    std::string r = s ? s : "";
    if (r.size() > n) r.resize(n);
    return r;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Candidates

int GUI_BuildProxyCandidates(const char* connectList, int portOption, const char* domain,
                             GUI_ProxyCandidates* out, std::string* message) {
    // Releases whatever out already holds, so a reused candidates struct never keeps its previous
    // array or port.
    GUI_FreeProxyCandidates(out);
    if (!domain) domain = "";
    std::string list;
    int sitesPort = -1;
    // A non-empty connect list skips the sites file entirely; sitesPort then stays -1, so such a
    // list only works when portOption is above 0.
    if (connectList && connectList[0]) {
        list = connectList;
    } else {
        int count = 0, localIndex = -1;
        char* addressList = nullptr;
        char* proxyList = nullptr;
        zemError err;
        zem_clearError(&err);
        if (rc_GetSitesInfo(&count, &localIndex, &sitesPort, &addressList, &proxyList, &err) != 0) {
            int32_t code = zem_newestCode(&err);
            std::string text;
            if (code == 15015) {
                text = "Sites file could not be opened.";
            } else if (code == 15016) {
                const char* why = "Error parsing the sites file";
                // The count is clamped to the stored entries. With at least two stored, the
                // second-newest entry's text is shown as the parse reason (count 3 gives
                // entries[1]); otherwise the generic wording is kept.
                int stored = err.count < ZEM_MAX_ERRORS ? err.count : ZEM_MAX_ERRORS;
                if (stored >= 2) why = err.entries[stored - 2].text;
                text = format("Sites file for domain \"%s\"\ncontained this error:\n   \"%s\"", domain, why);
            } else if (code == 15028) {
                text = format("Sites file for domain \"%s\"\ncontained no valid node names.", domain);
            } else {
                char num[16];
                snprintf(num, sizeof num, "%d", int(code));
                text = format("ZR Internal error: rc_GetSitesInfo returned unexpected error (%s).\n"
                              "Check sites file for errors.\nPlease notify Customer Support of this error.",
                              num);
            }
            if (message) *message = startupMessage(text);
            return 1;
        }
        // The proxy list is copied into list before both library strings are released with free.
        list = proxyList ? proxyList : "";
        free(addressList);
        free(proxyList);
    }
    // Example: portOption 0 with a sites port of 7000 gives 7000; a -connect list with portOption
    // 0 leaves -1 and reaches the missing-port message.
    int port = portOption > 0 ? portOption : sitesPort;
    if (port <= 0) {
        if (message)
            *message = startupMessage("\"sites\" file does not contain \"#ZR_Agent_Port\" definition.");
        return 1;
    }
    // On a parse failure the fields are reset, so the caller can still pass out to
    // GUI_FreeProxyCandidates.
    if (UPM_parseProxyList(list.c_str(), &out->count, &out->array) != 0) {
        if (message) *message = startupMessage("Allocation of required memory failed.");
        out->count = 0;
        out->array = nullptr;
        return 1;
    }
    out->port = port;
    // Besides filling out, the chosen port is stored in the transport library's global UPM_port.
    UPM_port = port;
    return 0;
}

void GUI_FreeProxyCandidates(GUI_ProxyCandidates* c) {
    if (!c) return;
    // Resetting every field to its default makes a second call, or a call on a never-filled
    // struct, do nothing.
    if (c->array) rc_free(c->array);
    c->array = nullptr;
    c->count = 0;
    c->port = -1;
}

void GUI_MoveProxyEntryToEnd(char** array, int count, const char* name) {
    if (!array || !name) return;
    // An exact match is looked for first. The 30-character prefix comparison is tried only when
    // name is exactly 30 characters long, which is the case for a shown name that may have been
    // cut.
    int found = -1;
    for (int i = 0; i < count && found < 0; i++)
        if (array[i] && strcmp(array[i], name) == 0) found = i;
    // name may be the entry as it was stored, cut to 30 characters: compare it with what it was
    // cut from.
    if (found < 0 && strlen(name) == GUI_CONNECT_NAME_LEN)
        for (int i = 0; i < count && found < 0; i++)
            if (array[i] && cut(array[i], GUI_CONNECT_NAME_LEN) == name) found = i;
    if (found < 0) return;
    // The matched entry is taken out, the later entries slide down one place, and it goes last.
    // Example: [a, b, c] with name b becomes [a, c, b].
    char* moved = array[found];
    for (int j = found; j + 1 < count; j++)
        array[j] = array[j + 1];
    array[count - 1] = moved;
}

// ---------------------------------------------------------------------------------------------
// Connecting

namespace {

// Wraps the optional callbacks so null members are skipped. open records whether statusOpen was
// called, so close calls statusClose at most once per opening.
struct Ui {
    const GUI_ConnectCallbacks& cb;
    bool open = false;

    void trace(const std::string& s) const {
        if (cb.trace) cb.trace(cb.ctx, s.c_str());
    }
    void statusOpen(int mode, const char* header, const std::string& l1, const std::string& l2) {
        open = true;
        if (cb.statusOpen) cb.statusOpen(cb.ctx, mode, header, l1.c_str(), l2.c_str());
    }
    void statusUpdate(const std::string& l1, const std::string& l2) const {
        if (cb.statusUpdate) cb.statusUpdate(cb.ctx, l1.c_str(), l2.c_str());
    }
    void close() {
        if (open && cb.statusClose) cb.statusClose(cb.ctx);
        open = false;
    }
    void message(const std::string& s) const {
        if (cb.showMessage) cb.showMessage(cb.ctx, s.c_str());
    }
    // Without a wait callback the thread sleeps; zero or negative intervals then return at once.
    void wait(int ms) const {
        if (cb.wait)
            cb.wait(cb.ctx, ms);
        else if (ms > 0)
            usleep(useconds_t(ms) * 1000);
    }
};

// The connection made by this attempt is not used after a failure: drop it without notifying, so
// the next attempt does not find the library still connected.
void dropAttempt() {
    if (UPM_isProxyConnected()) UPM_disconnectProxy(0);
}

} // namespace

// r aliases a local result when the caller passes none, so every path below can write the outcome
// unconditionally.
int GUI_ConnectToProxiesCore(const GUI_ConnectParams& p, char** array, int count,
                             const GUI_ConnectCallbacks& cb, GUI_ConnectResult* result) {
    GUI_ConnectResult local;
    GUI_ConnectResult& r = result ? *result : local;
    r = GUI_ConnectResult{};
    zem_clearError(&r.err);
    const char* domain = p.domain ? p.domain : "";
    Ui ui{cb};

    for (int i = 0; i < count; i++) {
        const char* entry = array[i] ? array[i] : "";
        // The first entry opens the splash window in mode 0, or the status window with a header in
        // modes 1 and 2. Each later entry updates the same two lines, naming the previous entry
        // cut to 30 characters.
        if (i == 0) {
            std::string l1 = format("Trying to connect to \"%s\"...", entry);
            if (p.mode == 0) {
                ui.statusOpen(0, nullptr, l1, "");
            } else {
                std::string header =
                    p.mode == 1 ? format("Lost connection to Agent on \"%s\", attempting reconnection:",
                                         p.lostNode ? p.lostNode : "")
                                : std::string("Attempting reconnection:");
                ui.statusOpen(p.mode, header.c_str(), l1, "");
            }
        } else {
            ui.statusUpdate(
                format("Could not connect to \"%s\", now", cut(array[i - 1], GUI_CONNECT_NAME_LEN).c_str()),
                format("trying to connect to \"%s\"...", entry));
        }

        ui.trace(format("TRACE: Calling UPM_connectToProxy (%s)...\n", entry));
        // Only the text after the first colon is used as the address. For example, "n1:addr"
        // connects to "addr", while an entry without a colon is used whole.
        const char* colon = strchr(entry, ':');
        const char* address = colon ? colon + 1 : entry;
        zemError err;
        zem_clearError(&err);
        if (UPM_connectToProxy(address, p.timeoutMs, &err) != 0) {
            int32_t code = zem_newestCode(&err);
            r.code = code;
            r.err = err;
            ui.trace(format("TRACE: UPM_connectToProxy (%s) failed", entry));
            ui.trace(format("       with error code %d\n", int(code)));
            // A refusal that ends the attempt: the message, the status window closed, the outcome.
            auto refuse = [&](const std::string& text, GUI_ConnectOutcome outcome) {
                ui.message(text);
                ui.close();
                r.outcome = outcome;
                return 0;
            };
            switch (code) {
            // These codes move on to the next entry. r.code and r.err keep this failure, so when
            // every entry fails r still holds the last one, with the outcome NO_PROXY.
            case 13002:
            case 13003:
            case 13006:
            case 13012:
            case 13016:
            case 13018:
            case 13024:
                continue; // no answer: the next entry
            case 13004:
                return refuse(startupMessage(format("Attempt to connect to Primary Agent on node\n"
                                                    "\"%s\" failed because node name is invalid.",
                                                    entry)),
                              GUI_CONNECT_STOPPED);
            case 13029:
                return refuse(
                    startupMessage(format("Attempt to connect to Primary Agent on node \"%s\"\n"
                                          "failed because Primary Agent is in domain other than \"%s\".",
                                          entry, domain)),
                    GUI_CONNECT_STOPPED);
            // This code and 7007 give EXIT rather than STOPPED, so the caller ends the program
            // instead of offering another attempt.
            case 13031:
                return refuse(startupMessage(format(
                                  "Can not access domain \"%s\".\n\nThis Management Console version is not\n"
                                  "compatible with the version of the Agents\nrunning in the domain.",
                                  domain)),
                              GUI_CONNECT_EXIT);
            case 7007:
                return refuse(
                    startupMessage(format("Can not access domain \"%s\".\n\nYou are not registered \n"
                                          "as a user who has permission to\naccess the domain.",
                                          domain)),
                    GUI_CONNECT_EXIT);
            // Any other code shows the agent's own error display first, then the generic start-up
            // message.
            default:
                if (cb.showAgentError) cb.showAgentError(cb.ctx, &err);
                ui.message(startupMessage("Unexpected Management Console Error"));
                ui.close();
                r.outcome = GUI_CONNECT_STOPPED;
                return 0;
            }
        }

        // The socket is handed to the caller as soon as the transport connects, before the
        // readiness wait.
        if (cb.connected) cb.connected(cb.ctx, UPM_getProxySock());
        ui.trace("TRACE: UPM_connectToProxy suceeded\n");

        // Readiness: state 5 is ready; anything else is waited for, every poll interval.
        int32_t lastState = -1;
        std::string lastText;
        for (;;) {
            int32_t state = 0;
            char* text = nullptr;
            zem_clearError(&err);
            // The agent's waiting text is copied and freed immediately, so no return path below
            // leaks it.
            int rc = UPM_getAgentState(&state, &text, &err);
            std::string waitingFor = text ? text : "";
            if (text) rc_free(text);
            // The readiness and UPM_setAsyncInfo failures drop the new connection through
            // dropAttempt; the connect failures above return without calling it.
            if (rc != 0) {
                ui.trace("TRACE: UPM_getAgentState failed\n");
                r.code = zem_newestCode(&err);
                r.err = err;
                ui.message(startupMessage(format("Attempt to connect to Primary Agent on node \"%s\"\n"
                                                 "failed because Agent exited during connection attempt.",
                                                 entry)));
                ui.close();
                dropAttempt();
                r.outcome = GUI_CONNECT_STOPPED;
                return 0;
            }
            if (state == 5) break;
            ui.trace(format("TRACE: UPM_getAgentState returned %d, sleeping\n", int(state)));
            // The status lines are rewritten only when the state or waiting text changes, not on
            // every poll. State 4 adds what the agent says it is waiting for.
            if (state != lastState || waitingFor != lastText) {
                if (state == 4)
                    ui.statusUpdate(format("Waiting for Agent on \"%s\" to complete startup,", entry),
                                    format("it is waiting for \"%s\"...", waitingFor.c_str()));
                else
                    ui.statusUpdate(format("Waiting for Agent on \"%s\" to complete startup.", entry), "");
                lastState = state;
                lastText = waitingFor;
            }
            ui.wait(p.readinessPollMs);
        }

        zem_clearError(&err);
        // A params mask of -1 or below falls back to the shared mask, which keeps any rule-trace
        // change made while disconnected.
        int32_t mask = p.asyncMask >= 0 ? p.asyncMask : g_asyncInfoBitmask;
        if (UPM_setAsyncInfo(mask, GUI_ASYNC_VALUE, &err) != 0) {
            r.code = zem_newestCode(&err);
            r.err = err;
            ui.message("zrconsole initialization (UPM_setAsyncInfo) failed");
            ui.close();
            dropAttempt();
            r.outcome = GUI_CONNECT_STOPPED;
            return 0;
        }
        g_asyncInfoBitmask = mask;

        // connectedName is 31 bytes, so the entry cut to 30 characters always fits with its
        // terminator.
        snprintf(r.connectedName, sizeof r.connectedName, "%s", cut(entry, GUI_CONNECT_NAME_LEN).c_str());
        r.connectedIndex = i;
        ui.statusUpdate(format("Connected to Agent on \"%s\"", r.connectedName), "");
        // In mode 0 the splash window stays open for the rest of start-up; reconnections close
        // their status window here.
        if (p.mode >= 1) ui.close();
        r.outcome = GUI_CONNECT_CONNECTED;
        // Clears any code left by entries that failed before this one.
        r.code = 0;
        return 1;
    }
    // Also reached when count is 0; close does nothing if no window was opened.
    ui.close();
    r.outcome = GUI_CONNECT_NO_PROXY;
    return 0;
}

std::string GUI_NoActiveAgentsText(const char* domain, int port) {
    return format("Could not find any active Primary Agents for\ndomain \"%s\".  (Using port %d).",
                  domain ? domain : "", port);
}

std::string GUI_ReconnectQuestionText(const char* domain, time_t now) {
    char stamp[32] = "";
    char cbuf[32];
    struct tm tmv;
    // asctime's text starts with the weekday; skipping 4 characters and keeping 15 leaves the
    // month, day and time. The stamp stays empty if either conversion fails.
    if (localtime_r(&now, &tmv) && asctime_r(&tmv, cbuf)) snprintf(stamp, sizeof stamp, "%.15s", cbuf + 4);
    // The three line breaks are passed as %s arguments, so they appear where those specifiers
    // stand.
    return format(
        "%s: Console lost connection to domain \"%s\"%sand was unable to reconnect to any Primary Agents "
        "in the domain. %s %sTry to reconnect again?   [Answering \"No\" will exit the Console]",
        stamp, domain ? domain : "", "\n", "\n", "\n");
}

// ---------------------------------------------------------------------------------------------
// Special errors

GUI_SpecialError GUI_ClassifySpecialZEMError(const zemError* err) {
    // Only the newest entry is judged; a record with no entry is not special.
    const zemErrorCode* e = zem_newestError(err);
    if (!e) return GUI_SPECIAL_NONE;
    // The kind is checked before the code, so a failure of a request sent to all agents is
    // BROADCAST whatever its code.
    if (e->kind == ZEM_ERRKIND_ALL) return GUI_SPECIAL_BROADCAST;
    if (e->kind == ZEM_ERRKIND_OS) return GUI_SPECIAL_NONE; // an operating-system number, not a code
    switch (e->code) {
    case 13012:
    case 13016:
    case 13017:
    case 13018:
    case 13019:
    case 13025:
        return GUI_SPECIAL_LOST;
    case 15007:
    case 7001:
        return GUI_SPECIAL_NO_CONTACT;
    case 8006:
        return GUI_SPECIAL_ACCESS;
    case 15009:
        return GUI_SPECIAL_MISMATCH;
    default:
        return GUI_SPECIAL_NONE;
    }
}

// forErrorLine affects only the ACCESS text; the other kinds ignore it.
std::string GUI_SpecialZEMErrorText(GUI_SpecialError kind, const char* domain, bool forErrorLine) {
    if (!domain) domain = "";
    switch (kind) {
    case GUI_SPECIAL_BROADCAST:
        return format("A Manager Console request to the Agents\nin domain \"%s\" has failed:\n\n"
                      " 1. If all of the primary Agents in the domain are\n"
                      "    currently stopped, you can ignore this error.\n"
                      " 2. If, however, there are still primary Agents\n"
                      "    running in the domain, this represents an\n"
                      "    internal error which should be reported to \n"
                      "    Customer Support.",
                      domain);
    case GUI_SPECIAL_NO_CONTACT:
        return "The Manager Console is temporarily\nunable to contact the Agent on the specified node.\n"
               "Please try your action again.";
    case GUI_SPECIAL_ACCESS:
        return forErrorLine ? "You do not have proper access to perform this operation"
                            : "You don't not have proper access to perform\nthis operation";
    case GUI_SPECIAL_MISMATCH:
        return format("An inconsistency has been detected in\nyour domain's replicated database. \"%s\".\n\n"
                      "This is a serious error - contact Customer\n"
                      "Support for help in resolving this problem. The file\n"
                      "\"zr_mismatch.err\" has been written to the current\n"
                      "directory: save this information to send to Customer\nSupport.",
                      domain);
    case GUI_SPECIAL_LOST:
    case GUI_SPECIAL_NONE:
        return "";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

// ---------------------------------------------------------------------------------------------
// Asynchronous settings

int32_t GUI_GetAsyncInfoBitmask() {
    return g_asyncInfoBitmask;
}

int GUI_SetAsyncRuleTraceNotification(bool on, zemError* err) {
    if (err) zem_clearError(err);
    int32_t mask = on ? (g_asyncInfoBitmask | GUI_ASYNC_RULE_TRACE_BIT)
                      : (g_asyncInfoBitmask & ~GUI_ASYNC_RULE_TRACE_BIT);
    // An unchanged bit returns 0 without any request, even while connected.
    if (mask == g_asyncInfoBitmask) return 0;
    // The new mask is stored before sending, so it stays even when UPM_setAsyncInfo fails.
    g_asyncInfoBitmask = mask;
    // While disconnected, the new mask is only stored; the next connection sends it through the
    // mask fallback in GUI_ConnectToProxiesCore.
    if (!UPM_isProxyConnected()) return 0;
    zemError local;
    // A local record takes the errors when the caller passed no err, and the result is reduced to
    // 0 or 1.
    return UPM_setAsyncInfo(mask, GUI_ASYNC_VALUE, err ? err : &local) != 0 ? 1 : 0;
}

bool GUI_GetAsyncRuleTraceNotification() {
    return (g_asyncInfoBitmask & GUI_ASYNC_RULE_TRACE_BIT) != 0;
}

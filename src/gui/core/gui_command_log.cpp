/*
 * Records the requests an operator sends to the agent. Start installs observe as the exchange
 * observer, so it sees each request with its reply or error. GUI_DescribeRequest turns the
 * component, request number and body into words and, where there is one, a zrctl argument list;
 * reading requests get no record. observe adds the user, agent and outcome to form a
 * GUI_CommandRecord. GUI_CommandLog::Add keeps each record in memory, appends it as one JSON line
 * to a per-user file and passes it to the listener. The same records give the log's shell script
 * and its tab-separated text.
 */
#include "gui_command_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "adm_records.h"
#include "apm_records.h"
#include "atm_records.h"
#include "cam_records.h"
#include "dm_records.h"
#include "em_records.h"
#include "gui_datasource.h"
#include "gui_json.h"
#include "fdm_records.h"
#include "ipm_records.h"
#include "nm_records.h"
#include "rm_records.h"
#include "sam_records.h"
#include "sec_records.h"
#include "upm_transport.h"
#include "zr_wire.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Reading a request body

struct Body {
    // A cursor over the request body; its bad flag stays set once any read fails, and every caller
    // checks it after parsing.
    zr::wire::In in;
    // A null body becomes an empty one of length zero, so reads fail through the cursor rather
    // than dereferencing null.
    Body(const void* p, size_t n) : in(p ? p : "", p ? n : 0) {}
    std::string text(size_t n) {
        // The buffer is one byte longer than the field, so a full n-byte field still ends in NUL;
        // a failed read gives the empty string.
        std::vector<char> buf(n + 1);
        in.text(buf.data(), n + 1, n);
        return in.bad ? std::string() : std::string(buf.data());
    }
    // Names are fixed 32-byte fields.
    std::string name() { return text(32); }
    // A process identifier: class, then process name.
    std::string proc() {
        // Two name fields joined with a slash, e.g. class "db" and process "main" give "db/main".
        std::string cls = name();
        std::string proc = name();
        return cls + "/" + proc;
    }
    int32_t i32() { return int32_t(in.u32()); }
    // A NUL-terminated text of any length.
    std::string cstr() {
        std::string r;
        // Reads up to and including the NUL; if the body ends first, bad is set and the partial
        // text is returned.
        while (!in.bad && in.left() > 0) {
            char c = char(*in.p++);
            if (!c) return r;
            r += c;
        }
        in.bad = true;
        return r;
    }
};

std::string q(const std::string& s) {
    // No escaping: a quote inside s shows as it is.
    return "\"" + s + "\"";
}

// "rum_BringGroupOnline" -> "Bring Group Online"
std::string wordsOfName(const char* fn) {
    // Only the part after the first underscore is used, or the whole name when there is none. A
    // space goes before an upper-case letter only when the letter before it is not upper-case, so
    // "NodeIPAddress" becomes "Node IPAddress".
    const char* p = strchr(fn, '_');
    p = p ? p + 1 : fn;
    std::string r;
    for (const char* c = p; *c; c++) {
        if (c != p && isupper(static_cast<unsigned char>(*c)) && !isupper(static_cast<unsigned char>(c[-1])))
            r += ' ';
        r += (c == p) ? char(toupper(static_cast<unsigned char>(*c))) : *c;
    }
    return r;
}

// Requests that read, take the rule lock or belong to the connection: not recorded.
bool readsOnly(const char* fn) {
    // Matches by prefix after the first underscore, so "GetGroupState" and "ListNodes" both count,
    // and so does any name that merely starts with one of these words.
    const char* p = strchr(fn, '_');
    p = p ? p + 1 : fn;
    static const char* const reads[] = {"Get",  "List",  "Query",      "Verify",         "Dump",
                                        "dump", "print", "NodeExists", "ReleaseRuleLock"};
    for (const char* r : reads)
        if (strncmp(p, r, strlen(r)) == 0) return true;
    return false;
}

const char* requestName(int32_t component, int32_t request) {
    // Each component has its own name table, and the alternate RUM component shares RUM's. An
    // unknown component gives null, and GUI_DescribeRequest then records nothing.
    switch (component) {
    case RUM_COMPONENT:
    case ZR_COMP_RUM_ALT:
        return zr_requestNameOf(rum_requestNames, request);
    case APM_COMPONENT:
        return zr_requestNameOf(apm_requestNames, request);
    case NM_COMPONENT:
        return zr_requestNameOf(nm_requestNames, request);
    case FDM_COMPONENT:
        return zr_requestNameOf(fdm_requestNames, request);
    case SAM_COMPONENT:
        return zr_requestNameOf(sam_requestTable, request);
    case ATM_COMPONENT:
        return zr_requestNameOf(atm_requestTable, request);
    case EM_COMPONENT:
        return zr_requestNameOf(em_requestTable, request);
    case ADM_COMPONENT:
        return zr_requestNameOf(adm_requestTable, request);
    case SEC_COMPONENT:
        return zr_requestNameOf(sec_requestTable, request);
    case DM_COMPONENT:
        return zr_requestNameOf(dm_requestTable, request);
    case CAM_COMPONENT:
        return zr_requestNameOf(cam_requestNames, request);
    case IPM_COMPONENT:
        return zr_requestNameOf(ipm_requestTable, request);
    default:
        return nullptr;
    }
}

bool printableName(const std::string& s) {
    // Bytes of 0x80 and above pass, so names in UTF-8 are accepted.
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

using Args = std::vector<std::string>;

// The requests that operators drive, in words and as zrctl does them. Returns false when the
// request is not one of them (the generic words then apply).
// Sets *reads for a request that reads though its name does not say so (a data source command
// that only reports).
bool describeKnown(int32_t component, int32_t request, Body& b, GUI_RequestDescription* d, bool* reads) {
    // Returns true so that each case both fills *d and reports the request as known. An empty
    // argument list means no zrctl line will be made.
    auto set = [d](std::string words, Args args) {
        d->words = std::move(words);
        d->zrctlArgs = std::move(args);
        return true;
    };
    if (component == RUM_COMPONENT || component == ZR_COMP_RUM_ALT) {
        switch (request) {
        case RUM_REQ_BRING_GROUP_ONLINE: {
            std::string g = b.name(), n = b.name();
            // An empty node name means the group comes on-line wherever the agent chooses, so the
            // node is left out of the command.
            if (n.empty()) return set("Bring Resource Group " + q(g) + " on-line", {"online", g});
            return set("Bring Resource Group " + q(g) + " on-line on " + q(n), {"online", g, n});
        }
        case RUM_REQ_TAKE_GROUP_OFFLINE: {
            std::string g = b.name();
            return set("Take Resource Group " + q(g) + " off-line", {"offline", g});
        }
        case RUM_REQ_RELOCATE_GROUP: {
            std::string g = b.name(), n = b.name();
            // Moving to the next node has no zrctl form, so only the words are recorded.
            if (n.empty()) return set("Move Resource Group " + q(g) + " to the next node", {});
            return set("Move Resource Group " + q(g) + " to " + q(n), {"move", g, n});
        }
        case RUM_REQ_ENABLE_RULE_MONITORING:
        case RUM_REQ_DISABLE_RULE_MONITORING: {
            const bool on = request == RUM_REQ_ENABLE_RULE_MONITORING;
            std::string g = b.name();
            return set(std::string(on ? "Monitor" : "Stop monitoring") + " Resource Group " + q(g),
                       {"monitor", g, on ? "on" : "off"});
        }
        case RUM_REQ_ACTIVATE_RULE:
        case RUM_REQ_DEACTIVATE_RULE: {
            const bool on = request == RUM_REQ_ACTIVATE_RULE;
            std::string r = b.name();
            return set(std::string(on ? "Enable" : "Disable") + " rule " + q(r),
                       {"rule", on ? "enable" : "disable", r});
        }
        default:
            return false;
        }
    }
    if (component == APM_COMPONENT && request == APM_REQ_START_PROC) {
        // The body holds the process, the node, a field that is skipped, the mode and a 511-byte
        // parameter text. Mode 0 gives a plain start, mode 3 adds --params, and any other mode
        // gets words only.
        std::string p = b.proc(), n = b.name();
        b.i32();
        int32_t mode = b.i32();
        std::string params = b.text(511);
        Args a{"start", p, n};
        if (mode == 3) a.insert(a.end(), {"--params", params});
        // Mode 2 (the dialog's other choice) has no zrctl form.
        return set("Start " + q(p) + " on " + q(n) +
                       (mode == 3 ? " with parameters " + q(params) : std::string()),
                   mode == 0 || mode == 3 ? a : Args{});
    }
    if (component == APM_COMPONENT && request == APM_REQ_STOP_PROC) {
        std::string p = b.proc();
        return set("Stop " + q(p), {"stop", p});
    }
    if (component == CAM_COMPONENT) {
        // Every CAM request begins with the alias, so it is read before the switch. An unknown
        // request returns false, and the generic words reread the body from its start.
        std::string alias = b.name();
        switch (request) {
        case CAM_REQ_ASSIGN_NODE_ALIAS: {
            std::string n = b.name();
            return set("Assign node alias " + q(alias) + " to " + q(n), {"alias", "assign", alias, n});
        }
        case CAM_REQ_RELEASE_NODE_ALIAS:
            return set("Release node alias " + q(alias), {"alias", "release", alias});
        case CAM_REQ_ADD_NODE_ALIAS:
            return set("Add node alias " + q(alias), {"alias", "add", alias});
        case CAM_REQ_DELETE_NODE_ALIAS:
            return set("Delete node alias " + q(alias), {"alias", "delete", alias});
        default:
            return false;
        }
    }
    if (component == NM_COMPONENT && (request == NM_REQ_PROMOTE_NODE || request == NM_REQ_DEMOTE_NODE)) {
        const bool up = request == NM_REQ_PROMOTE_NODE;
        std::string n = b.name();
        return set(std::string(up ? "Promote" : "Demote") + " node " + q(n),
                   {"node", up ? "promote" : "demote", n});
    }
    if (component == ADM_COMPONENT && request == ADM_REQ_SHUTDOWN_NODE) {
        std::string n = b.name();
        // Mode 2 puts --stop-procs before the node name; modes other than 0 and 2 record words
        // without a zrctl line.
        int32_t mode = b.i32();
        Args a{"node", "shutdown"};
        if (mode == 2) a.push_back("--stop-procs");
        a.push_back(n);
        return set("Shut down the agent of node " + q(n) + (mode == 2 ? " and stop its processes" : ""),
                   mode == 0 || mode == 2 ? a : Args{});
    }
    if (component == IPM_COMPONENT && request == IPM_REQ_ASSIGN_IP) {
        // The node and interface are optional. An interface is added to the arguments only after a
        // node, while the words show it either way.
        std::string ip = b.name(), n = b.name(), i = b.name();
        Args a{"ip", "assign", ip};
        if (!n.empty()) a.push_back(n);
        if (!n.empty() && !i.empty()) a.push_back(i);
        return set("Assign managed IP " + q(ip) + (n.empty() ? std::string() : " on " + q(n)) +
                       (i.empty() ? std::string() : " interface " + q(i)),
                   a);
    }
    if (component == IPM_COMPONENT && request == IPM_REQ_RELEASE_IP) {
        std::string ip = b.name();
        return set("Release managed IP " + q(ip), {"ip", "release", ip});
    }
    if (component == DM_COMPONENT && request == DM_REQ_ISSUE_DATA_SOURCE_CMD) {
        // The command is NUL-terminated text of any length, followed by the data source and node
        // names.
        std::string cmd = b.cstr(), ds = b.name(), n = b.name();
        if (cmd == "ATTACH")
            return set("Attach data source " + q(ds) + " on " + q(n), {"ds", "attach", ds, n});
        if (cmd == "DETACH")
            return set("Detach data source " + q(ds) + " from " + q(n), {"ds", "detach", ds, n});
        // The state query, a type's information and the shared disk listings read the domain.
        if (cmd == GUI_DSCommandText(GUI_DSCommand::Query, "") || cmd == "GETINFO" ||
            cmd == GUI_SharedDiskListAvailable || cmd == GUI_SharedDiskListShared) {
            *reads = true;
            return false;
        }
        for (const bool share : {true, false}) {
            // The command is the verb, a blank and the disk name. The size test requires a
            // non-empty disk name after the blank.
            const std::string verb =
                std::string(share ? GUI_SharedDiskMakeShareable : GUI_SharedDiskRemoveShare) + " ";
            if (cmd.size() > verb.size() && cmd.compare(0, verb.size(), verb) == 0) {
                const std::string disk = cmd.substr(verb.size());
                return set(share ? "Make disk " + q(disk) + " shareable on " + q(n)
                                 : "Remove disk " + q(disk) + " as shareable on " + q(n),
                           {});
            }
        }
        return set("Run " + q(cmd) + " for data source " + q(ds) + " on " + q(n), {});
    }
    if (component == SEC_COMPONENT && (request == SEC_REQ_CREATE_USER || request == SEC_REQ_MODIFY_USER ||
                                       request == SEC_REQ_DELETE_USER)) {
        // The user is a 31-byte field and the description 63 bytes, followed by a skipped field
        // and the rights. Rights 15 map to full access and 1 to read; any other value is recorded
        // without access and without a zrctl line.
        std::string user = b.text(31), node = b.name();
        if (request == SEC_REQ_DELETE_USER)
            return set("Delete console user " + q(user) + " of " + q(node),
                       {"user", "delete", user, "--node", node});
        std::string desc = b.text(63);
        b.i32();
        int32_t rights = b.i32();
        const bool add = request == SEC_REQ_CREATE_USER;
        const char* access = rights == 15 ? "full" : rights == 1 ? "read" : nullptr;
        Args a{"user", add ? "add" : "modify", user, "--node", node};
        if (access) a.insert(a.end(), {"--access", access, "--desc", desc});
        return set(std::string(add ? "Add" : "Modify") + " console user " + q(user) + " of " + q(node) +
                       (access ? std::string(" with ") + access + " access" : std::string()),
                   access ? a : Args{});
    }
    if (component == SAM_COMPONENT && request == SAM_REQ_SEND_RULE_MONITOR_DATA) {
        // The signal triggers a resource group's live page fires: "<group>_Rehost" with the node.
        std::string trigger = b.name();
        // Skips 80 bytes between the trigger name and the text.
        b.in.skip(64 + 16);
        std::string text = b.text(120);
        auto ends = [&](const char* suffix) {
            size_t n = strlen(suffix);
            return trigger.size() > n && trigger.compare(trigger.size() - n, n, suffix) == 0;
        };
        if (ends("_Rehost")) {
            // Seven is the length of "_Rehost", so "web_Rehost" names group "web". The suffix test
            // requires a longer name, so the group is never empty.
            std::string g = trigger.substr(0, trigger.size() - 7);
            return set("Move Resource Group " + q(g) + " to " + q(text) + " (signal trigger " + q(trigger) +
                           ")",
                       text.empty() ? Args{} : Args{"move", g, text});
        }
        return set("Fire signal trigger " + q(trigger) + (text.empty() ? std::string() : " with " + q(text)),
                   {});
    }
    return false;
}

std::string isoTime(int64_t t) {
    time_t tt = time_t(t);
    struct tm tmv;
    char buf[32];
    // UTC with a trailing Z; the empty string when the time cannot be converted or formatted.
    if (!gmtime_r(&tt, &tmv) || !strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tmv)) return "";
    return buf;
}

std::string localTime(int64_t t) {
    time_t tt = time_t(t);
    struct tm tmv;
    char buf[32];
    // Local time without a zone, as used in the script and text forms.
    if (!localtime_r(&tt, &tmv) || !strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tmv)) return "";
    return buf;
}

// A text on one line of a comment: control characters become blanks.
std::string oneLine(std::string s) {
    // Keeps a record on its one script comment line, so a line break in the operation or agent
    // text cannot start a line that the shell would run.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return s;
}

// Creates each missing directory of path with mode 0700.
bool makeDirs(const std::string& path, std::string* why) {
    // Tries each prefix that ends before a slash, then the whole path, e.g. "/a/b" tries "/a" and
    // then "/a/b". Starting at 1 skips the empty prefix before a leading slash, and an existing
    // directory is not an error.
    for (size_t at = 1; at <= path.size(); at++) {
        if (at != path.size() && path[at] != '/') continue;
        std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *why = part + ": " + strerror(errno);
            return false;
        }
    }
    return true;
}

std::string domainNow() {
    // A non-empty ZR_DOMAIN wins; otherwise the session's domain, read only up to the field's size
    // since it need not end in NUL.
    const char* d = getenv("ZR_DOMAIN");
    if (d && *d) return d;
    return std::string(UPM_authInfo.domainName,
                       strnlen(UPM_authInfo.domainName, sizeof UPM_authInfo.domainName));
}

void observe(int32_t component, int32_t request, const void* body, size_t length, const UPM_msgHdr* reply,
             const char* replyBody, const zemError* err) {
    GUI_RequestDescription d;
    // Requests that GUI_DescribeRequest declines, such as reads and unknown components, leave no
    // record.
    if (!GUI_DescribeRequest(component, request, body, length, &d)) return;
    GUI_CommandRecord r;
    r.time = int64_t(time(nullptr));
    r.user = std::string(UPM_authInfo.userName, strnlen(UPM_authInfo.userName, sizeof UPM_authInfo.userName));
    r.agent = GUI_CommandLog::Instance().AgentName();
    r.operation = d.words;
    if (!d.zrctlArgs.empty()) r.zrctl = GUI_ZrctlLine(domainNow(), d.zrctlArgs);
    const zemErrorCode* newest = nullptr;
    zemError received{};
    // With no reply the error comes from err. An error reply has its error decoded from the reply
    // body. Otherwise the request succeeded only when the result is 0; the two error branches
    // leave r.ok as constructed.
    if (!reply) {
        newest = zem_newestError(err);
    } else if (reply->result == UPM_RESULT_ERROR) {
        if (reply->length > 0 && replyBody &&
            zr::wire::decode(replyBody, size_t(reply->length), received) >= 0)
            newest = zem_newestError(&received);
    } else {
        r.ok = reply->result == 0;
    }
    if (!r.ok) {
        // The code comes from the newest error, else the reply's result, else 0; the text comes
        // from the newest error only.
        r.code = newest ? newest->code : (reply ? reply->result : 0);
        r.agentText = newest ? std::string(newest->text, strnlen(newest->text, sizeof newest->text)) : "";
        if (!reply && r.agentText.empty()) r.agentText = "No reply from the agent.";
    }
    GUI_CommandLog::Instance().Add(r);
}

} // namespace

// ---------------------------------------------------------------------------------------------

std::string GUI_CommandRecord::Outcome() const {
    if (ok) return "OK";
    // e.g. code 5 with text "busy" gives "Failed: 5 busy"; a zero code and empty text are left
    // out.
    std::string s = "Failed:";
    if (code) s += " " + std::to_string(code);
    if (!agentText.empty()) s += " " + agentText;
    return s;
}

std::string GUI_CommandRecord::ZrctlOrNone() const {
    return zrctl.empty() ? GUI_NO_ZRCTL_EQUIVALENT : zrctl;
}

bool GUI_DescribeRequest(int32_t component, int32_t request, const void* body, size_t length,
                         GUI_RequestDescription* out) {
    // Unnamed requests and those named as reads are never recorded.
    const char* fn = requestName(component, request);
    if (!fn || readsOnly(fn)) return false;
    *out = GUI_RequestDescription();
    Body b(body, length);
    bool reads = false;
    const bool known = describeKnown(component, request, b, out, &reads);
    // A request known to read is dropped only when its body parsed cleanly; one that failed to
    // parse falls through and is recorded with the generic words.
    if (reads && !b.in.bad) return false;
    if (known && !b.in.bad) return true;
    // Any other change: its name in words and the object it names first, when that reads as a name.
    Body first(body, length);
    std::string name = first.name();
    out->words = wordsOfName(fn) + (!first.in.bad && printableName(name) ? " " + q(name) : std::string());
    // Generic words never carry a zrctl line, even when describeKnown set one before its parse
    // failed.
    out->zrctlArgs.clear();
    return true;
}

std::string GUI_ShellQuote(const std::string& a) {
    // Plain text stays bare, and anything else is single-quoted with each quote written as '\'',
    // so "it's" becomes 'it'\''s'.
    if (a.empty()) return "''";
    bool plain = true;
    for (unsigned char c : a)
        if (!(isalnum(c) || strchr("@%+=:,./_-", c))) plain = false;
    if (plain) return a;
    std::string r = "'";
    for (char c : a) {
        if (c == '\'')
            r += "'\\''";
        else
            r += c;
    }
    return r + "'";
}

std::string GUI_ZrctlLine(const std::string& domain, const std::vector<std::string>& args) {
    std::string line = "zrctl";
    // The domain option is left out when the domain is empty.
    if (!domain.empty()) line += " -d " + GUI_ShellQuote(domain);
    for (const auto& a : args)
        line += " " + GUI_ShellQuote(a);
    return line;
}

std::string GUI_CommandRecordJson(const GUI_CommandRecord& r) {
    // Each record is one JSON object with the time as ISO text and as epoch seconds; zrctl is null
    // when there is no equivalent.
    std::string j = "{\"time\":" + GUI_JsonString(isoTime(r.time)) + ",\"epoch\":" + std::to_string(r.time);
    j += ",\"user\":" + GUI_JsonString(r.user) + ",\"agent\":" + GUI_JsonString(r.agent);
    j += ",\"operation\":" + GUI_JsonString(r.operation) + ",\"ok\":" + (r.ok ? "true" : "false");
    j += ",\"code\":" + std::to_string(r.code) + ",\"text\":" + GUI_JsonString(r.agentText);
    j += ",\"zrctl\":" + (r.zrctl.empty() ? std::string("null") : GUI_JsonString(r.zrctl)) + "}";
    return j;
}

std::string GUI_CommandScript(const std::vector<GUI_CommandRecord>& records) {
    std::string s = "#!/bin/sh\n# Commands from the management console's command log.\n";
    for (const auto& r : records) {
        s += "\n# " +
             oneLine(localTime(r.time) + "  " + r.user + "@" + r.agent + "  " + r.operation + ": " +
                     r.Outcome()) +
             "\n";
        // A record without a zrctl line gets a comment instead, so running the script runs only
        // the commands that have a zrctl form.
        s += r.zrctl.empty() ? "# " + std::string(GUI_NO_ZRCTL_EQUIVALENT) + "\n" : r.zrctl + "\n";
    }
    return s;
}

std::string GUI_CommandRecordText(const GUI_CommandRecord& r) {
    return localTime(r.time) + "\t" + r.user + "\t" + r.agent + "\t" + r.operation + "\t" + r.Outcome() +
           "\t" + r.ZrctlOrNone();
}

std::string GUI_CommandLogPath() {
    // XDG_STATE_HOME is used only when it is an absolute path; otherwise HOME/.local/state, or "/"
    // in place of an unset or empty HOME. Trailing slashes are trimmed, so "/s/" gives
    // "/s/zrconsole/commands.log".
    const char* state = getenv("XDG_STATE_HOME");
    std::string base;
    if (state && state[0] == '/') {
        base = state;
    } else {
        const char* home = getenv("HOME");
        base = std::string(home && *home ? home : "/") + "/.local/state";
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/zrconsole/commands.log";
}

GUI_CommandLog& GUI_CommandLog::Instance() {
    // One log per process, built on first use.
    static GUI_CommandLog log;
    return log;
}

std::string GUI_CommandLog::AgentName() const {
    // A set agent source is used in place of the proxy name. "node:address" gives "node", while a
    // name with no colon or a leading colon is kept whole.
    std::string name =
        agentSource_ ? agentSource_() : std::string(UPM_getProxyName() ? UPM_getProxyName() : "");
    // A proxy entry "node:address" names its node first.
    const size_t colon = name.find(':');
    return colon == std::string::npos || colon == 0 ? name : name.substr(0, colon);
}

void GUI_CommandLog::Start() {
    // From here on observe sees each exchange until Stop removes it.
    started_ = true;
    UPM_setExchangeObserver(observe);
}

void GUI_CommandLog::Stop() {
    started_ = false;
    UPM_setExchangeObserver(nullptr);
}

void GUI_CommandLog::Add(const GUI_CommandRecord& r) {
    // The record is kept in memory even when writing the file fails.
    records_.push_back(r);
    const std::string path = GUI_CommandLogPath();
    std::string why;
    // The directory is everything before the last slash of the path.
    const std::string dir = path.substr(0, path.rfind('/'));
    if (makeDirs(dir, &why)) {
        // Created with mode 0600 for the user alone; O_NOFOLLOW refuses a symbolic link at the
        // log's own name.
        int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            why = path + ": " + strerror(errno);
        } else {
            const std::string line = GUI_CommandRecordJson(r) + "\n";
            // One write of the whole line: O_APPEND keeps lines of several consoles apart.
            ssize_t n = write(fd, line.data(), line.size());
            if (n != ssize_t(line.size())) why = path + ": " + (n < 0 ? strerror(errno) : "short write");
            close(fd);
        }
    }
    // Holds the last failure, or the empty string after a successful write.
    fileError_ = why;
    if (listener_) listener_(r);
}

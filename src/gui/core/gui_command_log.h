// The command log: every request of this process that changes the domain, recorded where all
// requests pass (the client library's exchange), whatever window sent it: when, who, to which
// agent, what in words, how it ended, and the zrctl command line that does the same. The records
// are kept for the session (the command log window lists them) and appended as JSON lines to
// $XDG_STATE_HOME/zrconsole/commands.log (~/.local/state when unset), so that "who took this group
// off-line?" can be answered after the console closed. Nothing secret is recorded: names and
// words only, never a definition's fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr const char* GUI_NO_ZRCTL_EQUIVALENT = "no zrctl equivalent";

struct GUI_CommandRecord {
    int64_t time = 0;      // seconds since the epoch
    std::string user;      // the console user
    std::string agent;     // the agent node the request went to
    std::string operation; // in words
    bool ok = false;
    int32_t code = 0;      // the agent's newest error code on failure (0 when none)
    std::string agentText; // the agent's text for it
    std::string zrctl;     // the equivalent zrctl command line; empty when there is none

    // "OK", or "Failed: CODE TEXT".
    std::string Outcome() const;
    // The zrctl line, or "no zrctl equivalent".
    std::string ZrctlOrNone() const;
};

// What a request does: words, and zrctl's arguments for the same (empty when it has none).
struct GUI_RequestDescription {
    std::string words;
    std::vector<std::string> zrctlArgs;
};

// False for a request that does not change the domain (reads, locks, the connection's own).
bool GUI_DescribeRequest(int32_t component, int32_t request, const void* body, size_t length,
                         GUI_RequestDescription* out);

// An argument quoted for a POSIX shell: as it is when it holds only safe characters, otherwise in
// single quotes (a single quote inside written '\'').
std::string GUI_ShellQuote(const std::string& arg);
// "zrctl -d DOMAIN ARGS..." with every word quoted.
std::string GUI_ZrctlLine(const std::string& domain, const std::vector<std::string>& args);

// One JSON line (without its line feed): time (UTC, ISO 8601), epoch, user, agent, operation, ok,
// code, text, zrctl (null when none).
std::string GUI_CommandRecordJson(const GUI_CommandRecord& r);
// A shell script of the records: a comment per record, then its zrctl line (or a comment saying
// there is none).
std::string GUI_CommandScript(const std::vector<GUI_CommandRecord>& records);
// Tab-separated fields of one record, for the clipboard.
std::string GUI_CommandRecordText(const GUI_CommandRecord& r);

// $XDG_STATE_HOME/zrconsole/commands.log, or ~/.local/state/zrconsole/commands.log when the
// variable is unset or not an absolute path.
std::string GUI_CommandLogPath();

class GUI_CommandLog {
public:
    static GUI_CommandLog& Instance();

    // Records every domain-changing request of this process from now on.
    void Start();
    void Stop();
    bool Started() const { return started_; }

    // Keeps a record and appends it to the file.
    void Add(const GUI_CommandRecord& r);
    const std::vector<GUI_CommandRecord>& Records() const { return records_; }
    // Called after each new record (the log window); null removes it.
    void SetListener(std::function<void(const GUI_CommandRecord&)> listener) {
        listener_ = std::move(listener);
    }
    // Why the file could not be written the last time (empty when it could).
    const std::string& FileError() const { return fileError_; }
    // Where the name of the agent node a request goes to comes from (the console's connection);
    // by default the client library's proxy name.
    void SetAgentSource(std::function<std::string()> source) { agentSource_ = std::move(source); }
    std::string AgentName() const;
    // Forgets the records kept for the session (the file is left alone); for tests.
    void ClearSession() { records_.clear(); }

private:
    bool started_ = false;
    std::vector<GUI_CommandRecord> records_;
    std::function<void(const GUI_CommandRecord&)> listener_;
    std::function<std::string()> agentSource_;
    std::string fileError_;
};

// zrctl: the console's read and drive operations from the command line. Shared declarations of
// the program's units: the output model, the run context, the command table and the error report.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "zem_error.h"
#include "zrctl_json.h"

// Exit statuses.
enum : int {
    ZRCTL_OK = 0,
    ZRCTL_REFUSED = 1,     // the agent refused the request (or the operation is refused for the object)
    ZRCTL_USAGE = 2,       // bad arguments: nothing was sent
    ZRCTL_UNREACHABLE = 3, // no proxy could be reached, or the connection was lost
    // Ended by SIGINT or SIGTERM: 128 + the signal's number (130, 143).
};

// ---------------------------------------------------------------------------------------------
// Output: a table of named columns, printed aligned or as JSON objects.

// A cell shows its text in a table; in JSON it is a string, a number, a boolean or null (an
// unknown or absent value, whatever the table shows for it).
struct ZrCell {
    enum Kind { Text, Number, Bool, Null };
    Kind kind = Text;
    std::string text;
    int64_t num = 0;
    bool flag = false;
    // A text cell whose JSON value differs from what the table shows (used when hasValue).
    bool hasValue = false;
    std::string value;
};
ZrCell zrText(const std::string& s);
ZrCell zrNum(int64_t n);
ZrCell zrBool(bool b, const std::string& shown);
ZrCell zrNull(const std::string& shown = "");
// A text that the table shows as shown and JSON gives as value.
ZrCell zrShown(const std::string& value, const std::string& shown);
// A name of another object: null in JSON when empty.
ZrCell zrRef(const std::string& name);
// Writes the cell's JSON value.
void zrJsonValue(ZrJson& j, const ZrCell& c);

struct ZrColumn {
    std::string key;    // JSON member name
    std::string header; // table heading; empty: the column appears in JSON only
};

struct ZrTable {
    std::vector<ZrColumn> columns;
    std::vector<std::vector<ZrCell>> rows;
    void add(std::vector<ZrCell> row) { rows.push_back(std::move(row)); }
    // Aligned columns separated by two blanks, headings first; the last column is not padded.
    std::string render() const;
    // An array of objects, one per row.
    void json(ZrJson& j) const;
};

// ---------------------------------------------------------------------------------------------
// Run context

struct ZrContext {
    bool json = false;
    bool trace = false;
    std::string domain;
    std::string command; // the command word, for the JSON document
    FILE* out = stdout;
    FILE* err = stderr;
    // Connects again as the command line said (after the connection was lost); false with the
    // reason in *why when no agent could be reached.
    std::function<bool(std::string* why)> reconnect;
};

// Writes the agent's error entries as "error CODE: TEXT" lines, oldest first (newest last), then
// the console's explanation of a special error, then the sentence the console shows for the
// operation (when any). Returns the exit status for the failure.
int zrctl_reportFailure(ZrContext& ctx, const zemError* err, const std::string& sentence);

// A refusal made without a request (for example an operation not supported on an XR+ group).
int zrctl_reportRefusal(ZrContext& ctx, const std::string& sentence);

// A failure before any request: the connection could not be made, or the arguments are wrong.
// Writes the error entries (when any) and the message on standard error, and the failure
// document with --json. Returns status.
int zrctl_reportStartFailure(ZrContext& ctx, const zemError* err, const std::string& message, int status);

// Releases a proxy's result scope at the end of a block.
struct ZrScopeFree {
    void* p;
    ~ZrScopeFree();
};

// A drive command's success: the sentence, or {"command", "ok": true, "message"} with --json.
int zrctl_printDone(ZrContext& ctx, const std::string& what);

// Prints a finished JSON document on its own line.
void zrctl_emitJson(ZrContext& ctx, const ZrJson& j);
// A list result: the table, or {"command":..., "ok":true, "<key>":[...]}; a list of one object's
// parts names the object first ({..., "<ownerKey>":"<owner>", "<key>":[...]}).
int zrctl_printTable(ZrContext& ctx, const char* key, const ZrTable& t, const char* ownerKey = nullptr,
                     const std::string& owner = {});

// ---------------------------------------------------------------------------------------------
// Commands

struct ZrCommand {
    const char* name;
    const char* synopsis; // arguments as shown by --help
    const char* summary;
    int minArgs;
    int maxArgs;
    // Checks the arguments before anything is sent; returns an empty text when they are good,
    // otherwise the reason (a usage error).
    std::string (*check)(const std::vector<std::string>& args);
    // Runs against the connected proxy; returns the exit status.
    int (*run)(ZrContext& ctx, const std::vector<std::string>& args);
    bool watch; // keeps the connection for asynchronous messages (asks for rule traces too)
};

// The command table, in the order --help shows it; ends with an entry whose name is null.
extern const ZrCommand zrctl_commands[];
const ZrCommand* zrctl_findCommand(const std::string& name);

// The word for a rule type: "Custom", "Availability" (a resource group) or "XR+".
const char* zrctl_ruleTypeWord(int32_t ruleType);

// Options of commands that take a value (the value is never read as a global option).
bool zrctl_isCommandValueOption(const std::string& arg);

// The user command (zrctl_users.cpp).
std::string zrctl_checkUser(const std::vector<std::string>& args);
int zrctl_cmdUser(ZrContext& ctx, const std::vector<std::string>& args);

// The watch loop (zrctl_watch.cpp).
int zrctl_runWatch(ZrContext& ctx, const std::vector<std::string>& args);

// Process, sensor, actuator and trigger commands (zrctl_procs.cpp).
std::string zrctl_checkProcs(const std::vector<std::string>& args);
int zrctl_cmdProcs(ZrContext& ctx, const std::vector<std::string>& args);
std::string zrctl_checkSensors(const std::vector<std::string>& args);
int zrctl_cmdSensors(ZrContext& ctx, const std::vector<std::string>& args);
std::string zrctl_checkFire(const std::vector<std::string>& args);
int zrctl_cmdFire(ZrContext& ctx, const std::vector<std::string>& args);
std::string zrctl_checkSignal(const std::vector<std::string>& args);
int zrctl_cmdSignal(ZrContext& ctx, const std::vector<std::string>& args);

// Node, node alias and attribute commands (zrctl_nodes.cpp).
std::string zrctl_checkNode(const std::vector<std::string>& args);
int zrctl_cmdNode(ZrContext& ctx, const std::vector<std::string>& args);
std::string zrctl_checkAliasAddDelete(const std::vector<std::string>& args);
int zrctl_cmdAliasAddDelete(ZrContext& ctx, const std::vector<std::string>& args);
std::string zrctl_checkAttrs(const std::vector<std::string>& args);
int zrctl_cmdAttrs(ZrContext& ctx, const std::vector<std::string>& args);

// Data source commands and a node's shared disks (zrctl_storage.cpp).
std::string zrctl_checkDs(const std::vector<std::string>& args);
int zrctl_cmdDs(ZrContext& ctx, const std::vector<std::string>& args);
std::string zrctl_checkDisks(const std::vector<std::string>& args);
int zrctl_cmdDisks(ZrContext& ctx, const std::vector<std::string>& args);

// Resource group definitions (zrctl_groups.cpp): group NAME, group show NAME [--descriptor],
// group create|edit NAME --from FILE [--desc TEXT]. The definition and live state of one group is
// zrctl_cmdGroupDefinition (zrctl_commands.cpp).
std::string zrctl_checkGroup(const std::vector<std::string>& args);
int zrctl_cmdGroup(ZrContext& ctx, const std::vector<std::string>& args);
int zrctl_cmdGroupDefinition(ZrContext& ctx, const std::vector<std::string>& args);

// Managed IP address, NIC and NIC group commands (zrctl_network.cpp).
std::string zrctl_checkIpAddDelete(const std::vector<std::string>& args);
int zrctl_cmdIpAddDelete(ZrContext& ctx, const std::vector<std::string>& args);
std::string zrctl_checkNic(const std::vector<std::string>& args);
int zrctl_cmdNic(ZrContext& ctx, const std::vector<std::string>& args);
int zrctl_cmdNicGroups(ZrContext& ctx, const std::vector<std::string>& args);

// online/move --dry-run and move (zrctl_preview.cpp).
bool zrctl_isDryRun(const std::vector<std::string>& args);
std::string zrctl_checkPreview(const std::vector<std::string>& args, bool move);
int zrctl_cmdPreview(ZrContext& ctx, const std::vector<std::string>& args, bool move);
std::string zrctl_checkMove(const std::vector<std::string>& args);
int zrctl_cmdMove(ZrContext& ctx, const std::vector<std::string>& args);

// The metrics command (zrctl_metrics.cpp). With --listen it serves /metrics and connects (and
// reconnects) by itself, so it runs without the connection made beforehand.
std::string zrctl_checkMetrics(const std::vector<std::string>& args);
int zrctl_cmdMetrics(ZrContext& ctx, const std::vector<std::string>& args);
bool zrctl_connectsItself(const ZrCommand& cmd, const std::vector<std::string>& args);

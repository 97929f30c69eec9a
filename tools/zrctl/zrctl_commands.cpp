// The command table of zrctl and the read and drive commands: each is a thin use of the manager
// proxies, printed with the console's words.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "apm.h"
#include "cam.h"
#include "dm.h"
#include "em.h"
#include "gui_ard_read.h"
#include "gui_availtrack.h"
#include "gui_rule_core.h"
#include "gui_secusers.h"
#include "gui_start_errors.h"
#include "gui_zem_mappings.h"
#include "ipm.h"
#include "mm.h"
#include "nm.h"
#include "rm.h"
#include "sam.h"
#include "sec.h"
#include "zrctl.h"

namespace {

// Folder identifiers of the console.
const char* const MainApplFolderID = "main";
const char* const MainRuleFolderID = "main";
const char* const AvailRuleFolderID = "Availability Rules";
const char* const AccessDeniedMsg = "You do not have proper access to perform this operation.";
const char* const XrNotSupported = "This operation is not supported on XR+ Service Groups";

// Copies s into dst through snprintf with "%s", so the result is always NUL-terminated and holds
// at most N-1 characters; a longer name is cut, e.g. 40 characters into a char[32] keeps the first
// 31.
template <size_t N> void setName(char (&dst)[N], const std::string& s) {
    snprintf(dst, N, "%s", s.c_str());
}

// ctime text without its weekday: month, day and time of day.
std::string timeText(int64_t t) {
    // asctime_r writes "Www Mmm dd hh:mm:ss yyyy\n" into at least 26 bytes. Starting at offset 4
    // and taking 15 characters keeps "Mmm dd hh:mm:ss", so the year and the newline are dropped
    // along with the weekday.
    time_t tt = time_t(t);
    char buf[32];
    struct tm tmv;
    // If the time cannot be converted to local time or formatted, the text is empty rather than
    // garbage.
    if (!localtime_r(&tt, &tmv) || !asctime_r(&tmv, buf)) return "";
    return std::string(buf + 4, 15);
}

// Formats one string into a 512-byte buffer; a longer result is truncated by snprintf instead of
// overflowing. f is expected to hold a single %s.
std::string fmt1(const char* f, const std::string& a) {
    char buf[512];
    snprintf(buf, sizeof buf, f, a.c_str());
    return buf;
}
// Like fmt1 with two arguments. sentenceFor also passes its table texts here; a text with fewer
// than two %s simply leaves the extra arguments unused.
std::string fmt2(const char* f, const std::string& a, const std::string& b) {
    char buf[512];
    snprintf(buf, sizeof buf, f, a.c_str(), b.c_str());
    return buf;
}

// The most recent code recorded in the error chain, or null when the chain is empty.
const zemErrorCode* newest(const zemError& e) {
    return zem_newestError(&e);
}
// True only when a newest code exists and its kind is ZEM_ERRKIND_OS. An empty error gives false,
// so callers fall through to their code tables.
bool osError(const zemError& e) {
    const zemErrorCode* c = newest(e);
    return c && c->kind == ZEM_ERRKIND_OS;
}

// The sentence the console shows for an expected code; "%s" stands for the names given.
struct CodeText {
    int32_t code;
    const char* text;
};
template <size_t N>
std::string sentenceFor(const CodeText (&table)[N], int32_t code, const std::string& a = "",
                        const std::string& b = "") {
    // Linear search; the first entry whose code matches wins. For example, enableTexts with code
    // 6001 and a = "grp" gives 'Rule "grp" is already enabled.'
    for (const CodeText& c : table)
        if (c.code == code) return fmt2(c.text, a, b);
    // An unknown code yields an empty sentence, which callers treat as "no console sentence": they
    // either pass it on as is or fall back to codeAndText.
    return "";
}

// A list request whose "empty" code means no objects.
bool emptyListCode(int rc, const zemError& err, int32_t emptyCode) {
    // A successful call (rc 0) is never treated as empty, and emptyCode 0 turns the test off.
    // Callers go on with rc still nonzero, so their loops, which also test rc == 0, add no rows
    // and ZrScopeFree receives nullptr.
    return rc != 0 && emptyCode != 0 && zem_newestCode(&err) == emptyCode;
}

// ---------------------------------------------------------------------------------------------
// Argument checks

std::string checkName(const std::string& what, const std::string& name) {
    // Lengths are counted in bytes. Exactly 31 characters passes and 32 fails, and the empty check
    // comes first, so "" reports "must not be empty".
    if (name.empty()) return what + " must not be empty";
    if (name.size() > 31) return what + " \"" + name + "\" is longer than 31 characters";
    return "";
}

// Reads a[0] without a size check. Both table entries that use it (datasource, offline) declare at
// least one argument.
std::string checkFirstName(const std::vector<std::string>& a) {
    return checkName("name", a[0]);
}

bool splitProc(const std::string& s, std::string* cls, std::string* name) {
    // Splits at the first slash, so "A/B/C" gives class "A" and name "B/C".
    size_t slash = s.find('/');
    if (slash == std::string::npos) return false;
    *cls = s.substr(0, slash);
    *name = s.substr(slash + 1);
    // When there is no slash, the outputs are left untouched. When there is one, both are written
    // even if one side is empty, e.g. "/p" or "c/", which still returns false.
    return !cls->empty() && !name->empty();
}

std::string checkProc(const std::string& s) {
    std::string c, n;
    // A class is only checked if the split succeeded, and the process name only if the class
    // passed. Only the first failure is reported.
    if (!splitProc(s, &c, &n)) return "process must be given as CLASS/PROC";
    std::string r = checkName("class", c);
    return r.empty() ? checkName("process", n) : r;
}

// ---------------------------------------------------------------------------------------------
// Printing a result

int printTable(ZrContext& ctx, const char* key, const ZrTable& t) {
    return zrctl_printTable(ctx, key, t);
}

int printDone(ZrContext& ctx, const std::string& what) {
    return zrctl_printDone(ctx, what);
}

// ---------------------------------------------------------------------------------------------
// Read commands

int cmdNodes(ZrContext& ctx, const std::vector<std::string>&) {
    int32_t n = 0;
    nm_nodeSummary* nodes = nullptr;
    zemError err;
    // nm_ListNodes allocates the array on success. It is freed by ZrScopeFree only in that case,
    // since after an empty-list code nodes may not point to anything owned.
    int rc = nm_ListNodes(&n, &nodes, &err);
    if (rc != 0 && !emptyListCode(rc, err, 10014)) return zrctl_reportFailure(ctx, &err, "");
    ZrScopeFree f{rc == 0 ? nodes : nullptr};
    ZrTable t;
    t.columns = {{"name", "NAME"}, {"state", "STATE"}, {"type", "TYPE"},
                 {"os", "OS"},     {"stateCode", ""},  {"typeCode", ""}};
    for (int i = 0; rc == 0 && i < n; i++) {
        const nm_nodeSummary& s = nodes[i];
        // Joins OS name and version with a space. When both are empty the result is a lone " ",
        // which is cleared so the node cell holds an empty reference instead of a blank.
        std::string os = std::string(s.osName) + " " + s.osVersion;
        if (os == " ") os.clear();
        // The last two cells have no title; they carry the numeric state and type behind the
        // display words in the first columns.
        t.add({zrText(s.node.name), zrText(GUI_MapNodeStateToDisplayString(s.state)),
               zrText(GUI_MapNodeTypeToDisplayString(s.nodeType)), zrRef(os), zrNum(s.state),
               zrNum(s.nodeType)});
    }
    return printTable(ctx, "nodes", t);
}

int cmdAliases(ZrContext& ctx, const std::vector<std::string>&) {
    int32_t n = 0;
    cam_aliasInfo* a = nullptr;
    zemError err;
    int rc = cam_ListNodeAliases(&n, &a, &err);
    if (rc != 0 && !emptyListCode(rc, err, 17010)) return zrctl_reportFailure(ctx, &err, "");
    ZrScopeFree f{rc == 0 ? a : nullptr};
    ZrTable t;
    t.columns = {{"name", "ALIAS"}, {"state", "STATE"}, {"node", "NODE"}, {"stateCode", ""}};
    for (int i = 0; rc == 0 && i < n; i++) {
        // Bit 4 of stateFlags marks an unassigned alias. Its node cell is then empty, whatever
        // node name the summary still holds.
        bool unassigned = (a[i].stateFlags & 4) != 0;
        t.add({zrText(a[i].alias.name), zrText(GUI_MapAliasStateToDisplayString(a[i].stateFlags)),
               zrRef(unassigned ? "" : a[i].node.name), zrNum(a[i].stateFlags)});
    }
    return printTable(ctx, "aliases", t);
}

// The rules of a folder; on failure the report has been printed and *status set.
bool listRules(ZrContext& ctx, const char* folderName, int32_t* n, rum_ruleSummary** rules, int* status) {
    // The folder is identified by name only. Callers pass one of the folder constants above, and
    // setName truncates anything longer than the field.
    rum_ruleFolderID folder{};
    setName(folder.name, folderName);
    zemError err;
    int rc = rum_ListRules(&folder, n, rules, &err);
    // On success, *n and *rules are exactly what rum_ListRules returned, and the caller owns the
    // array.
    if (rc == 0) return true;
    *n = 0;
    *rules = nullptr;
    // Both outputs were reset above, so an empty folder looks like a successful listing of zero
    // rules. The caller's loop runs zero times and its ZrScopeFree gets nullptr.
    if (emptyListCode(rc, err, 10023)) return true;
    *status = zrctl_reportFailure(ctx, &err, "");
    return false;
}

// The main window's row of a resource group. Monitoring does not apply to XR+ groups (null). The
// table shows "Error" for a group whose rule is not enabled, as the main window does; JSON keeps
// state and stateCode for the resource state (as watch does) and tells the rule's enable state
// with enabled and enableState.
enum { GroupName, GroupState, GroupMonitored, GroupNode, GroupStarted, GroupEnabled };
// The order of the 11 cells must match groupColumns one for one, and the first six must match the
// enum above, since cmdGroup indexes rows with GroupState through GroupEnabled.
std::vector<ZrCell> groupRow(const rum_ruleSummary& s) {
    bool xr = s.ruleType == RUM_RULE_XRSERVICE;
    bool enabled = GUI_RuleStateIsEnabled(s.stateFlags);
    const std::string resource = GUI_MapRGStateToDisplayString(s.resourceState);
    const std::string enableWord = GUI_MapRuleStateToDisplayString(s.stateFlags);
    // Monitoring is Y only when flag is exactly 1; any other value, including 2, shows N.
    ZrCell mon = xr ? zrNull("XR+") : zrBool(s.flag == 1, s.flag == 1 ? "Y" : "N");
    // A start time of 0 means the group never started. The data cell becomes null, and the shown
    // text becomes "<Never Started>" instead of a converted epoch.
    ZrCell startTime = s.startTime == 0 ? zrNull() : zrNum(s.startTime);
    std::string started = s.startTime == 0 ? "<Never Started>" : timeText(s.startTime);
    return {zrText(s.rule.name),
            zrShown(resource, (!enabled && !xr) ? "Error" : resource),
            mon,
            zrRef(s.node),
            zrText(started),
            zrBool(enabled, enableWord),
            zrText(enableWord),
            zrNum(s.resourceState),
            startTime,
            zrText(zrctl_ruleTypeWord(s.ruleType)),
            zrNum(s.ruleType)};
}
std::vector<ZrColumn> groupColumns() {
    // Titles left empty mark the columns that carry raw values (enable flag, codes, start time,
    // type) next to the shown ones.
    return {{"name", "NAME"},    {"state", "STATE"},     {"monitored", "MONITORED"},
            {"node", "NODE"},    {"started", "STARTED"}, {"enabled", ""},
            {"enableState", ""}, {"stateCode", ""},      {"startTime", ""},
            {"type", ""},        {"typeCode", ""}};
}

int cmdGroups(ZrContext& ctx, const std::vector<std::string>&) {
    int32_t n = 0;
    rum_ruleSummary* r = nullptr;
    int status = 0;
    // A listing failure has already been printed by listRules, so only its status is passed back.
    if (!listRules(ctx, AvailRuleFolderID, &n, &r, &status)) return status;
    ZrScopeFree f{r};
    ZrTable t;
    t.columns = groupColumns();
    for (int i = 0; i < n; i++)
        if (r[i].ruleType == RUM_RULE_AVAIL || r[i].ruleType == RUM_RULE_XRSERVICE) t.add(groupRow(r[i]));
    return printTable(ctx, "groups", t);
}

// The availability rule descriptor of a group, read into printable parts.
class DescriptorDump : public gui_AvailRuleDescriptor_Read {
public:
    // These defaults stay in place for any header callback the parser never calls, e.g. a
    // descriptor without a valid-nodes line still reports "ALL".
    int version = 0;
    std::string validNodes = "ALL";
    int failback = 0, autoZoneChange = 0, emailNotify = 0, zoneChangeNotify = 0;
    std::string recipients;
    // Set by ReadARD_Error. cmdGroup reads it only when ParseARD does not return 1.
    int errorLine = 0;
    // One row per startup or shutdown object, in the order the parser reports them.
    ZrTable objects;

    DescriptorDump() {
        objects.columns = {
            {"sequence", "SEQUENCE"}, {"type", "TYPE"}, {"object", "OBJECT"}, {"details", "DETAILS"}};
    }
    void ReadARD_BEGIN_HEADER() override {}
    int ReadARD_VERSION(int v) override {
        version = v;
        return 1;
    }
    void ReadARD_VALID_NODES(ARD_HEADER_ValidNodesType type, const char* list) override {
        // Any type other than an explicit list, or a list with a null pointer, is shown as "ALL".
        validNodes = type == ARD_HEADER_ValidNodes_List && list ? list : "ALL";
    }
    void ReadARD_OPTIONS(int f) override { failback = f; }
    void ReadARD_OPTIONS2(int a) override { autoZoneChange = a; }
    void ReadARD_NOTIFICATION(int e, const char* r) override {
        emailNotify = e;
        // A null recipient list becomes empty, so the text output prints only Y or N for Notify.
        recipients = r ? r : "";
    }
    void ReadARD_NOTIFICATION2(int z) override { zoneChangeNotify = z; }
    void ReadARD_END_HEADER() override {}
    void ReadARD_BEGIN_STARTUP() override {}
    void ReadARD_OBJECT(gui_ARDSequenceType section, const gui_ARDObject& o) override {
        std::string name, details;
        // Each object type fills name and/or details; an unlisted type leaves both empty but still
        // gets a row with its type word.
        switch (o.objectType) {
        case ARD_OBJECT_IP:
            name = o.u.ip.address;
            break;
        case ARD_OBJECT_DATA_SOURCE:
            name = o.u.dataSource.name;
            break;
        case ARD_OBJECT_PROCESS:
        case ARD_OBJECT_SERVICE:
            name = std::string(o.u.proc.className) + "/" + o.u.proc.procName;
            if (o.u.proc.hasParams) details = std::string("params \"") + o.u.proc.params + "\"";
            // The wait part is joined with ", " only when params are already there. For example,
            // params "-x" and wait 5 give 'params "-x", wait 5 s'.
            if (o.u.proc.hasWait)
                details += (details.empty() ? "" : ", ") + std::string("wait ") +
                           std::to_string(o.u.proc.waitTime) + " s";
            break;
        case ARD_OBJECT_NODE_ALIAS:
            name = o.u.nodeAlias.name;
            break;
        case ARD_OBJECT_UTIL_PROC:
            name = o.u.utilProc.name;
            if (o.u.utilProc.hasParams) details = std::string("params \"") + o.u.utilProc.params + "\"";
            break;
        case ARD_OBJECT_DELAY:
            details = std::to_string(o.u.delay.time) + " s";
            break;
        case ARD_OBJECT_POST:
            details = o.u.post.message;
            break;
        case ARD_OBJECT_SCRIPT:
        case ARD_OBJECT_TARGETED_SCRIPT:
            name = o.u.script.name;
            break;
        }
        // Any section other than gui_ARDSeq_Shutdown is labelled "startup".
        objects.add({zrText(section == gui_ARDSeq_Shutdown ? "shutdown" : "startup"),
                     zrText(GUI_MapARDObjectTypeToDisplayString(o.objectType)), zrText(name),
                     zrText(details)});
    }
    void ReadARD_END_STARTUP() override {}
    void ReadARD_BEGIN_SHUTDOWN() override {}
    void ReadARD_END_SHUTDOWN() override {}
    void ReadARD_Error(int line) override { errorLine = line; }
};

int cmdGroup(ZrContext& ctx, const std::vector<std::string>& a) {
    rum_ruleID id{};
    setName(id.name, a[0]);
    rum_ruleDef* def = nullptr;
    zemError err;
    // The definition is needed for type, folder, triggers and text. Without it the command stops;
    // the not-defined code gets the console's sentence with the name filled in.
    if (rum_GetRuleDef(&id, &def, &err) != 0)
        return zrctl_reportFailure(
            ctx, &err, zem_newestCode(&err) == 10023 ? fmt1("Rule \"%s\" is not defined.", a[0]) : "");
    ZrScopeFree f{def};

    // The group's live state from the availability folder.
    int32_t n = 0;
    rum_ruleSummary* r = nullptr;
    int status = 0;
    // The live summary is optional, but a failed listing still ends the command. The definition is
    // freed by f on that return.
    if (!listRules(ctx, AvailRuleFolderID, &n, &r, &status)) return status;
    ZrScopeFree f2{r};
    const rum_ruleSummary* sum = nullptr;
    // No break: if two summaries share the name, the last one is used.
    for (int i = 0; i < n; i++)
        if (a[0] == r[i].rule.name) sum = &r[i];

    std::vector<std::string> triggers;
    for (int i = 0; i < def->triggers.count; i++)
        triggers.push_back(def->triggers.monitors[i].name);

    DescriptorDump d;
    bool parsed = false;
    // Only availability rules carry a descriptor. For other types parsed stays false and d keeps
    // its defaults, but neither is printed for them.
    if (def->ruleType == RUM_RULE_AVAIL) parsed = d.ParseARD(def->ruleText) == 1;

    if (ctx.json) {
        ZrJson j;
        // The definition's name and type, then the live columns of the group's row (its state
        // and where it runs) when the agent lists it.
        j.beginObject().field("command", ctx.command).field("ok", true).key("group").beginObject();
        // Name and type come from the definition so they are present even when the group has no
        // summary in the folder.
        j.field("name", a[0])
            .field("type", zrctl_ruleTypeWord(def->ruleType))
            .field("typeCode", def->ruleType);
        j.field("folder", def->folder.name);
        if (sum) {
            std::vector<ZrCell> row = groupRow(*sum);
            std::vector<ZrColumn> cols = groupColumns();
            // Columns and row cells share indexes. name, type and typeCode are skipped because
            // they were already written from the definition.
            for (size_t c = 0; c < cols.size(); c++) {
                if (cols[c].key == "name" || cols[c].key == "type" || cols[c].key == "typeCode") continue;
                j.key(cols[c].key);
                zrJsonValue(j, row[c]);
            }
        }
        j.key("triggers").beginArray();
        for (const auto& t : triggers)
            j.value(t);
        j.endArray();
        j.field("ruleText", def->ruleText ? def->ruleText : "");
        j.endObject();
        // The descriptor object sits next to "group", not inside it, because "group" was closed
        // just above.
        if (def->ruleType == RUM_RULE_AVAIL) {
            j.key("descriptor").beginObject().field("valid", parsed);
            // errorLine is only meaningful after a failed parse, so it is added only then; the
            // header fields still show their defaults.
            if (!parsed) j.field("errorLine", d.errorLine);
            j.field("version", d.version)
                .field("validNodes", d.validNodes)
                .field("failback", d.failback != 0);
            j.field("emailNotify", d.emailNotify != 0).field("recipients", d.recipients).key("objects");
            d.objects.json(j);
            j.endObject();
        }
        j.endObject();
        zrctl_emitJson(ctx, j);
        return ZRCTL_OK;
    }
    FILE* o = ctx.out;
    fprintf(o, "Name:        %s\n", a[0].c_str());
    fprintf(o, "Type:        %s\n", zrctl_ruleTypeWord(def->ruleType));
    // Without a live summary, the state, monitored, node, started and rule-state lines are left
    // out entirely.
    if (sum) {
        std::vector<ZrCell> row = groupRow(*sum);
        fprintf(o, "State:       %s\n", row[GroupState].text.c_str());
        fprintf(o, "Monitored:   %s\n", row[GroupMonitored].text.c_str());
        fprintf(o, "Node:        %s\n", row[GroupNode].text.c_str());
        fprintf(o, "Started:     %s\n", row[GroupStarted].text.c_str());
        fprintf(o, "Rule state:  %s\n", row[GroupEnabled].text.c_str());
    }
    std::string tl;
    for (const auto& t : triggers)
        tl += (tl.empty() ? "" : ", ") + t;
    fprintf(o, "Triggers:    %s\n", tl.c_str());
    if (def->ruleType == RUM_RULE_AVAIL) {
        if (!parsed) {
            fprintf(o, "Descriptor:  not readable (syntax error at line %d)\n", d.errorLine);
        } else {
            fprintf(o, "Version:     %d\n", d.version);
            fprintf(o, "Valid nodes: %s\n", d.validNodes.c_str());
            fprintf(o, "Failback:    %s\n", d.failback ? "Y" : "N");
            // Prints "N" alone when there are no recipients, or e.g. "Y ops" with a single space
            // before the list.
            fprintf(o, "Notify:      %s%s%s\n", d.emailNotify ? "Y" : "N", d.recipients.empty() ? "" : " ",
                    d.recipients.c_str());
            fprintf(o, "\n%s", d.objects.render().c_str());
        }
    } else {
        // Non-availability rules have no parsed descriptor, so their raw rule text is printed
        // instead.
        fprintf(o, "\n%s\n", def->ruleText ? def->ruleText : "");
    }
    return ZRCTL_OK;
}

int cmdRules(ZrContext& ctx, const std::vector<std::string>&) {
    int32_t n = 0;
    rum_ruleSummary* r = nullptr;
    int status = 0;
    // Unlike groups, every rule in the main folder is listed, with no filter on type.
    if (!listRules(ctx, MainRuleFolderID, &n, &r, &status)) return status;
    ZrScopeFree f{r};
    ZrTable t;
    t.columns = {{"name", "NAME"}, {"state", "STATE"}, {"type", "TYPE"},   {"stateCode", ""},
                 {"typeCode", ""}, {"enabled", ""},    {"enableState", ""}};
    for (int i = 0; i < n; i++) {
        const std::string word = GUI_MapRuleStateToDisplayString(r[i].stateFlags);
        t.add({zrText(r[i].rule.name), zrText(word), zrText(zrctl_ruleTypeWord(r[i].ruleType)),
               zrNum(r[i].stateFlags), zrNum(r[i].ruleType),
               zrBool(GUI_RuleStateIsEnabled(r[i].stateFlags), ""), zrText(word)});
    }
    return printTable(ctx, "rules", t);
}

int cmdTriggers(ZrContext& ctx, const std::vector<std::string>&) {
    int32_t n = 0;
    sam_monitorSummary* m = nullptr;
    zemError err;
    int rc = sam_ListMonitors(&n, &m, &err);
    if (rc != 0 && !emptyListCode(rc, err, 10022)) return zrctl_reportFailure(ctx, &err, "");
    ZrScopeFree f{rc == 0 ? m : nullptr};
    ZrTable t;
    t.columns = {{"name", "NAME"}, {"type", "TYPE"}, {"description", "DESCRIPTION"}, {"flags", ""}};
    for (int i = 0; rc == 0 && i < n; i++)
        t.add({zrText(m[i].monitor.name), zrText(GUI_MapTrigTypeToDisplayString(m[i].value1)),
               zrText(m[i].description), zrNum(m[i].value2)});
    return printTable(ctx, "triggers", t);
}

int cmdMonitors(ZrContext& ctx, const std::vector<std::string>&) {
    int32_t n = 0;
    sam_stateMonitorSummary* m = nullptr;
    zemError err;
    int rc = sam_ListStateMonitors(&n, &m, &err);
    if (rc != 0 && !emptyListCode(rc, err, 10055)) return zrctl_reportFailure(ctx, &err, "");
    ZrScopeFree f{rc == 0 ? m : nullptr};
    ZrTable t;
    t.columns = {{"name", "NAME"}, {"description", "DESCRIPTION"}};
    for (int i = 0; rc == 0 && i < n; i++)
        t.add({zrText(m[i].stateMon.name), zrText(m[i].description)});
    return printTable(ctx, "monitors", t);
}

// Every class ("*"), or the one given with --class.
int cmdProcs(ZrContext& ctx, const std::vector<std::string>& a) {
    rc_procClassID all{};
    // Two arguments are taken as the --class option and its value, so a[1] is the class. Otherwise
    // "*" asks for every class.
    setName(all.name, a.size() == 2 ? a[1] : std::string("*"));
    int32_t n = 0;
    apm_procSummary* p = nullptr;
    zemError err;
    int rc = apm_ListProcs(&all, &n, &p, &err);
    if (rc != 0 && !emptyListCode(rc, err, 10021)) return zrctl_reportFailure(ctx, &err, "");
    ZrScopeFree f{rc == 0 ? p : nullptr};
    ZrTable t;
    t.columns = {{"class", "CLASS"}, {"name", "NAME"}, {"type", "TYPE"},       {"state", "STATE"},
                 {"node", "NODE"},   {"pid", "PID"},   {"started", "STARTED"}, {"stateCode", ""},
                 {"typeCode", ""},   {"startTime", ""}};
    for (int i = 0; rc == 0 && i < n; i++) {
        const apm_procSummary& s = p[i];
        // The process console's columns: node, process id and start time by state.
        // What the console shows as "***" (not known in this state) or "???" is null in JSON.
        ZrCell node = zrNull("***");
        // The node is known in state 1, states 3 to 6, and in state 2 only when the summary still
        // names a node. Every other state shows "***".
        if (s.state == 1 || (s.state >= 3 && s.state <= 6) || (s.state == 2 && s.node.name[0]))
            node = zrRef(s.node.name);
        ZrCell pid = zrNull();
        if (s.procType == 0 || s.procType == 4)
            pid = (s.state == 1 || s.state == 3 || s.state == 5 || s.state == 6) ? zrNum(s.value1)
                                                                                 : zrNull("***");
        else if (s.procType != 1)
            pid = zrNull("???");
        std::string started;
        ZrCell startTime = zrNull();
        // State 2 with no start time reads "<Never Started>". A start time is shown only for
        // states 1 to 6 when it is nonzero; otherwise the cell is empty and the JSON value null.
        if (s.state == 2 && s.value2 == 0)
            started = "<Never Started>";
        else if (s.state >= 1 && s.state <= 6 && s.value2 != 0) {
            started = timeText(s.value2);
            startTime = zrNum(s.value2);
        }
        t.add({zrText(s.proc.procClass.name), zrText(s.proc.procName),
               zrText(GUI_MapProcTypeToDisplayString(s.procType)),
               zrText(GUI_MapProcStateToDisplayString(s.state)), node, pid, zrText(started), zrNum(s.state),
               zrNum(s.procType), startTime});
    }
    return printTable(ctx, "procs", t);
}

int cmdUtilProcs(ZrContext& ctx, const std::vector<std::string>&) {
    apm_applFolderID folder{};
    // Utility processes are listed from the application folder, whose id type differs from the
    // rule folder's even though the text is the same.
    setName(folder.name, MainApplFolderID);
    int32_t n = 0;
    apm_utilProcSummary* u = nullptr;
    zemError err;
    int rc = apm_ListUtilProcs(&folder, &n, &u, &err);
    if (rc != 0 && !emptyListCode(rc, err, 10020)) return zrctl_reportFailure(ctx, &err, "");
    ZrScopeFree f{rc == 0 ? u : nullptr};
    ZrTable t;
    t.columns = {{"name", "NAME"}, {"description", "DESCRIPTION"}};
    for (int i = 0; rc == 0 && i < n; i++)
        t.add({zrText(u[i].utilProc.name), zrText(u[i].description)});
    return printTable(ctx, "utilprocs", t);
}

int cmdIps(ZrContext& ctx, const std::vector<std::string>&) {
    int32_t n = 0;
    ipm_ipSummary* s = nullptr;
    zemError err;
    int rc = ipm_ListIPs(&n, &s, &err);
    if (rc != 0 && !emptyListCode(rc, err, 16009)) return zrctl_reportFailure(ctx, &err, "");
    ZrScopeFree f{rc == 0 ? s : nullptr};
    ZrTable t;
    t.columns = {{"name", "ADDRESS"},
                 {"state", "STATE"},
                 {"node", "NODE"},
                 {"interface", "INTERFACE"},
                 {"stateCode", ""}};
    for (int i = 0; rc == 0 && i < n; i++) {
        // State 4 marks an unassigned address; its node and interface cells are left empty even if
        // the summary names them.
        bool unassigned = s[i].state == 4;
        t.add({zrText(s[i].ip.name), zrText(GUI_MapIPAddrStateToDisplayString(s[i].state)),
               zrRef(unassigned ? "" : s[i].node.name), zrRef(unassigned ? "" : s[i].interface.name),
               zrNum(s[i].state)});
    }
    return printTable(ctx, "ips", t);
}

int cmdNics(ZrContext& ctx, const std::vector<std::string>&) {
    int32_t n = 0;
    ipm_nicDef* s = nullptr;
    zemError err;
    int rc = ipm_ListNICs(&n, &s, &err);
    if (rc != 0 && !emptyListCode(rc, err, 16023)) return zrctl_reportFailure(ctx, &err, "");
    ZrScopeFree f{rc == 0 ? s : nullptr};
    ZrTable t;
    t.columns = {{"name", "INTERFACE"}, {"node", "NODE"},  {"state", "STATE"}, {"usage", "USAGE"},
                 {"nicGroup", "GROUP"}, {"stateCode", ""}, {"usageCode", ""}};
    // The interface and node come from the NIC's target. The group cell is a reference, so an
    // empty group name stays distinguishable from a named one.
    for (int i = 0; rc == 0 && i < n; i++)
        t.add({zrText(s[i].target.interface.name), zrText(s[i].target.node.name),
               zrText(GUI_MapNICStateToDisplayString(s[i].state)),
               zrText(GUI_MapNICUsageToDisplayString(s[i].usage)), zrRef(s[i].group.name), zrNum(s[i].state),
               zrNum(s[i].usage)});
    return printTable(ctx, "nics", t);
}

int cmdDataSources(ZrContext& ctx, const std::vector<std::string>&) {
    int32_t n = 0;
    dm_sourceSummary* s = nullptr;
    zemError err;
    int rc = dm_ListDataSources(&n, &s, &err);
    if (rc != 0 && !emptyListCode(rc, err, 10045)) return zrctl_reportFailure(ctx, &err, "");
    ZrScopeFree f{rc == 0 ? s : nullptr};
    ZrTable t;
    t.columns = {{"name", "NAME"}, {"type", "TYPE"}, {"attached", "ATTACHED"}, {"maxAttached", "MAX"}};
    for (int i = 0; rc == 0 && i < n; i++)
        t.add({zrText(s[i].source.name), zrText(s[i].volumeType.name), zrNum(s[i].attached),
               zrNum(s[i].maxAttaches)});
    return printTable(ctx, "datasources", t);
}

// The valid nodes of a data source with their states: the explicit list (scope kind 1), else every
// node of the domain; a node the agent reported nothing for counts as detached (1).
int cmdDataSource(ZrContext& ctx, const std::vector<std::string>& a) {
    dm_sourceID id{};
    setName(id.name, a[0]);
    dm_sourceDef* def = nullptr;
    zemError err;
    // A not-defined code gets the console sentence naming the data source; other failures pass an
    // empty sentence.
    if (dm_GetDataSource(&id, &def, &err) != 0)
        return zrctl_reportFailure(
            ctx, &err, zem_newestCode(&err) == 10045 ? fmt1("Data Source \"%s\" is not defined.", a[0]) : "");
    ZrScopeFree f{def};
    std::vector<std::string> names;
    // The explicit list keeps its own order. The else branch takes the domain's nodes in
    // nm_ListNodes order, and an empty-list code there gives zero rows.
    if (def->scope.kind == 1) {
        for (uint32_t i = 0; i < def->scope.count; i++)
            names.push_back(def->scope.nodes[i].name);
    } else {
        int32_t n = 0;
        nm_nodeSummary* nodes = nullptr;
        // err is reused here. It is only read if this listing fails, since the definition call
        // before it succeeded.
        int rc = nm_ListNodes(&n, &nodes, &err);
        if (rc != 0 && !emptyListCode(rc, err, 10014)) return zrctl_reportFailure(ctx, &err, "");
        ZrScopeFree f2{rc == 0 ? nodes : nullptr};
        for (int i = 0; rc == 0 && i < n; i++)
            names.push_back(nodes[i].node.name);
    }
    ZrTable t;
    t.columns = {{"node", "NODE"}, {"state", "STATE"}, {"stateCode", ""}};
    for (const auto& node : names) {
        // Each valid node starts at state 1 and takes the first runtime entry with the same name.
        // For example, a node in the scope with no entry in def->nodes shows state 1.
        int32_t st = 1;
        for (uint32_t i = 0; i < def->nodeCount; i++)
            if (node == def->nodes[i].node.name) {
                st = def->nodes[i].state;
                break;
            }
        t.add({zrText(node), zrText(GUI_MapDSNodeRTStateToDisplayString(st)), zrNum(st)});
    }
    // The data source name is passed to the printer under the key "name" next to the table of
    // nodes.
    return zrctl_printTable(ctx, "nodes", t, "name", a[0]);
}

int cmdUsers(ZrContext& ctx, const std::vector<std::string>&) {
    int32_t n = 0;
    sec_userSummary* u = nullptr;
    zemError err;
    int rc = sec_ListUsers(&n, &u, &err);
    if (rc != 0 && !emptyListCode(rc, err, 10034)) return zrctl_reportFailure(ctx, &err, "");
    ZrScopeFree f{rc == 0 ? u : nullptr};
    ZrTable t;
    t.columns = {{"name", "USER"}, {"node", "NODE"}, {"access", "ACCESS"}, {"description", "DESCRIPTION"}};
    // System users are dropped from the list. The access word comes from value2.
    for (int i = 0; rc == 0 && i < n; i++)
        if (!GUI_SecIsSystemUser(u[i]))
            t.add({zrText(u[i].user.user), zrRef(u[i].user.node.name), zrText(GUI_SecAccessWord(u[i].value2)),
                   zrText(u[i].description)});
    return printTable(ctx, "users", t);
}

// ---------------------------------------------------------------------------------------------
// Downtime

// A date as MM/DD/YYYY (the console's form) or YYYY-MM-DD; local midnight in *t.
bool parseDate(const std::string& s, time_t* t) {
    int y = 0, m = 0, d = 0;
    char tail;
    // Each pattern must match exactly three fields. A trailing character makes sscanf return 4 and
    // the pattern fail, so "1/2/2000x" is rejected by both patterns.
    if (sscanf(s.c_str(), "%d/%d/%d%c", &m, &d, &y, &tail) != 3 &&
        sscanf(s.c_str(), "%d-%d-%d%c", &y, &m, &d, &tail) != 3)
        return false;
    // Upper years stop at 2037, which keeps every accepted midnight within the signed 32-bit range
    // that cmdDowntime's int32_t casts need. Day 31 is allowed here for every month and caught
    // below.
    if (y < 1970 || y > 2037 || m < 1 || m > 12 || d < 1 || d > 31) return false;
    // Zero-initialised hour, minute and second give midnight. tm_isdst = -1 lets mktime decide
    // whether daylight saving applies on that day.
    struct tm tmv {};
    tmv.tm_year = y - 1900;
    tmv.tm_mon = m - 1;
    tmv.tm_mday = d;
    tmv.tm_isdst = -1;
    time_t r = mktime(&tmv);
    // mktime normalises out-of-range days. 02/30 becomes an early March date, so a changed month
    // or day reveals an invalid date.
    if (r == time_t(-1) || tmv.tm_mday != d || tmv.tm_mon != m - 1) return false; // 02/30 and the like
    *t = r;
    return true;
}

struct DowntimeArgs {
    std::string group;
    bool range = false;
    bool csv = false;
    // Both are set only when range is true; otherwise they stay 0 and are not read.
    time_t from = 0, to = 0; // local midnight of each day
};

std::string parseDowntime(const std::vector<std::string>& a, DowntimeArgs* out) {
    DowntimeArgs d;
    std::string fromText, toText;
    // A --from or --to with no value after it falls through to the "--" branch and reports
    // "unknown or incomplete option". The first bare word is the group, and a second one is an
    // error.
    for (size_t i = 0; i < a.size(); i++) {
        if ((a[i] == "--from" || a[i] == "--to") && i + 1 < a.size()) {
            (a[i] == "--from" ? fromText : toText) = a[i + 1];
            i++;
        } else if (a[i] == "--csv") {
            d.csv = true;
        } else if (a[i].rfind("--", 0) == 0) {
            return "unknown or incomplete option " + a[i];
        } else if (d.group.empty()) {
            d.group = a[i];
        } else {
            return "unexpected argument " + a[i];
        }
    }
    // The group is checked before the dates, so a missing group is reported even when the dates
    // are also wrong.
    std::string r = checkName("group", d.group);
    if (!r.empty()) return r;
    if (fromText.empty() != toText.empty()) return "--from and --to go together";
    if (!fromText.empty()) {
        d.range = true;
        if (!parseDate(fromText, &d.from)) return "'From' Date Range is invalid.";
        if (!parseDate(toText, &d.to)) return "'To' Date Range is invalid.";
        if (d.from > d.to) return "'From' date is greater than 'To' date.";
        // to is local midnight, so today's date passes (midnight is not after now) while
        // tomorrow's is rejected.
        if (d.to > time(nullptr)) return "'To' date is greater than today's date.";
    }
    // With out null, only the checks run; checkDowntime uses this so the same rules apply before
    // the command runs.
    if (out) *out = d;
    return "";
}

std::string checkDowntime(const std::vector<std::string>& a) {
    return parseDowntime(a, nullptr);
}

int cmdDowntime(ZrContext& ctx, const std::vector<std::string>& a) {
    DowntimeArgs d;
    // The returned message is discarded. The table pairs this command with checkDowntime, which
    // runs the same parse and reports any message.
    parseDowntime(a, &d);
    time_t now = time(nullptr);
    int32_t rangeStart = 0, rangeEnd = 0;
    if (d.range) {
        rangeStart = int32_t(d.from);
        // The end of the to-date, or now when the to-date is today.
        rangeEnd = int32_t(d.to + 86399 < now ? d.to + 86399 : now);
    }
    rc_resourceID group{};
    group.type = RUM_RULE_AVAIL;
    setName(group.name, d.group);
    int32_t startState = 0, n = 0;
    em_downtimeEvent* ev = nullptr;
    zemError err;
    if (em_GetDowntimeEvents(&group, rangeStart, rangeEnd, &startState, &n, &ev, &err) != 0)
        return zrctl_reportFailure(ctx, &err, "");
    ZrScopeFree f{ev};

    // The listed events feed the CSV export and the figures, while the table below walks the raw
    // ev array.
    std::vector<em_downtimeEvent> listed = GUI_AT_ListedEvents(ev, n);
    if (d.csv) {
        fputs(GUI_AT_ExportText(listed.data(), int(listed.size()), now).c_str(), ctx.out);
        return ZRCTL_OK;
    }

    // The figures as the console computes them, over the range or over the whole history (from
    // its oldest event to now).
    const GUI_AT_DateRange range =
        d.range ? GUI_AT_DateRange{rangeStart, rangeEnd, GUI_AT_DateOf(d.from), GUI_AT_DateOf(d.to)}
                : GUI_AT_MakeRange(listed.empty() ? int64_t(now) : int64_t(listed.back().time), now);
    const GUI_AT_Figures fig =
        GUI_AT_CalcFields(listed.data(), int(listed.size()), startState,
                          d.range ? GUI_AT_CUSTOM : GUI_AT_ALL_TO_DATE, range, range, now);
    // When the figures cannot be calculated, the span reported in JSON falls back to the requested
    // or derived range.
    const int64_t spanStart = fig.calculable ? fig.rangeStart : range.start;
    const int64_t spanEnd = fig.calculable ? fig.rangeEnd : range.end;
    // Every event, the markers of a group coming on-line as "Unknown" with no length, as the
    // console lists them.
    ZrTable t;
    t.columns = {{"type", "TYPE"},   {"start", "START"}, {"duration", "DURATION"},
                 {"cause", "CAUSE"}, {"typeCode", ""},   {"startTime", ""},
                 {"endTime", ""},    {"causeCode", ""},  {"durationSeconds", ""}};
    for (int i = 0; i < n; i++) {
        const em_downtimeEvent& e = ev[i];
        char stamp[32];
        time_t st = e.time;
        struct tm tmv;
        // On a failed conversion the start cell is empty. Otherwise asctime_r's trailing newline
        // is cut by the strcspn below.
        if (localtime_r(&st, &tmv))
            asctime_r(&tmv, stamp);
        else
            stamp[0] = '\0';
        stamp[strcspn(stamp, "\n")] = '\0';
        // An event whose time2 is 0 is still in progress and is measured up to now. For example,
        // time 1000, time2 0 and now 4600 give a length of 3600 seconds.
        int64_t length = (e.time2 ? e.time2 : int64_t(now)) - e.time;
        // Summary rows keep their type and start, but duration, cause and length are null because
        // a length has no meaning for them.
        bool summary = e.eventType == EM_AT_EVENT_TIME_SUMMARY;
        std::vector<ZrCell> row = {zrText(GUI_MapDowntimeEventTypeToDisplayString(e.eventType)),
                                   zrText(stamp),
                                   summary ? zrNull() : zrText(GUI_GetDowntimeDurationDisplayString(length)),
                                   summary ? zrNull() : zrText(GUI_MapDowntimeCauseToDisplayString(e.cause)),
                                   zrNum(e.eventType),
                                   zrNum(e.time),
                                   e.time2 ? zrNum(e.time2) : zrNull(), // still in progress
                                   zrNum(e.cause),
                                   summary ? zrNull() : zrNum(length)};
        t.add(std::move(row));
    }
    const int64_t planned = fig.planned, unplanned = fig.unplanned, total = fig.total;
    const bool calculable = fig.calculable;
    const char* availText = fig.availabilityText.c_str();
    char availNumber[32];
    // Four decimals, written below as a raw JSON number rather than a string.
    snprintf(availNumber, sizeof availNumber, "%.4f", double(fig.availability));
    const char* calcError = GUI_AT_CalcErrorText;

    if (ctx.json) {
        ZrJson j;
        j.beginObject().field("command", ctx.command).field("ok", true).field("name", d.group);
        j.field("rangeStart", int64_t(spanStart))
            .field("rangeEnd", int64_t(spanEnd))
            .field("startState", startState);
        // Availability in percent, null when it cannot be calculated.
        if (calculable) {
            j.key("availability").number(availNumber).field("plannedSeconds", int64_t(planned));
            j.field("unplannedSeconds", int64_t(unplanned)).field("totalSeconds", int64_t(total));
        } else {
            // When the figures cannot be calculated, the seconds fields are left out and the
            // console's error text is given as the message.
            j.key("availability").null().field("message", calcError);
        }
        j.key("events");
        t.json(j);
        j.endObject();
        zrctl_emitJson(ctx, j);
        return ZRCTL_OK;
    }
    if (n == 0)
        fprintf(ctx.out, "No Tracking Data Available for the selected Resource Group\n");
    else
        fputs(t.render().c_str(), ctx.out);
    // The calculation error is printed even when there are no events. The three totals appear only
    // when the figures are calculable and at least one event exists.
    if (!calculable) {
        fprintf(ctx.out, "\n%s\nAvailability: ????\n", calcError);
    } else if (n > 0) {
        fprintf(ctx.out, "\nAvailability: %s\n", availText);
        fprintf(ctx.out, "Unplanned:    %lld s\nPlanned:      %lld s\nTotal:        %lld s\n",
                (long long)unplanned, (long long)planned, (long long)total);
    }
    return ZRCTL_OK;
}

// ---------------------------------------------------------------------------------------------
// Drive commands

// The group's summary from the availability folder, to refuse operations on XR+ groups as the
// console does. Returns false after printing a failure.
bool refuseXr(ZrContext& ctx, const std::string& name, int* status) {
    int32_t n = 0;
    rum_ruleSummary* r = nullptr;
    // A failed listing returns true so the caller stops; *status was set by listRules.
    if (!listRules(ctx, AvailRuleFolderID, &n, &r, status)) return true;
    ZrScopeFree f{r};
    for (int i = 0; i < n; i++)
        if (name == r[i].rule.name && r[i].ruleType == RUM_RULE_XRSERVICE) {
            *status = zrctl_reportRefusal(ctx, XrNotSupported);
            return true;
        }
    // False also covers a group the folder does not list at all. The operation is then sent to the
    // agent, which reports its own error.
    return false;
}

std::string checkOnline(const std::vector<std::string>& a) {
    // With --dry-run the whole argument check goes to the preview checker, so the usage and name
    // rules below apply only to a real on-line.
    if (zrctl_isDryRun(a)) return zrctl_checkPreview(a, false);
    if (a.size() > 2) return "usage: zrctl online GROUP [NODE] [--dry-run]";
    std::string r = checkName("group", a[0]);
    if (r.empty() && a.size() > 1) r = checkName("node", a[1]);
    return r;
}

int cmdOnline(ZrContext& ctx, const std::vector<std::string>& a) {
    // The preview returns before refuseXr, so a dry run is not refused here for an XR+ group.
    if (zrctl_isDryRun(a)) return zrctl_cmdPreview(ctx, a, false);
    int status = 0;
    if (refuseXr(ctx, a[0], &status)) return status;
    rum_ruleID g{};
    setName(g.name, a[0]);
    rc_nodeID node{}; // empty: the agents choose the node
    if (a.size() > 1) setName(node.name, a[1]);
    zemError err;
    if (rum_BringGroupOnline(&g, &node, &err) != 0)
        return zrctl_reportFailure(ctx, &err, zem_newestCode(&err) == 6014 ? "Group is already online." : "");
    return printDone(ctx, fmt1("Resource Group \"%s\" is being brought on-line.", a[0]));
}

int cmdOffline(ZrContext& ctx, const std::vector<std::string>& a) {
    int status = 0;
    if (refuseXr(ctx, a[0], &status)) return status;
    rum_ruleID g{};
    setName(g.name, a[0]);
    zemError err;
    if (rum_TakeGroupOffline(&g, &err) != 0)
        return zrctl_reportFailure(ctx, &err, zem_newestCode(&err) == 6015 ? "Group Already Offline." : "");
    return printDone(ctx, fmt1("Resource Group \"%s\" is being taken off-line.", a[0]));
}

std::string checkMonitor(const std::vector<std::string>& a) {
    // The table gives monitor exactly two arguments, so a[1] exists. Its value is checked before
    // the group name.
    if (a[1] != "on" && a[1] != "off") return "monitor takes on or off";
    return checkName("group", a[0]);
}

int cmdMonitor(ZrContext& ctx, const std::vector<std::string>& a) {
    int status = 0;
    if (refuseXr(ctx, a[0], &status)) return status;
    rum_ruleID g{};
    setName(g.name, a[0]);
    // The check allows only "on" or "off", so anything not "on" here means off.
    bool on = a[1] == "on";
    zemError err;
    // Failure codes are matched per direction: 6012 gets a sentence only when enabling and 6013
    // only when disabling.
    int rc = on ? rum_EnableRuleMonitoring(&g, &err) : rum_DisableRuleMonitoring(&g, &err);
    if (rc != 0) {
        int32_t c = zem_newestCode(&err);
        std::string s = (on && c == 6012)    ? "Resource Group monitoring is already enabled."
                        : (!on && c == 6013) ? "Resource Group monitoring is already disabled."
                                             : "";
        return zrctl_reportFailure(ctx, &err, s);
    }
    return printDone(ctx, fmt2("Resource Group \"%s\" monitoring %s.", a[0], on ? "enabled" : "disabled"));
}

std::string checkRule(const std::vector<std::string>& a) {
    // verify takes a file path, so the path is only checked for being empty and not against the
    // 31-character name rule.
    if (a[0] == "verify") return a[1].empty() ? "rule verify needs a file" : "";
    if (a[0] != "enable" && a[0] != "disable" && a[0] != "show")
        return "rule takes enable, disable, show or verify";
    return checkName("rule", a[1]);
}

// A rule's definition: its state, description, triggers (with their kinds) and text.
int cmdRuleShow(ZrContext& ctx, const std::string& name) {
    rum_ruleID id{};
    setName(id.name, name);
    rum_ruleDef* def = nullptr;
    zemError err;
    if (rum_GetRuleDef(&id, &def, &err) != 0)
        return zrctl_reportFailure(
            ctx, &err, zem_newestCode(&err) == 10023 ? fmt1("Rule \"%s\" is not defined.", name) : "");
    ZrScopeFree f{def};
    // Custom rules are looked up in the main folder and every other type in the availability
    // folder, which is where the state comes from.
    const char* folder = def->ruleType == RUM_RULE_CUSTOM ? MainRuleFolderID : AvailRuleFolderID;
    int32_t n = 0;
    rum_ruleSummary* r = nullptr;
    int status = 0;
    if (!listRules(ctx, folder, &n, &r, &status)) return status;
    ZrScopeFree f2{r};
    // The state stays "Unknown" when the rule does not appear in its folder's listing. The last
    // summary with the name wins.
    std::string state = "Unknown";
    const rum_ruleSummary* sum = nullptr;
    for (int i = 0; i < n; i++)
        if (name == r[i].rule.name) {
            sum = &r[i];
            state = GUI_MapRuleStateToDisplayString(r[i].stateFlags);
        }
    struct Trig {
        std::string name, kind, description;
    };
    std::vector<Trig> triggers;
    for (int i = 0; i < def->triggers.count; i++) {
        Trig tr{std::string(def->triggers.monitors[i].name), "?", ""};
        sam_monitorDef* md = nullptr;
        zemError e2;
        // A trigger whose definition cannot be read keeps kind "?" and an empty description; the
        // failure is not reported.
        if (sam_GetMonitorDef(&def->triggers.monitors[i], &md, &e2) == 0) {
            tr.kind = GUI_MapTrigTypeToDisplayString(md->value1);
            // strnlen stops at the array's size, so a description that fills its array without a
            // terminator is still copied safely.
            tr.description = std::string(md->description, strnlen(md->description, sizeof md->description));
            rc_free(md);
        }
        triggers.push_back(tr);
    }
    // text64 is bounded the same way as the trigger descriptions.
    const std::string desc(def->text64, strnlen(def->text64, sizeof def->text64));
    const std::string text = def->ruleText ? def->ruleText : "";
    if (ctx.json) {
        ZrJson j;
        // The keys of the rules list (a state unknown to the list has a null code), then the
        // triggers with the trigger list's keys.
        j.beginObject().field("command", ctx.command).field("ok", true).key("rule").beginObject();
        j.field("name", name)
            .field("type", zrctl_ruleTypeWord(def->ruleType))
            .field("typeCode", def->ruleType);
        j.field("state", state).key("stateCode");
        // A rule that is listed gets its raw state code, the enabled flag and the enable word. A
        // rule that is not listed gets null for all three.
        if (sum)
            j.value(sum->stateFlags)
                .field("enabled", GUI_RuleStateIsEnabled(sum->stateFlags))
                .field("enableState", state);
        else
            j.null().key("enabled").null().key("enableState").null();
        j.field("description", desc).key("triggers").beginArray();
        for (const Trig& tr : triggers)
            j.beginObject()
                .field("name", tr.name)
                .field("type", tr.kind)
                .field("description", tr.description)
                .endObject();
        j.endArray().field("ruleText", text).endObject().endObject();
        zrctl_emitJson(ctx, j);
        return ZRCTL_OK;
    }
    FILE* o = ctx.out;
    fprintf(o, "Name:        %s\n", name.c_str());
    fprintf(o, "Type:        %s\n", GUI_MapRuleTypeToDisplayString(def->ruleType));
    fprintf(o, "State:       %s\n", state.c_str());
    fprintf(o, "Description: %s\n", desc.c_str());
    // With no triggers, "(none)" completes the line; otherwise each trigger follows on its own
    // line.
    fprintf(o, "Triggers:%s\n", triggers.empty() ? "    (none)" : "");
    for (const Trig& tr : triggers)
        fprintf(o, "  %-31s %-7s %s\n", tr.name.c_str(), tr.kind.c_str(), tr.description.c_str());
    // A newline is added only when the rule text is non-empty and does not already end with one.
    fprintf(o, "\n%s%s", text.c_str(), !text.empty() && text.back() != '\n' ? "\n" : "");
    return ZRCTL_OK;
}

// Has the agent check a rule file; prints its report. Errors end with status 1.
int cmdRuleVerify(ZrContext& ctx, const std::string& path) {
    FILE* in = fopen(path.c_str(), "rb");
    if (!in) return zrctl_reportRefusal(ctx, fmt1("Unable to open file \"%s\"", path));
    std::string raw;
    char buf[4096];
    size_t got = 0;
    // The whole file is read in 4096-byte chunks. A read error is reported with the same sentence
    // as a failed open.
    while ((got = fread(buf, 1, sizeof buf, in)) > 0)
        raw.append(buf, got);
    const bool readFailed = ferror(in) != 0;
    fclose(in);
    if (readFailed) return zrctl_reportRefusal(ctx, fmt1("Unable to open file \"%s\"", path));
    // The rule is named after the file (without directory and extension).
    std::string base =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    // Cuts at the first dot unless the name starts with one, so "my.rule.txt" becomes "my" and
    // ".rule" stays ".rule".
    if (size_t dot = base.find('.'); dot != std::string::npos && dot > 0) base.resize(dot);
    rc_ruleID id{};
    // A path ending in '/' leaves an empty base, and the rule is then named "New_Rule".
    setName(id.name, base.empty() ? "New_Rule" : base);
    const std::string text = GUI_CanonicalNewlines(raw.c_str());
    char* report = nullptr;
    zemError err;
    if (rum_VerifyRule(&id, 0, nullptr, text.c_str(), 1, &report, &err) != 0)
        return zrctl_reportFailure(ctx, &err, "");
    ZrScopeFree f{report};
    // The report's class decides the JSON "ok", the result word and the exit status. Warnings
    // still count as ok.
    const GUI_VerifyResult result = GUI_ClassifyVerifyReport(report);
    const char* word = result == GUI_VERIFY_ERRORS     ? "errors"
                       : result == GUI_VERIFY_WARNINGS ? "warnings"
                                                       : "ok";
    // The report is shown with canonical newlines, and a final newline is added in text mode if it
    // has none.
    const std::string shown = GUI_CanonicalNewlines(report);
    if (ctx.json) {
        ZrJson j;
        j.beginObject().field("command", ctx.command).field("ok", result != GUI_VERIFY_ERRORS);
        j.field("name", std::string(id.name)).field("result", word).field("report", shown).endObject();
        zrctl_emitJson(ctx, j);
    } else {
        fputs(shown.c_str(), ctx.out);
        if (!shown.empty() && shown.back() != '\n') fputc('\n', ctx.out);
    }
    return result == GUI_VERIFY_ERRORS ? ZRCTL_REFUSED : ZRCTL_OK;
}

int cmdRule(ZrContext& ctx, const std::vector<std::string>& a) {
    // show and verify leave before any enable or disable call, so only those two verbs reach the
    // code below.
    if (a[0] == "show") return cmdRuleShow(ctx, a[1]);
    if (a[0] == "verify") return cmdRuleVerify(ctx, a[1]);
    bool enable = a[0] == "enable";
    rum_ruleID r{};
    setName(r.name, a[1]);
    // Activation is sent with an empty node.
    rc_nodeID node{};
    zemError err;
    int rc = enable ? rum_ActivateRule(&r, &node, &err) : rum_DeactivateRule(&r, &err);
    if (rc != 0) {
        // Codes 6011, 10045 and 10051 all get the same no-triggers sentence. The first matching
        // entry is used, and an unmatched code passes an empty sentence.
        static const CodeText enableTexts[] = {{6001, "Rule \"%s\" is already enabled."},
                                               {6011, "Can not enable \"%s\", it has no Triggers."},
                                               {10045, "Can not enable \"%s\", it has no Triggers."},
                                               {10051, "Can not enable \"%s\", it has no Triggers."},
                                               {8006, AccessDeniedMsg},
                                               {10023, "Rule \"%s\" does not exist."}};
        static const CodeText disableTexts[] = {{6000, "Rule \"%s\" is already disabled."},
                                                {8006, AccessDeniedMsg},
                                                {10023, "Rule \"%s\" does not exist."}};
        int32_t c = zem_newestCode(&err);
        return zrctl_reportFailure(
            ctx, &err, enable ? sentenceFor(enableTexts, c, a[1]) : sentenceFor(disableTexts, c, a[1]));
    }
    return printDone(ctx, fmt2("Rule \"%s\" %s.", a[1], enable ? "enabled" : "disabled"));
}

// The process's type, from its summary when the agent has one (a process otherwise).
int32_t procTypeOf(rc_procID* p) {
    apm_procSummary* s = nullptr;
    zemError err;
    int32_t type = APM_TYPE_PROCESS;
    // The process type is used only when the call succeeds and returns a summary; otherwise the
    // default stays.
    if (apm_GetProcSummary(p, &s, &err) == 0 && s) {
        type = s->procType;
        rc_free(s);
    }
    return type;
}

struct StartArgs {
    std::string proc, node, params;
    bool hasParams = false;
};

std::string parseStart(const std::vector<std::string>& a, StartArgs* out) {
    StartArgs s;
    std::vector<std::string> pos;
    for (size_t i = 0; i < a.size(); i++) {
        // --params consumes the next word as it stands, so its value may itself begin with "--". A
        // --params at the end falls through to the option error.
        if (a[i] == "--params" && i + 1 < a.size()) {
            s.hasParams = true;
            s.params = a[++i];
        } else if (a[i].rfind("--", 0) == 0) {
            return "unknown or incomplete option " + a[i];
        } else {
            pos.push_back(a[i]);
        }
    }
    // Exactly two positionals are required, in the order CLASS/PROC then NODE.
    if (pos.size() != 2) return "start takes CLASS/PROC NODE";
    std::string r = checkProc(pos[0]);
    if (r.empty()) r = checkName("node", pos[1]);
    // The parameter length is checked only after the process and node pass. 510 characters is
    // accepted and 511 is rejected.
    if (r.empty() && s.params.size() > 510) r = "parameters are longer than 510 characters";
    // Proc and node are filled and *out is written even when r holds an error; cmdStart relies on
    // the check having passed before.
    s.proc = pos[0];
    s.node = pos[1];
    if (out) *out = s;
    return r;
}

std::string checkStart(const std::vector<std::string>& a) {
    return parseStart(a, nullptr);
}

int cmdStart(ZrContext& ctx, const std::vector<std::string>& a) {
    StartArgs s;
    // The parse result is ignored. The table pairs start with checkStart, which runs the same
    // parse.
    parseStart(a, &s);
    std::string cls, name;
    // The process text already passed checkProc, so the split succeeds and both parts are
    // non-empty.
    splitProc(s.proc, &cls, &name);
    rc_procID p{};
    setName(p.procClass.name, cls);
    setName(p.procName, name);
    rc_nodeID node{};
    setName(node.name, s.node);
    // Parameter mode: 0 the configuration's parameters, 3 the given ones.
    int32_t mode = s.hasParams ? 3 : 0;
    zemError err;
    if (apm_StartProc(&p, &node, 1, mode, s.hasParams ? s.params.c_str() : "", "", 0, &err) != 0) {
        // The start error is copied before procTypeOf sends its own request. The sentence and the
        // report then both describe the start failure.
        zemError keep = err;
        return zrctl_reportFailure(
            ctx, &keep, GUI_StartErrorSentence(&keep, procTypeOf(&p), s.node.c_str(), name.c_str()));
    }
    return printDone(ctx, fmt2("\"%s\" will be started on node \"%s\".", s.proc, s.node));
}

std::string checkStop(const std::vector<std::string>& a) {
    return checkProc(a[0]);
}

int cmdStop(ZrContext& ctx, const std::vector<std::string>& a) {
    std::string cls, name;
    splitProc(a[0], &cls, &name);
    rc_procID p{};
    setName(p.procClass.name, cls);
    setName(p.procName, name);
    zemError err;
    if (apm_StopProc(&p, 0, 0, &err) != 0) {
        zemError keep = err;
        // The node argument is null because stop names no node.
        const std::string s = GUI_StopErrorSentence(&keep, procTypeOf(&p), name.c_str(), nullptr);
        return zrctl_reportFailure(ctx, &keep, s);
    }
    return printDone(ctx, fmt1("\"%s\" is being stopped.", a[0]));
}

std::string checkAlias(const std::vector<std::string>& a) {
    // add and delete have their own rules. Only assign and release are checked here, assign
    // needing NAME NODE and release NAME alone.
    if (a[0] == "add" || a[0] == "delete") return zrctl_checkAliasAddDelete(a);
    if (a[0] != "assign" && a[0] != "release") return "alias takes assign, release, add or delete";
    if (a.size() < 2) return "alias " + a[0] + " needs a NAME";
    if (a[0] == "assign" && a.size() != 3) return "alias assign takes NAME NODE";
    if (a[0] == "release" && a.size() != 2) return "alias release takes NAME";
    std::string r = checkName("alias", a[1]);
    if (r.empty() && a.size() > 2) r = checkName("node", a[2]);
    return r;
}

// " [%d] %s": the code and the error's own text, for codes the console has no sentence for.
std::string codeAndText(const zemError& err) {
    const zemErrorCode* e = newest(err);
    if (!e) return "";
    char buf[256];
    // For example, code 123 with text "x" gives " [123] x", with a leading space. The 256-byte
    // buffer truncates a long text.
    snprintf(buf, sizeof buf, " [%d] %s", int(e->code), e->text);
    return buf;
}

int cmdAlias(ZrContext& ctx, const std::vector<std::string>& a) {
    if (a[0] == "add" || a[0] == "delete") return zrctl_cmdAliasAddDelete(ctx, a);
    rc_nodeID alias{};
    setName(alias.name, a[1]);
    zemError err;
    // Any verb other than assign reaches the release path below; checkAlias allows only assign and
    // release here.
    if (a[0] == "assign") {
        rc_nodeID node{};
        setName(node.name, a[2]);
        if (cam_AssignNodeAlias(&alias, &node, &err) != 0) {
            static const CodeText texts[] = {
                {15014, "Agent on selected node is not responding."},
                {17002, "Selected node was not found in the database."},
                {17004, "Node alias \"%s\" is already assigned."},
                {17006, "Selected node is not currently running."},
                {17007, "Node alias can not be assigned while in its current state."}};
            std::string s;
            // An OS error takes precedence over the code table. When neither gives a sentence, the
            // raw code and text are used, so the report is never without one.
            if (osError(err))
                s = "OS error [" + std::to_string(zem_newestCode(&err)) + "] seen when assigning node alias.";
            else
                s = sentenceFor(texts, zem_newestCode(&err), a[1]);
            if (s.empty()) s = codeAndText(err);
            return zrctl_reportFailure(ctx, &err, s);
        }
        return printDone(ctx, fmt2("Node alias \"%s\" is being assigned to \"%s\".", a[1], a[2]));
    }
    // The release path uses the same precedence as assign, with its own sentences.
    if (cam_ReleaseNodeAlias(&alias, &err) != 0) {
        static const CodeText texts[] = {
            {17006, "Agent on target node is not currently running."},
            {17007, "Node alias can not be assigned while in its current state."},
            {17008, "Node alias is not currently assigned."},
            {17010, "Node alias \"%s\" can not be found in the database."}};
        std::string s;
        if (osError(err))
            s = "OS error [" + std::to_string(zem_newestCode(&err)) + "] seen when removing node alias.";
        else
            s = sentenceFor(texts, zem_newestCode(&err), a[1]);
        if (s.empty()) s = codeAndText(err);
        return zrctl_reportFailure(ctx, &err, s);
    }
    return printDone(ctx, fmt1("Node alias \"%s\" is being released.", a[1]));
}

std::string checkIp(const std::vector<std::string>& a) {
    if (a[0] == "add" || a[0] == "delete") return zrctl_checkIpAddDelete(a);
    if (a[0] != "assign" && a[0] != "release") return "ip takes add, delete, assign or release";
    // Assign takes up to three words after the verb; release takes the address alone.
    if (a.size() > 4) return "ip " + a[0] + " takes at most ADDR NODE IF";
    if (a.size() < 2) return "ip " + a[0] + " needs an ADDR";
    if (a[0] == "release" && a.size() != 2) return "ip release takes ADDR";
    std::string r = checkName("address", a[1]);
    if (r.empty() && a.size() > 2) r = checkName("node", a[2]);
    if (r.empty() && a.size() > 3) r = checkName("interface", a[3]);
    return r;
}

int cmdIp(ZrContext& ctx, const std::vector<std::string>& a) {
    if (a[0] == "add" || a[0] == "delete") return zrctl_cmdIpAddDelete(ctx, a);
    ipm_ipID ip{};
    setName(ip.name, a[1]);
    zemError err;
    if (a[0] == "release") {
        // Release names only the address.
        if (ipm_ReleaseIP(&ip, 0, 0, &err) != 0) {
            static const CodeText texts[] = {
                {16006, "IP address is not currently assigned."},
                {16009, "IP address \"%s\" can not be found in the database."},
                {16003, "Agent on target node is not currently running."},
                {16004, "IP address can not be assigned while in its current state."}};
            std::string s;
            if (osError(err))
                s = "OS error [" + std::to_string(zem_newestCode(&err)) + "] seen when deleting IP address.";
            else
                s = sentenceFor(texts, zem_newestCode(&err), a[1]);
            if (s.empty()) s = codeAndText(err);
            return zrctl_reportFailure(ctx, &err, s);
        }
        return printDone(ctx, fmt1("IP address \"%s\" is being released.", a[1]));
    }
    // The address's definition gives the address, the MAC address and, for "Use Default", the
    // interface recorded for the chosen node.
    ipm_ipDef* def = nullptr;
    // The definition supplies the address and MAC address sent with the assign request, so a
    // definition that cannot be read stops the assign.
    if (ipm_GetIP(&ip, &def, &err) != 0) {
        std::string s = zem_newestCode(&err) == 16009
                            ? fmt1("IP address \"%s\" can not be found in the database.", a[1])
                            : "";
        return zrctl_reportFailure(ctx, &err, s);
    }
    ZrScopeFree f{def};
    rc_nodeID node{};
    ipm_interfaceID iface{};
    // With no NODE argument, both the node and the interface stay empty.
    if (a.size() > 2) setName(node.name, a[2]);
    // An explicit interface wins. Otherwise the first target in the definition whose node matches
    // NODE gives the interface, and with no match it stays empty.
    if (a.size() > 3) {
        setName(iface.name, a[3]);
    } else if (a.size() > 2) {
        for (int i = 0; i < def->targets.count; i++)
            if (a[2] == def->targets.targets[i].node.name) {
                iface = def->targets.targets[i].interface;
                break;
            }
    }
    if (ipm_AssignIP(&ip, &node, &iface, &def->addr, &def->mac, 0, &err) != 0) {
        static const CodeText texts[] = {
            {15014, "Agent on selected node is not responding."},
            {16003, "Selected node is not currently running."},
            {16004, "IP address can not be assigned while in its current state."},
            {16005, "IP address \"%s\" is already assigned."},
            {16010, "Selected node was not found in the database."}};
        std::string s;
        if (osError(err))
            s = "OS error [" + std::to_string(zem_newestCode(&err)) + "] seen when assigning IP address.";
        else
            s = sentenceFor(texts, zem_newestCode(&err), a[1]);
        if (s.empty()) s = codeAndText(err);
        return zrctl_reportFailure(ctx, &err, s);
    }
    // The done message names the node only when one was given.
    return printDone(ctx, a.size() > 2 ? fmt2("IP address \"%s\" is being assigned to \"%s\".", a[1], a[2])
                                       : fmt1("IP address \"%s\" is being assigned.", a[1]));
}

// Used by commands whose arguments need no checking; any arguments pass.
std::string noCheck(const std::vector<std::string>&) {
    return "";
}

} // namespace

// Gives code outside this unit access to cmdGroup, which is local to the anonymous namespace.
int zrctl_cmdGroupDefinition(ZrContext& ctx, const std::vector<std::string>& a) {
    return cmdGroup(ctx, a);
}

// ---------------------------------------------------------------------------------------------
// The command table

const ZrCommand zrctl_commands[] = {
    {"nodes", "", "nodes with their agent state and type", 0, 0, noCheck, cmdNodes, false},
    {"aliases", "", "node aliases and where they are assigned", 0, 0, noCheck, cmdAliases, false},
    {"groups", "", "resource groups with the main window's columns", 0, 0, noCheck, cmdGroups, false},
    {"group", "show|create|edit NAME [options]",
     "a group's definition (also \"group NAME\"), show NAME --descriptor, create|edit NAME --from FILE", 1, 6,
     zrctl_checkGroup, zrctl_cmdGroup, false},
    {"rules", "", "custom rules with their enable state", 0, 0, noCheck, cmdRules, false},
    {"triggers", "", "triggers", 0, 0, noCheck, cmdTriggers, false},
    {"monitors", "", "state monitors", 0, 0, noCheck, cmdMonitors, false},
    {"procs", "[--class CLASS]", "processes, services and proxies of all classes or of one", 0, 2,
     zrctl_checkProcs, cmdProcs, false},
    {"sensors", "CLASS [PROC [SENSOR [PARAM]]]",
     "sensors of a class; with PROC their values (with SENSOR that one, given PARAM)", 1, 4,
     zrctl_checkSensors, zrctl_cmdSensors, false},
    {"utilprocs", "", "utility processes", 0, 0, noCheck, cmdUtilProcs, false},
    {"ips", "", "managed IP addresses", 0, 0, noCheck, cmdIps, false},
    {"nics", "", "network interfaces of all nodes", 0, 0, noCheck, cmdNics, false},
    {"nicgroups", "", "NIC groups with their subnet, NICs and test", 0, 0, noCheck, zrctl_cmdNicGroups,
     false},
    {"datasources", "", "data sources with their attach counts", 0, 0, noCheck, cmdDataSources, false},
    {"datasource", "NAME", "a data source's valid nodes with their attach states", 1, 1, checkFirstName,
     cmdDataSource, false},
    {"users", "", "console users", 0, 0, noCheck, cmdUsers, false},
    {"user", "add|modify|delete NAME [options]",
     "add, modify or delete a console user (--node NODE, --access read|full, --desc TEXT)", 2, 8,
     zrctl_checkUser, zrctl_cmdUser, false},
    {"downtime", "GROUP [--from DATE --to DATE]",
     "downtime events and availability of a group (DATE: MM/DD/YYYY), or with --csv the console's export", 1,
     6, checkDowntime, cmdDowntime, false},
    {"online", "GROUP [NODE] [--dry-run]", "bring a group on-line (on NODE, or where the agents choose)", 1,
     3, checkOnline, cmdOnline, false},
    {"move", "GROUP NODE [--dry-run]", "move an on-line group to NODE; --dry-run shows what would happen", 2,
     3, zrctl_checkMove, zrctl_cmdMove, false},
    {"offline", "GROUP", "take a group off-line", 1, 1, checkFirstName, cmdOffline, false},
    {"monitor", "GROUP on|off", "switch a group's monitoring", 2, 2, checkMonitor, cmdMonitor, false},
    {"rule", "enable|disable|show NAME|verify FILE", "enable, disable or show a rule; check a rule file", 2,
     2, checkRule, cmdRule, false},
    {"start", "CLASS/PROC NODE [--params TEXT]", "start a process or service on a node", 2, 4, checkStart,
     cmdStart, false},
    {"stop", "CLASS/PROC", "stop a process or service", 1, 1, checkStop, cmdStop, false},
    {"fire", "CLASS/PROC ACTUATOR [PARAM]", "fire an actuator of a running process", 2, 3, zrctl_checkFire,
     zrctl_cmdFire, false},
    {"signal", "TRIGGER VALUE [TEXT] [--cleared]",
     "signal a hand-signaled trigger with a number (and a text) as holding, or cleared (--cleared)", 2, 4,
     zrctl_checkSignal, zrctl_cmdSignal, false},
    {"alias", "VERB NAME [NODE]", "assign NAME NODE, release, add or delete a node alias", 2, 3, checkAlias,
     cmdAlias, false},
    {"node", "VERB NODE", "promote, demote, shutdown [--stop-procs] a node's agent; its props or status", 2,
     3, zrctl_checkNode, zrctl_cmdNode, false},
    {"attrs", "[domain|rule NAME|node NAME]", "attributes of the domain (default), a rule or a node", 0, 2,
     zrctl_checkAttrs, zrctl_cmdAttrs, false},
    {"ip", "assign|release|add|delete ADDR [NODE...]", "assign, release, add or delete a managed IP address",
     2, 12, checkIp, cmdIp, false},
    {"nic", "usage IF NODE usable|standby|reserved", "change the usage of a node's NIC", 4, 4, zrctl_checkNic,
     zrctl_cmdNic, false},
    {"ds", "attach|detach|info NAME [NODE]",
     "attach or detach a data source on NODE, or its type tool's information", 2, 3, zrctl_checkDs,
     zrctl_cmdDs, false},
    {"disks", "NODE", "a node's disks and whether they are shared", 1, 1, zrctl_checkDisks, zrctl_cmdDisks,
     false},
    {"metrics", "[--listen ADDR:PORT]", "domain state in the Prometheus text format, or served at /metrics",
     0, 3, zrctl_checkMetrics, zrctl_cmdMetrics, false},
    {"watch", "", "print every asynchronous message as it arrives, until interrupted", 0, 0, noCheck,
     zrctl_runWatch, true},
    {nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, false},
};

const char* zrctl_ruleTypeWord(int32_t ruleType) {
    // XR+ rules are shown as "XR+" whatever the console mapping would give; every other type uses
    // the console's word.
    return ruleType == RUM_RULE_XRSERVICE ? "XR+" : GUI_MapRuleTypeToDisplayString(ruleType);
}

const ZrCommand* zrctl_findCommand(const std::string& name) {
    // Walks the table up to the entry whose name is nullptr. The first exact match wins
    // (case-sensitive), and an unknown name returns nullptr.
    for (const ZrCommand* c = zrctl_commands; c->name; c++)
        if (name == c->name) return c;
    return nullptr;
}

// zrctl's node, node alias and attribute commands: promote, demote and shut down agents, a node's
// properties and agent status, adding and deleting node aliases, the attributes of the domain, a
// rule or a node. The refusals are the node console's, made without its yes/no questions.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "adm.h"
#include "atm.h"
#include "cam.h"
#include "gui_zem_mappings.h"
#include "mm.h"
#include "nm.h"
#include "zrctl.h"

namespace {

// Truncates to N-1 characters and terminates, but leaves the rest of the array alone; callers zero
// the structure first with {}.
template <size_t N> void setName(char (&dst)[N], const std::string& s) {
    snprintf(dst, N, "%s", s.c_str());
}

// The format takes one %s; the result is cut at 511 characters.
std::string fmt(const char* f, const std::string& a) {
    char buf[512];
    snprintf(buf, sizeof buf, f, a.c_str());
    return buf;
}

// A warning the console would have asked about: said on the error stream, the command goes on.
void warn(ZrContext& ctx, const std::string& text) {
    // Adds a "warning: " prefix on the error stream and returns, so the caller goes on with the
    // command.
    fprintf(ctx.err, "warning: %s\n", text.c_str());
}

// Same rule as the other name checks: not empty and at most 31 characters; an empty result means
// the name passes.
std::string checkName(const std::string& what, const std::string& name) {
    if (name.empty()) return what + " must not be empty";
    if (name.size() > 31) return what + " \"" + name + "\" is longer than 31 characters";
    return "";
}

// asctime_r ends its text with a newline, which the -1 drops. Returns an empty string if either
// conversion fails.
std::string timeText(int64_t t) {
    time_t tt = time_t(t);
    char buf[32];
    struct tm tmv;
    if (!localtime_r(&tt, &tmv) || !asctime_r(&tmv, buf)) return "";
    return std::string(buf, strnlen(buf, sizeof buf) - 1);
}

// Time since the start, clamped at zero if the start lies in the future. Example: 90061 seconds
// gives "1 days 01:01:01".
std::string upText(int64_t since) {
    int64_t s = std::max<int64_t>(0, int64_t(time(nullptr)) - since);
    char buf[64];
    snprintf(buf, sizeof buf, "%lld days %02lld:%02lld:%02lld", (long long)(s / 86400),
             (long long)(s / 3600 % 24), (long long)(s / 60 % 60), (long long)(s % 60));
    return buf;
}

// The node list; false after the failure report (status set).
bool listNodes(ZrContext& ctx, std::vector<nm_nodeSummary>* out, int* status) {
    int32_t n = 0;
    nm_nodeSummary* nodes = nullptr;
    zemError err;
    int rc = nm_ListNodes(&n, &nodes, &err);
    if (rc != 0) {
        if (zem_newestCode(&err) == 10014) return true;
        *status = zrctl_reportFailure(ctx, &err, "");
        return false;
    }
    out->assign(nodes, nodes + n);
    if (nodes) rc_free(nodes);
    return true;
}

// The node's definition type (0 primary) or -1 after the failure report.
int nodeType(ZrContext& ctx, const std::string& node, int* status) {
    rc_nodeID id{};
    setName(id.name, node);
    nm_nodeDef* def = nullptr;
    zemError err;
    if (nm_GetNodeDef(&id, &def, &err) != 0) {
        *status = zrctl_reportFailure(
            ctx, &err, zem_newestCode(&err) == 10014 ? fmt("Node \"%s\" is not defined.", node) : "");
        return -1;
    }
    int t = def->nodeType;
    rc_free(def);
    return t;
}

// Maps codes 1019 and 1021 to their sentences; any other code gets an empty sentence.
int roleFailure(ZrContext& ctx, const zemError& err) {
    const int32_t c = zem_newestCode(&err);
    return zrctl_reportFailure(ctx, &err,
                               c == 1019   ? "All Primary Nodes MUST be running to perform this operation."
                               : c == 1021 ? "At least One Primary Agent is required."
                                           : "");
}

// Checks the node's current role, then counts the domain's primaries from the node list before
// asking for the role change.
int promote(ZrContext& ctx, const std::string& node, bool up) {
    int status = ZRCTL_OK;
    const int type = nodeType(ctx, node, &status);
    if (type < 0) return status;
    if (up && type == NM_NODE_PRIMARY)
        return zrctl_reportRefusal(ctx, "Node's Agent is already Primary, can not be promoted.");
    if (!up && type != NM_NODE_PRIMARY)
        return zrctl_reportRefusal(ctx, "Node's Agent is not a Primary, can not be demoted.");
    std::vector<nm_nodeSummary> nodes;
    if (!listNodes(ctx, &nodes, &status)) return status;
    int primaries = 0, notRunning = 0;
    bool thisRunning = false;
    // Only primaries are counted, so thisRunning stays false for a node that is not primary.
    for (const nm_nodeSummary& s : nodes) {
        if (s.nodeType != NM_NODE_PRIMARY) continue;
        primaries++;
        if (s.state != NM_NODE_RUNNING) notRunning++;
        if (node == s.node.name) thisRunning = s.state == NM_NODE_RUNNING;
    }
    // Promotion needs at least one primary and every primary running.
    if (up && (notRunning > 0 || primaries == 0))
        return zrctl_reportRefusal(
            ctx,
            "Unable to promote a node at this time. All primary agents must be running to promote a node.");
    // Demotion is allowed when all primaries run, or when exactly one is down and it is this node.
    // Example: with three primaries and only this one down, notRunning is 1 and thisRunning is
    // false, so it goes ahead.
    if (!up && (notRunning > 1 || (notRunning == 1 && thisRunning)))
        return zrctl_reportRefusal(
            ctx,
            "Unable to demote a node at this time. All primary agents must be running to demote a "
            "node, or the primary you want to demote must be the only primary not in the running state.");
    // More than four means five or more primaries already exist; the warning does not stop the
    // promotion.
    if (up && primaries > 4)
        warn(ctx, "This domain already has 5 or more primary agents. It is not recommended under normal "
                  "circumstances to have "
                  "more than 5 primary agents active at one time within a domain.");
    rc_nodeID id{};
    setName(id.name, node);
    zemError err;
    if ((up ? nm_PromoteNode(&id, &err) : nm_DemoteNode(&id, &err)) != 0) return roleFailure(ctx, err);
    return zrctl_printDone(ctx, fmt(up ? "The agent on node \"%s\" is now a Primary."
                                       : "The agent on node \"%s\" is now a Secondary.",
                                    node));
}

// With stopProcs the shutdown call gets mode 2, otherwise 0.
int shutdownAgent(ZrContext& ctx, const std::string& node, bool stopProcs) {
    int status = ZRCTL_OK;
    std::vector<nm_nodeSummary> nodes;
    if (!listNodes(ctx, &nodes, &status)) return status;
    const nm_nodeSummary* me = nullptr;
    int runningPrimaries = 0;
    for (const nm_nodeSummary& s : nodes) {
        // me points into nodes and stays valid while the vector is left unchanged.
        if (node == s.node.name) me = &s;
        if (s.nodeType == NM_NODE_PRIMARY && s.state == NM_NODE_RUNNING) runningPrimaries++;
    }
    if (!me) return zrctl_reportRefusal(ctx, fmt("Node \"%s\" is not defined.", node));
    if (me->state != NM_NODE_RUNNING)
        return zrctl_reportRefusal(ctx, fmt("No Agent is running on node \"%s\".", node));
    // Warns, but still shuts down the last running primary.
    if (runningPrimaries == 1 && me->nodeType == NM_NODE_PRIMARY)
        warn(ctx, fmt("%s is the only running Primary Agent in domain ", node) + ctx.domain +
                      ". Shutting it down will stop all management in this domain.");
    rc_nodeID id{};
    setName(id.name, node);
    zemError err;
    if (adm_ShutdownNode(&id, stopProcs ? 2 : 0, &err) != 0)
        return zrctl_reportFailure(
            ctx, &err, zem_newestCode(&err) == 15001 ? fmt("No Agent is running on Node \"%s\".", node) : "");
    return zrctl_printDone(ctx, fmt("The Agent running on node \"%s\" will be shut down.", node));
}

// Prints the node's stored properties as a one-row table.
int props(ZrContext& ctx, const std::string& node) {
    rc_nodeID id{};
    setName(id.name, node);
    nm_nodeDef* def = nullptr;
    zemError err;
    if (nm_GetNodeDef(&id, &def, &err) != 0)
        return zrctl_reportFailure(
            ctx, &err, zem_newestCode(&err) == 10014 ? fmt("Node \"%s\" is not defined.", node) : "");
    ZrScopeFree f{def};
    // All three fields being empty is read as no agent having reported yet.
    if (!def->osName[0] && !def->architecture[0] && !def->osVersion[0])
        return zrctl_reportRefusal(ctx, "Node's properties are not set, no Agent has been run yet.");
    // A negative size prints as "<Not available>". The raw numbers also go to the memMB and vmemMB
    // columns, which have empty headers.
    auto mem = [](int32_t mb) {
        return mb < 0 ? std::string("<Not available>") : std::to_string(mb) + " MB";
    };
    std::string addrs;
    // Addresses are joined with commas; a null list gives an empty column.
    for (uint32_t i = 0; def->addrs && i < def->addrCount; i++)
        addrs += (i ? "," : "") + std::string(def->addrs[i].addr);
    ZrTable t;
    t.columns = {{"name", "NODE"},         {"arch", "ARCH"},  {"os", "OS"},
                 {"osVersion", "VERSION"}, {"mem", "MEMORY"}, {"vmem", "VIRTUAL"},
                 {"addrs", "ADDRESSES"},   {"memMB", ""},     {"vmemMB", ""}};
    t.add({zrText(node), zrText(def->architecture), zrText(def->osName), zrText(def->osVersion),
           zrText(mem(def->memoryMB)), zrText(mem(def->virtualMB)), zrText(addrs), zrNum(def->memoryMB),
           zrNum(def->virtualMB)});
    return zrctl_printTable(ctx, "props", t);
}

// Fetches the domain start first, then the node's agent statistics.
int status(ZrContext& ctx, const std::string& node) {
    int32_t domainStart = 0;
    zemError err;
    if (adm_GetDomainUpTime(&domainStart, &err) != 0) return zrctl_reportFailure(ctx, &err, "");
    rc_nodeID id{};
    setName(id.name, node);
    adm_nodeUpTimeStats* st = nullptr;
    if (adm_GetNodeUpTimeStats(&id, &st, &err) != 0)
        return zrctl_reportFailure(
            ctx, &err, zem_newestCode(&err) == 15001 ? "Agent status is unavailable for that Node." : "");
    ZrScopeFree f{st};
    ZrTable t;
    t.columns = {{"domain", "DOMAIN"},
                 {"domainStarted", "DOMAIN STARTED"},
                 {"domainUp", "DOMAIN UP"},
                 {"node", "NODE"},
                 {"agentStarted", "AGENT STARTED"},
                 {"agentUp", "AGENT UP"},
                 {"agentCount", "AGENTS"},
                 {"processCount", "PROCESSES"},
                 {"ruleCount", "RULES"},
                 {"monitorCount", "MONITORS"},
                 {"domainStart", ""},
                 {"agentStart", ""}};
    // value5 is used as the agent start time and value1 to value4 fill the count columns. The last
    // two columns carry both raw start times.
    t.add({zrText(ctx.domain), zrText(timeText(domainStart)), zrText(upText(domainStart)), zrText(node),
           zrText(timeText(st->value5)), zrText(upText(st->value5)), zrNum(st->value1), zrNum(st->value2),
           zrNum(st->value3), zrNum(st->value4), zrNum(domainStart), zrNum(st->value5)});
    return zrctl_printTable(ctx, "status", t);
}

} // namespace

std::string zrctl_checkNode(const std::vector<std::string>& a) {
    // Verbs accepted by zrctl_checkNode; any other first word is refused.
    static const char* verbs[] = {"promote", "demote", "shutdown", "props", "status"};
    bool known = false;
    for (const char* v : verbs)
        known = known || a[0] == v;
    if (!known) return "node takes promote, demote, shutdown, props or status";
    std::vector<std::string> rest;
    // --stop-procs is removed only for shutdown; after any other verb it counts as an argument and
    // breaks the single-NODE rule.
    for (size_t i = 1; i < a.size(); i++)
        if (!(a[0] == "shutdown" && a[i] == "--stop-procs")) rest.push_back(a[i]);
    if (rest.size() != 1)
        return "node " + a[0] + (a[0] == "shutdown" ? " takes [--stop-procs] NODE" : " takes NODE");
    return checkName("node", rest[0]);
}

// The node is the last word that is not the flag. With a single node given, three words mean
// shutdown got --stop-procs.
int zrctl_cmdNode(ZrContext& ctx, const std::vector<std::string>& a) {
    std::string node;
    for (size_t i = 1; i < a.size(); i++)
        if (a[i] != "--stop-procs") node = a[i];
    if (a[0] == "promote" || a[0] == "demote") return promote(ctx, node, a[0] == "promote");
    if (a[0] == "shutdown") return shutdownAgent(ctx, node, a.size() == 3);
    if (a[0] == "props") return props(ctx, node);
    // status is the only verb left after the check.
    return status(ctx, node);
}

std::string zrctl_checkAliasAddDelete(const std::vector<std::string>& a) {
    if (a.size() != 2) return "alias " + a[0] + " takes NAME";
    return checkName("alias", a[1]);
}

// An OS error sentence exists only for delete, so an OS error during add falls to the generic
// form.
int zrctl_cmdAliasAddDelete(ZrContext& ctx, const std::vector<std::string>& a) {
    rc_nodeID alias{};
    setName(alias.name, a[1]);
    zemError err;
    const bool add = a[0] == "add";
    if ((add ? cam_AddNodeAlias(&alias, &err) : cam_DeleteNodeAlias(&alias, &err)) == 0)
        return zrctl_printDone(
            ctx, fmt(add ? "Node alias %s has been added." : "Node alias %s has been deleted.", a[1]));
    const zemErrorCode* e = zem_newestError(&err);
    std::string s;
    if (e && e->kind == ZEM_ERRKIND_OS && !add)
        s = "OS error [" + std::to_string(e->code) + "] seen when deleting node alias.";
    else if (add && e && e->code == 17005)
        s = fmt("Node alias \"%s\" already exists", a[1]);
    else if (add && e && e->code == 17014)
        s = fmt("Invalid node alias format \"%s\"", a[1]);
    else if (!add && e && e->code == 17007)
        s = "Node alias can not be deleted while in its current state.";
    else if (!add && e && e->code == 17010)
        s = fmt("Node alias \"%s\" can not be found in the database.", a[1]);
    else if (e)
        s = " [" + std::to_string(e->code) + "] " + e->text;
    // With no recorded error the sentence stays empty.
    return zrctl_reportFailure(ctx, &err, s);
}

std::string zrctl_checkAttrs(const std::vector<std::string>& a) {
    // No words, or "domain" alone, selects the domain itself.
    if (a.empty() || (a[0] == "domain" && a.size() == 1)) return "";
    if ((a[0] == "rule" || a[0] == "node") && a.size() == 2) return checkName(a[0], a[1]);
    return "attrs takes domain, rule NAME or node NAME";
}

// Defaults to the domain, named after ctx.domain in messages.
int zrctl_cmdAttrs(ZrContext& ctx, const std::vector<std::string>& a) {
    atm_attrObjId obj{};
    obj.kind = ATM_OBJ_DOMAIN;
    std::string what = "Domain", name = ctx.domain;
    if (!a.empty() && a[0] == "rule") {
        obj.kind = ATM_OBJ_RULE;
        setName(obj.rule.name, a[1]);
        what = "Rule";
        name = a[1];
    } else if (!a.empty() && a[0] == "node") {
        obj.kind = ATM_OBJ_NODE;
        setName(obj.node.name, a[1]);
        what = "Node";
        name = a[1];
    }
    int32_t n = 0;
    rc_attrEntry* attrs = nullptr;
    zemError err;
    int rc = atm_ListObjAttrs(&obj, &n, &attrs, &err);
    // Code 10036 is treated as no attributes, giving an empty table; 10015 is reported as the
    // object not being defined.
    if (rc != 0 && zem_newestCode(&err) != 10036)
        return zrctl_reportFailure(
            ctx, &err, zem_newestCode(&err) == 10015 ? what + " \"" + name + "\" is not defined." : "");
    // The list is handed over only when the call succeeded.
    ZrScopeFree f{rc == 0 ? attrs : nullptr};
    ZrTable t;
    t.columns = {{"name", "NAME"}, {"value", "VALUE"}};
    for (int i = 0; rc == 0 && i < n; i++)
        t.add({zrText(attrs[i].name), zrText(attrs[i].value)});
    return zrctl_printTable(ctx, "attrs", t);
}

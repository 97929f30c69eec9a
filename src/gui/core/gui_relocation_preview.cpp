/*
 * Previews bringing a resource group on-line or moving it, without changing anything in the
 * domain. GUI_FetchPreviewInputs collects plain data into GUI_PreviewInputs: the group's summary,
 * the node list, the rule text, and each process, data source and managed IP that the startup
 * sequence names. GUI_ComputeRelocationPreview works only on those inputs, so tests can build them
 * by hand. It parses the rule text again with StartupReader, adds request-level blockers, chooses
 * the target, builds one step per startup object through stepFor, and picks the failover node.
 * GUI_RelocationPreviewText turns the result into lines for a person.
 */
#include "gui_relocation_preview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "apm.h"
#include "dm.h"
#include "gui_ard_read.h"
#include "gui_group_model.h"
#include "gui_zem_mappings.h"
#include "ipm.h"
#include "mm.h"
#include "nm.h"
#include "rm.h"

namespace {

// Folder that FindGroup lists to find a group when the caller passes no summary.
const char* const AvailRuleFolderID = "Availability Rules";

// Stops at the first NUL or at N characters, so a field that fills its whole array without a
// terminator is still read within bounds; for example, char[4] holding "abcd" gives "abcd".
template <size_t N> std::string textOf(const char (&s)[N]) {
    return std::string(s, strnlen(s, N));
}
// snprintf always terminates and cuts to N-1 characters (N=4 with "abcdef" stores "abc"), so
// callers that must not match on a cut name check the length first, as fetchIps does.
template <size_t N> void setText(char (&dst)[N], const std::string& s) {
    snprintf(dst, N, "%s", s.c_str());
}

// Frees one rc_ buffer when the scope ends, so early returns after a successful list call do not
// leak it; a null pointer is skipped.
struct ScopeFree {
    void* p;
    ~ScopeFree() {
        if (p) rc_free(p);
    }
};

// The separator goes only between items: {"a","b"} with " " gives "a b", and an empty vector gives
// "".
std::string joined(const std::vector<std::string>& v, const char* sep = ", ") {
    std::string r;
    for (const auto& s : v)
        r += (r.empty() ? "" : sep) + s;
    return r;
}

// One object of the startup sequence as the preview needs it.
struct SeqObject {
    int32_t type = 0;
    std::string a; // address, data source, class, alias, utility process, script name
    std::string b; // process or service name
    // Filled only for delay objects.
    int32_t seconds = 0;
};

// The startup sequence and the preferred nodes of a descriptor.
class StartupReader : public gui_AvailRuleDescriptor_Read {
public:
    // Stays true when the descriptor has no valid-nodes line; any type other than a list means
    // every node.
    bool allNodes = true;
    std::vector<std::string> validNodes;
    std::vector<SeqObject> startup;
    // Set by ReadARD_Error and read after ParseARD fails, to name the line in the syntax-error
    // blocker.
    int errorLine = 0;

    // Header callbacks the preview has no use for do nothing; ReadARD_VERSION returns 1 whatever
    // version is read.
    void ReadARD_BEGIN_HEADER() override {}
    int ReadARD_VERSION(int) override { return 1; }
    // Splits the list on single spaces and skips empty tokens, so "n1  n2" gives n1 and n2, in
    // descriptor order.
    void ReadARD_VALID_NODES(ARD_HEADER_ValidNodesType type, const char* list) override {
        allNodes = type != ARD_HEADER_ValidNodes_List;
        validNodes.clear();
        if (allNodes || !list) return;
        std::string cur;
        // The loop also visits the terminating NUL so that the last token is stored before the
        // break.
        for (const char* p = list;; p++) {
            if (*p == ' ' || *p == '\0') {
                // The wizard's node-group separator rows order the list; they name no node.
                if (!cur.empty() && cur != GUI_GroupNodeSeparator) validNodes.push_back(cur);
                cur.clear();
                if (!*p) break;
            } else {
                cur += *p;
            }
        }
    }
    void ReadARD_OPTIONS(int) override {}
    void ReadARD_OPTIONS2(int) override {}
    void ReadARD_NOTIFICATION(int, const char*) override {}
    void ReadARD_NOTIFICATION2(int) override {}
    void ReadARD_END_HEADER() override {}
    void ReadARD_BEGIN_STARTUP() override {}
    // Only startup objects are kept; every one is appended, even an unknown type with empty
    // fields, so step numbers match the descriptor's order.
    void ReadARD_OBJECT(gui_ARDSequenceType section, const gui_ARDObject& o) override {
        if (section != gui_ARDSeq_Startup) return;
        SeqObject s;
        s.type = o.objectType;
        switch (o.objectType) {
        case ARD_OBJECT_IP:
            s.a = o.u.ip.address;
            break;
        case ARD_OBJECT_DATA_SOURCE:
            s.a = o.u.dataSource.name;
            break;
        case ARD_OBJECT_PROCESS:
        case ARD_OBJECT_SERVICE:
            s.a = o.u.proc.className;
            s.b = o.u.proc.procName;
            break;
        case ARD_OBJECT_NODE_ALIAS:
            s.a = o.u.nodeAlias.name;
            break;
        case ARD_OBJECT_UTIL_PROC:
            s.a = o.u.utilProc.name;
            break;
        case ARD_OBJECT_DELAY:
            s.seconds = o.u.delay.time;
            break;
        case ARD_OBJECT_POST:
            s.a = o.u.post.message;
            break;
        case ARD_OBJECT_SCRIPT:
        case ARD_OBJECT_TARGETED_SCRIPT:
            s.a = o.u.script.name;
            break;
        default:
            break;
        }
        startup.push_back(std::move(s));
    }
    void ReadARD_END_STARTUP() override {}
    void ReadARD_BEGIN_SHUTDOWN() override {}
    void ReadARD_END_SHUTDOWN() override {}
    // Keeps the last line the parser reports.
    void ReadARD_Error(int line) override { errorLine = line; }
};

// A lookup that failed because the object does not exist is an answer, not a failure.
bool missing(const zemError& err, std::initializer_list<int32_t> codes) {
    // Only the newest code in the error is compared against the list.
    int32_t c = zem_newestCode(&err);
    return std::find(codes.begin(), codes.end(), c) != codes.end();
}

// Returns 0 with info->defined still false when the process does not exist, 0 with its
// configurations when it is read, and 1 with err kept for any other failure.
int fetchProc(const SeqObject& o, GUI_PreviewProcInfo* info, zemError* err) {
    rc_procID id{};
    setText(id.procClass.name, o.a);
    setText(id.procName, o.b);
    apm_procSummary* sum = nullptr;
    // The summary only proves that the process exists and is freed at once.
    if (apm_GetProcSummary(&id, &sum, err) != 0) return missing(*err, {10021, 10008}) ? 0 : 1;
    rc_free(sum);
    info->defined = true;
    int32_t n = 0;
    apm_configSummary* configs = nullptr;
    // A process whose configuration list is missing returns 0 while defined is true and configs is
    // empty; stepFor then reports that it has no configuration.
    if (apm_ListConfigs(&id, &n, &configs, err) != 0) return missing(*err, {10016}) ? 0 : 1;
    ScopeFree f{configs};
    for (int i = 0; i < n; i++) {
        apm_configDef* def = nullptr;
        if (apm_GetConfigDef(&configs[i].config, &def, err) != 0) {
            if (missing(*err, {10016})) continue; // deleted meanwhile
            return 1;
        }
        GUI_PreviewProcInfo::Config c;
        c.name = textOf(configs[i].config.configName);
        // Every scope kind other than a node list allows any node.
        c.anyNode = def->scope.kind != APM_SCOPE_NODE_LIST;
        for (int k = 0; !c.anyNode && def->scope.nodes && k < def->scope.count; k++)
            c.nodes.push_back(textOf(def->scope.nodes[k].name));
        rc_free(def);
        info->configs.push_back(std::move(c));
    }
    zem_clearError(err);
    return 0;
}

// Looks up each distinct address once. The map entry is created before the lookup, so an address
// that is not found stays as an entry with defined false: a repeat of it is skipped, and stepFor
// reports it as not defined.
int fetchIps(const std::vector<SeqObject>& seq, std::map<std::string, GUI_PreviewIpInfo>* ips,
             zemError* err) {
    for (const SeqObject& o : seq) {
        if (o.type != ARD_OBJECT_IP || ips->count(o.a)) continue;
        GUI_PreviewIpInfo& info = (*ips)[o.a];
        // The descriptor names the address: the managed IPs that have it. An address given by its
        // managed IP's name is found too.
        ipm_ipID id{};
        rc_inetAddr addr{};
        setText(addr.addr, o.a);
        int32_t n = 0;
        ipm_ipSummary* named = nullptr;
        // The name lookup runs only when the address fits the field, so a cut address never
        // matches; a longer one leaves n at 0.
        if (o.a.size() < sizeof addr.addr && ipm_ListNames(&addr, &n, &named, err) != 0) {
            if (!missing(*err, {16009})) return 1;
            n = 0;
        }
        {
            ScopeFree f{named};
            bool hit = false;
            // The first managed IP whose address equals the descriptor's text exactly is taken.
            for (int i = 0; i < n && !hit; i++)
                if (textOf(named[i].addr.addr) == o.a) {
                    id = named[i].ip;
                    hit = true;
                }
            if (!hit && o.a.size() >= sizeof id.name) continue; // no managed IP has that name either
            // No IP has the address, so the descriptor's text is tried as the managed IP's name.
            if (!hit) setText(id.name, o.a);
        }
        ipm_ipDef* def = nullptr;
        if (ipm_GetIP(&id, &def, err) != 0) {
            if (missing(*err, {16009})) continue;
            return 1;
        }
        info.defined = true;
        // Either the matched IP's name or the descriptor's text used as a name.
        info.name = textOf(id.name);
        // One interface per node; a later target for the same node overwrites an earlier one.
        for (int k = 0; def->targets.targets && k < def->targets.count; k++)
            info.ifaces[textOf(def->targets.targets[k].node.name)] =
                textOf(def->targets.targets[k].interface.name);
        rc_free(def);
    }
    zem_clearError(err);
    return 0;
}

// Returns 0 and leaves defined false when the data source is missing, 0 after filling info, and 1
// on any other failure.
int fetchDs(const std::string& name, GUI_PreviewDsInfo* info, zemError* err) {
    dm_sourceID id{};
    setText(id.name, name);
    dm_sourceDef* def = nullptr;
    if (dm_GetDataSource(&id, &def, err) != 0) {
        if (!missing(*err, {10045})) return 1;
        zem_clearError(err);
        return 0;
    }
    ScopeFree f{def};
    info->defined = true;
    // The first entry of values is kept as the attach limit; stepFor treats 0 or less as 1.
    info->maxAttaches = def->values[0];
    for (uint32_t k = 0; def->scope.nodes && k < def->scope.count; k++)
        info->validNodes.push_back(textOf(def->scope.nodes[k].name));
    for (uint32_t k = 0; def->nodes && k < def->nodeCount; k++)
        info->attachBits[textOf(def->nodes[k].node.name)] = def->nodes[k].state;
    return 0;
}

bool attachedOrAttaching(int32_t bits) {
    return (bits & (DM_STATE_ATTACHED | DM_STATE_ATTACHING)) != 0;
}

// Linear search of the domain's nodes, where the first match wins; an unknown node gives "not
// defined" with known and running false.
std::string nodeStateWords(const GUI_PreviewInputs& in, const std::string& node, bool* known, bool* running) {
    for (const auto& [n, st] : in.nodes)
        if (n == node) {
            *known = true;
            *running = GUI_NodeStateIsActive(st);
            return GUI_MapNodeStateToDisplayString(st);
        }
    *known = false;
    *running = false;
    return "not defined";
}

// Fills one step for the target node. Only processes, services, IPs and data sources can get
// blockers; the other object types only describe what they do. leaving is the node that a move
// vacates, and it is empty for on-line.
void stepFor(const GUI_PreviewInputs& in, const SeqObject& o, const std::string& node,
             const std::string& leaving, GUI_PreviewStep* s) {
    s->objectType = o.type;
    s->kind = GUI_MapARDObjectTypeToDisplayString(o.type);
    const char* on = node.c_str();
    // Shared by the snprintf texts below, which are cut at 511 characters.
    char buf[512];
    switch (o.type) {
    case ARD_OBJECT_PROCESS:
    case ARD_OBJECT_SERVICE: {
        s->object = o.a + "/" + o.b;
        snprintf(buf, sizeof buf, "a configuration that allows %s; started there", on);
        s->need = buf;
        // The key has the same "class/process" form that GUI_FetchPreviewInputs uses.
        auto it = in.procs.find(s->object);
        if (it == in.procs.end() || !it->second.defined) {
            s->blockers.push_back(std::string(o.type == ARD_OBJECT_SERVICE ? "Service" : "Process") + " \"" +
                                  s->object + "\" is not defined.");
            break;
        }
        const auto& configs = it->second.configs;
        if (configs.empty()) {
            s->blockers.push_back("\"" + s->object + "\" has no configuration.");
            break;
        }
        const GUI_PreviewProcInfo::Config* allows = nullptr;
        std::vector<std::string> said;
        // The first configuration that allows the node wins. said holds only the ones before it
        // and is shown only when none allows. Example: A allows n1 n2 and B allows no node; on n3
        // the blocker reads ("A" allows n1 n2; "B" allows no node).
        for (const auto& c : configs) {
            if (c.anyNode || std::find(c.nodes.begin(), c.nodes.end(), node) != c.nodes.end()) {
                allows = &c;
                break;
            }
            said.push_back("\"" + c.name + "\" allows " +
                           (c.nodes.empty() ? std::string("no node") : joined(c.nodes, " ")));
        }
        if (allows) {
            s->need = "started on " + node + " with configuration \"" + allows->name + "\"";
        } else {
            s->blockers.push_back("No configuration of \"" + s->object + "\" allows node \"" + node + "\" (" +
                                  joined(said, "; ") + ").");
        }
        break;
    }
    case ARD_OBJECT_IP: {
        s->object = o.a;
        snprintf(buf, sizeof buf, "an interface recorded on %s", on);
        s->need = buf;
        auto it = in.ips.find(o.a);
        if (it == in.ips.end() || !it->second.defined) {
            s->blockers.push_back("No managed IP address \"" + o.a + "\" is defined.");
            break;
        }
        auto iface = it->second.ifaces.find(node);
        // An empty interface name counts as not recorded.
        if (iface == it->second.ifaces.end() || iface->second.empty()) {
            std::vector<std::string> where;
            for (const auto& [n, i] : it->second.ifaces)
                where.push_back(n);
            s->blockers.push_back("Managed IP \"" + it->second.name + "\" (" + o.a +
                                  ") has no interface recorded on \"" + node + "\"" +
                                  (where.empty() ? std::string(" (none recorded on any node).")
                                                 : " (recorded on " + joined(where, " ") + ")."));
        } else {
            s->need = "assigned on " + node + " interface " + iface->second;
        }
        break;
    }
    case ARD_OBJECT_DATA_SOURCE: {
        s->object = o.a;
        snprintf(buf, sizeof buf, "attached on %s", on);
        s->need = buf;
        auto it = in.dataSources.find(o.a);
        if (it == in.dataSources.end() || !it->second.defined) {
            s->blockers.push_back("Data source \"" + o.a + "\" is not defined.");
            break;
        }
        const GUI_PreviewDsInfo& ds = it->second;
        // An empty valid-node list blocks every node and reads "valid on no node".
        if (std::find(ds.validNodes.begin(), ds.validNodes.end(), node) == ds.validNodes.end()) {
            s->blockers.push_back(
                "Data source \"" + o.a + "\" is not valid on \"" + node + "\" (valid on " +
                (ds.validNodes.empty() ? std::string("no node") : joined(ds.validNodes, " ")) + ").");
            break;
        }
        auto self = ds.attachBits.find(node);
        // Already attached on the target: the attach limit does not apply.
        if (self != ds.attachBits.end() && attachedOrAttaching(self->second)) {
            s->need = "already attached on " + node;
            break;
        }
        // Attached elsewhere; on a move the group's own node lets go first.
        std::vector<std::string> holders;
        for (const auto& [n, bits] : ds.attachBits)
            if (n != node && n != leaving && attachedOrAttaching(bits)) holders.push_back(n);
        // Example: a limit of 2 with attachments on n1 and n2 and a target of n3 is blocked (2 of
        // 2); a move from n1 to n3 counts only n2 and passes.
        const int32_t max = ds.maxAttaches > 0 ? ds.maxAttaches : 1;
        if (int32_t(holders.size()) >= max) {
            snprintf(buf, sizeof buf, "Data source \"%s\" is at its attach limit (%d of %d, attached on %s).",
                     o.a.c_str(), int(holders.size()), int(max), joined(holders, " ").c_str());
            s->blockers.push_back(buf);
        }
        break;
    }
    // No lookups are made for these types, so they never block.
    case ARD_OBJECT_NODE_ALIAS:
        s->object = o.a;
        s->need = "assigned to " + node;
        break;
    case ARD_OBJECT_UTIL_PROC:
        s->object = o.a;
        s->need = "runs on " + node;
        break;
    case ARD_OBJECT_DELAY:
        snprintf(buf, sizeof buf, "waits %d s", int(o.seconds));
        s->need = buf;
        break;
    case ARD_OBJECT_POST:
        s->object = o.a;
        s->need = "posts the message as an event";
        break;
    case ARD_OBJECT_SCRIPT:
    case ARD_OBJECT_TARGETED_SCRIPT:
        s->object = o.a;
        s->need = "runs on " + node;
        break;
    default:
        break;
    }
}

// The group's summary from a read of the availability rule folder.
int FindGroup(const char* group, GUI_PreviewInputs* in, zemError* err) {
    // A missing folder counts as a folder with no rules, leaving groupFound false; if several
    // rules share the name, the last one is kept.
    rum_ruleFolderID folder{};
    setText(folder.name, AvailRuleFolderID);
    int32_t n = 0;
    rum_ruleSummary* rules = nullptr;
    if (rum_ListRules(&folder, &n, &rules, err) != 0) {
        if (!missing(*err, {10023})) return 1;
        n = 0;
    }
    ScopeFree f{rules};
    for (int i = 0; i < n; i++)
        if (textOf(rules[i].rule.name) == group) {
            in->groupFound = true;
            in->summary = rules[i];
        }
    return 0;
}

} // namespace

// True when the request has a blocker or any step has one.
bool GUI_RelocationPreview::Blocked() const {
    if (!blockers.empty()) return true;
    for (const auto& s : steps)
        if (!s.blockers.empty()) return true;
    return false;
}

// Resets *in first so that no data from a previous call remains. It stops with 0 as soon as the
// group is not found or is not an availability rule, because the computation reports those cases
// from the summary alone.
int GUI_FetchPreviewInputs(const char* group, GUI_PreviewInputs* in, zemError* err,
                           const rum_ruleSummary* summary) {
    *in = GUI_PreviewInputs();
    zem_clearError(err);
    int32_t n = 0;
    if (summary) {
        in->groupFound = true;
        in->summary = *summary;
    } else if (FindGroup(group, in, err) != 0) {
        return 1;
    }
    zem_clearError(err);
    if (!in->groupFound) return 0;

    nm_nodeSummary* nodes = nullptr;

    if (nm_ListNodes(&n, &nodes, err) != 0) {
        if (!missing(*err, {10014})) return 1;
        n = 0;
    }
    {
        ScopeFree f{nodes};
        for (int i = 0; i < n; i++)
            in->nodes.emplace_back(textOf(nodes[i].node.name), nodes[i].state);
    }
    zem_clearError(err);
    if (in->summary.ruleType != RUM_RULE_AVAIL) return 0;

    rum_ruleID id{};
    setText(id.name, group);
    rum_ruleDef* def = nullptr;
    // The group is known to exist here, so any failure to read its definition is returned as 1.
    if (rum_GetRuleDef(&id, &def, err) != 0) return 1;
    // A null rule text is kept as an empty string.
    in->ruleText = def->ruleText ? def->ruleText : "";
    rc_free(def);

    StartupReader r;
    if (r.ParseARD(in->ruleText.c_str()) != 1) return 0; // the computation reports the syntax error
    // operator[] creates the entry before the fetch, so each process or data source is read once
    // even when the sequence names it again.
    for (const SeqObject& o : r.startup) {
        if ((o.type == ARD_OBJECT_PROCESS || o.type == ARD_OBJECT_SERVICE) &&
            !in->procs.count(o.a + "/" + o.b))
            if (fetchProc(o, &in->procs[o.a + "/" + o.b], err) != 0) return 1;
        if (o.type == ARD_OBJECT_DATA_SOURCE && !in->dataSources.count(o.a))
            if (fetchDs(o.a, &in->dataSources[o.a], err) != 0) return 1;
    }
    // IPs are read after the loop, in one pass over the whole sequence.
    if (fetchIps(r.startup, &in->ips, err) != 0) return 1;
    zem_clearError(err);
    return 0;
}

// Returns early for an undefined group, an XR+ service group, a rule that is not an availability
// rule, a syntax error or an unknown given node. Otherwise it gathers every request blocker and
// still builds the steps, so all reasons are shown at once.
GUI_RelocationPreview GUI_ComputeRelocationPreview(const GUI_PreviewInputs& in, const char* group,
                                                   GUI_PreviewOp op, const char* targetIn) {
    GUI_RelocationPreview p;
    p.group = group ? group : "";
    p.op = op;
    const std::string given = targetIn ? targetIn : "";
    if (!in.groupFound) {
        p.target = given;
        p.blockers.push_back("Resource Group \"" + p.group + "\" is not defined.");
        return p;
    }
    const rum_ruleSummary& s = in.summary;
    // currentNode is filled only while the group's state counts as on-line.
    p.currentNode = GUI_GroupStateIsOnline(s.resourceState) ? textOf(s.node) : std::string();
    p.groupState = GUI_MapRGStateToDisplayString(s.resourceState);
    if (s.ruleType == RUM_RULE_XRSERVICE) {
        p.target = given;
        p.blockers.push_back("This operation is not supported on XR+ Service Groups");
        return p;
    }
    if (s.ruleType != RUM_RULE_AVAIL) {
        p.target = given;
        p.blockers.push_back("\"" + p.group + "\" is not a Resource Group.");
        return p;
    }

    StartupReader r;
    if (r.ParseARD(in.ruleText.c_str()) != 1) {
        char buf[96];
        snprintf(buf, sizeof buf, "Can not read Availability Rule, syntax error at line %d", r.errorLine);
        p.target = given;
        p.blockers.push_back(buf);
        return p;
    }
    // For ALL, every node of the domain in list order; otherwise the descriptor's order, even for
    // nodes the domain does not know, which then show "not defined".
    if (r.allNodes)
        for (const auto& [n, st] : in.nodes)
            p.preferred.push_back(n);
    else
        p.preferred = r.validNodes;
    for (const std::string& n : p.preferred) {
        bool known = false, running = false;
        p.nodeStates[n] = nodeStateWords(in, n, &known, &running);
    }
    auto runningNode = [&](const std::string& n) {
        bool known = false, running = false;
        nodeStateWords(in, n, &known, &running);
        return running;
    };

    if (!GUI_RuleStateIsEnabled(s.stateFlags)) p.blockers.push_back("The rule is not enabled.");
    const std::string running = textOf(s.node);
    if (op == GUI_PreviewOp::Online) {
        // On-line is refused when the group is already on-line; a move is refused for any state
        // other than 2.
        if (GUI_GroupStateIsOnline(s.resourceState))
            p.blockers.push_back("Group is already online. Use relocate to move it.");
    } else if (s.resourceState != 2) {
        p.blockers.push_back("Group must be online to be moved.");
    }

    // The node: the one given, or the first running preferred node (for a move, other than where
    // the group runs).
    if (given.empty()) {
        // Set even when no running node is found; the text adds its note only when there is a
        // target.
        p.targetChosen = true;
        // Example: preferred n1 n2 n3, the group on n1, n2 down, n1 and n3 running: a move picks
        // n3, and on-line picks n1.
        for (const std::string& n : p.preferred)
            if (runningNode(n) && (op == GUI_PreviewOp::Online || n != running)) {
                p.target = n;
                break;
            }
        if (p.target.empty()) p.blockers.push_back("No preferred node of the group is running.");
    } else {
        p.target = given;
        bool known = false, up = false;
        std::string words = nodeStateWords(in, given, &known, &up);
        // An unknown node ends the preview here, with no steps and no failover node.
        if (!known) {
            p.blockers.push_back("Node \"" + given + "\" is not defined.");
            return p;
        }
        if (op == GUI_PreviewOp::Move && given == running && s.resourceState == 2)
            p.blockers.push_back("Resource Group is already running on \"" + given + "\".");
        if (std::find(p.preferred.begin(), p.preferred.end(), given) == p.preferred.end())
            p.blockers.push_back("Node \"" + given + "\" is not one of the group's preferred nodes (" +
                                 joined(p.preferred, " ") + ").");
        if (!up) p.blockers.push_back("Node \"" + given + "\" is not running (" + words + ").");
    }
    // Without a target there are no steps and no failover node.
    if (p.target.empty()) return p;

    const std::string leaving = op == GUI_PreviewOp::Move ? running : std::string();
    int order = 0;
    for (const SeqObject& o : r.startup) {
        GUI_PreviewStep st;
        st.order = ++order;
        stepFor(in, o, p.target, leaving, &st);
        p.steps.push_back(std::move(st));
    }
    // The first running preferred node other than the target; on a move this can be the node the
    // group leaves.
    for (const std::string& n : p.preferred)
        if (n != p.target && runningNode(n)) {
            p.failoverNode = n;
            break;
        }
    return p;
}

// Fetches without a summary, so the rule folder is read; *out is replaced only when the fetch
// returns 0.
int GUI_RelocationPreviewFor(const char* group, GUI_PreviewOp op, const char* target,
                             GUI_RelocationPreview* out, zemError* err) {
    GUI_PreviewInputs in;
    if (GUI_FetchPreviewInputs(group, &in, err) != 0) return 1;
    *out = GUI_ComputeRelocationPreview(in, group, op, target);
    return 0;
}

std::string GUI_RelocationPreviewText(const GUI_RelocationPreview& p) {
    std::string t;
    const bool move = p.op == GUI_PreviewOp::Move;
    t += std::string(move ? "Move" : "Bring on-line") + " Resource Group \"" + p.group + "\"";
    if (!p.target.empty()) t += std::string(move ? " to " : " on ") + "\"" + p.target + "\"";
    // Says the node was chosen only when one was actually found.
    if (p.targetChosen && !p.target.empty()) t += " (the first running preferred node)";
    t += "\n";
    if (!p.groupState.empty())
        t += "Now: " + p.groupState +
             (p.currentNode.empty() ? std::string() : " on \"" + p.currentNode + "\"") + "\n";
    if (!p.preferred.empty()) {
        t += "Preferred nodes:";
        for (const auto& n : p.preferred) {
            auto it = p.nodeStates.find(n);
            t += " " + n + " (" + (it == p.nodeStates.end() ? std::string("?") : it->second) + ")";
        }
        t += "\n";
    }
    for (const auto& b : p.blockers)
        t += "BLOCKED: " + b + "\n";
    if (!p.steps.empty()) {
        t += "\nStartup sequence on \"" + p.target + "\":\n";
        for (const auto& s : p.steps) {
            char head[160];
            // Right-aligns the number and pads the kind to 15 characters: order 2 with kind
            // "Process" and object "c/p" gives "  2. Process         c/p".
            snprintf(head, sizeof head, "%3d. %-15s %s", s.order, s.kind.c_str(), s.object.c_str());
            t += head;
            // When there is no object, as for a delay, no extra space is written before the dash.
            t += std::string(s.object.empty() ? "" : " ") + "- " + s.need + "\n";
            for (const auto& b : s.blockers)
                t += "     BLOCKED: " + b + "\n";
        }
    } else if (p.blockers.empty()) {
        // Shown only when nothing blocked the request; early returns leave the steps empty, and
        // their blockers explain why.
        t += "\nThe startup sequence is empty.\n";
    }
    if (!p.target.empty())
        t += "\nOn a failure there, the group would go to: " +
             (p.failoverNode.empty() ? std::string("no node (no other preferred node is running)")
                                     : "\"" + p.failoverNode + "\"") +
             "\n";
    // Uses Blocked, so a blocker on any step alone makes the result blocked.
    t += p.Blocked() ? "\nResult: blocked.\n" : "\nResult: nothing blocks.\n";
    return t;
}

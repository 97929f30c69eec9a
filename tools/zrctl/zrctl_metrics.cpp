// metrics: the domain's state in the Prometheus text exposition format (version 0.0.4), printed
// once or served over HTTP at /metrics. Served, it connects by itself, reconnects when its agent
// is lost, and says zr_up 0 while no agent answers.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "adm.h"
#include "dm.h"
#include "gui_zem_mappings.h"
#include "ipm.h"
#include "mm.h"
#include "nm.h"
#include "rm.h"
#include "upm_transport.h"
#include "zrctl.h"

namespace {

// These are the command's own option words, matched by listenValue, zrctl_checkMetrics and
// zrctl_cmdMetrics.
const char* const Listen = "--listen";
const char* const AllowRemote = "--allow-remote";

// ---------------------------------------------------------------------------------------------
// What one scrape asks the agents, kept as the library returned it until the text is written.

struct Freed {
    // Hands memory allocated by the library back to rc_free and skips null pointers.
    void operator()(void* p) const {
        if (p) rc_free(p);
    }
};
// An Owned result is freed when its Scrape is destroyed, on every path, including the early
// returns of the ask functions.
template <typename T> using Owned = std::unique_ptr<T, Freed>;

struct NodeStats {
    // Stays false for nodes that are not active or whose request failed; writeNodes leaves such
    // nodes out of the per-agent families.
    bool known = false;
    adm_nodeUpTimeStats st{};
};

struct SourceNodes {
    // Its index matches the source's index in Scrape::sources.
    Owned<dm_sourceDef> def; // null when the definition was refused
};

// Each count goes with its array and is set to 0 when the list failed, so the writers loop over
// nothing instead of reading a null array.
struct Scrape {
    int failed = 0; // requests that failed for another reason than an empty list
    bool haveDomainStart = false;
    int32_t domainStart = 0;
    bool haveUsers = false;
    int users = 0;
    int32_t nodeCount = 0;
    Owned<nm_nodeSummary> nodes;
    std::vector<NodeStats> nodeStats;
    int32_t ruleCount = 0;
    Owned<rum_ruleSummary> rules;
    int32_t ipCount = 0;
    Owned<ipm_ipSummary> ips;
    int32_t sourceCount = 0;
    Owned<dm_sourceSummary> sources;
    std::vector<SourceNodes> sourceNodes;
    std::string proxy;
    double seconds = 0;

    // Checked after each request, so a connection lost mid-scrape stops the asking and turns the
    // result into zr_up 0.
    static bool lost() { return !UPM_isProxyConnected(); }
    // True when the list came back (possibly empty); false after a failure.
    bool listed(int rc, const zemError& err, int32_t emptyCode) {
        // A call that failed with emptyCode as its newest error code counts as a listed answer and
        // is not added to failed. Passing 0 turns that exception off.
        if (rc == 0 || (emptyCode != 0 && zem_newestCode(&err) == emptyCode)) return true;
        failed++;
        return false;
    }
};

// A failed request is counted only while the connection is still up; a lost connection is left for
// scrape to report as zr_up 0.
void askDomain(Scrape& s) {
    zemError err;
    if (adm_GetDomainUpTime(&s.domainStart, &err) == 0)
        s.haveDomainStart = true;
    else if (!s.lost())
        s.failed++;
    // Stops before the second request once the first has lost the connection.
    if (s.lost()) return;
    UPM_connectedUserInfo* users = nullptr;
    if (UPM_getLocalConnectedUserInfo(&s.users, &users, &err) == 0) {
        s.haveUsers = true;
        // Only the count is kept; the user list itself is freed at once.
        if (users) rc_free(users);
    } else if (!s.lost()) {
        s.failed++;
    }
}

void askNodes(Scrape& s) {
    nm_nodeSummary* nodes = nullptr;
    zemError err;
    const bool ok = s.listed(nm_ListNodes(&s.nodeCount, &nodes, &err), err, 10014);
    // Ownership is taken even when the call failed, so anything the library returned is freed.
    s.nodes.reset(nodes);
    // With nodeCount at 0, writeNodes writes family headers but no node samples.
    if (!ok || s.lost()) {
        s.nodeCount = 0;
        return;
    }
    // One slot per node keeps nodeStats[i] paired with nodes[i]; std::max keeps a negative count
    // from becoming a huge size_t.
    s.nodeStats.resize(size_t(std::max(s.nodeCount, 0)));
    for (int i = 0; i < s.nodeCount; i++) {
        // Nodes whose state is not active are not asked and keep known false.
        if (!GUI_NodeStateIsActive(nodes[i].state)) continue;
        adm_nodeUpTimeStats* st = nullptr;
        if (adm_GetNodeUpTimeStats(&nodes[i].node, &st, &err) != 0) {
            // After a loss the remaining nodes are not asked; scrape will write zr_up 0 anyway.
            if (s.lost()) return;
            s.failed++;
            continue;
        }
        // The stats are copied into the slot, so the library's copy can be freed right after.
        s.nodeStats[size_t(i)] = {true, *st};
        rc_free(st);
    }
}

void askGroups(Scrape& s) {
    rum_ruleFolderID folder{};
    // Rules are listed from the folder with this name; snprintf truncates to the field's size and
    // always terminates it.
    snprintf(folder.name, sizeof folder.name, "%s", "Availability Rules");
    rum_ruleSummary* rules = nullptr;
    zemError err;
    const bool ok = s.listed(rum_ListRules(&folder, &s.ruleCount, &rules, &err), err, 10023);
    s.rules.reset(rules);
    // The rules array stays owned, but a zero ruleCount keeps writeGroups from reading it.
    if (!ok) s.ruleCount = 0;
}

void askIps(Scrape& s) {
    ipm_ipSummary* ips = nullptr;
    zemError err;
    const bool ok = s.listed(ipm_ListIPs(&s.ipCount, &ips, &err), err, 16009);
    s.ips.reset(ips);
    if (!ok) s.ipCount = 0;
}

void askDataSources(Scrape& s) {
    dm_sourceSummary* sources = nullptr;
    zemError err;
    const bool ok = s.listed(dm_ListDataSources(&s.sourceCount, &sources, &err), err, 10045);
    s.sources.reset(sources);
    if (!ok || s.lost()) {
        s.sourceCount = 0;
        return;
    }
    // Sized to the source count, so sourceNodes[i] pairs with sources[i]; slots whose request
    // failed keep a null def.
    s.sourceNodes.resize(size_t(std::max(s.sourceCount, 0)));
    for (int i = 0; i < s.sourceCount; i++) {
        dm_sourceDef* def = nullptr;
        // A refused definition leaves def null, and writeDataSources writes no node samples for
        // that source.
        if (dm_GetDataSource(&sources[i].source, &def, &err) != 0) {
            if (s.lost()) return;
            s.failed++;
            continue;
        }
        s.sourceNodes[size_t(i)].def.reset(def);
    }
}

// ---------------------------------------------------------------------------------------------
// The exposition text, written as it is formed through a small buffer: a scrape of a large domain
// never holds its text in memory.

class Sink {
public:
    // Scrape writes through this interface, so the same text goes either to the result file or to
    // an HTTP client.
    virtual ~Sink() = default;
    // False once the reader is gone (what follows is dropped).
    virtual bool write(const char* p, size_t n) = 0;
};

class FileSink : public Sink {
public:
    explicit FileSink(FILE* f) : f_(f) {}
    // Reports false on a short write, after which Writer drops the rest.
    bool write(const char* p, size_t n) override { return fwrite(p, 1, n, f_) == n; }

private:
    FILE* f_;
};

class SocketSink : public Sink {
public:
    explicit SocketSink(int fd) : fd_(fd) {}
    // Loops until every byte is sent, because send may take only part. EINTR is retried.
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. An error or a zero send
    // returns false.
    bool write(const char* p, size_t n) override {
        while (n > 0) {
            ssize_t k = send(fd_, p, n, MSG_NOSIGNAL);
            if (k < 0 && errno == EINTR) continue;
            if (k <= 0) return false;
            p += k;
            n -= size_t(k);
        }
        return true;
    }

private:
    int fd_;
};

// value is a view, not a copy; sample appends it to the buffer at once, so it only has to live
// through the call.
struct Label {
    const char* name;
    std::string_view value;
};

class Writer {
public:
    // Reserving Capacity up front avoids reallocations as samples accumulate.
    explicit Writer(Sink& sink) : sink_(sink) { buf_.reserve(Capacity); }
    // Anything still buffered is sent when the Writer goes out of scope, even without an explicit
    // flush.
    ~Writer() { flush(); }

    // Writes the # HELP and # TYPE lines that open a metric family; the samples must follow before
    // the next family.
    void family(const char* name, const char* type, const char* help) {
        put("# HELP ");
        put(name);
        put(" ");
        put(help);
        put("\n# TYPE ");
        put(name);
        put(" ");
        put(type);
        put("\n");
    }
    // For example, sample("zr_ip_state", {{"ip","a"}}, 2) writes zr_ip_state{ip="a"} 2 followed by
    // a newline; with no labels the braces are left out.
    void sample(const char* name, std::initializer_list<Label> labels, double value) {
        put(name);
        if (labels.size()) {
            char sep = '{';
            for (const Label& l : labels) {
                buf_ += sep;
                sep = ',';
                put(l.name);
                put("=\"");
                escaped(l.value);
                buf_ += '"';
            }
            buf_ += '}';
        }
        buf_ += ' ';
        number(value);
        buf_ += '\n';
        // Flushes once the buffer is within 1 KB of Capacity, so roughly one buffer of text is
        // held at a time; a longer line only makes the string grow.
        if (buf_.size() >= Capacity - 1024) flush();
    }
    void flush() {
        // After one failed write, ok_ stays false and later text is discarded, but the buffer is
        // still cleared so it cannot grow without bound.
        if (ok_ && !buf_.empty()) ok_ = sink_.write(buf_.data(), buf_.size());
        buf_.clear();
    }

private:
    static constexpr size_t Capacity = 64 * 1024;

    void put(std::string_view v) { buf_.append(v); }
    // Escapes label values the way the text format requires: backslash, double quote and newline
    // get a backslash escape; every other byte is copied as is.
    void escaped(std::string_view v) {
        for (char c : v) {
            if (c == '\\')
                buf_ += "\\\\";
            else if (c == '"')
                buf_ += "\\\"";
            else if (c == '\n')
                buf_ += "\\n";
            else
                buf_ += c;
        }
    }
    // Whole numbers as integers, others with every digit a double holds.
    void number(double v) {
        char num[64];
        // An integral value below 1e15 in magnitude prints as an integer (3.0 gives 3). Others,
        // such as 0.25 or 1e20, go through %.17g.
        if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) {
            auto r = std::to_chars(num, num + sizeof num, int64_t(v));
            buf_.append(num, size_t(r.ptr - num));
        } else {
            buf_.append(num, size_t(snprintf(num, sizeof num, "%.17g", v)));
        }
    }

    Sink& sink_;
    std::string buf_;
    bool ok_ = true;
};

// The library's name fields are fixed char arrays that may be full without a terminator; strnlen
// never reads past N.
template <size_t N> std::string_view viewOf(const char (&s)[N]) {
    return std::string_view(s, strnlen(s, N));
}

const char* const UpHelp = "1 when an agent of the domain answered this scrape, 0 otherwise.";

// The whole text after a failed or lost scrape: one family with the value 0.
void writeDown(Writer& w) {
    w.family("zr_up", "gauge", UpHelp);
    w.sample("zr_up", {}, 0);
}

// A state held by many objects: one series per object whose value is its state's code, and one
// count per state word for the domain.
struct StateCounts {
    const char* (*word)(int32_t);
    int32_t last;               // codes 0..last have a word of their own
    std::vector<int64_t> count; // by code; the one past last counts every other code
    StateCounts(const char* (*w)(int32_t), int32_t l) : word(w), last(l), count(size_t(l) + 2, 0) {}
    void add(int32_t code) { count[code >= 0 && code <= last ? size_t(code) : size_t(last) + 1]++; }
    void write(Writer& w, const char* name) const {
        for (int32_t c = 0; c <= last; c++)
            w.sample(name, {{"state", word(c)}}, double(count[size_t(c)]));
        if (count[size_t(last) + 1])
            w.sample(name, {{"state", word(last + 1)}}, double(count[size_t(last) + 1]));
    }
};

// Family headers are written even when the value is missing; only the sample is left out.
void writeDomain(Writer& w, const Scrape& s) {
    w.family("zr_domain_start_time_seconds", "gauge", "When the domain started, in seconds since the epoch.");
    if (s.haveDomainStart) w.sample("zr_domain_start_time_seconds", {}, s.domainStart);
    w.family("zr_connected_users", "gauge", "Users connected to the proxy agent.");
    if (s.haveUsers) w.sample("zr_connected_users", {}, s.users);
}

void writeNodes(Writer& w, const Scrape& s) {
    const nm_nodeSummary* nodes = s.nodes.get();
    w.family("zr_node_state", "gauge", "Node state: 1 for the node's current state, 0 for the others.");
    // Every node gets one series for each state code 0 to 4, set to 1 only for the code equal to
    // its current state.
    for (int i = 0; i < s.nodeCount; i++)
        for (int32_t v = 0; v <= 4; v++)
            w.sample("zr_node_state",
                     {{"node", viewOf(nodes[i].node.name)}, {"state", GUI_MapNodeStateToDisplayString(v)}},
                     v == nodes[i].state ? 1 : 0);
    w.family("zr_node_info", "gauge", "Node type and operating system (always 1).");
    for (int i = 0; i < s.nodeCount; i++)
        w.sample("zr_node_info",
                 {{"node", viewOf(nodes[i].node.name)},
                  {"type", GUI_MapNodeTypeToDisplayString(nodes[i].nodeType)},
                  {"os", viewOf(nodes[i].osName)}},
                 1);
    // Each entry maps a metric family to a field of the node's stats; the families are written in
    // the table's order.
    struct Counter {
        const char* name;
        const char* type;
        const char* help;
        double (*value)(const adm_nodeUpTimeStats&);
    };
    static const Counter counters[] = {
        {"zr_agent_start_time_seconds", "gauge", "When the node's agent started, in seconds since the epoch.",
         [](const adm_nodeUpTimeStats& st) { return double(st.value5); }},
        {"zr_agent_agents", "gauge", "Agents counted by the node's agent.",
         [](const adm_nodeUpTimeStats& st) { return double(st.value1); }},
        {"zr_agent_process_managers", "gauge", "Process managers counted by the node's agent.",
         [](const adm_nodeUpTimeStats& st) { return double(st.value2); }},
        {"zr_agent_rule_interpreters", "gauge", "Rule interpreters counted by the node's agent.",
         [](const adm_nodeUpTimeStats& st) { return double(st.value3); }},
        {"zr_agent_state_monitors", "gauge", "State monitors counted by the node's agent.",
         [](const adm_nodeUpTimeStats& st) { return double(st.value4); }},
    };
    for (const Counter& c : counters) {
        w.family(c.name, c.type, c.help);
        // Nodes without known stats, whether inactive or refused, are left out of these families.
        for (int i = 0; i < s.nodeCount; i++)
            if (s.nodeStats[size_t(i)].known)
                w.sample(c.name, {{"node", viewOf(nodes[i].node.name)}}, c.value(s.nodeStats[size_t(i)].st));
    }
}

// Both rule types are reported as resource groups; only RUM_RULE_AVAIL ones also get
// zr_group_monitored.
bool isGroup(const rum_ruleSummary& r) {
    return r.ruleType == RUM_RULE_AVAIL || r.ruleType == RUM_RULE_XRSERVICE;
}

void writeGroups(Writer& w, const Scrape& s) {
    const rum_ruleSummary* rules = s.rules.get();
    const int n = s.ruleCount;
    // last is 5, matching codes 0 to 5 in the zr_group_state help text; any other code falls into
    // the overflow count.
    StateCounts counts(GUI_MapRGStateToDisplayString, 5);
    w.family("zr_group_state", "gauge",
             "Resource group state as its code: 0 Unknown, 1 Online Pending, 2 Online, 3 Offline Pending, "
             "4 Offline, 5 Failed.");
    for (int i = 0; i < n; i++)
        if (isGroup(rules[i])) {
            w.sample("zr_group_state", {{"group", viewOf(rules[i].rule.name)}}, rules[i].resourceState);
            counts.add(rules[i].resourceState);
        }
    w.family("zr_groups", "gauge", "Resource groups of the domain in each state.");
    counts.write(w, "zr_groups");
    w.family("zr_group_node", "gauge", "The node a resource group runs on (1; absent when it runs nowhere).");
    for (int i = 0; i < n; i++) {
        const std::string_view node = viewOf(rules[i].node);
        // A group gets a sample only when it has a node name and its state counts as online, so
        // offline groups have no series here.
        if (isGroup(rules[i]) && !node.empty() && GUI_GroupStateIsOnline(rules[i].resourceState))
            w.sample("zr_group_node", {{"group", viewOf(rules[i].rule.name)}, {"node", node}}, 1);
    }
    w.family("zr_group_monitored", "gauge", "1 when the resource group's monitoring is on.");
    for (int i = 0; i < n; i++)
        if (rules[i].ruleType == RUM_RULE_AVAIL)
            w.sample("zr_group_monitored", {{"group", viewOf(rules[i].rule.name)}},
                     rules[i].flag == 1 ? 1 : 0);
    w.family("zr_group_enabled", "gauge", "1 when the resource group's rule is enabled.");
    for (int i = 0; i < n; i++)
        if (isGroup(rules[i]))
            w.sample("zr_group_enabled", {{"group", viewOf(rules[i].rule.name)}},
                     GUI_RuleStateIsEnabled(rules[i].stateFlags) ? 1 : 0);
    w.family("zr_group_start_time_seconds", "gauge",
             "When the resource group last started, in seconds since the epoch.");
    // A start time of 0 or less is treated as not started, and no sample is written.
    for (int i = 0; i < n; i++)
        if (isGroup(rules[i]) && rules[i].startTime > 0)
            w.sample("zr_group_start_time_seconds", {{"group", viewOf(rules[i].rule.name)}},
                     rules[i].startTime);
}

void writeIps(Writer& w, const Scrape& s) {
    const ipm_ipSummary* ips = s.ips.get();
    // last is 6, matching codes 0 to 6 in the zr_ip_state help text.
    StateCounts counts(GUI_MapIPAddrStateToDisplayString, 6);
    w.family("zr_ip_state", "gauge",
             "Managed IP address state as its code: 0 Unknown, 1 Assigning, 2 Assigned, 3 Unassigning, "
             "4 Unassigned, 5 Path Failed, 6 Failed.");
    for (int i = 0; i < s.ipCount; i++) {
        w.sample("zr_ip_state", {{"ip", viewOf(ips[i].ip.name)}, {"address", viewOf(ips[i].addr.addr)}},
                 ips[i].state);
        counts.add(ips[i].state);
    }
    w.family("zr_ips", "gauge", "Managed IP addresses of the domain in each state.");
    counts.write(w, "zr_ips");
    w.family("zr_ip_node", "gauge",
             "The node and interface holding a managed IP address (1; absent when none).");
    for (int i = 0; i < s.ipCount; i++) {
        const std::string_view node = viewOf(ips[i].node.name);
        // Addresses in state code 4, listed as Unassigned in the zr_ip_state help, or with no node
        // name, get no sample.
        if (!node.empty() && ips[i].state != 4)
            w.sample("zr_ip_node",
                     {{"ip", viewOf(ips[i].ip.name)},
                      {"address", viewOf(ips[i].addr.addr)},
                      {"node", node},
                      {"interface", viewOf(ips[i].interface.name)}},
                     1);
    }
}

void writeDataSources(Writer& w, const Scrape& s) {
    const dm_sourceSummary* sources = s.sources.get();
    w.family("zr_datasource_attached_nodes", "gauge", "Nodes a data source is attached on.");
    for (int i = 0; i < s.sourceCount; i++)
        w.sample("zr_datasource_attached_nodes", {{"datasource", viewOf(sources[i].source.name)}},
                 sources[i].attached);
    w.family("zr_datasource_max_attaches", "gauge", "How many nodes may attach a data source at once.");
    for (int i = 0; i < s.sourceCount; i++)
        w.sample("zr_datasource_max_attaches", {{"datasource", viewOf(sources[i].source.name)}},
                 sources[i].maxAttaches);
    w.family("zr_datasource_node_state", "gauge",
             "Attach state of a data source on each of its valid nodes: 1 for each state bit set, 0 for the "
             "others.");
    // Indexed by bit number b. For example, a state of 4 (bit 2) writes Attached 1 and 0 for the
    // other six words.
    static const char* const words[] = {"Detached",    "Detaching", "Attached", "Attaching",
                                        "No Response", "Warning",   "Failed"};
    for (int i = 0; i < s.sourceCount; i++) {
        const dm_sourceDef* def = s.sourceNodes[size_t(i)].def.get();
        // A null def or node list writes no samples for that source.
        for (uint32_t k = 0; def && def->nodes && k < def->nodeCount; k++)
            for (int b = 0; b < 7; b++)
                w.sample("zr_datasource_node_state",
                         {{"datasource", viewOf(sources[i].source.name)},
                          {"node", viewOf(def->nodes[k].node.name)},
                          {"state", words[b]}},
                         (def->nodes[k].state & (1 << b)) ? 1 : 0);
    }
}

// The order of families here is the order of the exposition text; zr_up 1 comes first, matching
// writeDown.
void writeAll(Writer& w, const Scrape& s) {
    w.family("zr_up", "gauge", UpHelp);
    w.sample("zr_up", {}, 1);
    writeDomain(w, s);
    writeNodes(w, s);
    writeGroups(w, s);
    writeIps(w, s);
    writeDataSources(w, s);
    w.family("zr_proxy_info", "gauge", "The agent this scrape was answered by (always 1).");
    // The proxy name is escaped like any label value.
    w.sample("zr_proxy_info", {{"proxy", s.proxy}}, 1);
    w.family("zr_scrape_failed_requests", "gauge", "Requests of this scrape that the agent refused.");
    w.sample("zr_scrape_failed_requests", {}, s.failed);
    w.family("zr_scrape_duration_seconds", "gauge", "How long this scrape took.");
    w.sample("zr_scrape_duration_seconds", {}, s.seconds);
}

// One scrape: everything when an agent answers, else zr_up 0. Reconnects first when needed. The
// agents are asked first and the text is written from their answers, so that a connection lost
// midway writes only zr_up 0. Before the text, `head` is written (the HTTP answer's head).
bool scrape(ZrContext& ctx, Sink& sink, const std::string& head = "") {
    // Reconnects only when a reconnect function is set. Its failure reason is dropped, because the
    // check below decides between the full text and zr_up 0.
    if (!UPM_isProxyConnected() && ctx.reconnect) {
        std::string why;
        ctx.reconnect(&why);
    }
    auto started = std::chrono::steady_clock::now();
    Scrape s;
    bool ok = UPM_isProxyConnected();
    if (ok) {
        s.proxy = UPM_getProxyName();
        // The requests run in this order and stop at the first lost connection.
        for (auto ask : {askDomain, askNodes, askGroups, askIps, askDataSources}) {
            if (s.lost()) break;
            ask(s);
        }
        ok = !s.lost();
        // The duration covers only the questions to the agents, not the writing.
        s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    // The head goes out even when ok is false, so an HTTP client gets 200 with zr_up 0. If the
    // head cannot be written, nothing more is sent.
    if (!head.empty() && !sink.write(head.data(), head.size())) return ok;
    Writer w(sink);
    if (ok)
        writeAll(w, s);
    else
        writeDown(w); // what was collected before the loss would be a partial picture
    w.flush();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// The listener

struct ListenAddr {
    std::string host;
    std::string port;
};

// "ADDR:PORT", "[IPV6]:PORT", ":PORT" or "PORT" (loopback).
bool parseListen(const std::string& v, ListenAddr* out, std::string* why) {
    std::string host, port;
    if (!v.empty() && v[0] == '[') {
        size_t close = v.find(']');
        if (close == std::string::npos || close + 1 >= v.size() || v[close + 1] != ':') {
            *why = "--listen needs ADDR:PORT, [IPV6]:PORT or PORT";
            return false;
        }
        host = v.substr(1, close - 1);
        port = v.substr(close + 2);
    } else {
        size_t colon = v.rfind(':');
        if (colon == std::string::npos) {
            port = v;
        } else {
            host = v.substr(0, colon);
            port = v.substr(colon + 1);
            if (host.find(':') != std::string::npos) {
                *why = "an IPv6 address is written [ADDR]:PORT";
                return false;
            }
        }
    }
    // An empty host or "localhost" becomes the IPv4 loopback address, so the default binds only
    // locally.
    if (host.empty() || host == "localhost") host = "127.0.0.1";
    char* end = nullptr;
    // *end rejects trailing characters such as "9100x"; the port is kept as text for getaddrinfo.
    long p = port.empty() ? -1 : strtol(port.c_str(), &end, 10);
    if (port.empty() || *end || p < 0 || p > 65535) {
        *why = "--listen needs a port number from 0 to 65535";
        return false;
    }
    out->host = host;
    out->port = port;
    return true;
}

bool resolve(const ListenAddr& a, sockaddr_storage* ss, socklen_t* len, std::string* why) {
    addrinfo hints{};
    // Only numeric hosts and ports are accepted, so no name lookup happens, and only the first
    // result is used.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(a.host.c_str(), a.port.c_str(), &hints, &res) != 0 || !res) {
        *why = "\"" + a.host + "\" is not a numeric address";
        return false;
    }
    memcpy(ss, res->ai_addr, res->ai_addrlen);
    *len = res->ai_addrlen;
    freeaddrinfo(res);
    return true;
}

bool isLoopback(const sockaddr_storage& ss) {
    if (ss.ss_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in&>(ss).sin_addr.s_addr) >> 24) == 127;
    if (ss.ss_family == AF_INET6)
        return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6&>(ss).sin6_addr);
    return false;
}

// Sends until done, retrying on EINTR, and gives up silently on any other error or a zero send.
void sendAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += size_t(n);
    }
}

void respond(int fd, int code, const char* reason, const char* type, const std::string& body,
             bool head = false) {
    // Content-Length is the body's size even when head is true and the body is not sent.
    std::string h = "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\nContent-Type: " + type +
                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    sendAll(fd, head ? h : h + body);
}

// Reads the request head (up to 8 KB, 5 s) and answers it.
void serveOne(ZrContext& ctx, int fd) {
    std::string req;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Reads until the blank line that ends the head (CRLF or bare LF), 8192 bytes, or the
    // deadline. The time left is recomputed each round, so the whole wait stays within 5 s.
    while (req.find("\r\n\r\n") == std::string::npos && req.find("\n\n") == std::string::npos &&
           req.size() < 8192) {
        int left = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        // A silent, slow or closed client gets no answer; the caller closes the socket.
        if (left <= 0) return;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0) return;
        char buf[2048];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        req.append(buf, size_t(n));
    }
    // For example, "GET /metrics?x=1 HTTP/1.1" gives method GET and path /metrics once the query
    // is cut off below.
    const std::string line = req.substr(0, req.find_first_of("\r\n"));
    const size_t sp1 = line.find(' '), sp2 = line.find(' ', sp1 == std::string::npos ? 0 : sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) {
        respond(fd, 400, "Bad Request", "text/plain; charset=utf-8", "bad request\n");
        return;
    }
    const std::string method = line.substr(0, sp1);
    std::string path = line.substr(sp1 + 1, sp2 - sp1 - 1);
    path = path.substr(0, path.find('?'));
    if (method != "GET" && method != "HEAD") {
        respond(fd, 405, "Method Not Allowed", "text/plain; charset=utf-8", "only GET and HEAD\n");
        return;
    }
    if (path != "/metrics") {
        respond(fd, 404, "Not Found", "text/plain; charset=utf-8", "the metrics are at /metrics\n");
        return;
    }
    // The text is streamed as it is written: its end is the end of the connection.
    const std::string headText = "HTTP/1.1 200 OK\r\nContent-Type: text/plain; version=0.0.4; "
                                 "charset=utf-8\r\nConnection: close\r\n\r\n";
    // HEAD gets only the head, and the agents are not asked.
    if (method == "HEAD") {
        sendAll(fd, headText);
        return;
    }
    SocketSink sink(fd);
    // The result is not used here; a failed scrape has already written zr_up 0.
    scrape(ctx, sink, headText);
}

int serve(ZrContext& ctx, const std::string& value, bool allowRemote) {
    ListenAddr a;
    std::string why;
    sockaddr_storage ss{};
    socklen_t len = 0;
    if (!parseListen(value, &a, &why) || !resolve(a, &ss, &len, &why))
        return zrctl_reportStartFailure(ctx, nullptr, "zrctl: " + why, ZRCTL_USAGE);
    // A non-loopback address is refused as a usage error unless --allow-remote was given.
    if (!isLoopback(ss) && !allowRemote)
        return zrctl_reportStartFailure(
            ctx, nullptr,
            "zrctl: " + a.host +
                " is not a loopback address: the metrics would be open to the network "
                "without a password; add --allow-remote to serve them there",
            ZRCTL_USAGE);
    int fd = socket(ss.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    // SO_REUSEADDR lets a restarted listener bind a port that still has connections in TIME_WAIT.
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0 || listen(fd, 16) != 0) {
        std::string e = strerror(errno);
        if (fd >= 0) close(fd);
        return zrctl_reportStartFailure(ctx, nullptr, "zrctl: cannot listen on " + value + ": " + e,
                                        ZRCTL_UNREACHABLE);
    }
    sockaddr_storage bound{};
    socklen_t blen = sizeof bound;
    // With port 0 the system chooses the port; getsockname reports the one actually bound, which
    // is printed below.
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &blen);
    char host[NI_MAXHOST], serv[NI_MAXSERV];
    getnameinfo(reinterpret_cast<sockaddr*>(&bound), blen, host, sizeof host, serv, sizeof serv,
                NI_NUMERICHOST | NI_NUMERICSERV);
    const bool v6 = bound.ss_family == AF_INET6;
    fprintf(ctx.err, "zrctl: serving metrics at http://%s%s%s:%s/metrics\n", v6 ? "[" : "", host,
            v6 ? "]" : "", serv);
    fflush(ctx.err);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The one-second time-out keeps the agent calls below running even when nobody scrapes.
        // Connections are served one at a time, each to its end before the next accept.
        int r = poll(&p, 1, 1000);
        // Only a poll error other than EINTR ends the loop; serve then returns ZRCTL_UNREACHABLE.
        if (r < 0 && errno != EINTR) break;
        if (r > 0) {
            int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                serveOne(ctx, c);
                close(c);
            }
        }
        // Between scrapes: keep the connection alive and notice when the agent is gone.
        if (UPM_isProxyConnected()) {
            zemError err;
            UPM_execute(&err);
        }
    }
    close(fd);
    return ZRCTL_UNREACHABLE;
}

// Returns the value after the first --listen, or "" when there is none, in which case metrics
// prints a single scrape.
std::string listenValue(const std::vector<std::string>& a) {
    for (size_t i = 0; i + 1 < a.size(); i++)
        if (a[i] == Listen) return a[i + 1];
    return "";
}

} // namespace

// Accepts only --listen VALUE and --allow-remote, in any order. --allow-remote without --listen
// passes. Returns "" on success; otherwise the message main reports as a usage error.
std::string zrctl_checkMetrics(const std::vector<std::string>& a) {
    for (size_t i = 0; i < a.size(); i++) {
        if (a[i] == Listen) {
            if (i + 1 >= a.size()) return "--listen needs ADDR:PORT";
            ListenAddr l;
            std::string why;
            if (!parseListen(a[++i], &l, &why)) return why;
        } else if (a[i] != AllowRemote) {
            return "usage: zrctl metrics [--listen ADDR:PORT [--allow-remote]]";
        }
    }
    return "";
}

bool zrctl_connectsItself(const ZrCommand& cmd, const std::vector<std::string>& args) {
    // When this is true, main skips its own first connection, and scrape connects through
    // ctx.reconnect on the first request.
    return cmd.run == zrctl_cmdMetrics && !listenValue(args).empty();
}

int zrctl_cmdMetrics(ZrContext& ctx, const std::vector<std::string>& a) {
    const std::string listen = listenValue(a);
    if (!listen.empty()) {
        bool allowRemote = false;
        // --allow-remote may appear anywhere among the arguments.
        for (const auto& s : a)
            allowRemote = allowRemote || s == AllowRemote;
        return serve(ctx, listen, allowRemote);
    }
    // Once: the connection was made before; printed whole or, when it is lost, zr_up 0 alone.
    ZrContext once = ctx;
    // With no reconnect, scrape does not retry after a loss; it writes zr_up 0 and the command
    // exits with ZRCTL_UNREACHABLE.
    once.reconnect = nullptr;
    FileSink sink(ctx.out);
    return scrape(once, sink) ? ZRCTL_OK : ZRCTL_UNREACHABLE;
}

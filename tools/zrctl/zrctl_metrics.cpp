// metrics: the domain's state in the Prometheus text exposition format (version 0.0.4), printed
// once or served over HTTP at /metrics. Served, it connects by itself, reconnects when its agent
// is lost, and says zr_up 0 while no agent answers.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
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

const char* const Listen = "--listen";
const char* const AllowRemote = "--allow-remote";

template <size_t N> std::string textOf(const char (&s)[N]) {
    return std::string(s, strnlen(s, N));
}

// ---------------------------------------------------------------------------------------------
// The exposition text

std::string escapeLabel(const std::string& v) {
    std::string r;
    for (char c : v) {
        if (c == '\\')
            r += "\\\\";
        else if (c == '"')
            r += "\\\"";
        else if (c == '\n')
            r += "\\n";
        else
            r += c;
    }
    return r;
}

using Labels = std::vector<std::pair<std::string, std::string>>;

// Metric families in the order they were first named, each with its samples.
class Exposition {
public:
    void family(const std::string& name, const char* type, const char* help) {
        if (index_.count(name)) return;
        index_[name] = families_.size();
        families_.push_back({name, type, help, {}});
    }
    void sample(const std::string& name, const Labels& labels, double value) {
        auto it = index_.find(name);
        if (it == index_.end()) return;
        std::string line = name;
        if (!labels.empty()) {
            line += '{';
            for (size_t i = 0; i < labels.size(); i++)
                line += (i ? "," : "") + labels[i].first + "=\"" + escapeLabel(labels[i].second) + "\"";
            line += '}';
        }
        char num[64];
        snprintf(num, sizeof num, " %.17g", value);
        families_[it->second].samples.push_back(line + num);
    }
    std::string text() const {
        std::string t;
        for (const auto& f : families_) {
            t += "# HELP " + f.name + " " + f.help + "\n";
            t += "# TYPE " + f.name + " " + f.type + "\n";
            for (const auto& s : f.samples)
                t += s + "\n";
        }
        return t;
    }

private:
    struct Family {
        std::string name, type, help;
        std::vector<std::string> samples;
    };
    std::vector<Family> families_;
    std::map<std::string, size_t> index_;
};

// What one collection found besides the metrics: requests that failed for another reason than an
// empty list. A lost connection ends the collection.
struct Collect {
    Exposition& x;
    int failed = 0;
    bool lost() const { return !UPM_isProxyConnected(); }
    // True when the list came back (possibly empty); false after a failure.
    bool listed(int rc, const zemError& err, int32_t emptyCode) {
        if (rc == 0 || (emptyCode != 0 && zem_newestCode(&err) == emptyCode)) return true;
        failed++;
        return false;
    }
};

void stateSet(Exposition& x, const std::string& name, Labels labels, const std::string& labelName, int first,
              int last, const char* (*word)(int32_t), int32_t value) {
    for (int v = first; v <= last; v++) {
        Labels l = labels;
        l.emplace_back(labelName, word(v));
        x.sample(name, l, v == value ? 1 : 0);
    }
}

void collectNodes(Collect& c) {
    Exposition& x = c.x;
    x.family("zr_node_state", "gauge", "Node state: 1 for the node's current state, 0 for the others.");
    x.family("zr_node_info", "gauge", "Node type and operating system (always 1).");
    x.family("zr_agent_start_time_seconds", "gauge",
             "When the node's agent started, in seconds since the epoch.");
    x.family("zr_agent_agents", "gauge", "Agents counted by the node's agent.");
    x.family("zr_agent_process_managers", "gauge", "Process managers counted by the node's agent.");
    x.family("zr_agent_rule_interpreters", "gauge", "Rule interpreters counted by the node's agent.");
    x.family("zr_agent_state_monitors", "gauge", "State monitors counted by the node's agent.");
    int32_t n = 0;
    nm_nodeSummary* nodes = nullptr;
    zemError err;
    if (!c.listed(nm_ListNodes(&n, &nodes, &err), err, 10014) || c.lost()) return;
    ZrScopeFree f{nodes};
    for (int i = 0; i < n; i++) {
        const std::string name = textOf(nodes[i].node.name);
        stateSet(x, "zr_node_state", {{"node", name}}, "state", 0, 4, GUI_MapNodeStateToDisplayString,
                 nodes[i].state);
        x.sample("zr_node_info",
                 {{"node", name},
                  {"type", GUI_MapNodeTypeToDisplayString(nodes[i].nodeType)},
                  {"os", textOf(nodes[i].osName)}},
                 1);
        if (!GUI_NodeStateIsActive(nodes[i].state)) continue;
        adm_nodeUpTimeStats* st = nullptr;
        if (adm_GetNodeUpTimeStats(&nodes[i].node, &st, &err) != 0) {
            if (c.lost()) return;
            c.failed++;
            continue;
        }
        const Labels l{{"node", name}};
        x.sample("zr_agent_start_time_seconds", l, st->value5);
        x.sample("zr_agent_agents", l, st->value1);
        x.sample("zr_agent_process_managers", l, st->value2);
        x.sample("zr_agent_rule_interpreters", l, st->value3);
        x.sample("zr_agent_state_monitors", l, st->value4);
        rc_free(st);
    }
}

void collectGroups(Collect& c) {
    Exposition& x = c.x;
    x.family("zr_group_state", "gauge",
             "Resource group state: 1 for the group's current state, 0 for the others.");
    x.family("zr_group_node", "gauge", "The node a resource group runs on (1; absent when it runs nowhere).");
    x.family("zr_group_monitored", "gauge", "1 when the resource group's monitoring is on.");
    x.family("zr_group_enabled", "gauge", "1 when the resource group's rule is enabled.");
    x.family("zr_group_start_time_seconds", "gauge",
             "When the resource group last started, in seconds since the epoch.");
    rum_ruleFolderID folder{};
    snprintf(folder.name, sizeof folder.name, "%s", "Availability Rules");
    int32_t n = 0;
    rum_ruleSummary* rules = nullptr;
    zemError err;
    if (!c.listed(rum_ListRules(&folder, &n, &rules, &err), err, 10023) || c.lost()) return;
    ZrScopeFree f{rules};
    for (int i = 0; i < n; i++) {
        const rum_ruleSummary& s = rules[i];
        if (s.ruleType != RUM_RULE_AVAIL && s.ruleType != RUM_RULE_XRSERVICE) continue;
        const std::string name = textOf(s.rule.name);
        const Labels l{{"group", name}};
        stateSet(x, "zr_group_state", l, "state", 0, 5, GUI_MapRGStateToDisplayString, s.resourceState);
        const std::string node = textOf(s.node);
        if (!node.empty() && GUI_GroupStateIsOnline(s.resourceState))
            x.sample("zr_group_node", {{"group", name}, {"node", node}}, 1);
        if (s.ruleType == RUM_RULE_AVAIL) x.sample("zr_group_monitored", l, s.flag == 1 ? 1 : 0);
        x.sample("zr_group_enabled", l, GUI_RuleStateIsEnabled(s.stateFlags) ? 1 : 0);
        if (s.startTime > 0) x.sample("zr_group_start_time_seconds", l, s.startTime);
    }
}

void collectIps(Collect& c) {
    Exposition& x = c.x;
    x.family("zr_ip_state", "gauge", "Managed IP address state: 1 for the current state, 0 for the others.");
    x.family("zr_ip_node", "gauge",
             "The node and interface holding a managed IP address (1; absent when none).");
    int32_t n = 0;
    ipm_ipSummary* ips = nullptr;
    zemError err;
    if (!c.listed(ipm_ListIPs(&n, &ips, &err), err, 16009) || c.lost()) return;
    ZrScopeFree f{ips};
    for (int i = 0; i < n; i++) {
        const Labels l{{"ip", textOf(ips[i].ip.name)}, {"address", textOf(ips[i].addr.addr)}};
        stateSet(x, "zr_ip_state", l, "state", 0, 6, GUI_MapIPAddrStateToDisplayString, ips[i].state);
        const std::string node = textOf(ips[i].node.name);
        if (!node.empty() && ips[i].state != 4) {
            Labels w = l;
            w.emplace_back("node", node);
            w.emplace_back("interface", textOf(ips[i].interface.name));
            x.sample("zr_ip_node", w, 1);
        }
    }
}

void collectDataSources(Collect& c) {
    Exposition& x = c.x;
    x.family("zr_datasource_attached_nodes", "gauge", "Nodes a data source is attached on.");
    x.family("zr_datasource_max_attaches", "gauge", "How many nodes may attach a data source at once.");
    x.family("zr_datasource_node_state", "gauge",
             "Attach state of a data source on each of its valid nodes: 1 for each state bit set, 0 for the "
             "others.");
    int32_t n = 0;
    dm_sourceSummary* sources = nullptr;
    zemError err;
    if (!c.listed(dm_ListDataSources(&n, &sources, &err), err, 10045) || c.lost()) return;
    ZrScopeFree f{sources};
    static const char* const words[] = {"Detached",    "Detaching", "Attached", "Attaching",
                                        "No Response", "Warning",   "Failed"};
    for (int i = 0; i < n; i++) {
        const std::string name = textOf(sources[i].source.name);
        x.sample("zr_datasource_attached_nodes", {{"datasource", name}}, sources[i].attached);
        x.sample("zr_datasource_max_attaches", {{"datasource", name}}, sources[i].maxAttaches);
        dm_sourceDef* def = nullptr;
        if (dm_GetDataSource(&sources[i].source, &def, &err) != 0) {
            if (c.lost()) return;
            c.failed++;
            continue;
        }
        for (uint32_t k = 0; def->nodes && k < def->nodeCount; k++)
            for (int b = 0; b < 7; b++)
                x.sample(
                    "zr_datasource_node_state",
                    {{"datasource", name}, {"node", textOf(def->nodes[k].node.name)}, {"state", words[b]}},
                    (def->nodes[k].state & (1 << b)) ? 1 : 0);
        rc_free(def);
    }
}

void collectDomain(Collect& c) {
    Exposition& x = c.x;
    x.family("zr_domain_start_time_seconds", "gauge", "When the domain started, in seconds since the epoch.");
    x.family("zr_connected_users", "gauge", "Users connected to the proxy agent.");
    zemError err;
    int32_t start = 0;
    if (adm_GetDomainUpTime(&start, &err) == 0)
        x.sample("zr_domain_start_time_seconds", {}, start);
    else if (!c.lost())
        c.failed++;
    if (c.lost()) return;
    int count = 0;
    UPM_connectedUserInfo* users = nullptr;
    if (UPM_getLocalConnectedUserInfo(&count, &users, &err) == 0) {
        x.sample("zr_connected_users", {}, count);
        if (users) rc_free(users);
    } else if (!c.lost()) {
        c.failed++;
    }
}

// One scrape: everything when an agent answers, else zr_up 0. Reconnects first when needed.
std::string scrape(ZrContext& ctx, bool* up) {
    Exposition x;
    x.family("zr_up", "gauge", "1 when an agent of the domain answered this scrape, 0 otherwise.");
    if (!UPM_isProxyConnected() && ctx.reconnect) {
        std::string why;
        ctx.reconnect(&why);
    }
    auto started = std::chrono::steady_clock::now();
    bool ok = UPM_isProxyConnected();
    int failed = 0;
    std::string proxy;
    if (ok) {
        proxy = UPM_getProxyName();
        Collect c{x};
        collectDomain(c);
        if (!c.lost()) collectNodes(c);
        if (!c.lost()) collectGroups(c);
        if (!c.lost()) collectIps(c);
        if (!c.lost()) collectDataSources(c);
        ok = !c.lost();
        failed = c.failed;
    }
    if (!ok) {
        // What was collected before the loss would be a partial picture: say only that it is down.
        Exposition down;
        down.family("zr_up", "gauge", "1 when an agent of the domain answered this scrape, 0 otherwise.");
        down.sample("zr_up", {}, 0);
        *up = false;
        return down.text();
    }
    x.sample("zr_up", {}, 1);
    x.family("zr_proxy_info", "gauge", "The agent this scrape was answered by (always 1).");
    x.sample("zr_proxy_info", {{"proxy", proxy}}, 1);
    x.family("zr_scrape_failed_requests", "gauge", "Requests of this scrape that the agent refused.");
    x.sample("zr_scrape_failed_requests", {}, failed);
    x.family("zr_scrape_duration_seconds", "gauge", "How long this scrape took.");
    x.sample("zr_scrape_duration_seconds", {},
             std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    *up = true;
    return x.text();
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
    if (host.empty() || host == "localhost") host = "127.0.0.1";
    char* end = nullptr;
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
    std::string h = "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\nContent-Type: " + type +
                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    sendAll(fd, head ? h : h + body);
}

// Reads the request head (up to 8 KB, 5 s) and answers it.
void serveOne(ZrContext& ctx, int fd) {
    std::string req;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (req.find("\r\n\r\n") == std::string::npos && req.find("\n\n") == std::string::npos &&
           req.size() < 8192) {
        int left = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        if (left <= 0) return;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0) return;
        char buf[2048];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        req.append(buf, size_t(n));
    }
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
    bool up = false;
    std::string body = scrape(ctx, &up);
    respond(fd, 200, "OK", "text/plain; version=0.0.4; charset=utf-8", body, method == "HEAD");
}

int serve(ZrContext& ctx, const std::string& value, bool allowRemote) {
    ListenAddr a;
    std::string why;
    sockaddr_storage ss{};
    socklen_t len = 0;
    if (!parseListen(value, &a, &why) || !resolve(a, &ss, &len, &why))
        return zrctl_reportStartFailure(ctx, nullptr, "zrctl: " + why, ZRCTL_USAGE);
    if (!isLoopback(ss) && !allowRemote)
        return zrctl_reportStartFailure(
            ctx, nullptr,
            "zrctl: " + a.host +
                " is not a loopback address: the metrics would be open to the network "
                "without a password; add --allow-remote to serve them there",
            ZRCTL_USAGE);
    int fd = socket(ss.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0 || listen(fd, 16) != 0) {
        std::string e = strerror(errno);
        if (fd >= 0) close(fd);
        return zrctl_reportStartFailure(ctx, nullptr, "zrctl: cannot listen on " + value + ": " + e,
                                        ZRCTL_UNREACHABLE);
    }
    sockaddr_storage bound{};
    socklen_t blen = sizeof bound;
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
        int r = poll(&p, 1, 1000);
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

std::string listenValue(const std::vector<std::string>& a) {
    for (size_t i = 0; i + 1 < a.size(); i++)
        if (a[i] == Listen) return a[i + 1];
    return "";
}

} // namespace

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
    return cmd.run == zrctl_cmdMetrics && !listenValue(args).empty();
}

int zrctl_cmdMetrics(ZrContext& ctx, const std::vector<std::string>& a) {
    const std::string listen = listenValue(a);
    if (!listen.empty()) {
        bool allowRemote = false;
        for (const auto& s : a)
            allowRemote = allowRemote || s == AllowRemote;
        return serve(ctx, listen, allowRemote);
    }
    // Once: the connection was made before; printed whole or not at all.
    ZrContext once = ctx;
    once.reconnect = nullptr;
    bool up = false;
    std::string text = scrape(once, &up);
    fputs(text.c_str(), ctx.out);
    return up ? ZRCTL_OK : ZRCTL_UNREACHABLE;
}

// zrctl metrics against zrsimd, read back with the prometheus_client parser: the values match
// what zrctl's own lists say, label values survive quoting, and the listener serves /metrics,
// says zr_up 0 while its agent is dead and 1 again once it is back.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "gui_zem_mappings.h"
#include "zrctl_run.h"

namespace {

using zrctl_test::CtlRun;
using zrctl_test::readFile;

// Checks zrctl's metrics output against a simulated demo domain by parsing it with an external
// Python script and comparing each series with what zrctl's own JSON listings report. The suite
// starts one zrsimd from the demo scenario plus a group whose name holds a quote and a backslash,
// and every test shares that simulator, its temporary directory and its port. parse writes the
// text into that shared directory, runs the script, and turns its one-JSON-object-per-line output
// into Parsed samples that value and count query. The listener test runs zrctl in the background,
// finds its port in its stderr, scrapes it over raw HTTP, and kills and restarts an agent through
// the simulator's control socket.
const char* const Python = "/usr/bin/python3"; // the Debian interpreter, which sees the Debian parser
// Used as a group name so the exposition has to escape it inside a label value; it reads back
// unchanged only if both the quote and the backslash are escaped.
const std::string OddGroup = "odd\"na\\me";

// One HTTP request; the whole answer (head and body), empty when nothing answered.
std::string httpGet(int port, const std::string& path) {
    // A failed connection gives the empty string, which scrape then treats the same as an answer
    // with no body.
    int s = zrctl_test::connectLoopback(port);
    if (s < 0) return "";
    std::string req = "GET " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
    // MSG_NOSIGNAL keeps a peer that already closed from raising SIGPIPE in the test process; the
    // failure becomes an empty answer instead.
    if (send(s, req.data(), req.size(), MSG_NOSIGNAL) < 0) {
        close(s);
        return "";
    }
    std::string out;
    char buf[4096];
    ssize_t n;
    // Reads until the server closes, so this relies on the listener closing the connection after
    // one answer; a connection kept open would leave recv blocking here.
    while ((n = recv(s, buf, sizeof buf, 0)) > 0)
        out.append(buf, size_t(n));
    close(s);
    return out;
}

struct Sample {
    std::string name;
    std::map<std::string, std::string> labels;
    double value = 0;
};

// ok is true only when the script exited with status 0, but samples and types are still filled
// from whatever it printed before failing.
struct Parsed {
    bool ok = false;
    std::string complaint;
    std::vector<Sample> samples;
    std::map<std::string, std::string> types; // family -> type

    // The value of the one sample with this name and these labels (among others); NaN when none.
    double value(const std::string& name, const std::map<std::string, std::string>& labels = {}) const {
        for (const auto& s : samples) {
            if (s.name != name) continue;
            bool match = true;
            for (const auto& [k, v] : labels) {
                auto it = s.labels.find(k);
                match = match && it != s.labels.end() && it->second == v;
            }
            if (match) return s.value;
        }
        return std::nan("");
    }
    // Counts by name alone, whatever the labels.
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& s : samples)
            n += s.name == name;
        return n;
    }
};

// Goes through fixed file names in the shared suite directory, so each call overwrites the
// previous call's metrics.txt, parsed.txt and parse.err.
Parsed parse(const std::string& dir, const std::string& text) {
    std::ofstream(dir + "/metrics.txt") << text;
    std::string cmd = std::string(Python) + " '" + ZR_SOURCE_DIR +
                      "/tests/integration/zrctl/parse_metrics.py' < '" + dir + "/metrics.txt' > '" + dir +
                      "/parsed.txt' 2> '" + dir + "/parse.err'";
    Parsed p;
    // system returns 0 only when the shell, and with it the script, exits with status 0.
    p.ok = system(cmd.c_str()) == 0;
    p.complaint = readFile(dir + "/parse.err");
    std::istringstream lines(readFile(dir + "/parsed.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        // A line that is not a JSON object gives an empty object, which adds a sample with an
        // empty name and value 0 rather than failing.
        QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        Sample s;
        s.name = o.value("name").toString().toStdString();
        s.value = o.value("value").toDouble();
        QJsonObject l = o.value("labels").toObject();
        for (auto it = l.begin(); it != l.end(); ++it)
            s.labels[it.key().toStdString()] = it.value().toString().toStdString();
        p.types[o.value("family").toString().toStdString()] = o.value("type").toString().toStdString();
        p.samples.push_back(s);
    }
    return p;
}

class ZrctlMetrics : public ::testing::Test {
protected:
    static std::string dir;
    static int port;
    static pid_t sim;
    static std::string setupError;

    // SetUpTestSuite cannot fail a test, so it records its error instead, and each test then fails
    // up front with that reason rather than talking to a simulator that never started.
    void SetUp() override {
        if (!setupError.empty()) FAIL() << setupError;
    }
    static void SetUpTestSuite() {
        dir = zrctl_test::makeTempDir("zrctlmetrics");
        if (dir.empty()) {
            setupError = "no temporary directory";
            return;
        }
        // Setup stops here without the parser module, because every test that parses metrics would
        // otherwise fail on the script.
        if (system((std::string(Python) + " -c 'import prometheus_client.parser' 2>/dev/null").c_str()) !=
            0) {
            setupError = "the Debian package python3-prometheus-client is not installed (scripts/setup-deps)";
            return;
        }
        // The demo domain and a group whose name needs quoting in a label value.
        QJsonObject scen =
            QJsonDocument::fromJson(QByteArray::fromStdString(readFile(ZR_DEMO_SCENARIO))).object();
        QJsonArray rules = scen.value("rules").toArray();
        // State 4 is the value the test later expects from zr_group_state for this group.
        rules.append(QJsonObject{{"name", QString::fromStdString(OddGroup)},
                                 {"type", 2},
                                 {"flags", 0},
                                 {"state", 4},
                                 {"folder", "Availability Rules"},
                                 {"plan", QJsonObject{{"startup", QJsonArray()}}}});
        scen.insert("rules", rules);
        scen.insert("historyDays", 0);
        std::ofstream(dir + "/scenario.json") << QJsonDocument(scen).toJson().toStdString();
        port = zrctl_test::freePort();
        sim = zrctl_test::startSim(dir, dir + "/scenario.json", port, &setupError, {"--step-ms", "25"});
    }
    static void TearDownTestSuite() { zrctl_test::stopSimAndRemove(sim, dir); }

    // Shared by zrctl and by the listener test, which needs the same arguments but starts the
    // process in the background.
    static std::vector<std::string> base() {
        return {ZRCTL_BIN, "-d", "demo", "-connect", "127.0.0.1", "-port", std::to_string(port)};
    }
    static CtlRun zrctl(std::vector<std::string> args) {
        std::vector<std::string> argv = base();
        argv.insert(argv.end(), args.begin(), args.end());
        return zrctl_test::run(argv, dir);
    }
    // ASSERT_EQ here returns only from this helper, so the calling test keeps running after a
    // failed control command and its later expectations report the result.
    static void ctl(const std::string& words) {
        std::string cmd = std::string(ZRSIMD_BIN) + " ctl --ctl '" + dir + "/ctl' " + words + " > /dev/null";
        ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    }
};
std::string ZrctlMetrics::dir;
int ZrctlMetrics::port = 0;
pid_t ZrctlMetrics::sim = -1;
std::string ZrctlMetrics::setupError;

// The control socket given as a path relative to the current directory reaches the simulator
// that was started with its absolute path.
TEST_F(ZrctlMetrics, ControlSocketPathRelativeToTheCurrentDirectory) {
    // The first call runs inside the directory with the bare name ctl, the second from its parent
    // with ./ and the directory's last path component; both differ in form from the absolute path
    // the simulator was started with.
    std::string cmd = "cd '" + dir + "' && " + ZRSIMD_BIN + " ctl --ctl ctl status > /dev/null 2>&1";
    EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
    cmd = "cd '" + dir + "/..' && " + ZRSIMD_BIN + " ctl --ctl './" +
          dir.substr(dir.rfind('/') + 1) + "/ctl' status > /dev/null 2>&1";
    EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
}

TEST_F(ZrctlMetrics, PrintedMetricsParseAndMatchTheDomain) {
    CtlRun m = zrctl({"metrics"});
    ASSERT_EQ(m.status, 0) << m.err;
    Parsed p = parse(dir, m.out);
    ASSERT_TRUE(p.ok) << p.complaint << "\n" << m.out;
    EXPECT_EQ(p.value("zr_up"), 1);
    EXPECT_EQ(p.types["zr_group_state"], "gauge");

    // Every group: one state series carrying its code, its node, its monitoring; and the domain's
    // count of groups in each state.
    CtlRun groups = zrctl({"--json", "groups"});
    ASSERT_EQ(groups.status, 0);
    int seen = 0;
    std::map<std::string, int> inState;
    // For each listed group, exactly one zr_group_state sample must carry its name, and its value
    // must equal the listing's stateCode. inState counts the group under that code's display word
    // so the zr_groups totals can be checked afterwards.
    for (const auto& g : groups.json().value("groups").toArray()) {
        QJsonObject o = g.toObject();
        const std::string name = o.value("name").toString().toStdString();
        int series = 0;
        for (const auto& s : p.samples)
            series += s.name == "zr_group_state" && s.labels.at("group") == name;
        EXPECT_EQ(series, 1) << name;
        // The resource state's code (zrctl's table says "Error" for a disabled group instead).
        EXPECT_EQ(p.value("zr_group_state", {{"group", name}}), o.value("stateCode").toInt()) << name;
        inState[GUI_MapRGStateToDisplayString(o.value("stateCode").toInt())]++;
        EXPECT_EQ(p.value("zr_group_enabled", {{"group", name}}), o.value("enabled").toBool() ? 1 : 0)
            << name;
        // Node and monitoring are checked only for on-line groups, and monitoring only when the
        // listing carries a boolean.
        if (o.value("state").toString() == "Online") {
            EXPECT_EQ(p.value("zr_group_node",
                              {{"group", name}, {"node", o.value("node").toString().toStdString()}}),
                      1)
                << name;
            if (o.value("monitored").isBool()) {
                EXPECT_EQ(p.value("zr_group_monitored", {{"group", name}}),
                          o.value("monitored").toBool() ? 1 : 0);
            }
        }
        seen++;
    }
    EXPECT_GT(seen, 5);
    // Equal counts mean there is no state series for a group that the listing lacks.
    EXPECT_EQ(p.count("zr_group_state"), seen);
    EXPECT_EQ(p.count("zr_groups"), 6); // every state word, the empty ones at 0
    EXPECT_GE(inState.size(), 2u);
    // Codes 0 to 5 give the six state words counted above. inState[word] yields 0 for a word no
    // group has, so an empty state must appear as a 0 sample, since a missing one reads NaN.
    for (int code = 0; code <= 5; code++) {
        const char* word = GUI_MapRGStateToDisplayString(code);
        EXPECT_EQ(p.value("zr_groups", {{"state", word}}), inState[word]) << word;
    }
    // A label value with a quote and a backslash reads back as it was.
    EXPECT_EQ(p.value("zr_group_state", {{"group", OddGroup}}), 4); // Offline
    EXPECT_EQ(p.value("zr_group_enabled", {{"group", OddGroup}}), 0);

    // Nodes and their agents: the demo's three nodes run, each agent counts the three agents.
    for (const char* node : {"alpha", "bravo", "charlie"}) {
        EXPECT_EQ(p.value("zr_node_state", {{"node", node}, {"state", "Running"}}), 1) << node;
        EXPECT_EQ(p.value("zr_agent_agents", {{"node", node}}), 3) << node;
        EXPECT_GT(p.value("zr_agent_start_time_seconds", {{"node", node}}), 1e9) << node;
    }
    EXPECT_GE(p.value("zr_connected_users"), 1);

    // Addresses and data sources as zrctl lists them.
    CtlRun ips = zrctl({"--json", "ips"});
    ASSERT_EQ(ips.status, 0);
    std::map<std::string, int> ipsInState;
    for (const auto& i : ips.json().value("ips").toArray()) {
        QJsonObject o = i.toObject();
        EXPECT_EQ(p.value("zr_ip_state", {{"ip", o.value("name").toString().toStdString()}}),
                  o.value("stateCode").toInt());
        // Keyed by the listing's state string, so that string has to equal the GUI mapping word
        // for the same code used below.
        ipsInState[o.value("state").toString().toStdString()]++;
    }
    EXPECT_EQ(p.count("zr_ip_state"), ips.json().value("ips").toArray().size());
    EXPECT_EQ(p.count("zr_ips"), 7);
    // Codes 0 to 6 give the seven zr_ips series counted above.
    for (int code = 0; code <= 6; code++) {
        const char* word = GUI_MapIPAddrStateToDisplayString(code);
        EXPECT_EQ(p.value("zr_ips", {{"state", word}}), ipsInState[word]) << word;
    }
    CtlRun ds = zrctl({"--json", "datasources"});
    ASSERT_EQ(ds.status, 0);
    const QJsonArray sources = ds.json().value("datasources").toArray();
    ASSERT_GT(sources.size(), 0);
    for (const auto& d : sources) {
        QJsonObject o = d.toObject();
        const std::string name = o.value("name").toString().toStdString();
        EXPECT_EQ(p.value("zr_datasource_attached_nodes", {{"datasource", name}}),
                  o.value("attached").toInt())
            << name;
        EXPECT_EQ(p.value("zr_datasource_max_attaches", {{"datasource", name}}),
                  o.value("maxAttached").toInt())
            << name;
    }
    EXPECT_GT(p.count("zr_datasource_node_state"), 0);
}

// The agents' counters answer for the domain as it is now: a process stopped between two scrapes
// is one process fewer on its node's agent.
TEST_F(ZrctlMetrics, AgentCountersFollowTheDomain) {
    CtlRun procs = zrctl({"--json", "procs"});
    ASSERT_EQ(procs.status, 0);
    std::string proc, node;
    for (const auto& v : procs.json().value("procs").toArray()) {
        QJsonObject o = v.toObject();
        // Takes the first process with stateCode 3 that has a node; proc is the class/name form
        // that stop and start are given.
        if (o.value("stateCode").toInt() == 3 && o.value("node").isString()) {
            proc = o.value("class").toString().toStdString() + "/" + o.value("name").toString().toStdString();
            node = o.value("node").toString().toStdString();
            break;
        }
    }
    ASSERT_FALSE(proc.empty()) << "no running process in the demo domain";
    // Gives NaN when the parse fails, which differs from before, so the polling loop stops and the
    // final expectation fails.
    auto managers = [&] {
        CtlRun m = zrctl({"metrics"});
        Parsed p = parse(dir, m.out);
        return p.ok ? p.value("zr_agent_process_managers", {{"node", node}}) : std::nan("");
    };
    const double before = managers();
    ASSERT_GE(before, 1) << node;
    ASSERT_EQ(zrctl({"stop", proc}).status, 0) << proc;
    double after = before;
    // Up to 100 scrapes 50 ms apart, about 5 s, for the counter to follow the stop.
    for (int i = 0; i < 100 && after == before; i++) {
        after = managers();
        if (after == before) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(after, before - 1) << proc << " on " << node;
    // Started again on the same node so the later tests find the shared domain as it was.
    ASSERT_EQ(zrctl({"start", proc, node}).status, 0) << proc;
}

TEST_F(ZrctlMetrics, ListenerServesAndSaysWhenItsAgentIsGone) {
    // A non-loopback address is refused unless asked for.
    EXPECT_EQ(zrctl({"metrics", "--listen", "0.0.0.0:0"}).status, 2);

    std::vector<std::string> argv = base();
    argv.insert(argv.end(), {"metrics", "--listen", "127.0.0.1:0"});
    pid_t pid = zrctl_test::start(argv, dir + "/listen.out", dir + "/listen.err");
    // waitpid reaps the child after SIGTERM so it does not outlive the test.
    auto stop = [pid] {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    };
    // The bound port is in its start line.
    int httpPort = 0;
    // Port 0 lets the system choose; this polls up to 200 times 50 ms apart, about 10 s, for the
    // start line.
    for (int i = 0; i < 200 && !httpPort; i++) {
        std::string err = readFile(dir + "/listen.err");
        size_t at = err.find("http://127.0.0.1:");
        if (at != std::string::npos)
            httpPort = atoi(err.c_str() + at + 17);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GT(httpPort, 0) << readFile(dir + "/listen.err");

    auto scrape = [&] {
        std::string r = httpGet(httpPort, "/metrics");
        // Returns only the body after the blank line; with no head at all, parse gets empty text.
        size_t body = r.find("\r\n\r\n");
        return body == std::string::npos ? std::string() : r.substr(body + 4);
    };
    // Up to 100 scrapes 100 ms apart, about 10 s, until zr_up reads the wanted value.
    auto upIs = [&](double want) {
        for (int i = 0; i < 100; i++) {
            Parsed p = parse(dir, scrape());
            if (p.ok && p.value("zr_up") == want) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    };
    std::string head = httpGet(httpPort, "/metrics");
    EXPECT_NE(head.find("HTTP/1.1 200 OK"), std::string::npos) << head;
    EXPECT_NE(head.find("Content-Type: text/plain; version=0.0.4"), std::string::npos) << head;
    EXPECT_NE(httpGet(httpPort, "/other").find("HTTP/1.1 404"), std::string::npos);
    EXPECT_TRUE(upIs(1));
    EXPECT_EQ(parse(dir, scrape()).value("zr_node_state", {{"node", "alpha"}, {"state", "Running"}}), 1);

    // Its only proxy's agent dies: zr_up 0 (and nothing else), then 1 again after the restart.
    ctl("kill alpha");
    // With alpha's agent killed, the scrape must still parse and still serve zr_up.
    EXPECT_TRUE(upIs(0));
    Parsed down = parse(dir, scrape());
    EXPECT_TRUE(down.ok);
    // No group series at all while the agent is gone.
    EXPECT_EQ(down.count("zr_group_state"), 0);
    ctl("restart alpha");
    EXPECT_TRUE(upIs(1));
    stop();
}

} // namespace

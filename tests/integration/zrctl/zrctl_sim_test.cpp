// zrctl as a child process against zrsimd over TCP: read commands match the scenario, drive commands
// take effect and watch sees their messages, refusals exit 1 with the agent's code, an unreachable
// domain exits 3, bad arguments exit 2 before any connection.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gui_zem_mappings.h"
#include "rc_ping.h"
#include "zrctl_run.h"

namespace {

using zrctl_test::CtlRun;
using zrctl_test::readFile;

using zrctl_test::canConnect;
using zrctl_test::freePort;

// Starts argv[0] as a child process with its stdout and stderr both sent to the file out, and
// returns the child's pid at once without waiting. The caller must later kill and reap the child
// with kill and waitpid. The env entries are NAME=value strings that are applied only in the
// child, so the test process's own environment stays unchanged.
pid_t spawn(const std::vector<std::string>& argv, const std::string& out,
            const std::vector<std::string>& env = {}) {
    // The parent and the child both continue from here. A failed fork returns -1 to the caller,
    // and no child runs.
    pid_t pid = fork();
    if (pid == 0) {
        // putenv keeps the pointer it is given rather than a copy. That is enough here because env
        // outlives the exec call within the child.
        for (const auto& e : env)
            putenv(const_cast<char*>(e.c_str()));
        // Opening with "w" truncates the file, so each spawn starts with an empty log. If the open
        // fails, the child keeps the parent's streams.
        FILE* f = fopen(out.c_str(), "w");
        if (f) {
            dup2(fileno(f), 1);
            dup2(fileno(f), 2);
        }
        // execv wants a null-terminated array of char pointers. The strings stay owned by argv,
        // which lives until the exec call.
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execv does no PATH search, so argv[0] must be a usable path to the program, as
        // ZRSIMD_BIN and ZRCTL_BIN are.
        execv(args[0], args.data());
        // This line is reached only if execv failed. _exit skips atexit handlers and the stdio
        // buffers that the child copied from the parent, and 127 is the shell's usual code for a
        // program that could not be run.
        _exit(127);
    }
    return pid;
}

// The fixture runs one zrsimd for the whole suite, with static members that every test shares.
// Tests change the simulator's state by taking groups offline and online and by adding and
// deleting aliases, users, addresses and groups. A later test therefore sees what earlier ones
// left, and each test restores or works around what it touches.
class ZrctlSim : public ::testing::Test {
protected:
    // dir is the suite's temporary directory, which holds the scenario, the simulator's state and
    // logs, and each test's output files. domain is the domain name read from the scenario and
    // passed to every zrctl call with -d.
    static std::string dir, domain;
    // port is the simulator's agent port that zrctl connects to. ctlPort is the control port that
    // ctl() sends simulator commands to.
    static int port, ctlPort;
    // The pid of the running zrsimd. It stays -1 until spawn succeeds, and TearDownTestSuite uses
    // it to stop the simulator.
    static pid_t sim;
    // The parsed scenario file. Tests read their expected nodes, rules, processes, addresses and
    // NICs from it rather than hard-coding them.
    static QJsonObject scenario;
    static std::string setupError; // a failed start fails every test instead of skipping it

    // gtest runs this before each test. A non-empty setupError makes every test fail with the
    // start-up reason.
    void SetUp() override {
        if (!setupError.empty()) FAIL() << setupError;
    }

    // The simulator is started once, before the first test of the suite, and stopped once after
    // the last.
    static void SetUpTestSuite() { startSimulator(); }
    static void startSimulator() {
        dir = zrctl_test::makeTempDir("zrctltest");
        if (dir.empty()) {
            setupError = "no temporary directory";
            return;
        }
        // The demo scenario is copied into the temporary directory when it is readable. Otherwise
        // zrsimd generates a small one there, so the rest of the start-up always reads
        // scenario.json.
        std::string scen = dir + "/scenario.json";
        if (access(ZR_DEMO_SCENARIO, R_OK) == 0) {
            std::ofstream(scen) << readFile(ZR_DEMO_SCENARIO);
        } else {
            // The generator is run through the shell. A non-zero result stops the start-up with
            // setupError set, and the simulator is never launched.
            std::string gen =
                std::string(ZRSIMD_BIN) + " --generate nodes=3,groups=3,procs=1,ips=1 --out " + scen;
            if (system(gen.c_str()) != 0) {
                setupError = "could not generate a scenario";
                return;
            }
        }
        // A file that is not valid JSON gives an empty object here. The missing domain then turns
        // that into the setup error below.
        scenario = QJsonDocument::fromJson(QByteArray::fromStdString(readFile(scen))).object();
        domain = scenario.value("domain").toString().toStdString();
        if (domain.empty()) {
            setupError = "the scenario names no domain";
            return;
        }
        // Two separate free ports are taken, one for the agent protocol and one for the
        // simulator's control commands.
        port = freePort();
        ctlPort = freePort();
        // --step-ms 40 sets the simulator's step interval. --any-user and --sites are passed
        // through to zrsimd, and the sites file it writes is checked by SitesFileGivesTheProxies.
        sim = spawn({ZRSIMD_BIN, "--state", dir + "/state.json", "--scenario", scen, "--port",
                     std::to_string(port), "--step-ms", "40", "--ctl", std::to_string(ctlPort), "--any-user",
                     "--sites", dir + "/sim-sites"},
                    dir + "/sim.log");
        // A loaded machine may take a few seconds to start it.
        for (int i = 0; i < 400 && !canConnect(port); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The wait loop polls up to 400 times at 50 ms, which gives the simulator about 20
        // seconds. If it is still not listening, the simulator's log becomes the failure text of
        // every test.
        if (!canConnect(port)) setupError = "zrsimd is not listening: " + readFile(dir + "/sim.log");
    }
    // stopSimAndRemove gets both the pid and the directory, so the simulator and the suite's files
    // are handled together after the last test.
    static void TearDownTestSuite() { zrctl_test::stopSimAndRemove(sim, dir); }

    // zrctl with -connect to node 1 of the simulator, unless the arguments say otherwise.
    static CtlRun zrctl(std::vector<std::string> args, bool connect = true,
                        std::vector<std::string> env = {}) {
        // Every call names the scenario's domain first. With connect false, the caller must give
        // its own -connect and -port, as the tests that aim at a dead port do.
        std::vector<std::string> argv = {ZRCTL_BIN, "-d", domain};
        if (connect) argv.insert(argv.end(), {"-connect", "127.0.0.1", "-port", std::to_string(port)});
        argv.insert(argv.end(), args.begin(), args.end());
        // run executes the command in dir with the extra environment entries and returns the exit
        // status, stdout and stderr as a CtlRun.
        return zrctl_test::run(argv, dir, env);
    }

    // Sends one control command to the running simulator, for example "wait NODE TEXT" or
    // "failproc CLASS/PROC", through the zrsimd ctl client on ctlPort.
    static void ctl(const std::vector<std::string>& words) {
        // The control port takes commands only with the token zrsimd wrote beside its state file.
        std::string cmd = std::string(ZRSIMD_BIN) + " ctl --ctl " + std::to_string(ctlPort) +
                          " --token-file '" + dir + "/state.json.ctl-token'";
        // Each word is put in single quotes, so a word with spaces, such as "the quorum disk",
        // reaches the client as one argument.
        for (const auto& w : words)
            cmd += " '" + w + "'";
        cmd += " > /dev/null";
        // A non-zero exit fails the test with the command line shown. Being an ASSERT inside a
        // helper, it returns only from ctl, and the calling test continues.
        ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    }

    // The group's entry of "groups --json".
    static QJsonObject group(const QString& name) {
        // Runs "--json groups" afresh on every call, so the result reflects the simulator's
        // current state. An empty object means the group is not listed, and several tests use that
        // to check that a group is absent.
        for (const auto& g : zrctl({"--json", "groups"}).json().value("groups").toArray())
            if (g.toObject().value("name").toString() == name) return g.toObject();
        return {};
    }

    // Polls cond every 100 ms until it holds or ms has passed, then checks one last time. With the
    // default of 15000 ms, that is up to 150 polls plus the final check, so a condition that
    // becomes true at the deadline is still seen.
    static bool waitFor(const std::function<bool()>& cond, int ms = 15000) {
        for (int t = 0; t < ms; t += 100) {
            if (cond()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return cond();
    }

    // The first availability group of the scenario that is on-line.
    static QJsonObject onlineGroup() {
        // Returns the first rule in the scenario's order with type 2 and state 2. An empty object
        // means there is none, and every caller checks for that first.
        for (const auto& r : scenario.value("rules").toArray()) {
            QJsonObject o = r.toObject();
            if (o.value("type").toInt() == 2 && o.value("state").toInt() == 2) return o;
        }
        return {};
    }
};
// Definitions for the fixture's static members. sim starts at -1 until the simulator is spawned.
std::string ZrctlSim::dir, ZrctlSim::domain;
int ZrctlSim::port = 0, ZrctlSim::ctlPort = 0;
pid_t ZrctlSim::sim = -1;
QJsonObject ZrctlSim::scenario;
std::string ZrctlSim::setupError;

// Each list command's JSON is compared with the scenario, and the node states and types are
// compared with the console's own display mappings, so that zrctl and the console show the same
// words.
TEST_F(ZrctlSim, ReadCommandsMatchTheScenario) {
    // Nodes: every node of the scenario with the console's words for its state and type.
    CtlRun nodes = zrctl({"--json", "nodes"});
    ASSERT_EQ(nodes.status, 0) << nodes.err;
    QJsonArray got = nodes.json().value("nodes").toArray();
    QJsonArray want = scenario.value("nodes").toArray();
    // Matching the counts first means the loop below only needs to find each scenario node by
    // name. With equal sizes, a missing node is the only thing left to report.
    ASSERT_EQ(got.size(), want.size());
    for (const auto& w : want) {
        QJsonObject wn = w.toObject();
        bool found = false;
        for (const auto& g : got) {
            QJsonObject gn = g.toObject();
            if (gn.value("name") != wn.value("name")) continue;
            found = true;
            EXPECT_EQ(gn.value("state").toString().toStdString(),
                      GUI_MapNodeStateToDisplayString(wn.value("state").toInt()));
            EXPECT_EQ(gn.value("type").toString().toStdString(),
                      GUI_MapNodeTypeToDisplayString(wn.value("type").toInt()));
        }
        EXPECT_TRUE(found) << wn.value("name").toString().toStdString();
    }

    // Groups: the availability rules, with their node and monitoring flag.
    CtlRun groups = zrctl({"--json", "groups"});
    ASSERT_EQ(groups.status, 0) << groups.err;
    // avail counts the scenario's rules of type 2 or 3. The groups list must have exactly that
    // many entries, which the check after the loop confirms.
    int avail = 0;
    for (const auto& r : scenario.value("rules").toArray()) {
        QJsonObject o = r.toObject();
        if (o.value("type").toInt() != 2 && o.value("type").toInt() != 3) continue;
        avail++;
        QJsonObject g = group(o.value("name").toString());
        ASSERT_FALSE(g.isEmpty()) << o.value("name").toString().toStdString();
        // Only rules with type 2 and state 2 have their state, node and monitoring flag checked. A
        // monitoring value of 1 must appear as the boolean true.
        if (o.value("type").toInt() == 2 && o.value("state").toInt() == 2) {
            EXPECT_EQ(g.value("state").toString(), "Online");
            EXPECT_EQ(g.value("node"), o.value("node"));
            EXPECT_EQ(g.value("monitored"), QJsonValue(o.value("monitoring").toInt() == 1));
        }
    }
    EXPECT_EQ(groups.json().value("groups").toArray().size(), avail);

    // Managed addresses and NICs.
    CtlRun ips = zrctl({"--json", "ips"});
    ASSERT_EQ(ips.status, 0) << ips.err;
    // The count of managed addresses must equal the scenario's. Each address's state word must
    // also equal the console's word for its stateCode.
    EXPECT_EQ(ips.json().value("ips").toArray().size(), scenario.value("ips").toArray().size());
    for (const auto& i : ips.json().value("ips").toArray()) {
        QJsonObject o = i.toObject();
        EXPECT_EQ(o.value("state").toString().toStdString(),
                  GUI_MapIPAddrStateToDisplayString(o.value("stateCode").toInt()));
    }
    CtlRun nics = zrctl({"--json", "nics"});
    ASSERT_EQ(nics.status, 0) << nics.err;
    EXPECT_EQ(nics.json().value("nics").toArray().size(), scenario.value("nics").toArray().size());

    // Processes of every class in one list, and the lists of the other managers answer.
    CtlRun procs = zrctl({"--json", "procs"});
    ASSERT_EQ(procs.status, 0) << procs.err;
    EXPECT_EQ(procs.json().value("procs").toArray().size(), scenario.value("procs").toArray().size());
    int running = 0;
    for (const auto& pr : procs.json().value("procs").toArray()) {
        QJsonObject o = pr.toObject();
        // Only entries with stateCode 3 and type "Process" are required to have a positive pid and
        // startTime. At least one such entry must exist.
        if (o.value("stateCode").toInt() != 3 || o.value("type").toString() != "Process") continue;
        running++;
        EXPECT_GT(o.value("pid").toInt(), 0) << o.value("name").toString().toStdString();
        EXPECT_GT(o.value("startTime").toDouble(), 0) << o.value("name").toString().toStdString();
    }
    EXPECT_GT(running, 0);
    // These lists are checked only for exit status 0, in JSON form.
    for (const char* cmd :
         {"utilprocs", "users", "triggers", "monitors", "aliases", "datasources", "rules"}) {
        CtlRun r = zrctl({"--json", cmd});
        EXPECT_EQ(r.status, 0) << cmd << ": " << r.err;
    }

    // The table form: headings and one aligned row per node.
    CtlRun table = zrctl({"nodes"});
    ASSERT_EQ(table.status, 0);
    std::istringstream lines(table.out);
    std::string head;
    std::getline(lines, head);
    EXPECT_EQ(head.rfind("NAME", 0), 0u);
    // The column where STATE starts in the heading is the column where every row's state must
    // start. For a heading "NAME  STATE" that is column 6, so each row needs a non-blank character
    // at index 6.
    size_t stateCol = head.find("STATE");
    ASSERT_NE(stateCol, std::string::npos);
    int rows = 0;
    for (std::string l; std::getline(lines, l);) {
        rows++;
        ASSERT_GT(l.size(), stateCol);
        EXPECT_NE(l[stateCol], ' ') << l; // every state starts under its heading
    }
    // Every line after the heading counts as a row, so the table must end without a blank or
    // summary line for the count to equal the scenario's node count.
    EXPECT_EQ(rows, want.size());

    // A group's definition with its parsed descriptor.
    QJsonObject g = onlineGroup();
    ASSERT_FALSE(g.isEmpty());
    CtlRun one = zrctl({"--json", "group", g.value("name").toString().toStdString()});
    ASSERT_EQ(one.status, 0) << one.err;
    // The descriptor object of "group NAME" must be marked valid and list at least one object.
    QJsonObject d = one.json().value("descriptor").toObject();
    EXPECT_TRUE(d.value("valid").toBool());
    EXPECT_FALSE(d.value("objects").toArray().isEmpty());
}

TEST_F(ZrctlSim, DriveCommandsTakeEffectAndWatchSeesThem) {
    QJsonObject g = onlineGroup();
    ASSERT_FALSE(g.isEmpty());
    const QString name = g.value("name").toString();
    std::string watchOut = dir + "/watch.jsonl";
    // watch runs as a separate child for the whole test and writes one JSON line per message to
    // watchOut until it is interrupted below.
    pid_t watch = spawn(
        {ZRCTL_BIN, "-d", domain, "-connect", "127.0.0.1", "-port", std::to_string(port), "--json", "watch"},
        watchOut);
    // The first drive command is sent only after this pause, so that watch has had time to connect
    // before the transitions it is expected to report.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    CtlRun off = zrctl({"offline", name.toStdString()});
    ASSERT_EQ(off.status, 0) << off.err;
    // offline returning 0 does not mean the group is already off-line, so the test polls the group
    // list until the state reads "Offline".
    EXPECT_TRUE(waitFor([&] { return group(name).value("state").toString() == "Offline"; }));

    CtlRun mon = zrctl({"monitor", name.toStdString(), "off"});
    EXPECT_EQ(mon.status, 0) << mon.err;
    // The monitoring flag is checked right after the command without polling. Monitoring is then
    // turned back on so that the group is left as the scenario had it.
    EXPECT_EQ(group(name).value("monitored"), QJsonValue(false));
    EXPECT_EQ(zrctl({"monitor", name.toStdString(), "on"}).status, 0);

    CtlRun on = zrctl({"online", name.toStdString()});
    ASSERT_EQ(on.status, 0) << on.err;
    EXPECT_TRUE(waitFor([&] { return group(name).value("state").toString() == "Online"; }));

    // watch printed the group's transitions as JSON lines, in order.
    auto seen = [&](const QString& state) {
        // Re-reads the whole watch file on every call and looks for a "group" line of this group
        // with the given state word.
        std::istringstream in(readFile(watchOut));
        for (std::string l; std::getline(in, l);) {
            QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(l)).object();
            if (o.value("kind") == "group" && o.value("name") == name && o.value("state") == state)
                return true;
        }
        return false;
    };
    // All four transition words must appear in the watch output within waitFor's time. On failure
    // the whole file is printed.
    EXPECT_TRUE(waitFor([&] {
        return seen("Offline Pending") && seen("Offline") && seen("Online Pending") && seen("Online");
    })) << readFile(watchOut);
    // SIGINT is sent, and the exit status is checked below to confirm that watch ends cleanly on
    // it.
    kill(watch, SIGINT);
    int st = 0;
    waitpid(watch, &st, 0);
    // 130 is 128 plus SIGINT's number 2. WIFEXITED requires that watch exited with that code
    // rather than being killed by the signal. The raw status is printed in hex on failure.
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 130) << std::hex << st;
    // Every line is a JSON object.
    std::istringstream in(readFile(watchOut));
    // Any partial or non-JSON line, such as a message on stderr, which spawn sends to the same
    // file, would fail this check.
    for (std::string l; std::getline(in, l);)
        EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(l)).isObject()) << l;
}

TEST_F(ZrctlSim, RefusedRequestExitsOneWithTheAgentsCode) {
    // The same refusal is checked twice, once as text on stderr with the agent's code and
    // sentence, and once as JSON.
    CtlRun r = zrctl({"rule", "enable", "no_such_rule"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("error 10023: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Rule \"no_such_rule\" does not exist."), std::string::npos) << r.err;

    CtlRun j = zrctl({"--json", "rule", "enable", "no_such_rule"});
    EXPECT_EQ(j.status, 1);
    QJsonObject o = j.json();
    // toBool(true) makes a missing "ok" key count as true, so the check fails unless "ok" is
    // present and false.
    EXPECT_FALSE(o.value("ok").toBool(true));
    ASSERT_FALSE(o.value("errors").toArray().isEmpty());
    // Only the last entry of "errors" is required to carry 10023, so earlier entries may hold
    // other codes.
    EXPECT_EQ(o.value("errors").toArray().last().toObject().value("code").toInt(), 10023);
}

TEST_F(ZrctlSim, UnreachableDomainExitsThree) {
    // With connect false, only the port given here is used. Nothing listens on it, so zrctl finds
    // no agent.
    int dead = freePort();
    CtlRun r = zrctl({"-connect", "127.0.0.1", "-port", std::to_string(dead), "nodes"}, false);
    EXPECT_EQ(r.status, 3);
    // The expected message includes a line break after "for", so it must match the way zrctl wraps
    // it.
    EXPECT_NE(r.err.find("Could not find any active Primary Agents for\ndomain \"" + domain +
                         "\".  (Using port " + std::to_string(dead) + ")."),
              std::string::npos)
        << r.err;
}

TEST_F(ZrctlSim, BadArgumentsExitTwoWithoutConnecting) {
    // The proxy given does not exist: a request would end in 3, a usage error ends in 2 first.
    int dead = freePort();
    // Each case is a usage error that zrctl must catch on its own. Checks in this list include a
    // missing command, an unknown word, a bad monitor value, a process without the CLASS/PROC
    // form, a missing node, too few words, an over-long name, two downtime ranges, and a trailing
    // extra word. In the second downtime case, --from is later than --to under either day/month
    // order.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"no-such-command"},
        {"monitor", "g1", "maybe"},
        {"start", "noslash", "node1"},
        {"start", "c/p"},
        {"alias", "assign", "a1"},
        {"ds", "mount", "d1", "n1"},
        {"group", std::string(40, 'x')},
        {"downtime", "g1", "--from", "13/01/2020", "--to", "01/02/2020"},
        {"downtime", "g1", "--from", "02/01/2020", "--to", "01/01/2020"},
        {"nodes", "extra"},
    };
    for (const auto& c : cases) {
        // Every case gets the dead port in front. Any case that slipped past argument checking and
        // tried to connect would then end in 3 instead of the expected 2.
        std::vector<std::string> args = {"-connect", "127.0.0.1", "-port", std::to_string(dead)};
        args.insert(args.end(), c.begin(), c.end());
        CtlRun r = zrctl(args, false);
        // The first word of the case, or nothing for the empty case, labels a failure. Every usage
        // message must carry the "zrctl: " prefix.
        EXPECT_EQ(r.status, 2) << (c.empty() ? "" : c[0]) << ": " << r.err;
        EXPECT_NE(r.err.find("zrctl: "), std::string::npos);
    }
    // -connect without -port is also a usage error with exit 2, with this exact sentence.
    CtlRun noPort = zrctl({"-connect", "127.0.0.1", "nodes"}, false);
    EXPECT_EQ(noPort.status, 2);
    EXPECT_NE(noPort.err.find("The \"-connect\" option requires that \"-port\" option be specified also."),
              std::string::npos);
    // --help needs no domain connection and exits 0. Its text must mention the watch command.
    CtlRun help = zrctl({"--help"}, false);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("watch"), std::string::npos);
}

TEST_F(ZrctlSim, SitesFileGivesTheProxies) {
    // An install tree is built under dir, and ZR_DIR points zrctl at it. mkdir errors are ignored,
    // since the directories only need to exist.
    std::string zrDir = dir + "/install";
    mkdir(zrDir.c_str(), 0700);
    mkdir((zrDir + "/config").c_str(), 0700);
    // The sites file for the domain names the simulator's port and a host at 127.0.0.1. zrctl must
    // find the agent through this file alone, since no -connect is given.
    std::ofstream(zrDir + "/config/" + domain + "-sites")
        << "KORVEL_SITES_TID 00000001\n#ZR_Agent_Port=" << port << "\n+ 1:0,0,0 localhost 127.0.0.1\n";
    // A table on stdout that starts with the NAME heading shows that the nodes request reached the
    // simulator through the sites file.
    CtlRun r = zrctl({"nodes"}, false, {"ZR_DIR=" + zrDir});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("NAME", 0), 0u);

    // The sites file the simulator wrote names the port it listens on, not the scenario's.
    EXPECT_NE(readFile(dir + "/sim-sites").find("#ZR_Agent_Port=" + std::to_string(port) + "\n"),
              std::string::npos)
        << readFile(dir + "/sim-sites");
}

TEST_F(ZrctlSim, ReadinessWaitSaysWhatTheAgentWaitsFor) {
    // Node 1 of the scenario listens on 127.0.0.1.
    std::string node1;
    // The first node whose index is 1 is used. A node with no index key counts as index 1 through
    // toInt's default, and node1.empty() keeps the first match.
    for (const auto& n : scenario.value("nodes").toArray())
        if (n.toObject().value("index").toInt(1) == 1 && node1.empty())
            node1 = n.toObject().value("name").toString().toStdString();
    ASSERT_FALSE(node1.empty());
    // The simulator is told to make that node's agent report that it is still waiting, before
    // zrctl connects.
    ctl({"wait", node1, "the quorum disk"});
    std::string out = dir + "/wait.txt";
    // zrctl runs in the background so the test can watch its output while it waits, and then
    // release it.
    pid_t p = spawn(
        {ZRCTL_BIN, "-d", domain, "-connect", "127.0.0.1", "-port", std::to_string(port), "nodes"}, out);
    // The waiting message must appear within 8 seconds. The final output is printed on failure.
    EXPECT_TRUE(waitFor(
        [&] { return readFile(out).find("it is waiting for \"the quorum disk\"...") != std::string::npos; },
        8000))
        << readFile(out);
    // Once the node is reported ready, the blocked nodes request can complete. waitpid below then
    // returns when zrctl exits.
    ctl({"ready", node1});
    int st = 0;
    // This blocks with no timeout, so it relies on the ready command above releasing zrctl.
    waitpid(p, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << readFile(out);
    EXPECT_NE(readFile(out).find("Waiting for Agent on \"127.0.0.1\" to complete startup,"),
              std::string::npos);
}

// Every JSON object zrctl prints has unique keys, and a key has one type wherever it appears
// (null aside): the list commands, a group, a data source, downtime, a refusal and watch lines.
TEST_F(ZrctlSim, JsonKeysAreUniqueWithOneTypeEach) {
    // One online group is toggled and an event is raised, so that watch produces both group and
    // event lines for the key check.
    QJsonObject g = onlineGroup();
    ASSERT_FALSE(g.isEmpty());
    const std::string name = g.value("name").toString().toStdString();
    std::string watchOut = dir + "/keys-watch.jsonl";
    pid_t watch = spawn(
        {ZRCTL_BIN, "-d", domain, "-connect", "127.0.0.1", "-port", std::to_string(port), "--json", "watch"},
        watchOut);
    // As in the drive test, the changes come only after watch has had half a second to connect.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(zrctl({"monitor", name, "off"}).status, 0);
    ASSERT_EQ(zrctl({"monitor", name, "on"}).status, 0);
    // The simulator's event command produces a watch line of kind "event". The wait further down
    // looks for that line.
    ctl({"event", "2", "keys", "test"});

    // JsonKeys collects, across every document fed to read, each key's set of type marks and any
    // problems found, such as repeated keys.
    zrctl_test::JsonKeys keys;
    std::vector<std::vector<std::string>> commands = {{"nodes"},
                                                      {"aliases"},
                                                      {"groups"},
                                                      {"group", name},
                                                      {"rules"},
                                                      {"triggers"},
                                                      {"monitors"},
                                                      {"procs"},
                                                      {"utilprocs"},
                                                      {"ips"},
                                                      {"nics"},
                                                      {"nicgroups"},
                                                      {"datasources"},
                                                      {"users"},
                                                      {"downtime", name},
                                                      {"rule", "enable", "no_such_rule"},
                                                      {"rule", "verify", dir + "/keys.pl"},
                                                      {"attrs"}};
    // The script for "rule verify" is written here, before the loop below runs the command list.
    std::ofstream(dir + "/keys.pl") << "my $x = 1;\n";
    // Every rule the simulator lists gets a "rule show", so each rule's JSON is included in the
    // check.
    for (const auto& r : zrctl({"--json", "rules"}).json().value("rules").toArray())
        commands.push_back({"rule", "show", r.toObject().value("name").toString().toStdString()});
    for (const auto& n : scenario.value("nodes").toArray()) {
        const std::string node = n.toObject().value("name").toString().toStdString();
        commands.push_back({"node", "props", node});
        commands.push_back({"node", "status", node});
        commands.push_back({"attrs", "node", node});
        // Only the first node of the scenario is used for the node and attribute commands.
        break;
    }
    QJsonArray sources = zrctl({"--json", "datasources"}).json().value("datasources").toArray();
    if (!sources.isEmpty())
        commands.push_back({"datasource", sources.first().toObject().value("name").toString().toStdString()});
    // c is a copy, so inserting --json leaves the list unchanged, and c[1] is then the command
    // word.
    for (auto c : commands) {
        c.insert(c.begin(), "--json");
        CtlRun r = zrctl(c);
        // The rule commands may exit non-zero, since the refusal of an unknown rule is one of the
        // documents being checked. Their output is still read.
        EXPECT_TRUE(r.status == 0 || c[1] == "rule") << c[1] << ": " << r.err;
        keys.read(r.out);
    }
    // The watch lines: group and event lines at least.
    std::set<std::string> kinds;
    // The event line is waited for before watch is stopped, so the file holds the event even on a
    // loaded machine.
    EXPECT_TRUE(waitFor([&] { return readFile(watchOut).find("\"kind\":\"event\"") != std::string::npos; }));
    // SIGTERM is used here, and the exit status is not checked. waitpid only reaps the child.
    kill(watch, SIGTERM);
    waitpid(watch, nullptr, 0);
    std::istringstream in(readFile(watchOut));
    for (std::string l; std::getline(in, l);) {
        keys.read(l);
        // The kind of each watch line is collected so that the check below can require both
        // "group" and "event".
        kinds.insert(QJsonDocument::fromJson(QByteArray::fromStdString(l))
                         .object()
                         .value("kind")
                         .toString()
                         .toStdString());
    }
    EXPECT_TRUE(kinds.count("group") && kinds.count("event")) << readFile(watchOut);

    for (const auto& p : keys.problems)
        ADD_FAILURE() << p;
    // Across all documents, a key may have only one type mark besides 'z', the mark this test sets
    // aside as null. A key seen once as a number and once as a string would fail, with all its
    // marks listed.
    for (const auto& [key, types] : keys.types) {
        std::set<char> t = types;
        t.erase('z');
        EXPECT_LE(t.size(), 1u) << "key \"" << key << "\" has " << std::string(types.begin(), types.end());
    }
    // The shared vocabulary.
    auto is = [&](const char* key, char type) {
        // A key that never appeared has an empty set, which does not equal {type}, so each key of
        // the shared vocabulary must occur at least once.
        std::set<char> t = keys.types[key];
        t.erase('z');
        return t == std::set<char>{type};
    };
    for (const char* k : {"name", "state", "type", "kind", "node", "message", "enableState"})
        EXPECT_TRUE(is(k, 's')) << k;
    for (const char* k : {"stateCode", "typeCode", "pid", "startTime", "exit", "availability", "attached"})
        EXPECT_TRUE(is(k, 'n')) << k;
    for (const char* k : {"ok", "monitored", "enabled"})
        EXPECT_TRUE(is(k, 'b')) << k;
}

TEST_F(ZrctlSim, OptionsVersionTraceAndHelp) {
    // Global options after the command word.
    std::vector<std::string> after = {"nodes",    "--json",    "-d",    domain,
                                      "-connect", "127.0.0.1", "-port", std::to_string(port)};
    // With connect false, -d, --json, -connect and -port all come after "nodes". This shows that
    // global options are accepted anywhere on the line. The JSON must list some nodes.
    CtlRun late = zrctl(after, false);
    EXPECT_EQ(late.status, 0) << late.err;
    EXPECT_FALSE(late.json().value("nodes").toArray().isEmpty()) << late.out;
    // A command's own option keeps its value: "-trace" here is the parameters' text, so the
    // arguments are good and the unreachable proxy answers (3), not the usage check (2).
    CtlRun params = zrctl({"-connect", "127.0.0.1", "-port", std::to_string(freePort()), "start", "c/p", "n1",
                           "--params", "-trace"},
                          false);
    EXPECT_EQ(params.status, 3) << params.err;

    // Both programs must report the same protocol string in their --version output, written to a
    // file through the shell.
    for (const char* bin : {ZRCTL_BIN, ZRSIMD_BIN}) {
        std::string cmd = std::string(bin) + " --version > " + dir + "/version.txt 2>&1";
        EXPECT_EQ(system(cmd.c_str()), 0) << bin;
        std::string v = readFile(dir + "/version.txt");
        EXPECT_NE(v.find("protocol 4.7"), std::string::npos) << bin << ": " << v;
    }

    CtlRun trace = zrctl({"-trace", "nodes"});
    EXPECT_EQ(trace.status, 0);
    size_t first = trace.err.find("Connected to Agent on \"127.0.0.1\"");
    EXPECT_NE(first, std::string::npos) << trace.err;
    // The second search starts after the first match. The trace must therefore show exactly one
    // connection to the agent for a single nodes request.
    EXPECT_EQ(trace.err.find("Connected to Agent", first + 1), std::string::npos) << trace.err;

    // The summaries of the commands in --help stand in one column, two blanks at least after the
    // longest synopsis.
    CtlRun help = zrctl({"--help"}, false);
    std::istringstream lines(help.out);
    bool inCommands = false;
    std::set<size_t> columns;
    for (std::string l; std::getline(lines, l);) {
        if (l == "Commands:")
            inCommands = true;
        else if (l.empty())
            inCommands = false;
        else if (inCommands) {
            // Lines in the Commands section are indented by two blanks, so the search starts at
            // index 2 to skip the indent and finds the first double blank after the synopsis. For
            // "  nodes     list", the gap is at 7 and the summary starts at 12.
            size_t gap = l.find("  ", 2);
            ASSERT_NE(gap, std::string::npos) << l;
            // The start column of each summary line goes into the set. One size below means every
            // summary starts at the same column.
            columns.insert(l.find_first_not_of(' ', gap));
        }
    }
    EXPECT_EQ(columns.size(), 1u) << help.out;
    EXPECT_NE(help.out.find("assign, release, add or delete a managed IP address"), std::string::npos)
        << help.out;
}

TEST_F(ZrctlSim, DowntimeTableListsTheOnlineMarkers) {
    QJsonObject g = onlineGroup();
    ASSERT_FALSE(g.isEmpty());
    const QString name = g.value("name").toString();
    ASSERT_EQ(zrctl({"offline", name.toStdString()}).status, 0);
    // Going offline and back online leaves at least one on-line marker in the group's downtime
    // history for the counts below.
    ASSERT_TRUE(waitFor([&] { return group(name).value("state").toString() == "Offline"; }));
    ASSERT_EQ(zrctl({"online", name.toStdString()}).status, 0);
    ASSERT_TRUE(waitFor([&] { return group(name).value("state").toString() == "Online"; }));

    CtlRun j = zrctl({"--json", "downtime", name.toStdString()});
    ASSERT_EQ(j.status, 0) << j.err;
    int markers = 0, others = 0;
    // Events with typeCode 1 are counted as the on-line markers. All the others are counted
    // separately, and the table must have a row for each of both.
    for (const auto& e : j.json().value("events").toArray())
        (e.toObject().value("typeCode").toInt() == 1 ? markers : others)++;
    EXPECT_GT(markers, 0) << j.out; // coming on-line just now left one
    CtlRun t = zrctl({"downtime", name.toStdString()});
    ASSERT_EQ(t.status, 0) << t.err;
    std::istringstream lines(t.out);
    // Starting at -1 cancels the heading line. Counting stops at the first blank line, so anything
    // after the table is left out.
    int rows = -1; // the headings
    for (std::string l; std::getline(lines, l) && !l.empty();)
        rows++;
    EXPECT_EQ(rows, markers + others) << t.out;
    // A marker's row names its type "Unknown", as the console's list does.
    EXPECT_NE(t.out.find("\nUnknown "), std::string::npos) << t.out;
}

TEST_F(ZrctlSim, SimulatorControlClientNamesWhatIsWrong) {
    // Runs the simulator's control client through the shell, with both streams sent to ctl.txt. It
    // returns the exit code, or -1 if the client did not exit normally, together with the output.
    auto run = [&](const std::string& args) {
        std::string cmd = std::string(ZRSIMD_BIN) + " ctl " + args + " > " + dir + "/ctl.txt 2>&1";
        int st = system(cmd.c_str());
        return std::make_pair(WIFEXITED(st) ? WEXITSTATUS(st) : -1, readFile(dir + "/ctl.txt"));
    };
    // Without --ctl, the client must name the missing option and exit 2 without printing its full
    // usage.
    auto [noCtl, noCtlText] = run("status");
    EXPECT_EQ(noCtl, 2);
    EXPECT_NE(noCtlText.find("--ctl"), std::string::npos) << noCtlText;
    EXPECT_EQ(noCtlText.find("Control commands"), std::string::npos) << noCtlText; // not the whole usage

    // --ctl with no control command after it is a usage error with exit 2.
    auto [noCmd, noCmdText] = run("--ctl " + std::to_string(ctlPort));
    EXPECT_EQ(noCmd, 2);
    EXPECT_NE(noCmdText.find("no control command"), std::string::npos) << noCmdText;

    // --ctl also accepts a path. A path where nothing listens must be reported by name, with exit
    // 2, and without exposing the underlying socket library's messages.
    auto [badPath, badPathText] = run("--ctl " + dir + "/no-such-socket status");
    EXPECT_EQ(badPath, 2);
    EXPECT_NE(badPathText.find(dir + "/no-such-socket"), std::string::npos) << badPathText;
    EXPECT_NE(badPathText.find("no simulator listens there"), std::string::npos) << badPathText;
    EXPECT_EQ(badPathText.find("Invalid name"), std::string::npos) << badPathText;
    EXPECT_EQ(badPathText.find("QLocalSocket"), std::string::npos) << badPathText;
}

// The manual pages render without warnings and say what the programs' help says.
TEST_F(ZrctlSim, ManualPagesMatchThePrograms) {
    // Renders one manual page to plain ASCII. -P-cbou asks grotty for output without overstrike,
    // bold or underline, and -ww turns on all warnings. Anything on stderr fails the page, and the
    // text is returned for the checks that follow.
    auto render = [&](const std::string& page) {
        std::string cmd =
            "groff -man -Tascii -P-cbou -ww '" + page + "' > " + dir + "/page.txt 2> " + dir + "/page.err";
        EXPECT_EQ(system(cmd.c_str()), 0) << page;
        EXPECT_EQ(readFile(dir + "/page.err"), "") << page;
        return readFile(dir + "/page.txt");
    };
    // The three pages are located under ZR_SOURCE_DIR, so this test reads the source tree's pages
    // rather than installed ones.
    std::string zrctlPage = render(std::string(ZR_SOURCE_DIR) + "/tools/zrctl/zrctl.1");
    std::string consolePage = render(std::string(ZR_SOURCE_DIR) + "/src/gui/zrconsole.1");
    std::string simPage = render(std::string(ZR_SOURCE_DIR) + "/sim/zrsimd.1");
    EXPECT_NE(zrctlPage.find("[--params TEXT]"), std::string::npos) << zrctlPage;
    EXPECT_NE(zrctlPage.find("zrconsole(1), zrsimd(1)"), std::string::npos);
    EXPECT_NE(consolePage.find("zrconsole"), std::string::npos);

    // Every command and option of zrctl's help, every option of zrsimd's.
    CtlRun help = zrctl({"--help"}, false);
    std::istringstream lines(help.out);
    bool inCommands = false;
    for (std::string l; std::getline(lines, l);) {
        if (l == "Commands:")
            inCommands = true;
        else if (l.empty())
            inCommands = false;
        else if (inCommands) {
            // The command word runs from index 2, after the indent, up to the next blank. For "
            // nodes     list nodes" the word is "nodes".
            std::string word = l.substr(2, l.find(' ', 2) - 2);
            bool found = false;
            // The word counts as documented if the page has it after a blank and before a blank,
            // newline or comma. This avoids matching it only inside a longer word.
            for (const char* after : {" ", "\n", ","})
                found = found || zrctlPage.find(" " + word + after) != std::string::npos;
            EXPECT_TRUE(found) << "command " << word;
        }
        // This option scan runs on every help line, not only the command lines. Each " -" starts a
        // candidate option.
        for (size_t at = l.find(" -"); at != std::string::npos; at = l.find(" -", at + 1)) {
            // The option runs up to a blank, comma or closing parenthesis. In "[--params TEXT]" it
            // is "--params", and for a line ending in the option, npos takes the rest of the line.
            std::string opt = l.substr(at + 1, l.find_first_of(" ,)", at + 1) - at - 1);
            // Options of one or two characters, such as "-d", are skipped, so only longer options
            // must appear in the page.
            if (opt.size() > 2) {
                EXPECT_NE(zrctlPage.find(opt), std::string::npos) << "option " << opt;
            }
        }
    }
    std::string cmd = std::string(ZRSIMD_BIN) + " --help > " + dir + "/simhelp.txt";
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::string simHelp = readFile(dir + "/simhelp.txt");
    // zrsimd's help introduces each option with two blanks and "--". The option is taken from the
    // "--" up to the next blank or newline.
    for (size_t at = simHelp.find("  --"); at != std::string::npos; at = simHelp.find("  --", at + 1)) {
        std::string opt = simHelp.substr(at + 2, simHelp.find_first_of(" \n", at + 2) - at - 2);
        EXPECT_NE(simPage.find(opt), std::string::npos) << "zrsimd option " << opt;
    }
    size_t control = simHelp.find("Control commands");
    ASSERT_NE(control, std::string::npos);
    std::istringstream ctlLines(simHelp.substr(control));
    std::string skip;
    std::getline(ctlLines, skip);
    // The heading line of the control section was read into skip. From here, only lines that start
    // in column 0 name a control command, and indented lines are continuations.
    for (std::string l; std::getline(ctlLines, l);) {
        if (l.empty() || l[0] == ' ') continue;
        std::string word = l.substr(0, l.find(' '));
        EXPECT_NE(simPage.find(word), std::string::npos) << "control command " << word;
    }
}

// The keys of the first object of the array under arrayKey, in the order written.
std::vector<std::string> keysInOrder(const std::string& doc, const std::string& arrayKey) {
    // A small scanner is used in place of a JSON parser so that the keys keep the order in which
    // zrctl wrote them. QJsonObject would return them sorted.
    std::vector<std::string> keys;
    size_t at = doc.find("\"" + arrayKey + "\":[{");
    if (at == std::string::npos) return keys;
    // The pattern found is a quote, the key, then '":[{'. The '{' is therefore key.size() + 4 past
    // the match. For "ips", the match at position p puts the '{' at p + 7.
    at += arrayKey.size() + 4; // at the '{'
    int depth = 0;
    bool expectKey = false;
    // depth 1 is inside the first object. Strings are skipped whole, and the closing '}' that
    // brings depth back to 0 ends the scan, so later objects of the array are never read.
    for (size_t i = at; i < doc.size(); i++) {
        const char c = doc[i];
        if (c == '"') {
            size_t end = i + 1;
            // A backslash skips the character after it, so an escaped quote does not end the
            // string early.
            while (end < doc.size() && doc[end] != '"')
                end += doc[end] == '\\' ? 2 : 1;
            // A string counts as a key only directly in the first object and only where a key is
            // expected, that is after its '{' or after a comma at depth 1. Values and nested keys
            // are skipped. For {"name":"a","x":{"y":1}} the result is name, x.
            if (depth == 1 && expectKey) keys.push_back(doc.substr(i + 1, end - i - 1));
            expectKey = false;
            i = end;
        } else if (c == '{' || c == '[') {
            depth++;
            // Only the first object's own brace makes a key expected. Opening a nested object or
            // array leaves expectKey false until a depth-1 comma.
            expectKey = depth == 1;
        } else if (c == '}' || c == ']') {
            if (--depth == 0) break;
        } else if (c == ',' && depth == 1) {
            expectKey = true;
        }
    }
    return keys;
}

// The keys the manual's list of documents gives for an array ("\fBnodes\fR: name, state, ...;").
std::vector<std::string> manualKeys(const std::string& page, const std::string& arrayKey) {
    std::vector<std::string> keys;
    // The search is limited to the part of the page between ".I lists" and ".I group NAME". A key
    // name found elsewhere in the page is therefore not used.
    const size_t lists = page.find(".I lists");
    const size_t end = page.find(".I group NAME", lists);
    size_t at = page.find("\\fB" + arrayKey + "\\fR", lists);
    // An empty result from a missing section or key makes the comparison in the calling test fail,
    // because the keys zrctl wrote are required to be non-empty.
    if (lists == std::string::npos || at == std::string::npos || at > end) return keys;
    at = page.find(": ", at) + 2;
    std::string text;
    // The list runs from after ": " to the first ';' or to a '.' at the end of a line, ignoring
    // text in parentheses and line breaks. For "\fBnodes\fR: name, state (a word), type;" the text
    // is "name, state , type".
    for (int paren = 0; at < end; at++) {
        const char c = page[at];
        if (paren == 0 && (c == ';' || (c == '.' && page[at + 1] == '\n'))) break;
        if (c == '(') paren++;
        if (paren == 0 && c != '\n') text += c;
        if (c == ')') paren--;
    }
    std::istringstream in(text);
    // The text is split on commas and each piece is trimmed of blanks, giving name, state and type
    // for the example above.
    for (std::string k; std::getline(in, k, ',');) {
        k.erase(0, k.find_first_not_of(' '));
        k.erase(k.find_last_not_of(' ') + 1);
        keys.push_back(k);
    }
    return keys;
}

// For each list command, the keys of the first JSON entry, in the order written, must equal the
// manual's key list for that array, including its order.
TEST_F(ZrctlSim, ListDocumentsHaveTheManualsKeysInItsOrder) {
    const std::string page = readFile(std::string(ZR_SOURCE_DIR) + "/tools/zrctl/zrctl.1");
    struct Case {
        const char* command;
        const char* arrayKey;
    } cases[] = {{"nodes", "nodes"},         {"aliases", "aliases"},     {"groups", "groups"},
                 {"rules", "rules"},         {"triggers", "triggers"},   {"monitors", "monitors"},
                 {"utilprocs", "utilprocs"}, {"procs", "procs"},         {"ips", "ips"},
                 {"nics", "nics"},           {"nicgroups", "nicGroups"}, {"datasources", "datasources"},
                 {"users", "users"}};
    // The nicgroups command writes its array under "nicGroups", so each case names the command and
    // the array key separately.
    for (const Case& c : cases) {
        CtlRun r = zrctl({"--json", c.command});
        ASSERT_EQ(r.status, 0) << c.command << ": " << r.err;
        const std::vector<std::string> got = keysInOrder(r.out, c.arrayKey);
        ASSERT_FALSE(got.empty()) << c.command << " listed nothing to compare: " << r.out;
        EXPECT_EQ(got, manualKeys(page, c.arrayKey)) << c.command;
    }
}

TEST_F(ZrctlSim, GroupStateIsTheResourceStateAndTheEnableStateAWord) {
    // A group whose rule is not enabled: the table says "Error" as the main window does; the JSON
    // state is the resource state, as watch and the metrics give it, and the rule's enable state
    // comes as a word beside the boolean.
    QString disabled;
    // The loop keeps the last rule of type 2 whose flags have none of the bits in 13 set. The
    // test's comment calls such a group one whose rule is not enabled.
    for (const auto& r : scenario.value("rules").toArray()) {
        const QJsonObject o = r.toObject();
        if (o.value("type").toInt() == 2 && (o.value("flags").toInt() & 13) == 0)
            disabled = o.value("name").toString();
    }
    ASSERT_FALSE(disabled.isEmpty());
    QJsonObject g = group(disabled);
    ASSERT_FALSE(g.isEmpty());
    // The JSON state is the resource-group word for stateCode, while enabled and enableState
    // report the rule separately.
    EXPECT_EQ(g.value("state").toString().toStdString(),
              GUI_MapRGStateToDisplayString(g.value("stateCode").toInt()));
    EXPECT_EQ(g.value("enabled"), QJsonValue(false));
    EXPECT_EQ(g.value("enableState").toString(), "Disabled");
    std::istringstream table(zrctl({"groups"}).out);
    bool shown = false;
    for (std::string l; std::getline(table, l);)
        if (l.rfind(disabled.toStdString() + " ", 0) == 0) {
            shown = true;
            EXPECT_NE(l.find(" Error "), std::string::npos) << l;
        }
    EXPECT_TRUE(shown) << disabled.toStdString();

    // An enabled group: its watch line and its list entry agree on every key they share.
    const QString name = onlineGroup().value("name").toString();
    ASSERT_FALSE(name.isEmpty());
    const std::string watchOut = dir + "/enable-watch.jsonl";
    pid_t watch = spawn(
        {ZRCTL_BIN, "-d", domain, "-connect", "127.0.0.1", "-port", std::to_string(port), "--json", "watch"},
        watchOut);
    // As in the other watch tests, monitoring is toggled only after watch has had time to connect,
    // so a group line with monitored true is produced.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(zrctl({"monitor", name.toStdString(), "off"}).status, 0);
    ASSERT_EQ(zrctl({"monitor", name.toStdString(), "on"}).status, 0);
    QJsonObject line;
    // The latest matching line wins, because the loop keeps overwriting line. The wait ends once
    // any line of this group with monitored true has been seen.
    EXPECT_TRUE(waitFor([&] {
        std::istringstream in(readFile(watchOut));
        for (std::string l; std::getline(in, l);) {
            const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(l)).object();
            if (o.value("kind") == "group" && o.value("name") == name && o.value("monitored") == true)
                line = o;
        }
        return !line.isEmpty();
    })) << readFile(watchOut);
    kill(watch, SIGTERM);
    waitpid(watch, nullptr, 0);
    // The group list is read after watch is stopped, and every shared key, both state and enable
    // words and codes, must be equal in the watch line and the list entry.
    g = group(name);
    for (const char* key : {"state", "stateCode", "node", "enabled", "enableState", "type", "typeCode"})
        EXPECT_EQ(line.value(key), g.value(key)) << key;
    EXPECT_EQ(line.value("enableState").toString(), "Enabled");

    // A rule's enable state is its state word; the key means the same there.
    for (const auto& r : zrctl({"--json", "rules"}).json().value("rules").toArray())
        EXPECT_EQ(r.toObject().value("enableState"), r.toObject().value("state"))
            << r.toObject().value("name").toString().toStdString();
}

TEST_F(ZrctlSim, NodeAliasAndAttributeCommands) {
    // The node console's refusals, without questions.
    std::string primary, secondary;
    // The first node of type 0 and the first of type 1 are used. Promoting the first is refused as
    // already Primary, and demoting the second as not Primary.
    for (const auto& n : scenario.value("nodes").toArray()) {
        const std::string name = n.toObject().value("name").toString().toStdString();
        if (n.toObject().value("type").toInt() == 0 && primary.empty()) primary = name;
        if (n.toObject().value("type").toInt() == 1 && secondary.empty()) secondary = name;
    }
    ASSERT_FALSE(primary.empty());
    CtlRun up = zrctl({"node", "promote", primary});
    EXPECT_EQ(up.status, 1);
    EXPECT_NE(up.err.find("Node's Agent is already Primary, can not be promoted."), std::string::npos)
        << up.err;
    // A scenario with no type-1 node skips the demote check.
    if (!secondary.empty()) {
        CtlRun down = zrctl({"node", "demote", secondary});
        EXPECT_EQ(down.status, 1);
        EXPECT_NE(down.err.find("Node's Agent is not a Primary, can not be demoted."), std::string::npos)
            << down.err;
    }
    CtlRun props = zrctl({"--json", "node", "props", primary});
    ASSERT_EQ(props.status, 0) << props.err;
    // Only the first entry of "props" and of "status" is read, and it must belong to the node
    // asked.
    QJsonObject p = props.json().value("props").toArray().first().toObject();
    EXPECT_EQ(p.value("name").toString().toStdString(), primary);
    EXPECT_FALSE(p.value("os").toString().isEmpty());
    CtlRun st = zrctl({"--json", "node", "status", primary});
    ASSERT_EQ(st.status, 0) << st.err;
    EXPECT_EQ(st.json().value("status").toArray().first().toObject().value("node").toString().toStdString(),
              primary);
    CtlRun gone = zrctl({"node", "props", "nosuchnode"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_NE(gone.err.find("Node \"nosuchnode\" is not defined."), std::string::npos) << gone.err;

    // Aliases: add, add again, delete.
    EXPECT_EQ(zrctl({"alias", "add", "ctlalias"}).status, 0);
    // Adding the same alias twice must be refused with exit 1. The alias is then deleted twice,
    // and the second delete is refused as not in the database.
    CtlRun twice = zrctl({"alias", "add", "ctlalias"});
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.err.find("Node alias \"ctlalias\" already exists"), std::string::npos) << twice.err;
    EXPECT_NE(zrctl({"aliases"}).out.find("ctlalias"), std::string::npos);
    EXPECT_EQ(zrctl({"alias", "delete", "ctlalias"}).status, 0);
    CtlRun missing = zrctl({"alias", "delete", "ctlalias"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Node alias \"ctlalias\" can not be found in the database."),
              std::string::npos)
        << missing.err;

    // Attributes of the domain, a rule, a node; an unknown rule is refused with 10015.
    CtlRun dom = zrctl({"--json", "attrs"});
    ASSERT_EQ(dom.status, 0) << dom.err;
    CtlRun rule = zrctl({"attrs", "rule", "nosuchrule"});
    EXPECT_EQ(rule.status, 1);
    EXPECT_NE(rule.err.find("error 10015: "), std::string::npos) << rule.err;
    EXPECT_NE(rule.err.find("Rule \"nosuchrule\" is not defined."), std::string::npos) << rule.err;
    EXPECT_EQ(zrctl({"attrs", "node", primary}).status, 0);

    // These usage errors also use a dead port, so exit 2 shows they were rejected before any
    // connection.
    int dead = freePort();
    for (const std::vector<std::string>& c :
         std::vector<std::vector<std::string>>{{"node", "promote"},
                                               {"node", "fly", "n1"},
                                               {"node", "shutdown", "--now", "n1"},
                                               {"attrs", "rule"},
                                               {"alias", "add"}}) {
        std::vector<std::string> args = {"-connect", "127.0.0.1", "-port", std::to_string(dead)};
        args.insert(args.end(), c.begin(), c.end());
        EXPECT_EQ(zrctl(args, false).status, 2) << c[0] << " " << c[1];
    }
}

} // namespace

TEST_F(ZrctlSim, RuleShowAndVerify) {
    // The scenario must contain a rule named disk_watch. Its text form shows the name line, a
    // reference to disk_full and a "zr'post(" call.
    CtlRun r = zrctl({"rule", "show", "disk_watch"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Name:        disk_watch"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("disk_full"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("zr'post("), std::string::npos) << r.out;
    // The JSON form gives the rule type as a word and exactly one trigger, whose type is "Sensor".
    CtlRun j = zrctl({"--json", "rule", "show", "disk_watch"});
    QJsonObject rule = j.json().value("rule").toObject();
    EXPECT_EQ(rule.value("type").toString(), QStringLiteral("Custom"));
    ASSERT_EQ(rule.value("triggers").toArray().size(), 1);
    EXPECT_EQ(rule.value("triggers").toArray()[0].toObject().value("type").toString(),
              QStringLiteral("Sensor"));
    EXPECT_EQ(zrctl({"rule", "show", "no_such_rule"}).status, 1);

    const std::string good = dir + "/good.pl", bad = dir + "/bad.pl";
    std::ofstream(good) << "my $x = 1;\nprint $x;\n";
    std::ofstream(bad) << "my $x = 1;\nif ($x {\n";
    CtlRun ok = zrctl({"rule", "verify", good});
    EXPECT_EQ(ok.status, 0) << ok.out << ok.err;
    EXPECT_NE(ok.out.find("syntax OK"), std::string::npos) << ok.out;
    CtlRun failed = zrctl({"--json", "rule", "verify", bad});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.json().value("result").toString(), QStringLiteral("errors")) << failed.out;
    EXPECT_NE(failed.json().value("report").toString().indexOf(QStringLiteral("line 2")), -1) << failed.out;
    CtlRun missing = zrctl({"rule", "verify", dir + "/none.pl"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Unable to open file"), std::string::npos) << missing.err;
}

TEST_F(ZrctlSim, DowntimeCsvIsTheConsolesExport) {
    // The last on-line group: no other test drives it, so its history holds closed events only.
    std::string g;
    // The loop overwrites g, so it ends as the last rule of type 2 and state 2, not the group
    // onlineGroup returns.
    for (const auto& r : scenario.value("rules").toArray())
        if (r.toObject().value("type").toInt() == 2 && r.toObject().value("state").toInt() == 2)
            g = r.toObject().value("name").toString().toStdString();
    ASSERT_FALSE(g.empty());
    CtlRun csv = zrctl({"downtime", g, "--csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    CtlRun json = zrctl({"--json", "downtime", g});
    ASSERT_EQ(json.status, 0) << json.err;
    // One line per event (the on-line markers as "UnknownFailed"), oldest first, with running totals
    // that end at the figures of the whole history.
    std::vector<QJsonObject> events;
    // The markers counted from the JSON must equal the CSV lines that carry ", UnknownFailed, 0,
    // ", so each marker becomes one such line with a zero duration.
    int markers = 0;
    for (const auto& e : json.json().value("events").toArray()) {
        events.push_back(e.toObject());
        if (e.toObject().value("typeCode").toInt() == 1) markers++;
    }
    EXPECT_GT(markers, 0);
    size_t unknownLines = 0;
    for (size_t at = csv.out.find(", UnknownFailed, 0, "); at != std::string::npos;
         at = csv.out.find(", UnknownFailed, 0, ", at + 1))
        unknownLines++;
    EXPECT_EQ(unknownLines, size_t(markers)) << csv.out;
    std::istringstream lines(csv.out);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    // The header must match the console's export character for character.
    EXPECT_EQ(line, "Date, Event Type, Durration, Total Planned, Total Unplanned, Total Downtime, Cause");
    std::vector<std::string> rows;
    while (std::getline(lines, line)) rows.push_back(line);
    ASSERT_EQ(rows.size(), events.size());
    ASSERT_FALSE(rows.empty());
    // Only the last row is parsed, because its running totals must equal the whole history's
    // planned and unplanned seconds. A row "D T, W, 30, 0, 90, 90, c" would give planned 0,
    // unplanned 90 and total 90.
    long long planned = -1, unplanned = -1, total = -1;
    char date[16], clock[16], word[32];
    long long len = 0;
    // The widths 15 and 31 keep each field within its buffer. All seven fields must parse, or the
    // row is printed.
    ASSERT_EQ(sscanf(rows.back().c_str(), "%15s %15[^,], %31[^,], %lld, %lld, %lld, %lld", date, clock, word, &len,
                     &planned, &unplanned, &total),
              7)
        << rows.back();
    EXPECT_EQ(planned, json.json().value("plannedSeconds").toInteger());
    EXPECT_EQ(unplanned, json.json().value("unplannedSeconds").toInteger());
    // The total column must equal planned plus unplanned, as computed from the parsed row.
    EXPECT_EQ(total, planned + unplanned);
}

TEST_F(ZrctlSim, UserAddModifyDeleteWithTheManagersSentences) {
    // Returns the access word of the named user from "--json users", or "<absent>" when the user
    // is not listed. The SYSTEM user must not be listed.
    auto access = [](const char* name) {
        for (const auto& u : zrctl({"--json", "users"}).json().value("users").toArray())
            if (u.toObject().value("name").toString() == QLatin1String(name))
                return u.toObject().value("access").toString().toStdString();
        return std::string("<absent>");
    };
    EXPECT_EQ(access("SYSTEM"), "<absent>");
    // Each step is checked through the list. Add with full access shows "Full", modify to read
    // shows "Read", and delete shows "<absent>".
    CtlRun r = zrctl({"user", "add", "zed", "--access", "full", "--desc", "Night shift"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(access("zed"), "Full");
    r = zrctl({"user", "add", "zed"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("User \"zed\" already defined."), std::string::npos) << r.err;
    ASSERT_EQ(zrctl({"user", "modify", "zed", "--access", "read"}).status, 0);
    EXPECT_EQ(access("zed"), "Read");
    ASSERT_EQ(zrctl({"user", "delete", "zed"}).status, 0);
    EXPECT_EQ(access("zed"), "<absent>");
    r = zrctl({"user", "delete", "zed"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("User \"zed\" is not defined."), std::string::npos) << r.err;
    r = zrctl({"user", "delete", "SYSTEM"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Can not delete \"SYSTEM\" user."), std::string::npos) << r.err;
    // These cases connect normally but must still exit 2, because the missing name, unknown
    // action, bad access word and misplaced --desc are caught before any request is sent.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"user", "add"},
                                                {"user", "rename", "zed"},
                                                {"user", "add", "zed", "--access", "some"},
                                                {"user", "delete", "zed", "--desc", "x"}})
        EXPECT_EQ(zrctl(bad).status, 2) << bad[1];
}

TEST_F(ZrctlSim, DataSourceInfoAndANodesDisks) {
    // A file system tells about its mount point on the node asked.
    CtlRun info = zrctl({"ds", "info", "webdata", "bravo"});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out.rfind("Getting information for mount point /srv/webdata (node bravo)\n", 0), 0u) << info.out;
    EXPECT_NE(info.out.find("Mount point /srv/webdata on bravo: "), std::string::npos) << info.out;
    QJsonObject j = zrctl({"--json", "ds", "info", "mirror"}).json();
    EXPECT_EQ(j.value("type").toString(), "ARRAY_RDF");
    EXPECT_EQ(j.value("node").toString(), "alpha"); // attached nowhere: its first valid node
    EXPECT_EQ(j.value("heading").toString(), "Getting information for device group orders_dg");

    struct Refusal {
        std::vector<std::string> args;
        const char* text;
    } refusals[] = {
        {{"ds", "info", "filesdata"}, "Operation not available on the selected Data Source."},
        {{"ds", "info", "nosuch"}, "Data Source \"nosuch\" is not defined."},
        {{"disks", "nosuch"}, "Node \"nosuch\" is not defined."},
    };
    // Each refusal must exit 1 and show the agent's sentence. The first shows that some data
    // sources do not support info at all.
    for (const Refusal& r : refusals) {
        CtlRun run = zrctl(r.args);
        EXPECT_EQ(run.status, 1) << r.args[1];
        EXPECT_NE(run.err.find(r.text), std::string::npos) << run.err;
    }

    // The disks of a node, shared or not, as its tool lists them.
    CtlRun disks = zrctl({"--json", "disks", "alpha"});
    // alpha must report exactly three disks. The second is Disk1 and shared, and the third is not
    // shared.
    ASSERT_EQ(disks.status, 0) << disks.err;
    QJsonArray d = disks.json().value("disks").toArray();
    ASSERT_EQ(d.size(), 3);
    EXPECT_EQ(d[1].toObject().value("disk").toString(), "Disk1");
    EXPECT_EQ(d[1].toObject().value("shared"), QJsonValue(true));
    EXPECT_EQ(d[2].toObject().value("shared"), QJsonValue(false));
    CtlRun table = zrctl({"disks", "alpha"});
    EXPECT_EQ(table.out.rfind("DISK   SHARED  DESCRIPTION\n", 0), 0u) << table.out;
}

TEST_F(ZrctlSim, GroupCreateEditShowFromDescriptorFiles) {
    // A group's descriptor printed, saved as a new group, printed back unchanged.
    CtlRun shown = zrctl({"group", "show", "web", "--descriptor"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    ASSERT_EQ(shown.out.rfind("# BEGIN_HEADER\n# VERSION:   NUMBER= 3\n", 0), 0u) << shown.out;
    // The printed descriptor is saved unchanged and becomes the --from file for the new group
    // web2. The same file is later reused for the two groups with similar names.
    const std::string file = dir + "/web.ard";
    std::ofstream(file) << shown.out;
    CtlRun created = zrctl({"group", "create", "web2", "--from", file, "--desc", "Copy of web"});
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(created.out, "Resource Group \"web2\" saved to domain.\n");
    // The same sequences; the header gains the zone lines where the domain has zone support.
    const std::string copy = zrctl({"group", "show", "web2", "--descriptor"}).out;
    // Only the text from "# END_HEADER" onward must be identical, because the copy's header may
    // gain zone lines that the original's lacks.
    EXPECT_EQ(copy.substr(copy.find("# END_HEADER")), shown.out.substr(shown.out.find("# END_HEADER")));
    EXPECT_NE(copy.find("# OPTIONS2: AUTO_ZONE_CHANGE= NO\n"), std::string::npos) << copy;
    QJsonObject g = zrctl({"--json", "group", "web2"}).json().value("group").toObject();
    EXPECT_EQ(g.value("triggers").toArray().first().toString(), "web2_NodeState");
    // The new group must get 11 triggers, with the node-state trigger first and named after the
    // group.
    EXPECT_EQ(g.value("triggers").toArray().size(), 11); // node state, 2 processes, IP, data source, 6 signals
    EXPECT_FALSE(group("web2").isEmpty()); // listed, not yet enabled

    // Edited: the failback option comes from the file; the description stays.
    std::string changed = copy;
    // 12 is the length of "FAILBACK= NO", which is replaced by "FAILBACK= YES", and the edited
    // file must be shown back exactly.
    changed.replace(changed.find("FAILBACK= NO"), 12, "FAILBACK= YES");
    std::ofstream(file) << changed;
    CtlRun edited = zrctl({"--json", "group", "edit", "web2", "--from", file});
    ASSERT_EQ(edited.status, 0) << edited.err;
    EXPECT_EQ(edited.json().value("action").toString(), "edit");
    EXPECT_EQ(zrctl({"group", "show", "web2", "--descriptor"}).out, changed);
    // edit was given no --desc, so the description set at create time must still be in place.
    EXPECT_EQ(zrctl({"--json", "rule", "show", "web2"})
                  .json()
                  .value("rule")
                  .toObject()
                  .value("description")
                  .toString(),
              "Copy of web");

    // Files that are refused before anything is sent (exit 2), and what the agent refuses (exit 1).
    auto write = [&](const std::string& name, const std::string& body) {
        // Writes a minimal descriptor with alpha as its only valid node, the given startup body
        // and an empty shutdown, and returns its path.
        std::ofstream(dir + "/" + name)
            << "# BEGIN_HEADER\n# VERSION:   NUMBER= 3\n"
               "# VALID_NODES: TYPE= <BEGIN_LIST> alpha <END_LIST>\n# END_HEADER\n"
               "# BEGIN_STARTUP\n"
            << body << "# END_STARTUP\n# BEGIN_SHUTDOWN\n# END_SHUTDOWN\n";
        return dir + "/" + name;
    };
    // A node alias line gives the startup sequence the one resource it needs, so the cases built
    // on it reach the check they are meant to test.
    const std::string alias = "# NODE_ALIAS: NAME= spare\n";
    // Each case gives the arguments, the expected exit, 2 for a file refused before sending and 1
    // for the agent's refusal, and a text that stderr must contain.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"group", "create", "onlywait", "--from",
          write("wait.ard",
                "# DELAY: TIME= 5\n# SCRIPT: NAME= s1 TEXT= <BEGIN_TEXT>\n# print 1;\n# <END_TEXT>\n")},
         2,
         "Startup Sequence needs at least 1 Process, Service, Data Source, Node Alias, or IP Address."},
        {{"group", "create", "twice", "--from",
          write("twice.ard",
                alias + "# SCRIPT: NAME= s1 TEXT= <BEGIN_TEXT>\n# 1;\n# <END_TEXT>\n"
                        "# TARGETED_SCRIPT: NAME= s1 TEXT= <BEGIN_TEXT>\n# exit (0);\n# <END_TEXT>\n")},
         2,
         "Script Name \"s1\" already used in group."},
        {{"group", "create", "noinclude", "--from",
          write("inc.ard", alias + "# TARGETED_SCRIPT: NAME= t1 TEXT= <BEGIN_TEXT>\n# zr'log(\"x\");\n"
                                   "# exit (0);\n# <END_TEXT>\n")},
         2,
         "Can not save script, it contains at least 1 ZR Rule"},
        {{"group", "create", "a234567890123456x", "--from", write("ok.ard", alias)},
         2,
         "Name \"a234567890123456x\" longer than 16 characters"},
        {{"group", "create", "broken", "--from", write("bad.ard", "# PROCESS: CLASS= infra\n")},
         2,
         "syntax error at line 6."},
        {{"group", "create", "nofile", "--from", dir + "/none.ard"}, 2, "Unable to open file"},
        {{"group", "create", "web2", "--from", dir + "/ok.ard"},
         1,
         "A Rule or Resource Group by this name already exists."},
        {{"group", "edit", "nogroup", "--from", dir + "/ok.ard"}, 1, "Rule \"nogroup\" is not defined."},
        {{"group", "create", "ghost", "--from", write("ghost.ard", "# NODE_ALIAS: NAME= nowhere\n")},
         1,
         "error 10021"},
    };
    // The whole array, including the ok.ard that the 4th case writes, is built before this loop,
    // so the later cases that name ok.ard find it.
    for (const Case& c : cases) {
        CtlRun r = zrctl(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[2] << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args[2] << ": " << r.err;
        // No case may leave its group behind. web2 is exempt because it exists from earlier in the
        // test.
        EXPECT_TRUE(group(QString::fromStdString(c.args[2])).isEmpty() || c.args[2] == "web2") << c.args[2];
    }

    // A trigger that can not be created: the new group is taken back whole.
    ctl({"refuse-trigger", "shop2_Rehost"});
    // The refusal is switched off again before the status is checked, so a failed check here
    // cannot leave it on for the later steps.
    CtlRun failed = zrctl({"group", "create", "shop2", "--from", dir + "/ok.ard"});
    ctl({"refuse-trigger", "off"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("error 5011"), std::string::npos) << failed.err;
    EXPECT_TRUE(group("shop2").isEmpty());
    // No trigger named with the shop2_ prefix may remain, so the partly created group was removed
    // together with its triggers.
    for (const auto& t : zrctl({"--json", "triggers"}).json().value("triggers").toArray())
        EXPECT_FALSE(t.toObject().value("name").toString().startsWith("shop2_"))
            << t.toObject().value("name").toString().toStdString();
    // With the refusal off, the same file now creates shop2.
    ASSERT_EQ(zrctl({"group", "create", "shop2", "--from", dir + "/ok.ard"}).status, 0);

    // Names of 15 and 16 characters that share their first 14: each group its own triggers.
    for (const QString& name : {QStringLiteral("ShopFrontGroupA"), QStringLiteral("ShopFrontGroupB")}) {
        // The two names share their first 14 characters. Each group's triggers must carry its own
        // full name, so the two sets do not collide.
        CtlRun r = zrctl({"--json", "group", "create", name.toStdString(), "--from", file});
        ASSERT_EQ(r.status, 0) << name.toStdString() << ": " << r.err;
        const QJsonArray triggers = r.json().value("triggers").toArray();
        EXPECT_TRUE(triggers.contains(name + QStringLiteral("_IPState1"))) << r.out;
        EXPECT_TRUE(triggers.contains(name + QStringLiteral("_DSState1"))) << r.out;
    }
}

TEST_F(ZrctlSim, ManagedAddressNICUsageAndNICGroupCommands) {
    // nicgroups: every group of the scenario with its NICs counted.
    CtlRun groups = zrctl({"--json", "nicgroups"});
    // The row count must equal the scenario's NIC groups. Each group's nicCount is counted from
    // the scenario's NICs that name it, and its subnet must match.
    ASSERT_EQ(groups.status, 0) << groups.err;
    const QJsonArray rows = groups.json().value("nicGroups").toArray();
    ASSERT_EQ(rows.size(), scenario.value("nicgroups").toArray().size());
    for (const auto& g : scenario.value("nicgroups").toArray()) {
        const QString name = g.toObject().value("name").toString();
        int members = 0;
        for (const auto& n : scenario.value("nics").toArray())
            if (n.toObject().value("group").toString() == name) members++;
        bool found = false;
        for (const auto& r : rows)
            if (r.toObject().value("name").toString() == name) {
                found = true;
                EXPECT_EQ(r.toObject().value("nicCount").toInt(), members) << name.toStdString();
                EXPECT_EQ(r.toObject().value("subnet").toString(), g.toObject().value("subnet").toString());
            }
        EXPECT_TRUE(found) << name.toStdString();
    }
    EXPECT_NE(zrctl({"nicgroups"}).out.find("NIC GROUP"), std::string::npos);

    // ip add and delete, with the console's sentences; an address that answers is refused.
    const bool icmp = rc_Ping("127.0.0.1", 1, 1) >= 0;
    if (icmp) {
        CtlRun active = zrctl({"ip", "add", "127.0.0.1"});
        EXPECT_EQ(active.status, 1);
        EXPECT_NE(active.err.find("You can not specify an active IP address"), std::string::npos)
            << active.err;
        const std::string node =
            scenario.value("nics").toArray().first().toObject().value("node").toString().toStdString();
        const std::string nif =
            scenario.value("nics").toArray().first().toObject().value("iface").toString().toStdString();
        CtlRun add = zrctl({"ip", "add", "192.0.2.88", node + "/" + nif});
        ASSERT_EQ(add.status, 0) << add.err;
        EXPECT_NE(add.out.find("IP address \"192.0.2.88\" has been added."), std::string::npos) << add.out;
        CtlRun twice = zrctl({"ip", "add", "192.0.2.88"});
        EXPECT_EQ(twice.status, 1);
        EXPECT_NE(twice.err.find("Managed IP Address \"192.0.2.88\" already defined."), std::string::npos)
            << twice.err;
        EXPECT_NE(zrctl({"ips"}).out.find("192.0.2.88"), std::string::npos);
        ASSERT_EQ(zrctl({"ip", "delete", "192.0.2.88"}).status, 0);
        EXPECT_EQ(zrctl({"ips"}).out.find("192.0.2.88"), std::string::npos);
    }
    // The address is absent either way at this point, deleted above or never added, so deleting it
    // must be refused as not in the database.
    CtlRun missing = zrctl({"ip", "delete", "192.0.2.88"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("IP address \"192.0.2.88\" can not be found in the database."),
              std::string::npos)
        << missing.err;

    // nic usage: changed and read back, then put back.
    QJsonObject first = scenario.value("nics").toArray().first().toObject();
    const std::string node = first.value("node").toString().toStdString();
    const std::string nif = first.value("iface").toString().toStdString();
    // Returns the usage word of the first scenario NIC, matched by interface and node, or
    // "<absent>".
    auto usageOf = [&] {
        for (const auto& n : zrctl({"--json", "nics"}).json().value("nics").toArray())
            if (n.toObject().value("name").toString().toStdString() == nif &&
                n.toObject().value("node").toString().toStdString() == node)
                return n.toObject().value("usage").toString().toStdString();
        return std::string("<absent>");
    };
    CtlRun u = zrctl({"nic", "usage", nif, node, "reserved"});
    ASSERT_EQ(u.status, 0) << u.err;
    EXPECT_EQ(usageOf(), "Reserved");
    const char* words[] = {"", "usable", "standby", "reserved"};
    // The original usage is restored from the scenario's code through words, whose index 0 is
    // unused. A code of 2 gives "standby", and a missing code defaults to 1, "usable".
    ASSERT_EQ(zrctl({"nic", "usage", nif, node, words[first.value("usage").toInt(1)]}).status, 0);
    // An interface the node lacks is refused by the agent with code 16023.
    CtlRun none = zrctl({"nic", "usage", "eth9", node, "usable"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("error 16023: "), std::string::npos) << none.err;

    // Each of these must exit 2, covering missing or extra words, unknown actions, a usage word
    // outside the accepted ones, and an argument to nicgroups.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"ip", "add"},
                                                {"ip", "add", "10.1.1.1", "nodeonly"},
                                                {"ip", "delete", "10.1.1.1", "extra"},
                                                {"ip", "fly", "10.1.1.1"},
                                                {"nic", "usage", nif, node, "spare"},
                                                {"nic", "speed", nif, node, "usable"},
                                                {"nicgroups", "x"}})
        EXPECT_EQ(zrctl(bad).status, 2) << bad[0] << " " << bad[1];
}

TEST_F(ZrctlSim, ProcessSensorActuatorAndTriggerCommands) {
    // One class's processes.
    CtlRun web = zrctl({"--json", "procs", "--class", "web"});
    ASSERT_EQ(web.status, 0) << web.err;
    QJsonArray procs = web.json().value("procs").toArray();
    // want counts the scenario's processes of class web. The filtered list must have that many
    // entries, all of class web.
    int want = 0;
    for (const auto& p : scenario.value("procs").toArray())
        want += p.toObject().value("class").toString() == "web" ? 1 : 0;
    EXPECT_EQ(procs.size(), want);
    for (const auto& p : procs)
        EXPECT_EQ(p.toObject().value("class").toString().toStdString(), "web");
    // --class without a value is a usage error, so exit 2 comes even without a connection.
    EXPECT_EQ(zrctl({"procs", "--class"}, false).status, 2);

    // Sensors of a class, then the values one process reports.
    CtlRun list = zrctl({"--json", "sensors", "web"});
    ASSERT_EQ(list.status, 0) << list.err;
    // The class's sensors are indexed by name. In the list form, disk_usage has an optional
    // parameter and no "value" key.
    std::map<std::string, QJsonObject> byName;
    for (const auto& s : list.json().value("sensors").toArray())
        byName[s.toObject().value("name").toString().toStdString()] = s.toObject();
    ASSERT_TRUE(byName.count("disk_usage") && byName.count("zr_ProcState")) << list.out;
    EXPECT_EQ(byName["disk_usage"].value("parameter").toString().toStdString(), "Optional");
    EXPECT_FALSE(byName["disk_usage"].contains("value"));
    CtlRun values = zrctl({"--json", "sensors", "web", "httpd"});
    ASSERT_EQ(values.status, 0) << values.err;
    for (const auto& s : values.json().value("sensors").toArray()) {
        QJsonObject o = s.toObject();
        if (o.value("name") == "zr_ProcState") {
            EXPECT_EQ(o.value("value").toString().toStdString(), "Running");
        }
        if (o.value("name") == "disk_usage") {
            EXPECT_TRUE(o.value("valueNumber").isDouble()) << values.out;
        }
    }
    // A sensor with a required parameter is refused with exit 1 when none is given. With one,
    // exactly one sensor is reported.
    CtlRun required = zrctl({"sensors", "db", "postgres", "table_rows"});
    EXPECT_EQ(required.status, 1);
    EXPECT_NE(required.err.find("requires a parameter"), std::string::npos) << required.err;
    CtlRun given = zrctl({"--json", "sensors", "db", "postgres", "table_rows", "public.orders"});
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_EQ(given.json().value("sensors").toArray().size(), 1);

    // Actuators: a required parameter is refused before anything is sent.
    CtlRun noParam = zrctl({"fire", "web/httpd", "set_log_level"});
    // The actuator needs a parameter. The call without it exits 1, and the call with "debug"
    // fires.
    EXPECT_EQ(noParam.status, 1);
    EXPECT_NE(noParam.err.find("requires a parameter"), std::string::npos) << noParam.err;
    CtlRun fired = zrctl({"fire", "web/httpd", "set_log_level", "debug"});
    EXPECT_EQ(fired.status, 0) << fired.err;
    EXPECT_NE(fired.out.find("Actuator \"set_log_level\" fired."), std::string::npos);
    CtlRun stopped = zrctl({"fire", "batch/scheduler", "nosuch"});
    EXPECT_EQ(stopped.status, 1);

    // Triggers: only hand-signaled ones, with a number.
    std::string handSignaled, generated;
    for (const auto& m : scenario.value("monitors").toArray()) {
        QJsonObject o = m.toObject();
        // Only monitors of type 3 are considered. Those with bit 1 of flags set are kept as
        // generated, the rest as hand-signaled, and the last of each wins.
        if (o.value("type").toInt() != 3) continue;
        (o.value("flags").toInt() & 1 ? generated : handSignaled) = o.value("name").toString().toStdString();
    }
    ASSERT_FALSE(handSignaled.empty());
    CtlRun sig = zrctl({"signal", handSignaled, "5", "from zrctl"});
    EXPECT_EQ(sig.status, 0) << sig.err;
    if (!generated.empty()) {
        EXPECT_EQ(zrctl({"signal", generated, "1"}).status, 1);
    }
    // 12x is not a number, and 99999999999 is larger than a 32-bit int can hold. Both are usage
    // errors with exit 2 before any connection.
    EXPECT_EQ(zrctl({"signal", handSignaled, "12x"}, false).status, 2);
    EXPECT_EQ(zrctl({"signal", handSignaled, "99999999999"}, false).status, 2);

    // A process failed from the simulator shows failed, and starts again.
    ctl({"failproc", "web/tomcat"});
    // Returns the state word of the named web process from a fresh list, or an empty string when
    // the process is not listed.
    auto stateOf = [&](const char* name) {
        for (const auto& p : zrctl({"--json", "procs", "--class", "web"}).json().value("procs").toArray())
            if (p.toObject().value("name") == name) return p.toObject().value("state").toString().toStdString();
        return std::string();
    };
    EXPECT_EQ(stateOf("tomcat"), "Failed");
    // The node for the start command is taken from the scenario's tomcat entry, since start needs
    // CLASS/PROC and a node.
    QString node;
    for (const auto& p : scenario.value("procs").toArray())
        if (p.toObject().value("name") == "tomcat") node = p.toObject().value("node").toString();
    ASSERT_EQ(zrctl({"start", "web/tomcat", node.toStdString()}).status, 0);
    // The process must be back to "Running" within waitFor's default of 15 seconds.
    EXPECT_TRUE(waitFor([&] { return stateOf("tomcat") == "Running"; }));
}

// online/move --dry-run against zrsimd: each blocker against a small domain built to show it, the
// exit status, the failover node, and that the domain is left exactly as it was.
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

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "zrctl_run.h"

namespace {

using zrctl_test::CtlRun;
using zrctl_test::readFile;

// Four nodes (n3 failed), processes with and without a configuration for n2, addresses with and
// without an interface on n2, data sources valid or not on n2 and one at its attach limit, and one
// group for each.
const char* const Scenario = R"({
 "domain": "pv", "port": 7100,
 "nodes": [{"name": "n1", "index": 1, "state": 2}, {"name": "n2", "index": 2, "state": 2},
           {"name": "n3", "index": 3, "state": 3}, {"name": "n4", "index": 4, "state": 2}],
 "rulefolders": [{"name": "main"}, {"name": "Availability Rules"}],
 "applfolders": [{"name": "main"}],
 "classes": [{"name": "app", "folder": "main"}],
 "procs": [{"class": "app", "name": "anywhere", "type": 0, "state": 2},
           {"class": "app", "name": "onlyn1", "type": 0, "state": 2},
           {"class": "app", "name": "noconf", "type": 0, "state": 2}],
 "configs": [{"class": "app", "proc": "anywhere", "name": "default", "anyNode": true, "nodes": []},
             {"class": "app", "proc": "onlyn1", "name": "first", "anyNode": false, "nodes": ["n1"]}],
 "ips": [{"name": "vip_both", "addr": "10.9.0.1", "state": 4, "targets": [["n1", "eth0"], ["n2", "eth1"]]},
         {"name": "vip_n1", "addr": "10.9.0.2", "state": 4, "targets": [["n1", "eth0"]]}],
 "voltypes": [{"name": "disk"}],
 "datasources": [{"name": "ds_both", "voltype": "disk", "max": 1, "nodes": ["n1", "n2"], "rt": {"n1": 4}},
                 {"name": "ds_n1", "voltype": "disk", "max": 1, "nodes": ["n1"]},
                 {"name": "ds_full", "voltype": "disk", "max": 1, "nodes": ["n1", "n2", "n4"], "rt": {"n4": 4}}],
 "rules": [
  {"name": "g_ok", "type": 2, "flags": 1, "state": 4, "folder": "Availability Rules",
   "plan": {"nodes": ["n3", "n2", "n1"], "startup": [["PROCESS", "app", "anywhere"], ["IP", "10.9.0.1"], ["DELAY", 2]]}},
  {"name": "g_proc", "type": 2, "flags": 1, "state": 4, "folder": "Availability Rules",
   "plan": {"nodes": ["n1", "n2"], "startup": [["PROCESS", "app", "anywhere"], ["PROCESS", "app", "onlyn1"]]}},
  {"name": "g_noconf", "type": 2, "flags": 1, "state": 4, "folder": "Availability Rules",
   "plan": {"nodes": ["n1", "n2"], "startup": [["PROCESS", "app", "noconf"], ["PROCESS", "app", "missing"]]}},
  {"name": "g_ip", "type": 2, "flags": 1, "state": 4, "folder": "Availability Rules",
   "plan": {"nodes": ["n1", "n2"], "startup": [["IP", "10.9.0.2"], ["IP", "10.9.9.9"]]}},
  {"name": "g_dsvalid", "type": 2, "flags": 1, "state": 4, "folder": "Availability Rules",
   "plan": {"nodes": ["n1", "n2"], "startup": [["DATA_SOURCE", "ds_n1"]]}},
  {"name": "g_dsfull", "type": 2, "flags": 1, "state": 4, "folder": "Availability Rules",
   "plan": {"nodes": ["n1", "n2", "n4"], "startup": [["DATA_SOURCE", "ds_full"]]}},
  {"name": "g_down", "type": 2, "flags": 1, "state": 4, "folder": "Availability Rules",
   "plan": {"nodes": ["n3", "n1"], "startup": []}},
  {"name": "g_off", "type": 2, "flags": 0, "state": 4, "folder": "Availability Rules",
   "plan": {"nodes": ["n1", "n2"], "startup": []}},
  {"name": "g_on", "type": 2, "flags": 1, "state": 2, "node": "n1", "start": 1700000000,
   "folder": "Availability Rules",
   "plan": {"nodes": ["n1", "n2"], "startup": [["DATA_SOURCE", "ds_both"]]}}
 ]})";

// A single zrsimd serves every test in the suite. It is started once in `SetUpTestSuite`, so tests
// share its state: the move test changes where `g_on` runs, and the blocker test expects the
// scenario's original placement on n1.
class ZrctlPreview : public ::testing::Test {
protected:
    static std::string dir;
    static int port;
    static pid_t sim;
    static std::string setupError;

    // `SetUpTestSuite` cannot fail tests itself, so each test fails here with the recorded reason
    // instead of running against a simulator that is missing.
    void SetUp() override {
        if (!setupError.empty()) FAIL() << setupError;
    }
    static void SetUpTestSuite() {
        // On failure, `sim` stays -1, so `stopSimAndRemove` sends no signal.
        dir = zrctl_test::makeTempDir("zrctlpreview");
        if (dir.empty()) {
            setupError = "no temporary directory";
            return;
        }
        // The scenario file lives in the suite's directory, next to zrsimd's state, control socket
        // and logs.
        std::ofstream(dir + "/scenario.json") << Scenario;
        // `startSim` returns -1 and fills `setupError` when zrsimd does not come to listen on this
        // port.
        port = zrctl_test::freePort();
        sim = zrctl_test::startSim(dir, dir + "/scenario.json", port, &setupError);
    }
    static void TearDownTestSuite() { zrctl_test::stopSimAndRemove(sim, dir); }

    // The test's arguments follow the connection options for domain "pv" on the simulator's port.
    static CtlRun zrctl(std::vector<std::string> args) {
        std::vector<std::string> argv = {ZRCTL_BIN,           "-d", "pv", "-connect", "127.0.0.1", "-port",
                                         std::to_string(port)};
        argv.insert(argv.end(), args.begin(), args.end());
        return zrctl_test::run(argv, dir);
    }
    // The whole domain model as the simulator holds it.
    static std::string dump() {
        // Asks the running zrsimd for its model through the control socket in `dir`. A nonzero
        // exit gives the text "dump failed", which can never equal a real dump.
        std::string cmd =
            std::string(ZRSIMD_BIN) + " ctl --ctl '" + dir + "/ctl' dump > '" + dir + "/dump.json'";
        if (system(cmd.c_str()) != 0) return "dump failed";
        return readFile(dir + "/dump.json");
    }
};
std::string ZrctlPreview::dir;
int ZrctlPreview::port = 0;
pid_t ZrctlPreview::sim = -1;
std::string ZrctlPreview::setupError;

// Flattens every blocker into lines: the document's own blockers first, then each sequence entry's
// blockers prefixed with its object. For example, the entry "ds_n1" yields "ds_n1: Data source
// \"ds_n1\" is not valid on \"n2\"…".
std::string blockersOf(const QJsonObject& doc) {
    std::string all;
    for (const auto& b : doc.value("blockers").toArray())
        all += b.toString().toStdString() + "\n";
    for (const auto& s : doc.value("sequence").toArray())
        for (const auto& b : s.toObject().value("blockers").toArray())
            all += s.toObject().value("object").toString().toStdString() + ": " + b.toString().toStdString() +
                   "\n";
    return all;
}

TEST_F(ZrctlPreview, EachBlockerAgainstItsGroupAndNothingChanges) {
    // A snapshot taken before any preview, compared at the end to show that dry runs change
    // nothing.
    const std::string before = dump();
    ASSERT_NE(before, "dump failed");

    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> said; // each must appear among the blockers; none when empty
        const char* target;
        const char* failover; // "" for none
    } cases[] = {
        // Nothing blocks: the first running preferred node (n3 is down), failover to n1.
        {{"online", "g_ok"}, 0, {}, "n2", "n1"},
        {{"online", "g_ok", "n1"}, 0, {}, "n1", "n2"},
        {{"online", "g_proc", "n2"},
         1,
         {"app/onlyn1: No configuration of \"app/onlyn1\" allows node \"n2\""},
         "n2",
         "n1"},
        {{"online", "g_proc", "n1"}, 0, {}, "n1", "n2"},
        {{"online", "g_noconf", "n1"},
         1,
         {"app/noconf: \"app/noconf\" has no configuration.",
          "app/missing: Process \"app/missing\" is not defined."},
         "n1",
         "n2"},
        {{"online", "g_ip", "n2"},
         1,
         {"10.9.0.2: Managed IP \"vip_n1\" (10.9.0.2) has no interface recorded on \"n2\"",
          "10.9.9.9: No managed IP address \"10.9.9.9\" is defined."},
         "n2",
         "n1"},
        {{"online", "g_dsvalid", "n2"},
         1,
         {"ds_n1: Data source \"ds_n1\" is not valid on \"n2\""},
         "n2",
         "n1"},
        {{"online", "g_dsfull", "n2"},
         1,
         {"ds_full: Data source \"ds_full\" is at its attach limit (1 of 1, attached on n4)."},
         "n2",
         "n1"},
        {{"online", "g_down", "n3"}, 1, {"Node \"n3\" is not running (Failed)."}, "n3", "n1"},
        {{"online", "g_down", "n4"},
         1,
         {"Node \"n4\" is not one of the group's preferred nodes (n3 n1)."},
         "n4",
         "n1"},
        {{"online", "g_down", "nx"}, 1, {"Node \"nx\" is not defined."}, "nx", ""},
        {{"online", "g_off"}, 1, {"The rule is not enabled."}, "n1", "n2"},
        {{"online", "g_on"}, 1, {"Group is already online."}, "n1", "n2"},
        {{"online", "nosuch"}, 1, {"Resource Group \"nosuch\" is not defined."}, "", ""},
        // A move lets go of the data source on the node it leaves: the limit of 1 does not block.
        {{"move", "g_on", "n2"}, 0, {}, "n2", "n1"},
        {{"move", "g_on", "n1"}, 1, {"Resource Group is already running on \"n1\"."}, "n1", "n2"},
        {{"move", "g_ok", "n1"}, 1, {"Group must be online to be moved."}, "n1", "n2"},
    };
    // Each case is run with `--dry-run --json` appended. Its arguments, joined, label the
    // failures.
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--dry-run", "--json"});
        std::string what;
        for (const auto& a : c.args)
            what += a + " ";
        CtlRun r = zrctl(args);
        EXPECT_EQ(r.status, c.status) << what << r.out << r.err;
        QJsonObject doc = r.json();
        // Without `dryRun`, the other fields cannot be judged, so the test stops here.
        ASSERT_TRUE(doc.value("dryRun").toBool()) << what << r.out << r.err;
        // `blocked` and `ok` mirror the status: 1 is blocked, 0 is allowed.
        EXPECT_EQ(doc.value("blocked").toBool(), c.status == 1) << what;
        EXPECT_EQ(doc.value("ok").toBool(), c.status == 0) << what;
        EXPECT_EQ(doc.value("target").toString().toStdString(), c.target) << what;
        // An empty failover is expected only where the node or group is undefined ("nx",
        // "nosuch").
        EXPECT_EQ(doc.value("failoverNode").toString().toStdString(), c.failover) << what;
        const std::string all = blockersOf(doc);
        // An empty list demands no blockers at all. Otherwise each expected text is matched as a
        // substring, so other blockers may appear as well.
        if (c.said.empty()) {
            EXPECT_EQ(all, "") << what;
        }
        for (const auto& s : c.said)
            EXPECT_NE(all.find(s), std::string::npos) << what << "\nwanted: " << s << "\ngot:\n" << all;
    }

    // The sequence is in descriptor order with what each object needs on the node.
    CtlRun ok = zrctl({"--json", "online", "g_ok", "n2", "--dry-run"});
    QJsonArray seq = ok.json().value("sequence").toArray();
    ASSERT_EQ(seq.size(), 3) << ok.out;
    EXPECT_EQ(seq[0].toObject().value("object").toString(), "app/anywhere");
    EXPECT_EQ(seq[0].toObject().value("need").toString(), "started on n2 with configuration \"default\"");
    EXPECT_EQ(seq[1].toObject().value("need").toString(), "assigned on n2 interface eth1");
    EXPECT_EQ(seq[2].toObject().value("type").toString(), "Delay");

    // The text form says the same and ends with the verdict.
    CtlRun text = zrctl({"online", "g_ip", "n2", "--dry-run"});
    // The same g_ip blocker in text form, ending in the verdict.
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.out.find("BLOCKED: Managed IP \"vip_n1\""), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Result: blocked."), std::string::npos) << text.out;

    // Compared after all the previews above and before the usage errors below.
    EXPECT_EQ(dump(), before) << "a dry run changed the domain";

    // Usage errors send nothing.
    EXPECT_EQ(zrctl({"move", "g_on", "--dry-run"}).status, 2);
    // A misspelled option is rejected with status 2 instead of being ignored, which would have let
    // the group actually come online.
    EXPECT_EQ(zrctl({"online", "g_on", "n1", "--dry-runs"}).status, 2);
}

TEST_F(ZrctlPreview, MoveMovesWhatThePreviewAllows) {
    // The same move the preview allowed, this time done for real.
    CtlRun r = zrctl({"move", "g_on", "n2"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The simulator takes the group off-line on n1, then on-line on n2.
    bool moved = false;
    // Polls for up to 150 × 100 ms = 15 s until `groups` shows `g_on` Online on n2.
    for (int i = 0; i < 150 && !moved; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (const auto& g : zrctl({"--json", "groups"}).json().value("groups").toArray())
            if (g.toObject().value("name") == "g_on" && g.toObject().value("node") == "n2" &&
                g.toObject().value("state") == "Online")
                moved = true;
    }
    EXPECT_TRUE(moved);
    // Once `g_on` is on n2, moving it there again is refused with status 1.
    CtlRun again = zrctl({"move", "g_on", "n2"});
    EXPECT_EQ(again.status, 1);
}

} // namespace

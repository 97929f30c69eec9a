// The simulator over TCP, driven by the client library and by hand-written frames.
#include <QJsonArray>
#include <QTcpSocket>

#include <cstring>
#include <string>
#include <vector>

#include "cam.h"
#include "dm.h"
#include "em.h"
#include "ipm.h"
#include "nm.h"
#include "rm.h"
#include "apm.h"
#include "sim_harness.h"

using namespace simtest;

namespace {

// Every asynchronous message the tests care about, in arrival order: "<kind> <name> <state> <node>".
std::vector<std::string> g_msgs;
std::vector<std::string> g_traces;
std::vector<std::string> g_events;

std::string fmt(const char* kind, const char* name, int state, const char* node) {
    return std::string(kind) + " " + name + " " + std::to_string(state) + " " + node;
}
int onRule(rum_ruleSummary* s) { g_msgs.push_back(fmt("rule", s->rule.name, s->resourceState, s->node)); return 0; }
int onProc(apm_procSummary* s) { g_msgs.push_back(fmt("proc", s->proc.procName, s->state, s->node.name)); return 0; }
int onIp(ipm_ipSummary* s) { g_msgs.push_back(fmt("ip", s->ip.name, s->state, s->node.name)); return 0; }
int onAlias(cam_aliasInfo* a) { g_msgs.push_back(fmt("alias", a->alias.name, a->stateFlags, a->node.name)); return 0; }
int onDs(dm_sourceSummary* s, dm_nodeRT* rt) { g_msgs.push_back(fmt("ds", s->source.name, rt->state, rt->node.name)); return 0; }
int onNode(nm_nodeSummary* s) { g_msgs.push_back(fmt("node", s->node.name, s->state, "")); return 0; }
int onTrace(char* t) { g_traces.push_back(t); return 0; }
int onEvent(em_event* e) { g_events.push_back(e->message ? e->message : ""); return 0; }

void registerCallbacks() {
    zemError err{};
    rum_SetRuleStateCB(onRule, &err);
    rum_SetTraceMsgCB(onTrace, &err);
    apm_SetProcStateCB(onProc, &err);
    ipm_SetAddrStateCB(onIp, &err);
    cam_SetNodeAliasStateCB(onAlias, &err);
    dm_SetNodeStateCB(onDs, &err);
    nm_SetNodeStateCB(onNode, &err);
    rc_procID id{};
    strcpy(id.procClass.name, "dummyClass");
    strcpy(id.procName, "dummyProcess");
    em_UPMGuiInit(&id, onEvent);
}

// A list of lists, spelled so that a single inner list is not taken for a copy of the outer one.
QJsonArray lists(std::initializer_list<QJsonArray> items) {
    QJsonArray a;
    for (const QJsonArray& i : items) a.append(i);
    return a;
}

QJsonObject obj(std::initializer_list<std::pair<const char*, QJsonValue>> f) {
    QJsonObject o;
    for (const auto& [k, v] : f) o.insert(QLatin1String(k), v);
    return o;
}

// Three nodes; "web" off-line with a four-object startup sequence (traced), "db" on-line on n2
// with preferred nodes n2, n1, n3.
QJsonObject scenario() {
    QJsonObject s;
    s.insert("domain", "itest");
    s.insert("nodes", QJsonArray{obj({{"name", "n1"}, {"index", 1}, {"type", 0}, {"state", 2}, {"os", "Linux"}}),
                                 obj({{"name", "n2"}, {"index", 2}, {"type", 0}, {"state", 2}, {"os", "Linux"}}),
                                 obj({{"name", "n3"}, {"index", 3}, {"type", 1}, {"state", 2}, {"os", "Linux"}})});
    s.insert("users", QJsonArray{obj({{"name", "admin"}, {"node", "*"}, {"rights", 15}}),
                                 obj({{"name", "guest"}, {"node", "*"}, {"rights", 1}})});
    s.insert("classes", QJsonArray{obj({{"name", "web"}, {"folder", "main"}})});
    s.insert("procs", QJsonArray{obj({{"class", "web"}, {"name", "httpd"}, {"state", 2}}),
                                 obj({{"class", "web"}, {"name", "dbd"}, {"state", 3}, {"node", "n2"}})});
    s.insert("ips", QJsonArray{obj({{"name", "web_ip"}, {"addr", "10.1.1.10"}, {"state", 4},
                                    {"targets", lists({{"n1", "eth0"}, {"n2", "eth0"}})}})});
    s.insert("aliases", QJsonArray{obj({{"name", "webalias"}, {"state", 4}})});
    s.insert("voltypes", QJsonArray{obj({{"name", "vt1"}})});
    s.insert("datasources", QJsonArray{obj({{"name", "ds1"}, {"voltype", "vt1"}, {"max", 1}, {"nodes", QJsonArray{"n1", "n2", "n3"}}})});
    s.insert("attrs", QJsonArray{obj({{"okind", 3}, {"id", "web"}, {"entries", lists({{"zr_Trace", "on"}})}})});
    QJsonObject webPlan = obj({{"nodes", QJsonArray{"n1", "n2", "n3"}},
                               {"startup", lists({{"PROCESS", "web", "httpd"}, {"IP", "10.1.1.10"}, {"NODE_ALIAS", "webalias"},
                                                 {"DATA_SOURCE", "ds1"}})}});
    QJsonObject dbPlan = obj({{"nodes", QJsonArray{"n2", "n1", "n3"}}, {"startup", lists({{"PROCESS", "web", "dbd"}})}});
    s.insert("rules", QJsonArray{obj({{"name", "web"}, {"type", 2}, {"folder", "Availability Rules"}, {"flags", 1}, {"state", 4},
                                      {"triggers", QJsonArray{"web_NodeState"}}, {"plan", webPlan}}),
                                 obj({{"name", "db"}, {"type", 2}, {"folder", "Availability Rules"}, {"flags", 1}, {"state", 2},
                                      {"node", "n2"}, {"triggers", QJsonArray{"db_NodeState"}}, {"plan", dbPlan}})});
    return s;
}

class SimTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_msgs.clear();
        g_traces.clear();
        g_events.clear();
        registerCallbacks();
    }
    void TearDown() override { UPM_disconnectProxy(0); }

    void startAndConnect(const char* user = "admin", int32_t mask = 463) {
        sim.start(scenario());
        zemError err = connectAs("127.0.0.1", sim.port(), "itest", user);
        ASSERT_EQ(err.count, 0) << err.entries[0].text;
        ASSERT_EQ(UPM_setAsyncInfo(mask, 1000000, &err), 0);
    }
    static int groupState(const char* name, std::string* node = nullptr) {
        rum_ruleFolderID f{};
        strcpy(f.name, "Availability Rules");
        int32_t n = 0;
        rum_ruleSummary* rules = nullptr;
        zemError err{};
        if (rum_ListRules(&f, &n, &rules, &err) != 0) return -1;
        int st = -1;
        for (int i = 0; i < n; i++)
            if (strcmp(rules[i].rule.name, name) == 0) {
                st = rules[i].resourceState;
                if (node) *node = rules[i].node;
            }
        rc_free(rules);
        return st;
    }
    static bool seen(const std::string& m) {
        for (const auto& x : g_msgs)
            if (x == m) return true;
        return false;
    }
    static size_t indexOf(const std::string& m) {
        for (size_t i = 0; i < g_msgs.size(); i++)
            if (g_msgs[i] == m) return i;
        return size_t(-1);
    }

    SimProcess sim;
};

TEST_F(SimTest, GroupGoesOnlineAndOfflineThroughItsSequences) {
    startAndConnect();
    rum_ruleID g{};
    strcpy(g.name, "web");
    rc_nodeID any{};
    zemError err{};
    ASSERT_EQ(rum_BringGroupOnline(&g, &any, &err), 0) << err.entries[0].text;
    ASSERT_TRUE(pumpUntil([] { return seen("rule web 2 n1"); }));
    // Each object starts in order, each passing through its transition state first.
    const char* expected[] = {"rule web 1 n1",  "proc httpd 7 n1",    "proc httpd 3 n1",    "ip web_ip 1 n1", "ip web_ip 2 n1",
                              "alias webalias 1 n1", "alias webalias 2 n1", "ds ds1 8 n1", "ds ds1 4 n1", "rule web 2 n1"};
    size_t last = 0;
    for (const char* e : expected) {
        size_t at = indexOf(e);
        ASSERT_NE(at, size_t(-1)) << "missing " << e;
        EXPECT_GE(at, last) << e << " out of order";
        last = at;
    }
    EXPECT_EQ(rum_BringGroupOnline(&g, &any, &err), 1);
    EXPECT_EQ(newestCode(err), 6014);

    g_msgs.clear();
    ASSERT_EQ(rum_TakeGroupOffline(&g, &err), 0);
    ASSERT_TRUE(pumpUntil([] { return seen("rule web 4 n1"); }));
    // The shutdown sequence is the startup sequence reversed.
    EXPECT_LT(indexOf("ds ds1 2 n1"), indexOf("proc httpd 5 n1"));
    EXPECT_LT(indexOf("proc httpd 2 n1"), indexOf("rule web 4 n1"));
    EXPECT_EQ(rum_TakeGroupOffline(&g, &err), 1);
    EXPECT_EQ(newestCode(err), 6015);
}

TEST_F(SimTest, FailedNodeMovesItsGroupToTheNextPreferredNode) {
    startAndConnect();
    EXPECT_EQ(groupState("db"), 2);
    ASSERT_EQ(sim.ctl("fail n2").rfind("OK", 0), 0u);
    ASSERT_TRUE(pumpUntil([] { return seen("rule db 2 n1"); }));
    EXPECT_TRUE(seen("node n2 3 "));
    EXPECT_LT(indexOf("rule db 5 n2"), indexOf("rule db 1 n1"));
    EXPECT_TRUE(seen("proc dbd 3 n1"));

    // The failure is recorded for availability tracking, closed when the group came back.
    rc_resourceID res{};
    res.type = 2;
    strcpy(res.name, "db");
    int32_t startState = 0, n = 0;
    em_downtimeEvent* evs = nullptr;
    zemError err{};
    ASSERT_EQ(em_GetDowntimeEvents(&res, 0, 0, &startState, &n, &evs, &err), 0);
    bool nodeFailed = false;
    for (int i = 0; i < n; i++)
        if (evs[i].eventType == 8 && evs[i].time2 >= evs[i].time && evs[i].time2 != 0) nodeFailed = true;
    rc_free(evs);
    EXPECT_TRUE(nodeFailed);

    // No agent answers on the failed node any more; recovery brings it back.
    UPM_disconnectProxy(0);
    EXPECT_NE(connectAs("127.0.0.2", sim.port(), "itest", "admin").count, 0);
    EXPECT_EQ(sim.ctl("recover n2").rfind("OK", 0), 0u);
    EXPECT_EQ(connectAs("127.0.0.2", sim.port(), "itest", "admin").count, 0);
}

TEST_F(SimTest, RequestThatStopsItsOwnAgentIsAnsweredFirst) {
    startAndConnect();
    rc_nodeID n1{};
    strcpy(n1.name, "n1");
    zemError err{};
    EXPECT_EQ(rum_NodeDown(&n1, &err), 0) << err.entries[0].code << " " << err.entries[0].text;
    EXPECT_TRUE(pumpUntil([] { return !UPM_isProxyConnected(); }));
    EXPECT_EQ(sim.ctl("status").rfind("OK", 0), 0u);
    EXPECT_EQ(connectAs("127.0.0.2", sim.port(), "itest", "admin").count, 0);
    EXPECT_TRUE(pumpUntil([] { return groupState("db") == 2; }));
}

TEST_F(SimTest, ChangeSurvivesAHardRestart) {
    startAndConnect();
    rum_ruleID id{};
    strcpy(id.name, "custom1");
    rum_ruleDef def{};
    def.ruleType = 1;
    strcpy(def.folder.name, "main");
    char text[] = "zr'print(\"hello\");\n";
    def.ruleText = text;
    zemError err{};
    ASSERT_EQ(rum_CreateRule(&id, &def, &err), 0) << err.entries[0].text;
    rum_ruleID g{};
    strcpy(g.name, "db");
    ASSERT_EQ(rum_DisableRuleMonitoring(&g, &err), 0);
    UPM_disconnectProxy(0);
    sim.stop(true); // SIGKILL: what was acknowledged must already be on disk
    sim.start(scenario());
    ASSERT_EQ(connectAs("127.0.0.1", sim.port(), "itest", "admin").count, 0);
    rum_ruleDef* got = nullptr;
    ASSERT_EQ(rum_GetRuleDef(&id, &got, &err), 0);
    EXPECT_STREQ(got->ruleText, text);
    rc_free(got);
    EXPECT_EQ(rum_DisableRuleMonitoring(&g, &err), 1);
    EXPECT_EQ(newestCode(err), 6013);
}

TEST_F(SimTest, AuthorisationAndAccessRights) {
    sim.start(scenario());
    struct Case {
        const char* user;
        const char* domain;
        int32_t code; // 0: accepted
    } cases[] = {{"admin", "itest", 0}, {"guest", "itest", 0}, {"nobody", "itest", 7007}, {"admin", "other", 13029}};
    for (const Case& c : cases) {
        zemError err = connectAs("127.0.0.1", sim.port(), c.domain, c.user);
        EXPECT_EQ(newestCode(err), c.code) << c.user << "@" << c.domain;
        EXPECT_EQ(UPM_isProxyConnected(), c.code == 0);
        UPM_disconnectProxy(0);
    }
    // A read-only user reads but may not change anything.
    ASSERT_EQ(connectAs("127.0.0.1", sim.port(), "itest", "guest").count, 0);
    rum_ruleID g{};
    strcpy(g.name, "db");
    zemError err{};
    EXPECT_EQ(groupState("db"), 2);
    EXPECT_EQ(rum_TakeGroupOffline(&g, &err), 1);
    EXPECT_EQ(newestCode(err), 8006);
    EXPECT_EQ(groupState("db"), 2);
    UPM_disconnectProxy(0);
    sim.stop();
    EXPECT_EQ(sim.exitCode(), 0); // SIGTERM is a clean shutdown
    EXPECT_EQ(QFile::permissions(sim.statePath()) & (QFile::ReadGroup | QFile::ReadOther), 0);
    sim.start(scenario(), {}, {QStringLiteral("ZR_ANY_USER=1")});
    EXPECT_EQ(connectAs("127.0.0.1", sim.port(), "itest", "nobody").count, 0);
}

// A request from another protocol version, written byte by byte, and the error reply it earns.
TEST_F(SimTest, VersionMismatchIsAnsweredWithAnErrorRecord) {
    sim.start(scenario());
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(sim.port()));
    ASSERT_TRUE(s.waitForConnected(3000));
    const unsigned char request[24] = {1, 0, 0, 0, 0, 4, 0, 6, 0, 0, 0, 0, 0, 0, 0x23, 0x28, 0, 0, 0, 6, 0, 0, 0, 0};
    s.write(reinterpret_cast<const char*>(request), 24);
    QByteArray reply;
    while (reply.size() < 24 + 212 && s.waitForReadyRead(3000)) reply += s.readAll();
    ASSERT_EQ(reply.size(), 24 + 212);
    const unsigned char header[24] = {0, 0, 0, 0, 0, 4, 0, 7, 0, 0, 0, 1, 0, 0, 0x23, 0x28, 0, 0, 0, 6, 0, 0, 0, 0xD4};
    EXPECT_EQ(memcmp(reply.constData(), header, 24), 0);
    const char* body = reply.constData() + 24;
    const unsigned char countAndKind[6] = {0, 1, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(body, countAndKind, 6), 0);
    EXPECT_STREQ(body + 6, "Version Mismatch between the Client and the Agent");
    const unsigned char code[4] = {0, 0, 0x32, 0xE7}; // 13031, after the 81-byte text
    EXPECT_EQ(memcmp(body + 6 + 81, code, 4), 0);
}

TEST_F(SimTest, StalledReplyHoldsItsBodyAfterTheHeader) {
    sim.start(scenario());
    ASSERT_EQ(sim.ctl("stall 1500").rfind("OK", 0), 0u);
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(sim.port()));
    ASSERT_TRUE(s.waitForConnected(3000));
    const unsigned char request[24] = {1, 0, 0, 0, 0, 4, 0, 7, 0, 0, 0, 0, 0, 0, 0x23, 0x28, 0, 0, 0, 6, 0, 0, 0, 0};
    s.write(reinterpret_cast<const char*>(request), 24);
    QByteArray got;
    while (got.size() < 24 && s.waitForReadyRead(3000)) got += s.readAll();
    ASSERT_EQ(got.size(), 24); // the header, and nothing of the body yet
    EXPECT_FALSE(s.waitForReadyRead(200));
    while (got.size() < 24 + 212 && s.waitForReadyRead(5000)) got += s.readAll();
    EXPECT_EQ(got.size(), 24 + 212);
}

TEST_F(SimTest, FaultCommandsHaveTheirEffect) {
    startAndConnect();
    zemError err{};
    int32_t state = 0;
    char* text = nullptr;

    // An agent that waits reports state 4 with what it waits for.
    ASSERT_EQ(sim.ctl("wait n1 the replicated database").rfind("OK", 0), 0u);
    ASSERT_EQ(UPM_getAgentState(&state, &text, &err), 0);
    EXPECT_EQ(state, 4);
    EXPECT_STREQ(text, "the replicated database");
    rc_free(text);
    sim.ctl("ready n1");
    ASSERT_EQ(UPM_getAgentState(&state, &text, &err), 0);
    EXPECT_EQ(state, 5);
    rc_free(text);

    // A pushed event reaches the event callback.
    ASSERT_EQ(sim.ctl("event 2 disk almost full").rfind("OK", 0), 0u);
    EXPECT_TRUE(pumpUntil([] { return !g_events.empty() && g_events.back() == "disk almost full"; }));

    // Malformed frames do not cost the connection.
    EXPECT_EQ(sim.ctl("malformed truncated").rfind("OK", 0), 0u);
    EXPECT_EQ(sim.ctl("malformed garbage").rfind("OK", 0), 0u);
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(groupState("db"), 2);

    // A storm pushes its state changes.
    g_msgs.clear();
    ASSERT_EQ(sim.ctl("storm 300 1").rfind("OK", 0), 0u);
    EXPECT_TRUE(pumpUntil([] { return g_msgs.size() >= 300; }));

    // Dropping connections ends this one; a new one works.
    EXPECT_EQ(sim.ctl("drop").rfind("OK", 0), 0u);
    QThread::msleep(100);
    EXPECT_EQ(groupState("db"), -1);
    EXPECT_FALSE(UPM_isProxyConnected());
    ASSERT_EQ(connectAs("127.0.0.1", sim.port(), "itest", "admin").count, 0);

    // Killing the agent closes its connections and its listener; restarting reopens it.
    EXPECT_EQ(sim.ctl("kill n1").rfind("OK", 0), 0u);
    QThread::msleep(100);
    EXPECT_EQ(groupState("db"), -1);
    EXPECT_NE(connectAs("127.0.0.1", sim.port(), "itest", "admin").count, 0);
    EXPECT_EQ(sim.ctl("restart n1").rfind("OK", 0), 0u);
    EXPECT_EQ(connectAs("127.0.0.1", sim.port(), "itest", "admin").count, 0);

    // The dump is the model.
    std::string dump = sim.ctl("dump");
    EXPECT_NE(dump.find("\"domain\": \"itest\""), std::string::npos);
    EXPECT_EQ(sim.ctl("nonsense").rfind("ERROR", 0), 0u);
}

TEST_F(SimTest, RuleTraceLinesOnlyWhenAsked) {
    startAndConnect("admin", 463);
    rum_ruleID g{};
    strcpy(g.name, "web");
    rc_nodeID any{};
    zemError err{};
    ASSERT_EQ(rum_BringGroupOnline(&g, &any, &err), 0);
    ASSERT_TRUE(pumpUntil([] { return seen("rule web 2 n1"); }));
    EXPECT_TRUE(g_traces.empty());
    ASSERT_EQ(UPM_setAsyncInfo(463 | 16, 1000000, &err), 0);
    ASSERT_EQ(rum_TakeGroupOffline(&g, &err), 0);
    EXPECT_TRUE(pumpUntil([] { return !g_traces.empty(); }));
}

TEST_F(SimTest, VerificationReportsWhatPerlSays) {
    startAndConnect();
    struct Case {
        const char* text;
        bool ok;
        bool typo;
    } cases[] = {
        {"my $x = 1;\nprint $x;\n", true, false},
        {"$lonely = 1;\n", true, true},
        {"if (1 {\n", false, false},
    };
    for (const Case& c : cases) {
        rc_ruleID id{};
        strcpy(id.name, "New_Rule");
        char* report = nullptr;
        zemError err{};
        ASSERT_EQ(rum_VerifyRule(&id, 0, nullptr, c.text, 1, &report, &err), 0) << c.text;
        std::string r = report ? report : "";
        rc_free(report);
        EXPECT_EQ(r.find("syntax OK") != std::string::npos, c.ok) << r;
        EXPECT_EQ(r.find("Possible typo") != std::string::npos, c.typo) << r;
        EXPECT_EQ(r.find("/tmp"), std::string::npos) << "scratch path leaked: " << r;
    }
}

} // namespace

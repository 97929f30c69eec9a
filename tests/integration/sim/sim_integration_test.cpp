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
#include "adm.h"
#include "apm.h"
#include "atm.h"
#include "fdm.h"
#include "sam.h"
#include "sec.h"
#include "sim_harness.h"

using namespace simtest;

namespace {

// Every asynchronous message the tests care about, in arrival order: "<kind> <name> <state> <node>".
std::vector<std::string> g_msgs;
// g_traces holds the text of each trace line the rule trace callback receives, and g_events holds
// the message of each event, with an empty string for a null message. SetUp clears both, like
// g_msgs, so each test sees only what arrived during its own run.
std::vector<std::string> g_traces;
std::vector<std::string> g_events;

// Builds the exact string tests search for. An empty node leaves a trailing space: fmt("rule",
// "web", 4, "") gives "rule web 4 ". That is why the off-line check and every node message end in
// a space.
std::string fmt(const char* kind, const char* name, int state, const char* node) {
    return std::string(kind) + " " + name + " " + std::to_string(state) + " " + node;
}
// Each callback appends one line and returns 0. State and node come from different fields per
// kind: the rule's resourceState and node string, the alias's stateFlags, and for data sources the
// per-node runtime record rt rather than the summary.
int onRule(rum_ruleSummary* s) { g_msgs.push_back(fmt("rule", s->rule.name, s->resourceState, s->node)); return 0; }
int onProc(apm_procSummary* s) { g_msgs.push_back(fmt("proc", s->proc.procName, s->state, s->node.name)); return 0; }
int onIp(ipm_ipSummary* s) { g_msgs.push_back(fmt("ip", s->ip.name, s->state, s->node.name)); return 0; }
int onAlias(cam_aliasInfo* a) { g_msgs.push_back(fmt("alias", a->alias.name, a->stateFlags, a->node.name)); return 0; }
int onDs(dm_sourceSummary* s, dm_nodeRT* rt) { g_msgs.push_back(fmt("ds", s->source.name, rt->state, rt->node.name)); return 0; }
// Node messages have no node column, so they always end with a space, as in "node n2 3 ".
int onNode(nm_nodeSummary* s) { g_msgs.push_back(fmt("node", s->node.name, s->state, "")); return 0; }
int onTrace(char* t) { g_traces.push_back(t); return 0; }
int onEvent(em_event* e) { g_events.push_back(e->message ? e->message : ""); return 0; }

// SetUp calls this before every test, so every callback is in place before connectAs and before
// pumpUntil can deliver any asynchronous message.
void registerCallbacks() {
    zemError err{};
    rum_SetRuleStateCB(onRule, &err);
    rum_SetTraceMsgCB(onTrace, &err);
    apm_SetProcStateCB(onProc, &err);
    ipm_SetAddrStateCB(onIp, &err);
    cam_SetNodeAliasStateCB(onAlias, &err);
    dm_SetNodeStateCB(onDs, &err);
    nm_SetNodeStateCB(onNode, &err);
    // em_UPMGuiInit receives a zero-initialised process identity with only the class and process
    // names filled in, together with the event callback.
    rc_procID id{};
    strcpy(id.procClass.name, "dummyClass");
    strcpy(id.procName, "dummyProcess");
    em_UPMGuiInit(&id, onEvent);
}

// A list of lists, spelled so that a single inner list is not taken for a copy of the outer one.
QJsonArray lists(std::initializer_list<QJsonArray> items) {
    QJsonArray a;
    // Each inner list is appended as a single element, so lists({{"n1", "eth0"}}) gives
    // [["n1","eth0"]] and not ["n1","eth0"].
    for (const QJsonArray& i : items) a.append(i);
    return a;
}

// Keys are inserted in the order given. A repeated key keeps its last value, because
// QJsonObject::insert replaces an existing entry.
QJsonObject obj(std::initializer_list<std::pair<const char*, QJsonValue>> f) {
    QJsonObject o;
    for (const auto& [k, v] : f) o.insert(QLatin1String(k), v);
    return o;
}

// Three nodes; "web" off-line with a four-object startup sequence (traced), "db" on-line on n2
// with preferred nodes n2, n1, n3.
QJsonObject scenario() {
    // SimProcess::start writes the scenario only when its scratch directory has none yet. Passing
    // scenario() again on a restart therefore does not replace the stored one.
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
    // This is the trace attribute the scenario's comment refers to. RuleTraceLinesOnlyWhenAsked
    // still expects no trace lines until the async mask asks for them.
    s.insert("attrs", QJsonArray{obj({{"okind", 3}, {"id", "web"}, {"entries", lists({{"zr_Trace", "on"}})}})});
    // The web plan has six startup steps. GroupGoesOnline checks the transitions of the first four
    // objects. The utility process and the POST text are expected only on startup, and the
    // off-line part of that test checks that neither appears in the events.
    QJsonObject webPlan = obj({{"nodes", QJsonArray{"n1", "n2", "n3"}},
                               {"startup", lists({{"PROCESS", "web", "httpd"}, {"IP", "10.1.1.10"}, {"NODE_ALIAS", "webalias"},
                                                 {"DATA_SOURCE", "ds1"}, {"UTIL_PROC", "warmup"}, {"POST", "web is warm"}})}});
    // db prefers n2, then n1, then n3. Because of this order,
    // FailedNodeMovesItsGroupToTheNextPreferredNode expects db on n1 once n2 fails.
    QJsonObject dbPlan = obj({{"nodes", QJsonArray{"n2", "n1", "n3"}}, {"startup", lists({{"PROCESS", "web", "dbd"}})}});
    // web starts with state 4 and no node; db starts with state 2 on n2. The groupState checks in
    // the tests start from these values.
    s.insert("rules", QJsonArray{obj({{"name", "web"}, {"type", 2}, {"folder", "Availability Rules"}, {"flags", 1}, {"state", 4},
                                      {"triggers", QJsonArray{"web_NodeState"}}, {"plan", webPlan}}),
                                 obj({{"name", "db"}, {"type", 2}, {"folder", "Availability Rules"}, {"flags", 1}, {"state", 2},
                                      {"node", "n2"}, {"triggers", QJsonArray{"db_NodeState"}}, {"plan", dbPlan}})});
    return s;
}

// Each test gets a fresh SimProcess and so its own temporary directory, state file and control
// socket. gtest runs TearDown before destroying members, so the library disconnects before the
// member's destructor stops the simulator.
class SimTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_msgs.clear();
        g_traces.clear();
        g_events.clear();
        registerCallbacks();
    }
    // The library's connection is process-wide, not per fixture, so it must be closed explicitly
    // at the end of every test.
    void TearDown() override { UPM_disconnectProxy(0); }

    // A failed ASSERT here returns only from this helper, and the calling test goes on. err is
    // reused, so a failure of UPM_setAsyncInfo adds to the same record that connectAs filled. The
    // mask is passed through unchanged. RuleTraceLinesOnlyWhenAsked later widens it.
    void startAndConnect(const char* user = "admin", int32_t mask = 463) {
        sim.start(scenario());
        zemError err = connectAs("127.0.0.1", sim.port(), "itest", user);
        ASSERT_EQ(err.count, 0) << err.entries[0].text;
        ASSERT_EQ(UPM_setAsyncInfo(mask, 1000000, &err), 0);
    }
    // Lists every rule in the "Availability Rules" folder and returns the resourceState of the
    // rule named name. It returns -1 if the list call fails or no rule matches; if several match,
    // the last one wins. node and start are written only on a match. Because a failed list gives
    // -1, FaultCommandsHaveTheirEffect can use this to detect a lost connection.
    static int groupState(const char* name, std::string* node = nullptr, int32_t* start = nullptr) {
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
                if (start) *start = rules[i].startTime;
            }
        rc_free(rules);
        return st;
    }
    // Compares whole strings, so "rule web 4 " matches only a message with an empty node and never
    // "rule web 4 n1".
    static bool seen(const std::string& m) {
        for (const auto& x : g_msgs)
            if (x == m) return true;
        return false;
    }
    // Returns the first occurrence. An absent message gives size_t(-1), the largest size_t, which
    // compares after every index that was found.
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
    // The all-zero node ID is passed as it is. The test then expects the group to end up on n1,
    // the first node of its plan.
    ASSERT_EQ(rum_BringGroupOnline(&g, &any, &err), 0) << err.entries[0].text;
    ASSERT_TRUE(pumpUntil([] { return seen("rule web 2 n1"); }));
    // Each object starts in order, each passing through its transition state first.
    const char* expected[] = {"rule web 1 n1",  "proc httpd 7 n1",    "proc httpd 3 n1",    "ip web_ip 1 n1", "ip web_ip 2 n1",
                              "alias webalias 1 n1", "alias webalias 2 n1", "ds ds1 8 n1", "ds ds1 4 n1", "rule web 2 n1"};
    // last starts at 0, and each expected message's first index must be at or after the previous
    // one's. If "proc httpd 7 n1" were found at 3 and "proc httpd 3 n1" at 2, the second check
    // would fail as out of order.
    size_t last = 0;
    for (const char* e : expected) {
        size_t at = indexOf(e);
        ASSERT_NE(at, size_t(-1)) << "missing " << e;
        EXPECT_GE(at, last) << e << " out of order";
        last = at;
    }
    // A second online request on a group that is already online returns 1. Its error is the newest
    // entry in err, because err keeps the entries of earlier calls in this test.
    EXPECT_EQ(rum_BringGroupOnline(&g, &any, &err), 1);
    EXPECT_EQ(newestCode(err), 6014);

    // Pumps until the POST step's text reaches the event callback, which happens after the online
    // state was already seen.
    ASSERT_TRUE(pumpUntil([] {
        for (const auto& e : g_events)
            if (e.find("web is warm") != std::string::npos) return true;
        return false;
    }));

    // Clearing both logs here means indexOf below finds only shutdown messages, never startup
    // entries with the same object names.
    g_msgs.clear();
    g_events.clear();
    ASSERT_EQ(rum_TakeGroupOffline(&g, &err), 0);
    // Off-line, the group runs nowhere: no current node in its state message nor in its summary.
    ASSERT_TRUE(pumpUntil([] { return seen("rule web 4 "); }));
    EXPECT_FALSE(seen("rule web 4 n1"));
    // node and start are preset to values groupState must overwrite, so the checks prove that the
    // summary fields were actually read.
    std::string node = "?";
    int32_t start = -1;
    EXPECT_EQ(groupState("web", &node, &start), 4);
    EXPECT_EQ(node, "");
    EXPECT_EQ(start, 0);
    // The default shutdown stops, releases and detaches the startup's objects in reverse order,
    // and runs none of what belongs to the startup alone (utility process, message).
    EXPECT_LT(indexOf("ds ds1 2 n1"), indexOf("alias webalias 4 n1"));
    EXPECT_LT(indexOf("alias webalias 4 n1"), indexOf("ip web_ip 3 n1"));
    EXPECT_LT(indexOf("ip web_ip 3 n1"), indexOf("proc httpd 5 n1"));
    // Together with the three checks above, this chains the data source, alias, IP and process
    // ahead of the group's final off-line message.
    EXPECT_LT(indexOf("proc httpd 2 n1"), indexOf("rule web 4 "));
    // The events were cleared before the shutdown, so any "warmup" or POST text here could only
    // come from taking the group off-line.
    for (const auto& e : g_events) {
        EXPECT_EQ(e.find("warmup"), std::string::npos) << e;
        EXPECT_EQ(e.find("web is warm"), std::string::npos) << e;
    }
    // Taking an already off-line group off-line again also returns 1, with its own error code.
    EXPECT_EQ(rum_TakeGroupOffline(&g, &err), 1);
    EXPECT_EQ(newestCode(err), 6015);
}

TEST_F(SimTest, FailedNodeMovesItsGroupToTheNextPreferredNode) {
    startAndConnect();
    EXPECT_EQ(groupState("db"), 2);
    // ctl returns the simulator's answer line; rfind("OK", 0) == 0 tests that the answer starts
    // with OK.
    ASSERT_EQ(sim.ctl("fail n2").rfind("OK", 0), 0u);
    ASSERT_TRUE(pumpUntil([] { return seen("rule db 2 n1"); }));
    EXPECT_TRUE(seen("node n2 3 "));
    // db must report on the failed node n2 before its first transition on n1.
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
    // The request goes to n1's own agent at 127.0.0.1. It must still return 0, so its reply
    // arrives before that agent goes away.
    EXPECT_EQ(rum_NodeDown(&n1, &err), 0) << err.entries[0].code << " " << err.entries[0].text;
    EXPECT_TRUE(pumpUntil([] { return !UPM_isProxyConnected(); }));
    // The control socket still answers, so the simulator process outlives the stopped agent.
    EXPECT_EQ(sim.ctl("status").rfind("OK", 0), 0u);
    EXPECT_EQ(connectAs("127.0.0.2", sim.port(), "itest", "admin").count, 0);
    // Seen through n2's agent, db still reaches state 2 after n1 has gone down.
    EXPECT_TRUE(pumpUntil([] { return groupState("db") == 2; }));
}

TEST_F(SimTest, ChangeSurvivesAHardRestart) {
    startAndConnect();
    rum_ruleID id{};
    strcpy(id.name, "custom1");
    rum_ruleDef def{};
    def.ruleType = 1;
    strcpy(def.folder.name, "main");
    // ruleText is a char*, so the text is kept in a writable array. The same array is later
    // compared with what is read back.
    char text[] = "zr'print(\"hello\");\n";
    def.ruleText = text;
    zemError err{};
    ASSERT_EQ(rum_CreateRule(&id, &def, &err), 0) << err.entries[0].text;
    rum_ruleID g{};
    strcpy(g.name, "db");
    ASSERT_EQ(rum_DisableRuleMonitoring(&g, &err), 0);
    UPM_disconnectProxy(0);
    sim.stop(true); // SIGKILL: what was acknowledged must already be on disk
    // port_ is already set from the first start, so the restart binds the same port without
    // choosing a new one. It also finds the existing scenario and state files in the same
    // directory.
    sim.start(scenario());
    ASSERT_EQ(connectAs("127.0.0.1", sim.port(), "itest", "admin").count, 0);
    rum_ruleDef* got = nullptr;
    ASSERT_EQ(rum_GetRuleDef(&id, &got, &err), 0);
    EXPECT_STREQ(got->ruleText, text);
    rc_free(got);
    // A second disable fails with code 6013. This shows that the disable done before the kill was
    // kept.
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
        // The library must be connected exactly when the login was accepted, and it is
        // disconnected after each case.
        EXPECT_EQ(UPM_isProxyConnected(), c.code == 0);
        UPM_disconnectProxy(0);
    }
    // A read-only user reads but may not change anything.
    ASSERT_EQ(connectAs("127.0.0.1", sim.port(), "itest", "guest").count, 0);
    rum_ruleID g{};
    strcpy(g.name, "db");
    zemError err{};
    EXPECT_EQ(groupState("db"), 2);
    // The read-only user's change request is refused with 8006. The next line confirms the group's
    // state did not change.
    EXPECT_EQ(rum_TakeGroupOffline(&g, &err), 1);
    EXPECT_EQ(newestCode(err), 8006);
    EXPECT_EQ(groupState("db"), 2);
    UPM_disconnectProxy(0);
    sim.stop();
    EXPECT_EQ(sim.exitCode(), 0); // SIGTERM is a clean shutdown
    // Neither the group nor others may read the state file written by the simulator that just
    // stopped.
    EXPECT_EQ(QFile::permissions(sim.statePath()) & (QFile::ReadGroup | QFile::ReadOther), 0);
    // The harness removes any inherited ZR_ANY_USER, so only this start sets it. With it set, the
    // unknown user "nobody" is accepted.
    sim.start(scenario(), {}, {QStringLiteral("ZR_ANY_USER=1")});
    EXPECT_EQ(connectAs("127.0.0.1", sim.port(), "itest", "nobody").count, 0);
}

// A request from another protocol version, written byte by byte, and the error reply it earns.
TEST_F(SimTest, VersionMismatchIsAnsweredWithAnErrorRecord) {
    // No library connection is made here; the test writes the request on a raw TCP socket and
    // reads the reply bytes itself.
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
    // As the test checks the body: 6 leading bytes, then a NUL-terminated text in an 81-byte
    // field, then a 4-byte code at offset 87.
    const char* body = reply.constData() + 24;
    const unsigned char countAndKind[6] = {0, 1, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(body, countAndKind, 6), 0);
    EXPECT_STREQ(body + 6, "Version Mismatch between the Client and the Agent");
    const unsigned char code[4] = {0, 0, 0x32, 0xE7}; // 13031, after the 81-byte text
    EXPECT_EQ(memcmp(body + 6 + 81, code, 4), 0);
}

TEST_F(SimTest, StalledReplyHoldsItsBodyAfterTheHeader) {
    sim.start(scenario());
    // The stall is set through the control socket before the client connects, so it applies to
    // this test's only request.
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
    // The answer is not checked; the state read that follows shows the effect.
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
    // Pumps for 200 ms with a condition that never holds, so the library handles whatever the
    // malformed frames produced. groupState then proves the connection still answers.
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(groupState("db"), 2);

    // A storm pushes its state changes.
    g_msgs.clear();
    // After g_msgs is cleared, at least 300 state messages must arrive within pumpUntil's default
    // 8 seconds.
    ASSERT_EQ(sim.ctl("storm 300 1").rfind("OK", 0), 0u);
    EXPECT_TRUE(pumpUntil([] { return g_msgs.size() >= 300; }));

    // Dropping connections ends this one; a new one works.
    EXPECT_EQ(sim.ctl("drop").rfind("OK", 0), 0u);
    // The sleep gives the drop time to reach the client. groupState then returns -1 because its
    // list call fails.
    QThread::msleep(100);
    EXPECT_EQ(groupState("db"), -1);
    EXPECT_FALSE(UPM_isProxyConnected());
    ASSERT_EQ(connectAs("127.0.0.1", sim.port(), "itest", "admin").count, 0);

    // Killing the agent closes its connections and its listener; restarting reopens it.
    EXPECT_EQ(sim.ctl("kill n1").rfind("OK", 0), 0u);
    QThread::msleep(100);
    EXPECT_EQ(groupState("db"), -1);
    // Connecting to n1 must now fail, because its listener is closed until the restart below.
    EXPECT_NE(connectAs("127.0.0.1", sim.port(), "itest", "admin").count, 0);
    EXPECT_EQ(sim.ctl("restart n1").rfind("OK", 0), 0u);
    EXPECT_EQ(connectAs("127.0.0.1", sim.port(), "itest", "admin").count, 0);

    // The dump is the model.
    std::string dump = sim.ctl("dump");
    EXPECT_NE(dump.find("\"domain\": \"itest\""), std::string::npos);
    // An unknown command is answered with a line starting with ERROR.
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
    // No trace line arrives with the default mask, even though web's trace attribute is "on".
    EXPECT_TRUE(g_traces.empty());
    // Adding 16 to the mask is the only change before the off-line request, and trace lines must
    // then reach onTrace.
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
        // The text under test is passed straight to the call. A null report is treated as empty,
        // so the "syntax OK" checks then fail and do not crash.
        ASSERT_EQ(rum_VerifyRule(&id, 0, nullptr, c.text, 1, &report, &err), 0) << c.text;
        std::string r = report ? report : "";
        rc_free(report);
        // The two checks are independent: the second case must report both "syntax OK" and a
        // possible typo.
        EXPECT_EQ(r.find("syntax OK") != std::string::npos, c.ok) << r;
        EXPECT_EQ(r.find("Possible typo") != std::string::npos, c.typo) << r;
        EXPECT_EQ(r.find("/tmp"), std::string::npos) << "scratch path leaked: " << r;
    }
}

} // namespace

namespace {

QJsonObject demoScenario() {
    // DEMO_SCENARIO names the file. If it cannot be opened, an empty object is returned; if its
    // text is not valid JSON, QJsonDocument::fromJson gives an empty object as well.
    QFile f(QStringLiteral(DEMO_SCENARIO));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Every read request the console's windows send, against the demo domain: each answers, and every
// list has entries (a reply the client could not decode would fail the call).
TEST_F(SimTest, DemoDomainAnswersEveryReadRequest) {
    sim.start(demoScenario());
    ASSERT_EQ(connectAs("127.0.0.1", sim.port(), "demo", "admin").count, 0);
    rc_nodeID alpha{};
    strcpy(alpha.name, "alpha");
    rc_procClassID web{};
    strcpy(web.name, "web");
    rc_procID httpd{};
    httpd.procClass = web;
    strcpy(httpd.procName, "httpd");
    apm_applFolderID mainFolder{};
    strcpy(mainFolder.name, "main");
    rum_ruleFolderID availFolder{}, ruleFolder{};
    strcpy(availFolder.name, "Availability Rules");
    strcpy(ruleFolder.name, "main");
    struct Case {
        const char* what;
        std::function<int(zemError*, int32_t*)> call; // sets the count of a list, 1 for one record
    };
    // For single-record calls, n becomes 1 when a record came back and 0 otherwise, and the record
    // is freed.
    auto one = [](int rc, void* p, int32_t* n) {
        *n = p ? 1 : 0;
        if (p) rc_free(p);
        return rc;
    };
    // For list calls, n is the count the call reported. The returned array is freed whenever it is
    // non-null.
    auto many = [](int rc, void* p, int32_t count, int32_t* n) {
        *n = count;
        if (p) rc_free(p);
        return rc;
    };
    const Case cases[] = {
        {"nm_ListNodes", [&](zemError* e, int32_t* n) { nm_nodeSummary* p = nullptr; int32_t c = 0; int rc = nm_ListNodes(&c, &p, e); return many(rc, p, c, n); }},
        {"nm_GetNodeDef", [&](zemError* e, int32_t* n) { nm_nodeDef* p = nullptr; int rc = nm_GetNodeDef(&alpha, &p, e); return one(rc, p, n); }},
        {"nm_GetDomainInfo", [&](zemError* e, int32_t* n) { nm_domainInfo* p = nullptr; int rc = nm_GetDomainInfo(&p, e); return one(rc, p, n); }},
        {"nm_ListNodeRTs", [&](zemError* e, int32_t* n) { rc_nodeID* p = nullptr; nm_nodeRT* q = nullptr; int32_t c = 0; int rc = nm_ListNodeRTs(&c, &p, &q, e); return many(rc, p, c, n); }},
        {"fdm_GetFdDomainInfo isolation", [&](zemError* e, int32_t* n) { fdm_domainInfo* p = nullptr; int rc = fdm_GetFdDomainInfo(&p, e); *n = p ? p->isolationCount : 0; if (p) rc_free(p); return rc; }},
        {"fdm_ListNodeAddrs", [&](zemError* e, int32_t* n) { fdm_addrInfo* p = nullptr; int32_t c = 0; int rc = fdm_ListNodeAddrs(&alpha, &c, &p, e); return many(rc, p, c, n); }},
        {"cam_ListNodeAliases", [&](zemError* e, int32_t* n) { cam_aliasInfo* p = nullptr; int32_t c = 0; int rc = cam_ListNodeAliases(&c, &p, e); return many(rc, p, c, n); }},
        {"apm_ListProcClasses", [&](zemError* e, int32_t* n) { apm_procClassSummary* p = nullptr; int32_t c = 0; int rc = apm_ListProcClasses(&mainFolder, &c, &p, e); return many(rc, p, c, n); }},
        {"apm_ListProcs", [&](zemError* e, int32_t* n) { apm_procSummary* p = nullptr; int32_t c = 0; int rc = apm_ListProcs(&web, &c, &p, e); return many(rc, p, c, n); }},
        {"apm_GetProcDef", [&](zemError* e, int32_t* n) { apm_procDef* p = nullptr; int rc = apm_GetProcDef(&httpd, &p, e); return one(rc, p, n); }},
        {"apm_ListConfigs", [&](zemError* e, int32_t* n) { apm_configSummary* p = nullptr; int32_t c = 0; int rc = apm_ListConfigs(&httpd, &c, &p, e); return many(rc, p, c, n); }},
        {"apm_GetConfigDef", [&](zemError* e, int32_t* n) { apm_configID id{}; id.proc = httpd; strcpy(id.configName, "default"); apm_configDef* p = nullptr; int rc = apm_GetConfigDef(&id, &p, e); return one(rc, p, n); }},
        {"apm_ListUtilProcs", [&](zemError* e, int32_t* n) { apm_utilProcSummary* p = nullptr; int32_t c = 0; int rc = apm_ListUtilProcs(&mainFolder, &c, &p, e); return many(rc, p, c, n); }},
        {"apm_GetUtilProcDef", [&](zemError* e, int32_t* n) { apm_utilProcID id{}; strcpy(id.name, "backup_now"); apm_utilProcDef* p = nullptr; int rc = apm_GetUtilProcDef(&id, &p, e); return one(rc, p, n); }},
        {"apm_ListProcRTs", [&](zemError* e, int32_t* n) { rc_procID* p = nullptr; apm_procRT* q = nullptr; int32_t c = 0; int rc = apm_ListProcRTs(&web, &c, &p, &q, e); return many(rc, p, c, n); }},
        {"rum_ListRules availability", [&](zemError* e, int32_t* n) { rum_ruleSummary* p = nullptr; int32_t c = 0; int rc = rum_ListRules(&availFolder, &c, &p, e); return many(rc, p, c, n); }},
        {"rum_ListRules main", [&](zemError* e, int32_t* n) { rum_ruleSummary* p = nullptr; int32_t c = 0; int rc = rum_ListRules(&ruleFolder, &c, &p, e); return many(rc, p, c, n); }},
        {"rum_GetRuleDef", [&](zemError* e, int32_t* n) { rum_ruleID id{}; strcpy(id.name, "db"); rum_ruleDef* p = nullptr; int rc = rum_GetRuleDef(&id, &p, e); return one(rc, p, n); }},
        {"sam_ListMonitors", [&](zemError* e, int32_t* n) { sam_monitorSummary* p = nullptr; int32_t c = 0; int rc = sam_ListMonitors(&c, &p, e); return many(rc, p, c, n); }},
        {"sam_GetMonitorDef", [&](zemError* e, int32_t* n) { rc_monitorID id{}; strcpy(id.name, "disk_full"); sam_monitorDef* p = nullptr; int rc = sam_GetMonitorDef(&id, &p, e); return one(rc, p, n); }},
        {"sam_ListStateMonitors", [&](zemError* e, int32_t* n) { sam_stateMonitorSummary* p = nullptr; int32_t c = 0; int rc = sam_ListStateMonitors(&c, &p, e); return many(rc, p, c, n); }},
        {"sam_GetStateMonitorDef", [&](zemError* e, int32_t* n) { sam_stateMonID id{}; strcpy(id.name, "httpd_check"); sam_stateMonitorDef* p = nullptr; int rc = sam_GetStateMonitorDef(&id, &p, e); return one(rc, p, n); }},
        {"sam_ListSensors", [&](zemError* e, int32_t* n) { sam_sensorSummary* p = nullptr; int32_t c = 0; int rc = sam_ListSensors(&web, &c, &p, e); return many(rc, p, c, n); }},
        {"sam_ListActuators", [&](zemError* e, int32_t* n) { sam_actuatorSummary* p = nullptr; int32_t c = 0; int rc = sam_ListActuators(&web, &c, &p, e); return many(rc, p, c, n); }},
        {"sam_GetSensorValue", [&](zemError* e, int32_t* n) { sam_sensorID id{}; id.procClass = web; strcpy(id.name, "zr_ProcState"); sam_dataValue* p = nullptr; char* t = nullptr; int rc = sam_GetSensorValue(&httpd, &id, "", &p, &t, e); return one(rc, p, n); }},
        {"atm_ListObjAttrs", [&](zemError* e, int32_t* n) { atm_attrObjId id{}; id.kind = ATM_OBJ_NODE; id.node = alpha; rc_attrEntry* p = nullptr; int32_t c = 0; int rc = atm_ListObjAttrs(&id, &c, &p, e); return many(rc, p, c, n); }},
        {"ipm_ListIPs", [&](zemError* e, int32_t* n) { ipm_ipSummary* p = nullptr; int32_t c = 0; int rc = ipm_ListIPs(&c, &p, e); return many(rc, p, c, n); }},
        {"ipm_GetIP", [&](zemError* e, int32_t* n) { ipm_ipID id{}; strcpy(id.name, "web_vip"); ipm_ipDef* p = nullptr; int rc = ipm_GetIP(&id, &p, e); return one(rc, p, n); }},
        {"ipm_ListNICs", [&](zemError* e, int32_t* n) { ipm_nicDef* p = nullptr; int32_t c = 0; int rc = ipm_ListNICs(&c, &p, e); return many(rc, p, c, n); }},
        {"ipm_ListNicGroups", [&](zemError* e, int32_t* n) { ipm_nicGroupDef* p = nullptr; int32_t c = 0; int rc = ipm_ListNicGroups(&c, &p, e); return many(rc, p, c, n); }},
        {"dm_ListVolumeTypes", [&](zemError* e, int32_t* n) { dm_volumeTypeSummary* p = nullptr; int32_t c = 0; int rc = dm_ListVolumeTypes(&c, &p, e); return many(rc, p, c, n); }},
        {"dm_GetVolumeType", [&](zemError* e, int32_t* n) { dm_volumeTypeID id{}; strcpy(id.name, "UX_File_System"); dm_volumeTypeDef* p = nullptr; int rc = dm_GetVolumeType(&id, &p, e); return one(rc, p, n); }},
        {"dm_ListDataSources", [&](zemError* e, int32_t* n) { dm_sourceSummary* p = nullptr; int32_t c = 0; int rc = dm_ListDataSources(&c, &p, e); return many(rc, p, c, n); }},
        {"dm_GetDataSource", [&](zemError* e, int32_t* n) { dm_sourceID id{}; strcpy(id.name, "webdata"); dm_sourceDef* p = nullptr; int rc = dm_GetDataSource(&id, &p, e); return one(rc, p, n); }},
        {"em_GetDowntimeEvents", [&](zemError* e, int32_t* n) { rc_resourceID id{}; id.type = 2; strcpy(id.name, "web"); int32_t st = 0, c = 0; em_downtimeEvent* p = nullptr; int rc = em_GetDowntimeEvents(&id, 0, 0, &st, &c, &p, e); return many(rc, p, c, n); }},
        {"adm_GetNodeUpTimeStats", [&](zemError* e, int32_t* n) { adm_nodeUpTimeStats* p = nullptr; int rc = adm_GetNodeUpTimeStats(&alpha, &p, e); return one(rc, p, n); }},
        {"adm_GetDomainUpTime", [&](zemError* e, int32_t* n) { int32_t t = 0; int rc = adm_GetDomainUpTime(&t, e); *n = t > 0; return rc; }},
        {"adm_GetTraceInfo", [&](zemError* e, int32_t* n) { adm_componentDef* p = nullptr; adm_traceInfoDef* q = nullptr; int32_t c = 0; int rc = adm_GetTraceInfo(&alpha, &c, &p, &q, e); return many(rc, p, c, n); }},
        {"adm_listAgents", [&](zemError* e, int32_t* n) { adm_agentSummary* p = nullptr; int32_t c = 0; int rc = adm_listAgents(&c, &p, e); return many(rc, p, c, n); }},
        {"sec_ListUsers", [&](zemError* e, int32_t* n) { sec_userSummary* p = nullptr; int32_t c = 0; int rc = sec_ListUsers(&c, &p, e); return many(rc, p, c, n); }},
        {"UPM_getLocalConnectedUserInfo", [&](zemError* e, int32_t* n) { UPM_connectedUserInfo* p = nullptr; int c = 0; int rc = UPM_getLocalConnectedUserInfo(&c, &p, e); return many(rc, p, c, n); }},
        {"UPM_getAgentTraceRing", [&](zemError* e, int32_t* n) { adm_traceElement** p = nullptr; int c = 0; int rc = UPM_getAgentTraceRing(&c, &p, e); return many(rc, p, c, n); }},
    };
    // EXPECT and not ASSERT, so every case runs and each failing call is reported by name. A case
    // passes only if its call returns 0 and n is positive.
    for (const Case& c : cases) {
        zemError err{};
        int32_t n = 0;
        EXPECT_EQ(c.call(&err, &n), 0) << c.what << ": " << err.entries[0].text;
        EXPECT_GT(n, 0) << c.what;
    }
}

// A scenario's failure-detection paths are listed as written (multicast without a destination)
// until the console defines the node's paths; then those are.
TEST_F(SimTest, ScenarioPathsListedUntilTheConsoleDefinesOthers) {
    QJsonObject s = scenario();
    s.insert("fdmaddrs", QJsonArray{obj({{"node", "n1"},
                                         {"paths", lists({{1, "10.0.1.1"}, {3, "10.0.0.1", "10.0.0.2"}})}})});
    sim.start(s);
    // Through n2's agent: defining n1's paths restarts n1's.
    ASSERT_EQ(connectAs("127.0.0.2", sim.port(), "itest", "admin").count, 0);
    rc_nodeID n1{};
    strcpy(n1.name, "n1");
    // Formats each listed path as "netType addr addr2", so both listings can be compared as whole
    // vectors.
    auto list = [&] {
        std::vector<std::string> out;
        zemError err{};
        fdm_addrInfo* p = nullptr;
        int32_t c = 0;
        EXPECT_EQ(fdm_ListNodeAddrs(&n1, &c, &p, &err), 0);
        for (int32_t i = 0; i < c; i++)
            out.push_back(std::to_string(p[i].netType) + " " + p[i].addr.addr + " " + p[i].addr2.addr);
        if (p) rc_free(p);
        return out;
    };
    EXPECT_EQ(list(), (std::vector<std::string>{"1 10.0.1.1 0.0.0.0", "3 10.0.0.1 10.0.0.2"}));

    fdm_addrInfo one{};
    one.netType = FDM_NET_ISOLATION;
    strcpy(one.addr.addr, "127.0.0.1"); // the node's own address, as its agent checks
    strcpy(one.addr2.addr, "0.0.0.0");
    zemError err{};
    // After one path is defined for n1, only that path is listed; both scenario paths are gone.
    ASSERT_EQ(fdm_DefineNodeAddrs(&n1, 1, &one, 1, &err), 0) << err.entries[0].text;
    EXPECT_EQ(list(), (std::vector<std::string>{"4 127.0.0.1 0.0.0.0"}));
}

// A definition comes back exactly as it was sent, fields the simulator does not interpret included.
TEST_F(SimTest, DefinitionRoundTripsUnchanged) {
    startAndConnect();
    apm_configID id{};
    strcpy(id.proc.procClass.name, "web");
    strcpy(id.proc.procName, "httpd");
    strcpy(id.configName, "tuned");
    apm_configDef def{};
    strcpy(def.userName, "www");
    strcpy(def.workDir, "/srv/www");
    char start[] = "/usr/sbin/httpd -k start";
    def.startTarget.type = 2;
    // startTarget.str points into the local array start, which stays alive for the whole test,
    // including the comparison after reading back.
    def.startTarget.str = start;
    rc_nodeID nodes[2] = {};
    strcpy(nodes[0].name, "n2");
    strcpy(nodes[1].name, "n1");
    def.scope.kind = 0;
    def.scope.count = 2;
    def.scope.nodes = nodes;
    def.autoRestart = 1;
    // text257a, value3, stateMons[1] and stopFlags are among the fields the read-back below checks
    // for unchanged values.
    strcpy(def.text257a, "opaque text the agent keeps");
    def.value3 = 77;
    strcpy(def.stateMons[1].name, "watcher");
    def.stopFlags = 2;
    zemError err{};
    ASSERT_EQ(apm_CreateConfig(&id, &def, &err), 0) << err.entries[0].text;
    // Creating the same configuration a second time returns 1 with code 10000.
    EXPECT_EQ(apm_CreateConfig(&id, &def, &err), 1);
    EXPECT_EQ(newestCode(err), 10000);
    apm_configDef* got = nullptr;
    ASSERT_EQ(apm_GetConfigDef(&id, &got, &err), 0);
    EXPECT_STREQ(got->userName, "www");
    EXPECT_STREQ(got->workDir, "/srv/www");
    EXPECT_STREQ(got->startTarget.str, start);
    ASSERT_EQ(got->scope.count, 2);
    EXPECT_STREQ(got->scope.nodes[0].name, "n2");
    EXPECT_STREQ(got->text257a, "opaque text the agent keeps");
    EXPECT_EQ(got->value3, 77);
    EXPECT_STREQ(got->stateMons[1].name, "watcher");
    EXPECT_EQ(got->stopFlags, 2);
    rc_free(got);

    // The new name avoids the duplicate error, so the only difference left is the unknown node
    // "nowhere" in the scope, which earns code 10014.
    strcpy(nodes[1].name, "nowhere");
    strcpy(id.configName, "broken");
    EXPECT_EQ(apm_CreateConfig(&id, &def, &err), 1);
    EXPECT_EQ(newestCode(err), 10014);
}

} // namespace

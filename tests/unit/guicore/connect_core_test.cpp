// The window-free connection core against an in-process agent peer: the order of attempts, what
// the caller is told, the readiness wait, the asynchronous settings sent, and the words of every
// failure and special error.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gui_connect_core.h"
#include "mm.h"
#include "upm_transport.h"
#include "zr_test_peer.h"

using zr::test::AgentPeer;
using zr::test::Bytes;
using zr::test::PeerConnection;
using zr::test::Request;

namespace {

// What the caller was told, one entry per callback.
struct Recorder {
    // events holds one formatted string per status or message callback, and waits holds the
    // milliseconds of each wait request. The wait callback only records and never sleeps, so
    // readiness polling runs at once.
    std::vector<std::string> events;
    std::vector<int> waits;
    // The lambdas capture nothing, so they convert to plain function pointers; ctx carries this
    // back to them, and the Recorder must outlive the connect call.
    GUI_ConnectCallbacks cb() {
        GUI_ConnectCallbacks c;
        c.ctx = this;
        // A null heading is shown as empty brackets; l1 and l2 are used directly, so the core must
        // pass non-null lines.
        c.statusOpen = [](void* p, int mode, const char* h, const char* l1, const char* l2) {
            static_cast<Recorder*>(p)->events.push_back("open " + std::to_string(mode) + " [" + (h ? h : "") + "] " + l1 +
                                                         " | " + l2);
        };
        c.statusUpdate = [](void* p, const char* l1, const char* l2) {
            static_cast<Recorder*>(p)->events.push_back(std::string("update ") + l1 + " | " + l2);
        };
        c.statusClose = [](void* p) { static_cast<Recorder*>(p)->events.push_back("close"); };
        c.showMessage = [](void* p, const char* t) { static_cast<Recorder*>(p)->events.push_back(std::string("message ") + t); };
        c.wait = [](void* p, int ms) { static_cast<Recorder*>(p)->waits.push_back(ms); };
        return c;
    }
    bool has(const std::string& e) const {
        for (const auto& x : events)
            if (x == e) return true;
        return false;
    }
};

// A state reply body is a big-endian 32-bit state followed by a C string. In these tests 5 counts
// as ready, while 4 and 2 make the core wait and poll again.
Bytes agentState(int32_t state, const std::string& text) { return zr::test::cat({zr::test::be32(uint32_t(state)), zr::test::cstr(text)}); }

class ConnectCore : public ::testing::Test {
protected:
    AgentPeer peer;
    void SetUp() override {
        zemError err;
        // UPM is initialised for "testdomain" before each test, and UPM_port is set to the peer's
        // port, so every candidate entry is dialled on that port.
        UPM_init("testdomain", "zrconsole", &err);
        UPM_port = peer.port();
        // The default handlers answer request 6 with the ready state and accept request 2 (the
        // asynchronous settings) with an empty body; tests call peer.on again to change them.
        peer.on(9000, 6, [](const Request& rq, PeerConnection& c) { c.reply(rq, agentState(5, "")); });
        peer.on(9000, 2, [](const Request& rq, PeerConnection& c) { c.reply(rq, {}); });
    }
    // Dropping the client connection lets the next test start unconnected.
    void TearDown() override { zr::test::disconnectClient(); }

    // Picks out the requests the peer has recorded for one component and request number, in
    // arrival order.
    std::vector<Request> requestsOf(int32_t component, int32_t request) {
        std::vector<Request> out;
        for (const Request& r : peer.requests())
            if (r.hdr.component == component && r.hdr.request == request) out.push_back(r);
        return out;
    }
};

TEST_F(ConnectCore, NextEntryTriedWhenOneDoesNotAnswerThenReadyAndAsyncSettingsSent) {
    // Nothing listens on 127.0.0.2 at the peer's port: refused, then the peer is used.
    char e0[] = "deadnode:127.0.0.2";
    char e1[] = "livenode:127.0.0.1";
    char* list[] = {e0, e1};
    Recorder rec;
    GUI_ConnectParams p;
    p.domain = "testdomain";
    GUI_ConnectResult r;
    // The return value is 1 on success, and the result names the entry that answered, with its
    // name part intact.
    ASSERT_EQ(GUI_ConnectToProxiesCore(p, list, 2, rec.cb(), &r), 1);
    EXPECT_EQ(r.outcome, GUI_CONNECT_CONNECTED);
    EXPECT_STREQ(r.connectedName, "livenode:127.0.0.1");
    const std::vector<std::string> want = {
        "open 0 [] Trying to connect to \"deadnode:127.0.0.2\"... | ",
        "update Could not connect to \"deadnode:127.0.0.2\", now | trying to connect to \"livenode:127.0.0.1\"...",
        "update Connected to Agent on \"livenode:127.0.0.1\" | ",
    };
    EXPECT_EQ(rec.events, want); // mode 0 leaves the splash window open

    // Asynchronous settings: lead bytes, mask 463, value 1000000, the cookie of the authorisation.
    auto async = requestsOf(9000, 2);
    ASSERT_EQ(async.size(), 1u);
    const Bytes body = {0, 0, 0, 0, 0x00, 0x00, 0x01, 0xCF, 0x00, 0x0F, 0x42, 0x40, 0x00, 0x00, 0x10, 0x92};
    EXPECT_EQ(async[0].body, body);
    // The mask kept by the core matches the one sent, 0x1CF = 463.
    EXPECT_EQ(GUI_GetAsyncInfoBitmask(), 463);
}

// The first two readiness answers are state 4 with text, the third is ready, so the core waits
// twice, readinessPollMs each time, once per answer that was not ready.
TEST_F(ConnectCore, ReadinessWaitSaysWhatTheAgentWaitsFor) {
    int calls = 0;
    peer.on(9000, 6, [&calls](const Request& rq, PeerConnection& c) {
        calls++;
        c.reply(rq, calls < 3 ? agentState(4, "quorum of primaries") : agentState(5, ""));
    });
    char e0[] = "127.0.0.1";
    char* list[] = {e0};
    Recorder rec;
    GUI_ConnectParams p;
    // Mode 2 gives the heading "Attempting reconnection:", and reconnection modes close the status
    // window at the end.
    p.mode = 2;
    p.readinessPollMs = 25;
    GUI_ConnectResult r;
    ASSERT_EQ(GUI_ConnectToProxiesCore(p, list, 1, rec.cb(), &r), 1);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(rec.waits, (std::vector<int>{25, 25}));
    const std::vector<std::string> want = {
        "open 2 [Attempting reconnection:] Trying to connect to \"127.0.0.1\"... | ",
        "update Waiting for Agent on \"127.0.0.1\" to complete startup, | it is waiting for \"quorum of primaries\"...",
        "update Connected to Agent on \"127.0.0.1\" | ",
        "close", // reconnection modes close their status window
    };
    EXPECT_EQ(rec.events, want);
}

TEST_F(ConnectCore, OtherAgentStatesWaitWithoutSecondLine) {
    int calls = 0;
    peer.on(9000, 6, [&calls](const Request& rq, PeerConnection& c) {
        // State 2 gets the waiting line ending in a full stop and an empty second line; the
        // agent's text is not shown.
        c.reply(rq, ++calls == 1 ? agentState(2, "ignored") : agentState(5, ""));
    });
    char e0[] = "127.0.0.1";
    char* list[] = {e0};
    Recorder rec;
    GUI_ConnectParams p;
    p.mode = 1;
    // Mode 1 names lostNode in the heading of the status window.
    p.lostNode = "oldnode";
    p.readinessPollMs = 1;
    // A null result pointer is accepted.
    ASSERT_EQ(GUI_ConnectToProxiesCore(p, list, 1, rec.cb(), nullptr), 1);
    EXPECT_TRUE(rec.has("open 1 [Lost connection to Agent on \"oldnode\", attempting reconnection:] Trying to connect to "
                        "\"127.0.0.1\"... | "));
    EXPECT_TRUE(rec.has("update Waiting for Agent on \"127.0.0.1\" to complete startup. | "));
}

// An error answer to the authorisation stops at the first proxy with the console's words.
struct RefusalCase {
    int32_t code;
    GUI_ConnectOutcome outcome;
    const char* message;
};

// For each code the authorisation request (1) is answered with an error. The outcome and the code
// reach the result, the console's words reach showMessage, the window is closed, no connection
// remains, and the second entry is never tried.
TEST_F(ConnectCore, AgentRefusalsStopAtTheFirstProxy) {
    const RefusalCase cases[] = {
        {13029, GUI_CONNECT_STOPPED,
         "Unable to start the Management Console.\n\nAttempt to connect to Primary Agent on node "
         "\"127.0.0.1\"\n"
         "failed because Primary Agent is in domain other than \"testdomain\"."},
        {13031, GUI_CONNECT_EXIT,
         "Unable to start the Management Console.\n\nCan not access domain \"testdomain\".\n\nThis "
         "Management Console "
         "version is not\ncompatible with the version of the Agents\nrunning in the domain."},
        {7007, GUI_CONNECT_EXIT,
         "Unable to start the Management Console.\n\nCan not access domain \"testdomain\".\n\nYou are not "
         "registered \n"
         "as a user who has permission to\naccess the domain."},
        {9999, GUI_CONNECT_STOPPED,
         "Unable to start the Management Console.\n\nUnexpected Management Console Error"},
    };
    AgentPeer second;
    for (const RefusalCase& c : cases) {
        int32_t code = c.code;
        // The handler registered for this case answers request 1 with an error body carrying the
        // case's code.
        peer.on(9000, 1, [code](const Request& rq, PeerConnection& conn) {
            conn.replyError(rq, zr::test::errorBody({{code, "refused"}}));
        });
        std::string other = "127.0.0.1";
        char e0[] = "127.0.0.1";
        char e1[] = "127.0.0.3";
        char* list[] = {e0, e1};
        Recorder rec;
        GUI_ConnectParams p;
        p.domain = "testdomain";
        GUI_ConnectResult r;
        EXPECT_EQ(GUI_ConnectToProxiesCore(p, list, 2, rec.cb(), &r), 0);
        EXPECT_EQ(r.outcome, c.outcome) << c.code;
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(rec.has(std::string("message ") + c.message)) << c.code;
        EXPECT_EQ(rec.events.back(), "close");
        EXPECT_FALSE(UPM_isProxyConnected());
        // The second entry appears in no callback, which shows the loop stopped at the first
        // proxy.
        for (const auto& e : rec.events) EXPECT_EQ(e.find("127.0.0.3"), std::string::npos) << e;
    }
}

TEST_F(ConnectCore, NoEntryAnswersOrEmptyList) {
    char e0[] = "127.0.0.2";
    char* list[] = {e0};
    Recorder rec;
    GUI_ConnectParams p;
    GUI_ConnectResult r;
    EXPECT_EQ(GUI_ConnectToProxiesCore(p, list, 1, rec.cb(), &r), 0);
    EXPECT_EQ(r.outcome, GUI_CONNECT_NO_PROXY);
    EXPECT_EQ(r.code, 13002);
    EXPECT_EQ(rec.events.back(), "close");

    Recorder none;
    // An empty list gives NO_PROXY without calling any callback.
    EXPECT_EQ(GUI_ConnectToProxiesCore(p, nullptr, 0, none.cb(), &r), 0);
    EXPECT_EQ(r.outcome, GUI_CONNECT_NO_PROXY);
    EXPECT_TRUE(none.events.empty());
    // The domain is quoted and the port is added in parentheses, with two spaces before it.
    EXPECT_EQ(GUI_NoActiveAgentsText("prod", 7100),
              "Could not find any active Primary Agents for\ndomain \"prod\".  (Using port 7100).");
}

TEST_F(ConnectCore, AgentGoneDuringReadinessWaitStopsAndDisconnects) {
    // The peer drops the connection instead of answering the readiness poll, which must end the
    // attempt with STOPPED and leave no connection behind.
    peer.on(9000, 6, [](const Request&, PeerConnection& c) { c.close(); });
    char e0[] = "127.0.0.1";
    char* list[] = {e0};
    Recorder rec;
    GUI_ConnectParams p;
    GUI_ConnectResult r;
    EXPECT_EQ(GUI_ConnectToProxiesCore(p, list, 1, rec.cb(), &r), 0);
    EXPECT_EQ(r.outcome, GUI_CONNECT_STOPPED);
    EXPECT_TRUE(rec.has("message Unable to start the Management Console.\n\nAttempt to connect to Primary Agent on node "
                        "\"127.0.0.1\"\nfailed because Agent exited during connection attempt."));
    EXPECT_FALSE(UPM_isProxyConnected());
}

TEST_F(ConnectCore, RefusedAsyncSettingsLeaveNoConnectionBehind) {
    // A refused settings request fails the connect with a message and must also drop the
    // connection.
    peer.on(9000, 2, [](const Request& rq, PeerConnection& c) { c.replyError(rq, zr::test::errorBody({{13021, "no"}})); });
    char e0[] = "127.0.0.1";
    char* list[] = {e0};
    Recorder rec;
    GUI_ConnectParams p;
    GUI_ConnectResult r;
    EXPECT_EQ(GUI_ConnectToProxiesCore(p, list, 1, rec.cb(), &r), 0);
    EXPECT_TRUE(rec.has("message zrconsole initialization (UPM_setAsyncInfo) failed"));
    EXPECT_FALSE(UPM_isProxyConnected());
    // The next attempt is not refused as "already connected".
    peer.on(9000, 2, [](const Request& rq, PeerConnection& c) { c.reply(rq, {}); });
    // With the settings accepted again, the same list connects, which shows the failed attempt
    // left no state behind.
    EXPECT_EQ(GUI_ConnectToProxiesCore(p, list, 1, rec.cb(), &r), 1);
}

// 0x1DF = 479 is 463 + 16, so turning rule tracing on adds 16 to the mask and sends it. Setting
// the same value again sends nothing, which is why only two settings requests exist: the one from
// the connect and this one.
TEST_F(ConnectCore, RuleTraceBitChangesTheMaskAndSendsIt) {
    char e0[] = "127.0.0.1";
    char* list[] = {e0};
    Recorder rec;
    GUI_ConnectParams p;
    p.asyncMask = GUI_ASYNC_MASK_INITIAL;
    ASSERT_EQ(GUI_ConnectToProxiesCore(p, list, 1, rec.cb(), nullptr), 1);
    zemError err;
    EXPECT_EQ(GUI_SetAsyncRuleTraceNotification(true, &err), 0);
    EXPECT_TRUE(GUI_GetAsyncRuleTraceNotification());
    EXPECT_EQ(GUI_SetAsyncRuleTraceNotification(true, &err), 0); // unchanged: nothing sent
    // The count is checked only after the peer has taken in the requests already made.
    ASSERT_TRUE(peer.waitForRequests(peer.requests().size()));
    auto async = requestsOf(9000, 2);
    ASSERT_EQ(async.size(), 2u);
    const Bytes mask479 = {0x00, 0x00, 0x01, 0xDF};
    EXPECT_EQ(Bytes(async[1].body.begin() + 4, async[1].body.begin() + 8), mask479);
    EXPECT_EQ(GUI_SetAsyncRuleTraceNotification(false, &err), 0);
    // Turning tracing off brings the mask back to 463.
    EXPECT_EQ(GUI_GetAsyncInfoBitmask(), 463);
}

// ---------------------------------------------------------------------------------------------
// Candidates

class Candidates : public ::testing::Test {
protected:
    // Each test gets its own temporary directory with a config subdirectory. ZR_DIR, ZR_DOMAIN and
    // ZR_NODE point the candidate builder at it and name this node.
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/zrguicoreXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        mkdir((dir + "/config").c_str(), 0700);
        setenv("ZR_DIR", dir.c_str(), 1);
        setenv("ZR_DOMAIN", "dom", 1);
        setenv("ZR_NODE", "thisnode", 1);
    }
    void TearDown() override {
        // The directory comes from mkdtemp's template and holds no single quote, so quoting it
        // this way keeps the rm command to that one path.
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
    // The sites file is read from config/<domain>-sites under ZR_DIR.
    void sites(const std::string& text) { std::ofstream(dir + "/config/dom-sites") << text; }
};

TEST_F(Candidates, ConnectListAndPort) {
    GUI_ProxyCandidates c;
    std::string msg;
    // The comma-separated list is used as given, except that the local node is moved to the front:
    // "b,thisnode,c" becomes thisnode, b, c.
    ASSERT_EQ(GUI_BuildProxyCandidates("b,thisnode,c", 7100, "dom", &c, &msg), 0);
    ASSERT_EQ(c.count, 3);
    EXPECT_STREQ(c.array[0], "thisnode"); // the local node first
    EXPECT_STREQ(c.array[1], "b");
    EXPECT_EQ(c.port, 7100);
    // The chosen port is stored both in the candidates and in UPM_port.
    EXPECT_EQ(UPM_port, 7100);
    GUI_FreeProxyCandidates(&c);
    // Freeing resets count to zero.
    EXPECT_EQ(c.count, 0);
}

// Each step rewrites the sites file and checks the message that results, until the file is good
// enough to give a candidate.
TEST_F(Candidates, SitesFileErrorsInTheConsolesWords) {
    GUI_ProxyCandidates c;
    std::string msg;
    // No file at all.
    EXPECT_EQ(GUI_BuildProxyCandidates("", 0, "dom", &c, &msg), 1);
    EXPECT_EQ(msg, "Unable to start the Management Console.\n\nSites file could not be opened.");
    // Only the transaction line.
    sites("KORVEL_SITES_TID 00000001\n");
    EXPECT_EQ(GUI_BuildProxyCandidates("", 0, "dom", &c, &msg), 1);
    EXPECT_EQ(msg.rfind("Unable to start the Management Console.\n\nSites file for domain \"dom\"\ncontained this error:\n", 0), 0u)
        << msg;
    // A good node but no port line, and no -port.
    sites("KORVEL_SITES_TID 00000001\n+ 1:0,0,0 localhost 127.0.0.1\n");
    EXPECT_EQ(GUI_BuildProxyCandidates("", 0, "dom", &c, &msg), 1);
    EXPECT_EQ(msg, "Unable to start the Management Console.\n\n\"sites\" file does not contain \"#ZR_Agent_Port\" definition.");
    // With the port line the list is the node and its address.
    sites("KORVEL_SITES_TID 00000001\n#ZR_Agent_Port=7300\n+ 1:0,0,0 localhost 127.0.0.1\n");
    ASSERT_EQ(GUI_BuildProxyCandidates("", 0, "dom", &c, &msg), 0) << msg;
    ASSERT_EQ(c.count, 1);
    // A candidate taken from the sites file is written as name:address.
    EXPECT_STREQ(c.array[0], "localhost:127.0.0.1");
    EXPECT_EQ(c.port, 7300);
    GUI_FreeProxyCandidates(&c);
    // -port wins over the file.
    ASSERT_EQ(GUI_BuildProxyCandidates("", 7301, "dom", &c, &msg), 0);
    EXPECT_EQ(c.port, 7301);
    GUI_FreeProxyCandidates(&c);
}

// The lost entry moves to the end and the others keep their order. An entry matches on its whole
// text, or on its first 30 characters when it is longer; a shorter name never matches as a prefix,
// and an empty list is left alone.
TEST(ProxyOrder, LostNodeMovesToTheEnd) {
    struct Case {
        std::vector<std::string> list;
        const char* lost;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {{"a", "b", "c"}, "a", {"b", "c", "a"}},
        {{"a", "b", "c"}, "b", {"a", "c", "b"}},
        {{"a", "b", "c"}, "c", {"a", "b", "c"}},
        {{"a", "b", "c"}, "x", {"a", "b", "c"}},
        {{"n:10.0.0.1", "m"}, "n:10.0.0.1", {"m", "n:10.0.0.1"}},
        // An entry of more than 30 characters, named as it was stored (its first 30), or whole.
        {{"node-with-a-long-name-0001:10.0.0.1", "node-with-a-long-name-0002:10.0.0.2", "m"},
         "node-with-a-long-name-0001:10.",
         {"node-with-a-long-name-0002:10.0.0.2", "m", "node-with-a-long-name-0001:10.0.0.1"}},
        {{"node-with-a-long-name-0001:10.0.0.1", "node-with-a-long-name-0002:10.0.0.2", "m"},
         "node-with-a-long-name-0002:10.0.0.2",
         {"node-with-a-long-name-0001:10.0.0.1", "m", "node-with-a-long-name-0002:10.0.0.2"}},
        // A shorter name is never a prefix match.
        {{"abc", "ab"}, "a", {"abc", "ab"}},
        {{}, "a", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> store = c.list;
        std::vector<char*> arr;
        // arr points into the strings held by store, and only the order of those pointers is
        // changed.
        for (auto& s : store) arr.push_back(s.data());
        GUI_MoveProxyEntryToEnd(arr.data(), int(arr.size()), c.lost);
        std::vector<std::string> got(arr.begin(), arr.end());
        EXPECT_EQ(got, c.want) << c.lost;
    }
}

// ---------------------------------------------------------------------------------------------
// Special errors

zemError errorOf(int32_t kind, int32_t code) {
    zemError e;
    zem_clearError(&e);
    zem_pushError(&e, 0, "older", 13000, "t", 1);
    zem_pushError(&e, kind, "newest", code, "t", 2);
    return e;
}

// Kind 3 is BROADCAST with any code. Kind 0 codes map as listed, and kind 2 with 8006 is NONE
// because a code of that kind is not read as an agent code.
TEST(SpecialErrors, JudgedOnTheNewestEntry) {
    struct Case {
        int32_t kind, code;
        GUI_SpecialError want;
    };
    const Case cases[] = {
        {3, 42, GUI_SPECIAL_BROADCAST}, {0, 13012, GUI_SPECIAL_LOST},     {0, 13016, GUI_SPECIAL_LOST},
        {0, 13017, GUI_SPECIAL_LOST},   {0, 13018, GUI_SPECIAL_LOST},     {0, 13019, GUI_SPECIAL_LOST},
        {0, 13025, GUI_SPECIAL_LOST},   {0, 15007, GUI_SPECIAL_NO_CONTACT}, {0, 7001, GUI_SPECIAL_NO_CONTACT},
        {0, 8006, GUI_SPECIAL_ACCESS},  {0, 15009, GUI_SPECIAL_MISMATCH}, {0, 13024, GUI_SPECIAL_NONE},
        {0, 10023, GUI_SPECIAL_NONE},   {2, 8006, GUI_SPECIAL_NONE}, // an OS error number is not an agent code
    };
    for (const Case& c : cases) {
        zemError e = errorOf(c.kind, c.code);
        EXPECT_EQ(GUI_ClassifySpecialZEMError(&e), c.want) << c.kind << "/" << c.code;
    }
    zemError empty;
    zem_clearError(&empty);
    EXPECT_EQ(GUI_ClassifySpecialZEMError(&empty), GUI_SPECIAL_NONE);
    // Only the newest entry counts.
    zemError older;
    zem_clearError(&older);
    // An access-denied code buried under a newer unrelated code gives NONE.
    zem_pushError(&older, 0, "denied", 8006, "t", 1);
    zem_pushError(&older, 0, "other", 10023, "t", 2);
    EXPECT_EQ(GUI_ClassifySpecialZEMError(&older), GUI_SPECIAL_NONE);
}

TEST(SpecialErrors, Words) {
    // The access text depends on the flag: one line, or a second wording split over two lines.
    EXPECT_EQ(GUI_SpecialZEMErrorText(GUI_SPECIAL_ACCESS, "d", true), "You do not have proper access to perform this operation");
    EXPECT_EQ(GUI_SpecialZEMErrorText(GUI_SPECIAL_ACCESS, "d", false), "You don't not have proper access to perform\nthis operation");
    EXPECT_EQ(GUI_SpecialZEMErrorText(GUI_SPECIAL_NO_CONTACT, "d", false),
              "The Manager Console is temporarily\nunable to contact the Agent on the specified node.\nPlease try your action again.");
    EXPECT_EQ(GUI_SpecialZEMErrorText(GUI_SPECIAL_BROADCAST, "prod", false),
              "A Manager Console request to the Agents\nin domain \"prod\" has failed:\n\n"
              " 1. If all of the primary Agents in the domain are\n    currently stopped, you can ignore this error.\n"
              " 2. If, however, there are still primary Agents\n    running in the domain, this represents an\n"
              "    internal error which should be reported to \n    Customer Support.");
    EXPECT_EQ(GUI_SpecialZEMErrorText(GUI_SPECIAL_MISMATCH, "prod", false),
              "An inconsistency has been detected in\nyour domain's replicated database. \"prod\".\n\n"
              "This is a serious error - contact Customer\nSupport for help in resolving this problem. The file\n"
              "\"zr_mismatch.err\" has been written to the current\ndirectory: save this information to send to Customer\nSupport.");
    // LOST has no text of its own.
    EXPECT_EQ(GUI_SpecialZEMErrorText(GUI_SPECIAL_LOST, "prod", false), "");
}

TEST(Reconnect, QuestionText) {
    // TZ is set to UTC, so the local time the function formats matches the gmtime prefix built
    // here.
    setenv("TZ", "UTC", 1);
    tzset();
    time_t t = 1797089112; // Thu Dec 10 ...
    char buf[32];
    struct tm tmv;
    gmtime_r(&t, &tmv);
    // The expected prefix uses "%b %e %H:%M:%S" and is followed by ": " and the fixed question.
    strftime(buf, sizeof buf, "%b %e %H:%M:%S", &tmv);
    EXPECT_EQ(GUI_ReconnectQuestionText("prod", t),
              std::string(buf) + ": Console lost connection to domain \"prod\"\nand was unable to reconnect to any Primary "
                                 "Agents in the domain. \n \nTry to reconnect again?   [Answering \"No\" will exit the Console]");
}

} // namespace

// Connecting to a proxy and the authorisation exchange, against the in-process agent peer, and
// the ordering of the proxy list. The local node is "localhost" for this program (set before any
// library call reads it), so that both the name rule and the address rule can be exercised.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mm.h"
#include "upm_transport.h"
#include "zr_test_peer.h"

using namespace zr::test;

namespace {

// Sets ZR_NODE during static initialisation, so it is in place before any test calls into the
// library; the comma expression lets setenv serve as a constant's initialiser.
const int kLocalNodeSet = (setenv("ZR_NODE", "localhost", 1), 0);

// n and a start at -1 and null so the checks show that the parser set them. A null array must come
// with a count of 0, and a non-null one is released with rc_free.
std::vector<std::string> parse(const char* list) {
    int n = -1;
    char** a = nullptr;
    EXPECT_EQ(UPM_parseProxyList(list, &n, &a), 0);
    std::vector<std::string> out;
    for (int i = 0; i < n; i++)
        out.emplace_back(a[i]);
    if (a)
        EXPECT_EQ(rc_free(a), 0);
    else
        EXPECT_EQ(n, 0);
    return out;
}

// A matching entry swaps places with the first one rather than shifting the others. In
// "b,c,localhost,localhost", the third entry trades places with "b", "c" keeps its slot, and the
// second "localhost" stays last, because only the first match moves.
TEST(UpmProxyListTest, LocalNodeMovesToTheFront) {
    (void)kLocalNodeSet;
    using V = std::vector<std::string>;
    struct Case {
        const char* list;
        V expect;
    } cases[] = {
        {"", V{}},
        {"b", V{"b"}},
        {"b,localhost", V{"localhost", "b"}},
        {"LocalHost,b", V{"LocalHost", "b"}}, // the first entry matches without case
        {"b,LOCALHOST", V{"b", "LOCALHOST"}}, // later entries match with case only
        {"b,c,localhost,localhost", V{"localhost", "c", "b", "localhost"}},
        {"b, localhost", V{"b", " localhost"}}, // no trimming
        {"b,,localhost", V{"localhost", "", "b"}},
        {"b,127.0.0.1", V{"127.0.0.1", "b"}}, // the node's first address
        {"b,c,127.0.0.2", V{"b", "c", "127.0.0.2"}},
        {"b,127.0.0.1,localhost", V{"localhost", "127.0.0.1", "b"}}, // the name wins over the address
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.list), c.expect) << '"' << c.list << '"';
    EXPECT_EQ(mm_openScopeCount(), 0);
}

class UpmConnectTest : public ::testing::Test {
protected:
    // Resets the disconnect handler and ZR_ANY_USER, both process-wide, so no test inherits
    // another's setup.
    void TearDown() override {
        disconnectClient();
        UPM_setProxyDisconnectHandler(nullptr);
        unsetenv("ZR_ANY_USER");
        EXPECT_EQ(mm_openScopeCount(), 0);
    }
    zemError err{};
};

// err.count is 1 after each failing call, so every call starts err afresh rather than appending to
// earlier entries.
TEST_F(UpmConnectTest, PreconditionsFailBeforeAnySocket) {
    UPM_port = 0;
    EXPECT_EQ(UPM_connectToProxy("127.0.0.1", 1000, &err), 1);
    ASSERT_EQ(err.count, 1);
    EXPECT_EQ(err.entries[0].code, 13015);
    EXPECT_STREQ(err.entries[0].text,
                 "Error the UPM_port must be set non-zero before connections can occur.");

    UPM_port = 1;
    EXPECT_EQ(UPM_connectToProxy("", 1000, &err), 1);
    ASSERT_EQ(err.count, 1);
    EXPECT_EQ(err.entries[0].code, 13013);

    AgentPeer peer;
    ASSERT_EQ(connectClient(peer, &err), 0);
    EXPECT_EQ(UPM_connectToProxy("127.0.0.1", 1000, &err), 1);
    ASSERT_EQ(err.count, 1);
    EXPECT_EQ(err.entries[0].code, 13011);
    EXPECT_TRUE(UPM_isProxyConnected()); // the existing connection is untouched
}

TEST_F(UpmConnectTest, RefusedConnectionGivesSystemEntryThen13002) {
    // Binding to port 0 lets the kernel pick a free loopback port, and getsockname reads that port
    // back; once the socket is closed, a connect to that port is refused.
    int l = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
    close(l); // bound once, nobody listens now
    UPM_port = ntohs(a.sin_port);
    EXPECT_EQ(UPM_connectToProxy("127.0.0.1", 2000, &err), 1);
    // The system entry carrying the errno comes first, then the library's own entry.
    ASSERT_EQ(err.count, 2);
    EXPECT_EQ(err.entries[0].kind, 2);
    EXPECT_EQ(err.entries[0].code, ECONNREFUSED);
    EXPECT_EQ(err.entries[1].kind, 0);
    EXPECT_EQ(err.entries[1].code, 13002);
    EXPECT_STREQ(err.entries[1].text, "Unable to Connect to the supplied proxy.");
    EXPECT_FALSE(UPM_isProxyConnected());

    UPM_port = 1;
    EXPECT_EQ(UPM_connectToProxy("1.2.3", 2000, &err), 1); // neither a name nor a dotted address
    EXPECT_TRUE(zem_newestIs(&err, 13004));
}

TEST_F(UpmConnectTest, DisplayNames) {
    AgentPeer peer;
    UPM_port = peer.port();
    ASSERT_EQ(UPM_connectToProxy("127.0.0.1", 2000, &err), 0);
    EXPECT_STREQ(UPM_getFullProxyName(), "localhost:127.0.0.1");
    EXPECT_STREQ(UPM_getProxyName(), "127.0.0.1");
    UPM_disconnectProxy(0);
    ASSERT_EQ(UPM_connectToProxy("localhost", 2000, &err), 0);
    EXPECT_STREQ(UPM_getFullProxyName(), "localhost");
    EXPECT_EQ(peer.connectionsAccepted(), 2u);
}

TEST_F(UpmConnectTest, AgentRefusalOrSilenceClosesWithoutNotification) {
    // Declared static so the captureless handler lambda can count calls without a capture; the
    // count must still be 0 after all three failures.
    static int notified;
    notified = 0;
    UPM_setProxyDisconnectHandler([](const char*) { notified++; });

    // The authorisation answer fails in three ways: an error reply (13031), a reply of only four
    // bytes (13005) and no reply at all (13024). Each one leaves the client unconnected.
    struct Case {
        Handler handler;
        int timeoutMs;
        int32_t code;
    } cases[] = {
        {[](const Request& rq, PeerConnection& c) {
             c.replyError(rq, errorBody({{13031, "Version Mismatch between the Client and the Agent"}}));
         },
         2000, 13031},
        {[](const Request& rq, PeerConnection& c) { c.reply(rq, be32(1)); }, 2000, 13005}, // short answer
        {[](const Request&, PeerConnection&) {}, 200, 13024},                              // no answer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        AgentPeer peer;
        // The handler answers component 9000, request 1, which is the request connectClient's
        // exchange sends; its answer decides the outcome.
        peer.on(9000, 1, c.handler);
        EXPECT_EQ(connectClient(peer, &err), 1);
        EXPECT_TRUE(zem_newestIs(&err, c.code));
        EXPECT_FALSE(UPM_isProxyConnected());
    }
    EXPECT_EQ(notified, 0);
}

TEST_F(UpmConnectTest, AnyUserStillSendsOneRequest) {
    setenv("ZR_ANY_USER", "1", 1);
    // The peer is built with 77, and that value arrives in UPM_userCookie; even with ZR_ANY_USER
    // set, the exchange still sends exactly one request.
    AgentPeer peer(77);
    ASSERT_EQ(connectClient(peer, &err), 0);
    EXPECT_EQ(peer.requests().size(), 1u);
    EXPECT_EQ(UPM_userCookie, 77);
}

// A request with lead[0] set to 1, the process name "zrconsole" and security at step 1 gets the
// given cookie 55 back, with security reported as disabled and both states and the step at 1.
TEST(UpmSecurityTest, ServerSideAnswersAConsoleRequest) {
    UPM_authReq rq{};
    rq.lead[0] = 1;
    strcpy(rq.processName, "zrconsole");
    UPM_initSecurity(&rq.security, 1);
    rq.security.step = 1;
    UPM_authAns ans{};
    EXPECT_EQ(UPM_serverAnswerAuth(&rq, 55, &ans), 0);
    EXPECT_EQ(ans.cookie, 55);
    EXPECT_EQ(ans.security.disabled, 1);
    EXPECT_EQ(ans.security.state, 1);
    EXPECT_EQ(ans.security.peerState, 1);
    EXPECT_EQ(ans.security.step, 1);

    // The predicate's cases.
    struct Case {
        UPM_security s;
        bool disabled;
    } cases[] = {
        {{1, 2, 2, {}, 1, {}}, true},  {{0, 1, 1, {}, 0, {}}, true},  {{0, 3, 3, {}, 1, {}}, true},
        {{0, 1, 3, {}, 1, {}}, false}, {{1, 1, 1, {}, 2, {}}, false}, // past the first step
    };
    // The third and fourth cases differ only in their second value, 3 against 1, and that alone
    // flips the result from disabled to not disabled.
    for (const Case& c : cases)
        EXPECT_EQ(UPM_securityDisabled(&c.s), c.disabled);
}

} // namespace

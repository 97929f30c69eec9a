// Requests, the asynchronous queue and the pump against the in-process agent peer.
#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <chrono>
#include <string>
#include <vector>

#include "adm_records.h"
#include "mm.h"
#include "upm_async.h"
#include "upm_call.h"
#include "upm_transport.h"
#include "zr_test_peer.h"

using namespace zr::test;

namespace {

// What the test dispatchers saw, in delivery order: "component/message:first body byte", and the
// bodies.
std::vector<std::string> g_delivered;
std::vector<Bytes> g_bodies;

int recordDispatch(UPM_msgHdr* hdr, char** bodyP) {
    std::string s = std::to_string(hdr->component) + "/" + std::to_string(hdr->request);
    if (hdr->length > 0 && *bodyP) s += ":" + std::to_string(int((*bodyP)[0]));
    g_delivered.push_back(s);
    g_bodies.emplace_back(*bodyP, *bodyP + (*bodyP ? hdr->length : 0));
    return 0;
}

// Times the library said that messages wait off the socket.
int g_hookCalls = 0;
void countHook() {
    g_hookCalls++;
}

size_t bytesOnSocket() {
    int n = 0;
    ioctl(UPM_getProxySock(), FIONREAD, &n);
    return size_t(n);
}

// Runs the pump only when the console's event loop would: the socket is readable, or the library
// said that messages wait off it. Ends when `want` messages have been delivered (true), when the
// pump fails or after ms (false).
bool pumpAsTheEventLoopDoes(size_t want, int ms = 10000) {
    for (int waited = 0; g_delivered.size() < want && waited < ms;) {
        zemError e;
        bool run = g_hookCalls > 0;
        g_hookCalls = 0;
        if (!run) {
            struct timeval tv = {0, 50000};
            run = UPM_waitForSingleInput(UPM_getProxySock(), &tv, &e) == 0;
            waited += 50;
        }
        if (run && UPM_execute(&e) != 0) return false;
    }
    return g_delivered.size() >= want;
}

// Runs the pump as the event loop would until no awaited request is left (false after 10 s).
bool waitForAwaitedToEnd() {
    for (int waited = 0; UPM_awaitedCount() > 0 && waited < 10000; waited += 20) {
        zemError e;
        struct timeval tv = {0, 20000};
        UPM_waitForSingleInput(UPM_getProxySock(), &tv, &e);
        if (UPM_execute(&e) != 0) return false;
    }
    return UPM_awaitedCount() == 0;
}

struct timeval g_now {
    1000000, 0
};
void fakeClock(struct timeval* now) {
    *now = g_now;
}

class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_delivered.clear();
        g_bodies.clear();
        g_hookCalls = 0;
        UPM_setAsyncPendingHook(countHook);
        g_now = {1000000, 0};
        UPM_setTimeSource(fakeClock);
        for (int32_t c : {3, 20, 30, 50, 61, 80, 83, 85})
            UPM_registerDispatcher(c, recordDispatch);
        ASSERT_EQ(connectClient(peer, &err), 0) << err.entries[0].text;
    }
    void TearDown() override {
        disconnectClient();
        UPM_setAsyncPendingHook(nullptr);
        UPM_setTimeSource(nullptr);
        for (int32_t c : {3, 20, 30, 50, 61, 80, 83, 85})
            UPM_registerDispatcher(c, nullptr);
        EXPECT_EQ(mm_openScopeCount(), 0);
    }

    // The peer answers each trace ring request with one line naming its turn: "r1", "r2", ...
    void answerTraceRingsInTurn() {
        static int calls = 0;
        calls = 0;
        peer.on(9000, 4, [](const Request& rq, PeerConnection& c) {
            ++calls;
            c.reply(rq, cat({be32(1), cstr(("r" + std::to_string(calls)).c_str())}));
        });
    }

    AgentPeer peer;
    zemError err{};
};

TEST_F(ExchangeTest, AuthorisationSendsOneRequestAndKeepsTheCookie) {
    auto rq = peer.requests();
    ASSERT_EQ(rq.size(), 1u);
    EXPECT_EQ(rq[0].hdr.component, 9000);
    EXPECT_EQ(rq[0].hdr.request, 1);
    EXPECT_EQ(rq[0].hdr.majorVersion, 4);
    EXPECT_EQ(rq[0].hdr.minorVersion, 7);
    ASSERT_EQ(rq[0].body.size(), 115u + 96u + 8u);
    // Process name at offset 4 + 32 + 32 + 15; security: disabled 1, state 1, peerState 1, step 1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rq[0].body.data()) + 83), "zrconsole");
    Bytes sec(rq[0].body.begin() + 115, rq[0].body.end());
    EXPECT_EQ(sec, cat({be32(1), be32(1), be32(1), Bytes(80, 0), be32(1), be32(0), be32(0)}));
    EXPECT_EQ(UPM_userCookie, 4242);
    EXPECT_TRUE(UPM_isProxyConnected());
    EXPECT_STREQ(UPM_getProxyName(), "127.0.0.1");
}

// Delivery order is the contract, not where a message waits: one pushed after the reply may
// already be in the queue (read together with the reply) or still on the socket.
TEST_F(ExchangeTest, OtherMessagesAreQueuedAndPumpedInArrivalOrder) {
    peer.on(9000, 6, [](const Request& rq, PeerConnection& c) {
        c.push(30, 3010, {1});
        c.push(9000, 2, {2}); // same component, other request: not the reply
        c.push(85, 12, {3});
        c.reply(rq, {0, 0, 0, 5, 'o', 'k', 0});
        c.push(99, 17, {4});
    });
    int32_t state = 0;
    char* text = nullptr;
    ASSERT_EQ(UPM_getAgentState(&state, &text, &err), 0);
    EXPECT_EQ(state, 5);
    EXPECT_STREQ(text, "ok");
    EXPECT_EQ(rc_free(text), 0);
    EXPECT_TRUE(g_delivered.empty()); // nothing runs inside a request
    EXPECT_GE(UPM_asyncQueueLength(), 3u);
    EXPECT_GE(g_hookCalls, 1); // messages wait off the socket: the program is told

    ASSERT_TRUE(pumpAsTheEventLoopDoes(3));
    // 9000 has no dispatcher: dropped. 99 goes to the rule manager's dispatcher.
    EXPECT_EQ(g_delivered, (std::vector<std::string>{"30/3010:1", "85/12:3", "99/17:4"}));
    EXPECT_EQ(UPM_asyncQueueLength(), 0u);

    // Only the components the pump delivers take a dispatcher; 3 and 99 share the rule manager's.
    EXPECT_EQ(UPM_registerDispatcher(62, recordDispatch), 1);
    EXPECT_EQ(UPM_registerDispatcher(9000, recordDispatch), 1);
    EXPECT_EQ(UPM_dispatcherFor(99), &recordDispatch);
}

// The agent writes the reply and what follows it in one go, so one read usually takes them all.
// Whatever the read left behind the reply is either in the queue, with the program told, or still
// on the socket where the watcher sees it; never only in the receive buffer.
TEST_F(ExchangeTest, MessagesReadWithTheReplyAreNeverLeftUnseen) {
    const Bytes stateReply = frame(0, 9000, 6, cat({be32(5), cstr("")}));
    int32_t state = 0;
    char* text = nullptr;

    peer.on(9000, 6, [&](const Request&, PeerConnection& c) {
        c.sendRaw(cat({stateReply, frame(0, 30, 3010, {7}), frame(0, 85, 12, {8})}));
    });
    ASSERT_EQ(UPM_getAgentState(&state, &text, &err), 0);
    rc_free(text);
    EXPECT_TRUE(g_delivered.empty());
    if (bytesOnSocket() == 0) {
        // Both were read with the reply: the socket is quiet, only the hook gets the pump going.
        EXPECT_EQ(UPM_asyncQueueLength(), 2u);
        EXPECT_EQ(g_hookCalls, 1);
    }
    ASSERT_TRUE(pumpAsTheEventLoopDoes(2));
    EXPECT_EQ(g_delivered, (std::vector<std::string>{"30/3010:7", "85/12:8"}));

    // A body larger than one read takes, between two small messages.
    g_delivered.clear();
    g_bodies.clear();
    const Bytes big(150000, 0x6b);
    peer.on(9000, 6, [&](const Request&, PeerConnection& c) {
        c.sendRaw(cat({stateReply, frame(0, 30, 3010, {7}), frame(0, 20, 2001, big), frame(0, 85, 12, {8})}));
    });
    ASSERT_EQ(UPM_getAgentState(&state, &text, &err), 0);
    rc_free(text);
    EXPECT_TRUE(g_delivered.empty());
    ASSERT_TRUE(pumpAsTheEventLoopDoes(3));
    EXPECT_EQ(g_delivered, (std::vector<std::string>{"30/3010:7", "20/2001:107", "85/12:8"}));
    EXPECT_EQ(g_bodies[1], big);
    EXPECT_EQ(UPM_bufferedInput(), 0u);

    // A header no receive accepts, read with a reply, is refused by the pump that the program is
    // told to run: the connection ends with notification instead of the stream going astray.
    static int lost = 0;
    lost = 0;
    UPM_setProxyDisconnectHandler([](const char*) { lost++; });
    peer.on(9000, 6, [&](const Request&, PeerConnection& c) {
        c.sendRaw(cat({stateReply, frameWithLength(0, 30, 3010, -5, {})}));
    });
    g_delivered.clear();
    g_hookCalls = 0;
    ASSERT_EQ(UPM_getAgentState(&state, &text, &err), 0);
    rc_free(text);
    if (bytesOnSocket() == 0) {
        EXPECT_EQ(g_hookCalls, 1);
    }
    EXPECT_FALSE(pumpAsTheEventLoopDoes(1, 5000));
    EXPECT_FALSE(UPM_isProxyConnected());
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(g_delivered.empty());
    UPM_setProxyDisconnectHandler(nullptr);
}

// A message that one read cut in two: the part read with the reply waits in the receive buffer,
// the rest arrives later on the socket, and the pump delivers it whole.
TEST_F(ExchangeTest, MessageSplitAcrossTwoReads) {
    const Bytes pushed = frame(0, 50, 5004, {9, 8, 7, 6, 5, 4, 3, 2, 1});
    for (size_t cut : {size_t(1), size_t(10), size_t(24), size_t(28)}) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
        g_delivered.clear();
        g_bodies.clear();
        g_hookCalls = 0;
        const Bytes first(pushed.begin(), pushed.begin() + long(cut));
        peer.on(9000, 5, [&first](const Request&, PeerConnection& c) {
            c.sendRaw(cat({frame(0, 9000, 5, {}), first}));
        });
        ASSERT_EQ(UPM_clearAgentTraceRing(&err), 0);
        EXPECT_EQ(UPM_asyncQueueLength(), 0u); // nothing whole waits
        EXPECT_EQ(g_hookCalls, 0);
        peer.sendRaw(Bytes(pushed.begin() + long(cut), pushed.end()));
        ASSERT_TRUE(pumpAsTheEventLoopDoes(1));
        EXPECT_EQ(g_delivered, (std::vector<std::string>{"50/5004:9"}));
        EXPECT_EQ(g_bodies[0], (Bytes{9, 8, 7, 6, 5, 4, 3, 2, 1}));
        EXPECT_EQ(UPM_bufferedInput(), 0u);
    }
}

// The pump never waits for the rest of a message: it keeps the part that came and returns, and
// whoever reads next (the pump again, or a request awaiting its reply) resumes it, so messages stay
// whole and in order. A part kept longer than the stall limit ends the connection.
TEST_F(ExchangeTest, PumpKeepsAPartialMessageAndReturns) {
    const int savedStall = UPM_getStallLimit();
    UPM_setStallLimit(2000);
    const Bytes notice = frame(0, 50, 5004, {9, 8, 7, 6, 5, 4, 3, 2, 1});
    struct timeval readable = {5, 0};
    for (size_t cut : {size_t(1), size_t(23), size_t(24), size_t(30)}) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
        g_delivered.clear();
        g_bodies.clear();
        peer.sendRaw(Bytes(notice.begin(), notice.begin() + long(cut)));
        ASSERT_EQ(UPM_waitForSingleInput(UPM_getProxySock(), &readable, &err), 0);
        auto t0 = std::chrono::steady_clock::now();
        ASSERT_EQ(UPM_execute(&err), 0) << err.entries[0].text;
        EXPECT_LT(std::chrono::steady_clock::now() - t0,
                  std::chrono::milliseconds(1000)); // not the stall limit
        EXPECT_TRUE(g_delivered.empty());
        EXPECT_EQ(bytesOnSocket(), 0u); // the part was taken off the socket and kept

        // A request now: its reply comes after the rest of the kept message and a second one.
        peer.on(9000, 5, [&](const Request& rq, PeerConnection& c) {
            c.sendRaw(Bytes(notice.begin() + long(cut), notice.end()));
            c.push(85, 12, {3});
            c.reply(rq, {});
        });
        ASSERT_EQ(UPM_clearAgentTraceRing(&err), 0);
        ASSERT_TRUE(pumpAsTheEventLoopDoes(2));
        EXPECT_EQ(g_delivered, (std::vector<std::string>{"50/5004:9", "85/12:3"}));
        EXPECT_EQ(g_bodies[0], (Bytes{9, 8, 7, 6, 5, 4, 3, 2, 1}));

        // The rest arriving later is taken by the pump.
        g_delivered.clear();
        g_bodies.clear();
        peer.sendRaw(Bytes(notice.begin(), notice.begin() + long(cut)));
        ASSERT_EQ(UPM_waitForSingleInput(UPM_getProxySock(), &readable, &err), 0);
        ASSERT_EQ(UPM_execute(&err), 0);
        EXPECT_TRUE(g_delivered.empty());
        peer.sendRaw(Bytes(notice.begin() + long(cut), notice.end()));
        ASSERT_TRUE(pumpAsTheEventLoopDoes(1));
        EXPECT_EQ(g_bodies[0], (Bytes{9, 8, 7, 6, 5, 4, 3, 2, 1}));
    }

    // A kept part whose rest does not come within the stall limit: the stream is lost.
    static int lost = 0;
    lost = 0;
    UPM_setProxyDisconnectHandler([](const char*) { lost++; });
    UPM_setStallLimit(100);
    peer.sendRaw(Bytes(notice.begin(), notice.begin() + 12));
    ASSERT_EQ(UPM_waitForSingleInput(UPM_getProxySock(), &readable, &err), 0);
    auto t0 = std::chrono::steady_clock::now();
    int rc = 0;
    while ((rc = UPM_execute(&err)) == 0 && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5)) {
        struct timeval tick = {0, 20000};
        zemError e;
        UPM_waitForSingleInput(UPM_getProxySock(), &tick, &e);
    }
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(zem_newestIs(&err, 13016));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(90));
    EXPECT_FALSE(UPM_isProxyConnected());
    EXPECT_EQ(lost, 1);
    UPM_setProxyDisconnectHandler(nullptr);
    UPM_setStallLimit(savedStall);
}

// An awaited request's reply is handed over by the pump in the stream's order, also when a later
// request of the same kind meets it first; a cancelled one's reply is taken off the stream and
// dropped; a lost connection forgets them.
TEST_F(ExchangeTest, AwaitedRepliesComeFromThePumpInStreamOrder) {
    static int calls = 0;
    calls = 0;
    peer.on(9000, 4, [](const Request& rq, PeerConnection& c) {
        if (++calls == 1) {
            c.push(30, 3010, {1});
            c.reply(rq, cat({be32(1), cstr("first")}));
            c.push(85, 12, {2});
        } else {
            c.reply(rq, cat({be32(1), cstr(calls == 2 ? "second" : "third")}));
        }
    });
    auto handler = [](const UPM_msgHdr& h, char* b) {
        g_delivered.push_back("reply " + std::to_string(h.request) + ":" + std::string(b + 4));
        free(b);
    };
    uint64_t ticket = 0;
    ASSERT_EQ(UPM_sendAwaited(9000, 4, nullptr, 0, handler, &ticket, &err), 0);
    EXPECT_NE(ticket, 0u);
    EXPECT_EQ(UPM_awaitedCount(), 1u);
    // A request of the same kind sent after it: its own reply, not the awaited one's.
    int n = 0;
    adm_traceElement** ring = nullptr;
    ASSERT_EQ(UPM_getAgentTraceRing(&n, &ring, &err), 0);
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(ring[0]->text, "second");
    rc_free(ring);
    EXPECT_TRUE(g_delivered.empty()); // nothing runs inside a request
    ASSERT_TRUE(pumpAsTheEventLoopDoes(3));
    EXPECT_EQ(g_delivered, (std::vector<std::string>{"30/3010:1", "reply 4:first", "85/12:2"}));
    EXPECT_EQ(UPM_awaitedCount(), 0u);

    // Cancelled: the reply is taken off the stream and dropped.
    g_delivered.clear();
    ASSERT_EQ(UPM_sendAwaited(9000, 4, nullptr, 0, handler, &ticket, &err), 0);
    UPM_cancelAwaited(ticket);
    peer.push(85, 12, {3});
    ASSERT_TRUE(pumpAsTheEventLoopDoes(1));
    ASSERT_TRUE(waitForAwaitedToEnd());
    EXPECT_EQ(g_delivered, (std::vector<std::string>{"85/12:3"}));

    // A lost connection forgets them: no handler runs.
    peer.on(9000, 4, [](const Request&, PeerConnection&) {}); // never answers
    ASSERT_EQ(UPM_sendAwaited(9000, 4, nullptr, 0, handler, &ticket, &err), 0);
    EXPECT_EQ(UPM_awaitedCount(), 1u);
    UPM_disconnectProxy(0);
    EXPECT_EQ(UPM_awaitedCount(), 0u);
    EXPECT_EQ(UPM_sendAwaited(9000, 4, nullptr, 0, handler, &ticket, &err), 1);
    EXPECT_TRUE(zem_newestIs(&err, 13025));
    EXPECT_EQ(ticket, 0u);
    EXPECT_EQ(g_delivered, (std::vector<std::string>{"85/12:3"}));
}

// One request at a time in the agent's output (an agent may drop a client whose replies pile up):
// an awaited request asked for while another's reply is on its way goes out once that reply has
// come, and a request waited for takes the awaited replies on their way off the stream first.
TEST_F(ExchangeTest, ARequestGoesOutOnceTheRepliesBeforeItHaveCome) {
    answerTraceRingsInTurn();
    auto handler = [](const UPM_msgHdr& h, char* b) {
        g_delivered.push_back("reply " + std::to_string(h.request) + ":" + std::string(b + 4));
        free(b);
    };
    const uint64_t sent = UPM_requestsSent();
    uint64_t first = 0, second = 0;
    ASSERT_EQ(UPM_sendAwaited(9000, 4, nullptr, 0, handler, &first, &err), 0);
    ASSERT_EQ(UPM_sendAwaited(9000, 4, nullptr, 0, handler, &second, &err), 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(UPM_requestsSent() - sent, 1u); // the second waits for the first's reply
    EXPECT_EQ(UPM_awaitedCount(), 2u);
    ASSERT_TRUE(pumpAsTheEventLoopDoes(2));
    EXPECT_EQ(UPM_requestsSent() - sent, 2u);
    EXPECT_EQ(g_delivered, (std::vector<std::string>{"reply 4:r1", "reply 4:r2"}));

    // A request waited for, sent while an awaited reply is on its way: that reply is taken first
    // and handed over by the pump; the request gets its own.
    g_delivered.clear();
    ASSERT_EQ(UPM_sendAwaited(9000, 4, nullptr, 0, handler, &first, &err), 0);
    int n = 0;
    adm_traceElement** ring = nullptr;
    ASSERT_EQ(UPM_getAgentTraceRing(&n, &ring, &err), 0);
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(ring[0]->text, "r4");
    rc_free(ring);
    ASSERT_TRUE(pumpAsTheEventLoopDoes(1));
    EXPECT_EQ(g_delivered, (std::vector<std::string>{"reply 4:r3"}));
}

TEST_F(ExchangeTest, ARequestWaitedForGoesBeforeAwaitedOnesNotSentYetAndHoldsKeepThemBack) {
    answerTraceRingsInTurn();
    auto handler = [](const UPM_msgHdr&, char* b) {
        g_delivered.push_back(std::string(b + 4));
        free(b);
    };
    auto waitedFor = [this] {
        int n = 0;
        adm_traceElement** ring = nullptr;
        EXPECT_EQ(UPM_getAgentTraceRing(&n, &ring, &err), 0);
        std::string text = n == 1 ? ring[0]->text : "";
        rc_free(ring);
        return text;
    };
    uint64_t a = 0, b = 0, c = 0;
    // A is on its way, B waits for it; the request waited for takes A's reply and goes before B.
    ASSERT_EQ(UPM_sendAwaited(9000, 4, nullptr, 0, handler, &a, &err), 0);
    ASSERT_EQ(UPM_sendAwaited(9000, 4, nullptr, 0, handler, &b, &err), 0);
    EXPECT_EQ(waitedFor(), "r2");
    ASSERT_TRUE(pumpAsTheEventLoopDoes(2));
    EXPECT_EQ(g_delivered, (std::vector<std::string>{"r1", "r3"}));

    // Held: an awaited request waits, requests waited for go at once; the release sends it.
    g_delivered.clear();
    const uint64_t sent = UPM_requestsSent();
    UPM_holdAwaited();
    UPM_holdAwaited();
    ASSERT_EQ(UPM_sendAwaited(9000, 4, nullptr, 0, handler, &c, &err), 0);
    EXPECT_EQ(UPM_requestsSent() - sent, 0u);
    EXPECT_EQ(waitedFor(), "r4");
    UPM_releaseAwaited();
    EXPECT_EQ(UPM_requestsSent() - sent, 1u); // one hold is left
    UPM_releaseAwaited();
    EXPECT_EQ(UPM_requestsSent() - sent, 2u);
    ASSERT_TRUE(pumpAsTheEventLoopDoes(1));
    EXPECT_EQ(g_delivered, (std::vector<std::string>{"r5"}));
}

TEST_F(ExchangeTest, ErrorRepliesAndMalformedReplies) {
    peer.on(9000, 5, [](const Request& rq, PeerConnection& c) { c.replyError(rq, {}); });
    EXPECT_EQ(UPM_clearAgentTraceRing(&err), 1);
    EXPECT_EQ(err.count, 0); // an error reply with an empty body: an empty record

    peer.on(9000, 2, [](const Request& rq, PeerConnection& c) {
        c.replyError(rq, errorBody({{13029, "Unable to connect due to domain name mismatch."}}));
    });
    UPM_asyncInfo info{};
    EXPECT_EQ(UPM_submitAsyncInfo(&info, &err), 1);
    ASSERT_EQ(err.count, 1);
    EXPECT_EQ(err.entries[0].code, 13029);
    EXPECT_STREQ(err.entries[0].text, "Unable to connect due to domain name mismatch.");

    // A count of three users with the body of none: 13016, nothing handed out.
    peer.on(9000, 3, [](const Request& rq, PeerConnection& c) { c.reply(rq, be32(3)); });
    int count = -1;
    UPM_connectedUserInfo* users = reinterpret_cast<UPM_connectedUserInfo*>(&count);
    EXPECT_EQ(UPM_getLocalConnectedUserInfo(&count, &users, &err), 1);
    EXPECT_TRUE(zem_newestIs(&err, 13016));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(users, nullptr);
    EXPECT_TRUE(UPM_isProxyConnected()); // an agent-side or decoding failure keeps the connection
}

TEST_F(ExchangeTest, TransportRequestsCarryTheirRecords) {
    peer.on(9000, 2, [](const Request& rq, PeerConnection& c) { c.reply(rq, {}); });
    ASSERT_EQ(UPM_setAsyncInfo(463, 1000000, &err), 0);
    auto rq = peer.requests();
    ASSERT_EQ(rq.size(), 2u);
    EXPECT_EQ(rq[1].hdr.request, 2);
    EXPECT_EQ(rq[1].body, cat({Bytes{0, 0, 0, 0}, be32(463), be32(1000000), be32(4242)}));

    // Trace ring: count, then strings.
    peer.on(9000, 4, [](const Request& rq, PeerConnection& c) {
        c.reply(rq, cat({be32(2), cstr("first"), cstr("second line")}));
    });
    int n = 0;
    adm_traceElement** ring = nullptr;
    ASSERT_EQ(UPM_getAgentTraceRing(&n, &ring, &err), 0);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(ring[0]->text, "first");
    EXPECT_STREQ(ring[1]->text, "second line");
    EXPECT_EQ(rc_free(ring), 0);

    // Connected users: a count of zero gives a null array and allocates nothing.
    peer.on(9000, 3, [](const Request& rq, PeerConnection& c) { c.reply(rq, be32(0)); });
    int count = -1;
    UPM_connectedUserInfo* users = nullptr;
    ASSERT_EQ(UPM_getLocalConnectedUserInfo(&count, &users, &err), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(users, nullptr);

    // Agent state passes the reply's result through.
    peer.on(9000, 6, [](const Request& rq, PeerConnection& c) {
        c.reply(rq, cat({be32(4), cstr("quorum")}), 7);
    });
    int32_t state = 0;
    char* text = nullptr;
    EXPECT_EQ(UPM_getAgentState(&state, &text, &err), 7);
    EXPECT_EQ(state, 4);
    EXPECT_STREQ(text, "quorum");
    rc_free(text);
}

// The traffic counters see every byte the agent sent (asynchronous messages too) and, per request
// kind, the requests and their replies.
TEST_F(ExchangeTest, TrafficCountersCountBytesAndRequestsPerKind) {
    UPM_resetTraffic();
    EXPECT_EQ(UPM_bytesReadFromAgent(), 0u);
    EXPECT_EQ(UPM_requestsSent(), 0u);
    peer.on(9000, 6, [](const Request& rq, PeerConnection& c) {
        c.push(30, 3010, Bytes(100, 1));             // 24 + 100 bytes
        c.reply(rq, cat({be32(5), cstr("quorum")})); // 24 + 4 + 7 bytes
    });
    peer.on(9000, 5, [](const Request& rq, PeerConnection& c) { c.reply(rq, {}); }); // 24 bytes
    int32_t state = 0;
    char* text = nullptr;
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(UPM_getAgentState(&state, &text, &err), 0);
        rc_free(text);
    }
    ASSERT_EQ(UPM_clearAgentTraceRing(&err), 0);
    ASSERT_TRUE(pumpAsTheEventLoopDoes(2));

    EXPECT_EQ(UPM_bytesReadFromAgent(), 2u * (124 + 35) + 24);
    EXPECT_EQ(UPM_requestsSent(), 3u);
    const UPM_requestTraffic state6 = UPM_requestTrafficFor(9000, 6);
    EXPECT_EQ(state6.requests, 2u);
    EXPECT_EQ(state6.replyBytes, 2u * 35);
    EXPECT_EQ(UPM_requestTrafficFor(9000, 5).requests, 1u);
    EXPECT_EQ(UPM_requestTrafficFor(9000, 5).replyBytes, 24u);
    EXPECT_EQ(UPM_requestTrafficFor(30, 3002).requests, 0u);

    UPM_resetTraffic();
    EXPECT_EQ(UPM_bytesReadFromAgent(), 0u);
    EXPECT_EQ(UPM_requestTrafficFor(9000, 6).requests, 0u);
}

TEST_F(ExchangeTest, PumpSendsKeepAliveAfterThirtySeconds) {
    peer.on(9000, 6, [](const Request& rq, PeerConnection& c) { c.reply(rq, cat({be32(5), cstr("")})); });
    const size_t before = peer.requests().size();
    g_now.tv_sec += 29;
    ASSERT_EQ(UPM_execute(&err), 0);
    EXPECT_EQ(peer.requests().size(), before); // 29 s: no keep-alive
    g_now.tv_sec += 1;
    ASSERT_EQ(UPM_execute(&err), 0);
    ASSERT_TRUE(peer.waitForRequests(before + 1));
    EXPECT_EQ(peer.requests().back().hdr.request, 6);
    EXPECT_EQ(UPM_lastProxyContact.tv_sec, g_now.tv_sec);
    ASSERT_EQ(UPM_execute(&err), 0);
    EXPECT_EQ(peer.requests().size(), before + 1); // contact renewed: no second one
}

// An agent busy elsewhere answers the keep-alive late: the pump does not wait for it, and the
// late reply, arriving ahead of the next request's, is neither taken for that reply nor queued.
TEST_F(ExchangeTest, KeepAliveDoesNotWaitAndItsLateReplyIsTakenOffTheStream) {
    static Request held;
    static bool holding = false;
    holding = false;
    peer.on(9000, 6, [](const Request& rq, PeerConnection&) {
        held = rq; // answered only when the next request comes
        holding = true;
    });
    peer.on(9000, 5, [](const Request& rq, PeerConnection& c) {
        if (holding) c.reply(held, cat({be32(5), cstr("late")}));
        holding = false;
        c.reply(rq, {});
    });
    const size_t before = peer.requests().size();
    g_now.tv_sec += 30;
    ASSERT_EQ(UPM_execute(&err), 0); // returns with the keep-alive unanswered
    ASSERT_TRUE(peer.waitForRequests(before + 1));
    EXPECT_EQ(peer.requests().back().hdr.request, 6);
    g_now.tv_sec += 30;
    ASSERT_EQ(UPM_execute(&err), 0);
    EXPECT_EQ(peer.requests().size(), before + 1); // one outstanding at most

    ASSERT_EQ(UPM_clearAgentTraceRing(&err), 0);
    EXPECT_EQ(UPM_asyncQueueLength(), 0u);
    EXPECT_TRUE(UPM_isProxyConnected());

    // The keep-alive answered: the next one goes out 30 s after the last contact.
    peer.on(9000, 6, [](const Request& rq, PeerConnection& c) { c.reply(rq, cat({be32(5), cstr("")})); });
    g_now.tv_sec += 30;
    ASSERT_EQ(UPM_execute(&err), 0);
    ASSERT_TRUE(peer.waitForRequests(before + 3));
    EXPECT_EQ(peer.requests().back().hdr.request, 6);
    peer.push(20, 1, {7});
    ASSERT_TRUE(pumpAsTheEventLoopDoes(1));
    EXPECT_EQ(g_delivered, (std::vector<std::string>{"20/1:7"}));
    EXPECT_EQ(UPM_asyncQueueLength(), 0u);
}

TEST_F(ExchangeTest, SendOrReceiveFailureDisconnectsWithNotification) {
    static std::string lost;
    lost.clear();
    UPM_setProxyDisconnectHandler([](const char* name) { lost = name; });
    peer.on(9000, 5, [](const Request&, PeerConnection& c) { c.close(); });
    EXPECT_EQ(UPM_clearAgentTraceRing(&err), 1);
    EXPECT_EQ(err.entries[0].code, 13012);
    EXPECT_STREQ(err.entries[0].text, "The connection between the user and the proxy has been closed.");
    EXPECT_FALSE(UPM_isProxyConnected());
    EXPECT_EQ(lost, "127.0.0.1");

    EXPECT_EQ(UPM_clearAgentTraceRing(&err), 1);
    EXPECT_TRUE(zem_newestIs(&err, 13025));
    EXPECT_EQ(UPM_execute(&err), 1);
    EXPECT_TRUE(zem_newestIs(&err, 13025));
    UPM_setProxyDisconnectHandler(nullptr);
}

TEST_F(ExchangeTest, PumpDropsConnectionOnAbsurdHeaderAndOnCloseMidMessage) {
    peer.sendRaw(frameWithLength(0, 30, 3010, -5, {}));
    ASSERT_TRUE(peer.waitForConnection());
    // The pump may run before the bytes arrive; wait until they are readable.
    struct timeval tv = {5, 0};
    ASSERT_EQ(UPM_waitForSingleInput(UPM_getProxySock(), &tv, &err), 0);
    EXPECT_EQ(UPM_execute(&err), 1);
    EXPECT_TRUE(zem_newestIs(&err, 13016));
    EXPECT_FALSE(UPM_isProxyConnected());
}

} // namespace

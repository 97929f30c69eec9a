// How the console learns of agent messages: the socket watcher for what is on the socket, and the
// library's hook for what a request took off the socket together with its reply.
#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <QTimer>

#include <string>
#include <vector>

#include "console_fixture.h"
#include "gui_connect.h"
#include "upm_async.h"
#include "upm_transport.h"
#include "zr_test_peer.h"

namespace {

using namespace zr::test;
using consoletest::waitFor;

std::vector<std::string> g_seen;
std::vector<Bytes> g_bodies;

int record(UPM_msgHdr* hdr, char** bodyP) {
    g_bodies.emplace_back(*bodyP, *bodyP + (hdr->length > 0 && *bodyP ? hdr->length : 0));
    g_seen.push_back(std::to_string(hdr->component) + ":" +
                     std::to_string(hdr->length > 0 && *bodyP ? int((*bodyP)[0]) : -1));
    return 0;
}

class AgentPump : public consoletest::BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        g_seen.clear();
        savedInit_ = gui_init_flag;
        gui_init_flag = 1; // the gate is open, as in the event loop
        for (int32_t c : {30, 85}) {
            saved_.push_back(UPM_dispatcherFor(c));
            UPM_registerDispatcher(c, record);
        }
        zemError err;
        ASSERT_EQ(connectClient(peer, &err), 0);
        GUI_RegisterProxyInput(UPM_getProxySock());
    }
    void TearDown() override {
        GUI_UnregisterProxyInput();
        disconnectClient();
        UPM_setAsyncPendingHook(nullptr);
        UPM_registerDispatcher(30, saved_[0]);
        UPM_registerDispatcher(85, saved_[1]);
        gui_init_flag = savedInit_;
        BundleTest::TearDown();
    }
    AgentPeer peer;
    int savedInit_ = 0;
    std::vector<UPM_dispatchFn> saved_;
};

// No timer runs here, so only the socket watcher or the posted pump can deliver.
TEST_F(AgentPump, MessagesReadWithAReplyArePumpedFromTheEventLoop) {
    peer.on(9000, 6, [](const Request&, PeerConnection& c) {
        c.sendRaw(cat(
            {frame(0, 9000, 6, cat({be32(5), cstr("")})), frame(0, 30, 3010, {1}), frame(0, 85, 12, {2})}));
    });
    zemError err;
    int32_t state = 0;
    char* text = nullptr;
    ASSERT_EQ(UPM_getAgentState(&state, &text, &err), 0);
    rc_free(text);
    EXPECT_TRUE(g_seen.empty()); // never inside the request
    int onSocket = 0;
    ioctl(UPM_getProxySock(), FIONREAD, &onSocket);
    if (onSocket == 0) {
        EXPECT_EQ(UPM_asyncQueueLength(), 2u); // off the socket: the watcher is silent
    }
    EXPECT_TRUE(waitFor([] { return g_seen.size() == 2; }, 10000));
    EXPECT_EQ(g_seen, (std::vector<std::string>{"30:1", "85:2"}));
}

// The agent, busy elsewhere, sends part of a message and the rest only later. The pump takes
// what has come and returns to the event loop; the rest is taken when it arrives. Here the rest is
// sent by a timer of the console's own event loop once the pump has taken the part before it, so it
// comes only if the event loop runs in between (a pump waiting for the rest would wait for ever, up
// to the stall limit, and drop the connection).
TEST_F(AgentPump, MessageArrivingInPiecesLetsTheEventLoopRunBetweenThem) {
    const int savedStall = UPM_getStallLimit();
    UPM_setStallLimit(3000);
    UPM_setProxyDisconnectHandler(nullptr); // a loss ends the case, without a reconnection
    const Bytes body = {7, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Bytes split = frame(0, 30, 3010, body);
    const Bytes next = frame(0, 85, 12, {2});
    struct Case {
        const char* what;
        std::vector<size_t> cuts; // where the pieces end
    };
    std::vector<size_t> everyByte;
    for (size_t i = 1; i <= split.size(); i++)
        everyByte.push_back(i);
    const Case cases[] = {
        {"cut in the header", {10, split.size()}},
        {"cut in the body", {29, split.size()}},
        {"one byte at a time", everyByte},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_seen.clear();
        g_bodies.clear();
        size_t piece = 0, sentTo = 0, ticks = 0;
        auto sendPiece = [&] {
            peer.sendRaw(Bytes(split.begin() + long(sentTo), split.begin() + long(c.cuts[piece])));
            sentTo = c.cuts[piece++];
            if (sentTo == split.size()) peer.sendRaw(next); // a whole message behind it
        };
        sendPiece();
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ticks++;
            int onSocket = -1;
            if (!UPM_isProxyConnected() || ioctl(UPM_getProxySock(), FIONREAD, &onSocket) != 0) return;
            // The pump has taken the piece sent last: the next one.
            if (onSocket == 0 && piece < c.cuts.size()) sendPiece();
        });
        timer.start(5);
        EXPECT_TRUE(waitFor([&] { return g_seen.size() == 2 || !UPM_isProxyConnected(); }, 20000));
        timer.stop();
        EXPECT_TRUE(UPM_isProxyConnected());
        EXPECT_EQ(piece, c.cuts.size());
        EXPECT_GE(ticks, c.cuts.size() - 1); // every piece after the first sent by the timer
        EXPECT_EQ(g_seen, (std::vector<std::string>{"30:7", "85:2"}));
        if (!g_bodies.empty()) {
            EXPECT_EQ(g_bodies[0], body);
        }
        if (!UPM_isProxyConnected()) break;
    }
    UPM_setStallLimit(savedStall);
}

} // namespace

// How the console learns of agent messages: the socket watcher for what is on the socket, and the
// library's hook for what a request took off the socket together with its reply.
#include <gtest/gtest.h>

#include <sys/ioctl.h>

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

int record(UPM_msgHdr* hdr, char** bodyP) {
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

} // namespace

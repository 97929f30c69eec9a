// Asynchronous side of the node, alias, rule and process proxies: each message reaches its callback
// once with the decoded values, unknown numbers are ignored, malformed payloads are dropped, and
// the initialisation functions answer as they should.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "apm.h"
#include "cam.h"
#include "mm.h"
#include "nm.h"
#include "rm.h"
#include "upm_transport.h"
#include "zr_test_peer.h"

namespace {

using zr::test::be16;
using zr::test::be32;
using zr::test::Bytes;
using zr::test::cat;
using zr::test::cstr;
using zr::test::text;

// What the callbacks saw.
struct Seen {
    // Counts every callback fired since the last reset; each test resets it with seen = Seen{}
    // before a batch, so a message handled twice shows up as a count above one.
    int calls = 0;
    std::string what;
    // Only the most recent description is kept, so after several deliveries only the last one can
    // be compared, as the pump test does with messages[7].
    void note(const std::string& s) {
        calls++;
        what = s;
    }
} seen;

// For the "node state" row, the first 32-byte text is "node1" and the 32-bit word after the
// 64-byte text is 3, which gives "node node1 3".
int onNode(nm_nodeSummary* s) {
    seen.note("node " + std::string(s->node.name) + " " + std::to_string(s->state));
    return 0;
}
// The alias row carries the name, a 32-bit flag word and the node name, so "www", 2 and "node2"
// give "alias www 2 node2".
int onAlias(cam_aliasInfo* a) {
    seen.note("alias " + std::string(a->alias.name) + " " + std::to_string(a->stateFlags) + " " +
              a->node.name);
    return 0;
}
// Prints the third 32-bit word after the three texts: the second rule row carries 0, 1, 5 there
// and expects "rule rg2 5".
int onRule(rum_ruleSummary* r) {
    seen.note("rule " + std::string(r->rule.name) + " " + std::to_string(r->resourceState));
    return 0;
}
// The trace body is sent with its NUL (cstr), so the string stops at that NUL.
int onTrace(char* t) {
    seen.note("trace " + std::string(t));
    return 0;
}
// The second text is left out of the result: the body "a", "b", "c", "hello" must give "user a c
// hello".
int onUserDef(rum_userDefAsyncMsg* m) {
    seen.note("user " + std::string(m->text1) + " " + m->text3 + " " + m->message);
    return 0;
}
// procName comes from the second 32-byte slot of procID ("httpd"), not from the class slot
// ("web").
int onProc(apm_procSummary* p) {
    seen.note("proc " + std::string(p->proc.procName) + " " + std::to_string(p->state) + " " + p->node.name);
    return 0;
}
// For the begin row the rate word 30 and the state monitor text "sm1" follow the process
// identifier.
int onBegin(rc_procID* p, int32_t rate, sam_stateMonID* m) {
    seen.note("begin " + std::string(p->procName) + " " + std::to_string(rate) + " " + m->name);
    return 0;
}
int onStop(rc_procID* p) {
    seen.note("stop " + std::string(p->procName));
    return 0;
}
int onChange(rc_procID* p, int32_t rate) {
    seen.note("change " + std::string(p->procName) + " " + std::to_string(rate));
    return 0;
}
int onDump() {
    seen.note("dump");
    return 0;
}

// Installs all ten callbacks, or clears them with null pointers, and expects each setter to return
// 0. The callbacks are process-wide, so every test ends with registerAll(false) and the next test
// starts with none installed.
void registerAll(bool on) {
    // The same error record is shared by all ten setters; only their return codes are checked.
    zemError e;
    EXPECT_EQ(nm_SetNodeStateCB(on ? onNode : nullptr, &e), 0);
    EXPECT_EQ(cam_SetNodeAliasStateCB(on ? onAlias : nullptr, &e), 0);
    EXPECT_EQ(rum_SetRuleStateCB(on ? onRule : nullptr, &e), 0);
    EXPECT_EQ(rum_SetTraceMsgCB(on ? onTrace : nullptr, &e), 0);
    EXPECT_EQ(rum_SetUserDefAsyncCB(on ? onUserDef : nullptr, &e), 0);
    EXPECT_EQ(apm_SetProcStateCB(on ? onProc : nullptr, &e), 0);
    EXPECT_EQ(apm_SetbeginMonitoringProcCB(on ? onBegin : nullptr, &e), 0);
    EXPECT_EQ(apm_SetstopMonitoringProcCB(on ? onStop : nullptr, &e), 0);
    EXPECT_EQ(apm_SetchangeMonitoringProcCB(on ? onChange : nullptr, &e), 0);
    EXPECT_EQ(apm_SetdumpStateMonitorCB(on ? onDump : nullptr, &e), 0);
}

using Dispatch = int (*)(UPM_msgHdr*, char**);

// Hands one message to a dispatcher as the pump does: a header and a malloc'd body.
int deliver(Dispatch d, int32_t component, int32_t message, const Bytes& body, char** left = nullptr) {
    // Value-initialised, so every header field besides component, request and length is zero.
    UPM_msgHdr hdr{};
    hdr.component = component;
    hdr.request = message;
    // The length follows the body, so the truncated bodies in the malformed-payload test arrive
    // one byte shorter.
    hdr.length = int32_t(body.size());
    char* b = nullptr;
    // An empty body, as for the dump message, is passed as a null pointer with nothing allocated.
    if (!body.empty()) {
        b = static_cast<char*>(malloc(body.size()));
        memcpy(b, body.data(), body.size());
    }
    // The dispatcher gets the address of the body pointer. The tests expect it to null the pointer
    // when it takes the payload and to leave it set when it ignores the message.
    int rc = d(&hdr, &b);
    // Whatever is left goes back to the caller when asked for; otherwise it is freed here, and
    // freeing a pointer the dispatcher has nulled does nothing.
    if (left)
        *left = b;
    else
        free(b);
    return rc;
}

// Class "web" then name "httpd", each padded to 32 bytes; the four process messages reuse it.
const Bytes procID = cat({text("web", 32), text("httpd", 32)});

// One row per asynchronous message kind: the dispatcher to call, the component and message
// numbers, the encoded body and the exact string its callback must produce.
struct Msg {
    const char* name;
    Dispatch dispatch;
    int32_t component;
    int32_t message;
    Bytes body;
    const char* expect;
};

// The "rule state via 99" row shows that the rule dispatcher takes message 17 under component 99
// as well as 3. The pump test picks rows 0, 3 and 7 by index, so reordering rows changes what it
// sends.
const Msg messages[] = {
    {"node state", nm_usrdispatchMessage, 30, 3010,
     cat({text("node1", 32), text("", 64), be32(3), be32(0), text("Linux", 32), text("6.1", 32),
          text("x86_64", 32), be32(0), be32(0)}),
     "node node1 3"},
    {"alias state", cam_usrdispatchMessage, 83, 10, cat({text("www", 32), be32(2), text("node2", 32)}),
     "alias www 2 node2"},
    {"rule state", rum_usrdispatchMessage, 3, 17,
     cat({text("rg1", 32), text("Availability Rules", 32), text("", 64), be32(1), be32(2), be32(2), be32(1),
          be32(0), be32(0), text("node1", 32)}),
     "rule rg1 2"},
    {"rule state via 99", rum_usrdispatchMessage, 99, 17,
     cat({text("rg2", 32), text("main", 32), text("", 64), be32(0), be32(1), be32(5), be32(0), be32(0),
          be32(0), text("", 32)}),
     "rule rg2 5"},
    {"rule trace", rum_usrdispatchMessage, 3, 18, cstr("rule rg1 fired"), "trace rule rg1 fired"},
    {"user message", rum_usrdispatchMessage, 99, 29,
     cat({text("a", 32), text("b", 32), text("c", 32), cstr("hello")}), "user a c hello"},
    {"process state", apm_usrdispatchMessage, 20, 2200,
     cat({procID, text("", 64), be32(4), text("n1", 32), be32(0), procID, text("default", 32), be32(0),
          be32(0), text("", 32)}),
     "proc httpd 4 n1"},
    {"begin monitoring", apm_usrdispatchMessage, 20, 2201, cat({procID, be32(30), text("sm1", 32)}),
     "begin httpd 30 sm1"},
    {"stop monitoring", apm_usrdispatchMessage, 20, 2202, procID, "stop httpd"},
    {"change monitoring", apm_usrdispatchMessage, 20, 2203, cat({procID, be32(15)}), "change httpd 15"},
    {"dump", apm_usrdispatchMessage, 20, 2210, {}, "dump"},
};

TEST(Managers1Async, EachMessageReachesItsCallbackOnce) {
    registerAll(true);
    // Snapshot of the open result scopes: the count must not move across a delivery, so the
    // decoder closes whatever scope it opened around the callback.
    int scopes = mm_openScopeCount();
    for (const Msg& m : messages) {
        SCOPED_TRACE(m.name);
        seen = Seen{};
        // Starts as a non-null marker that is never dereferenced, so a dispatcher that neither
        // takes nor leaves the payload fails the null check below.
        char* left = reinterpret_cast<char*>(1);
        EXPECT_EQ(deliver(m.dispatch, m.component, m.message, m.body, &left), 0);
        EXPECT_EQ(left, nullptr); // the decoder took the payload
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.what, m.expect);
        EXPECT_EQ(mm_openScopeCount(), scopes);
    }
    registerAll(false);
}

TEST(Managers1Async, UnregisteredMalformedAndUnknown) {
    registerAll(false);
    seen = Seen{};
    // The scope count must come back to this value after both the silent deliveries and the
    // refused ones.
    int scopes = mm_openScopeCount();
    // No callback: decoded and released without effect.
    for (const Msg& m : messages)
        EXPECT_EQ(deliver(m.dispatch, m.component, m.message, m.body), 0) << m.name;
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(mm_openScopeCount(), scopes);

    // Callbacks are installed again so that a malformed payload that got decoded anyway would show
    // up as a call.
    registerAll(true);
    // Unknown message numbers are ignored and the payload left to the caller.
    for (Dispatch d :
         {nm_usrdispatchMessage, cam_usrdispatchMessage, rum_usrdispatchMessage, apm_usrdispatchMessage}) {
        char* left = nullptr;
        // Message number 3011 under component 0 is unknown to all four dispatchers: they return 0
        // and leave the body with the caller, who frees it.
        EXPECT_EQ(deliver(d, 0, 3011, cstr("x"), &left), 0);
        EXPECT_NE(left, nullptr);
        free(left);
    }
    // Payloads shorter than their records, or a trace text without its NUL, are dropped.
    for (const Msg& m : messages) {
        // The dump message has no body to shorten.
        if (m.body.empty()) continue;
        // Dropping the last byte leaves a fixed record one byte short, and strips the NUL from the
        // trace and user texts; each such delivery must return 1.
        Bytes cut(m.body.begin(), m.body.end() - 1);
        EXPECT_EQ(deliver(m.dispatch, m.component, m.message, cut), 1) << m.name;
    }
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(mm_openScopeCount(), scopes);
    registerAll(false);
}

// The dispatchers are installed with the pump: messages pushed by the agent reach the callbacks.
TEST(Managers1Async, PumpDeliversToTheManagers) {
    zr::test::AgentPeer peer;
    zemError err{};
    // Connecting installs the dispatchers in the pump; every later step depends on this
    // succeeding.
    ASSERT_EQ(zr::test::connectClient(peer, &err), 0);
    registerAll(true);
    seen = Seen{};
    // Pushes the node, the rule-via-99 and the stop messages, in that order.
    peer.push(messages[0].component, messages[0].message, messages[0].body);
    peer.push(messages[3].component, messages[3].message, messages[3].body);
    peer.push(messages[7].component, messages[7].message, messages[7].body);
    // Polls for at most 200 rounds with a 10 ms pause, about two seconds, and stops as soon as all
    // three callbacks have fired.
    for (int i = 0; i < 200 && seen.calls < 3; i++) {
        UPM_execute(&err);
        if (seen.calls < 3) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(seen.calls, 3);
    // The stop message, pushed last, must be the last one handled.
    EXPECT_EQ(seen.what, messages[7].expect);
    registerAll(false);
    zr::test::disconnectClient();
}

TEST(Managers1Async, InitialisationCodes) {
    zemError err{};
    EXPECT_EQ(nm_GuiInit(&err), 0);
    EXPECT_EQ(err.count, 0);
    // A second call is refused with 1 and a single entry, code 1001, whose text keeps the table's
    // spelling.
    EXPECT_EQ(nm_GuiInit(&err), 1);
    ASSERT_EQ(err.count, 1);
    EXPECT_TRUE(zem_newestIs(&err, 1001));
    // entries[0] is the only entry here because the count was checked to be 1.
    EXPECT_STREQ(err.entries[0].text, "NM already initalized");
    EXPECT_STRNE(err.entries[0].location, "");

    EXPECT_EQ(cam_GuiInit(&err), 0);
    // The count is back to 0 right after the earlier refusal, so a successful call clears the
    // record before it returns.
    EXPECT_EQ(err.count, 0);
    EXPECT_EQ(cam_GuiInit(&err), 1);
    EXPECT_TRUE(zem_newestIs(&err, 17001));
    EXPECT_STREQ(err.entries[0].text, "CAMERR_ALREADY_INIT");

    // No once-only flag: the error record is reset and 0 returned every time.
    for (auto init : {apm_GuiInit, rum_GuiInit}) {
        for (int i = 0; i < 2; i++) {
            // The count is set to 3 beforehand so that the expected reset to 0 can be seen.
            err.count = 3;
            EXPECT_EQ(init(&err), 0);
            EXPECT_EQ(err.count, 0);
        }
    }
}

} // namespace

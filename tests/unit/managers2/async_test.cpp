// Dispatch of every asynchronous message of the sensor, managed IP, data source and event proxies
// to its callback, from payloads written by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dm.h"
#include "em.h"
#include "ipm.h"
#include "mm.h"
#include "sam.h"
#include "zr_test_peer.h"

using namespace zr::test;

namespace {

// Tests that each proxy dispatcher decodes a hand-built payload and calls the one callback
// registered for that component and message number. Each callback appends one line of text to
// g_calls, built from the fields it read, so a case only has to compare the recorded lines with
// one expected string. SetUp clears g_calls and registers every callback before each test. deliver
// wraps a body in a header and a malloc'd payload and copies the header back, so a test can check
// the result and length left after dispatch. TearDown then checks that no memory scope is still
// open.
std::vector<std::string> g_calls;

// Returns n copies of b laid end to end, or an empty vector when n is zero or less; used to fill
// fixed arrays of padded address texts.
Bytes repeat(const Bytes& b, int n) {
    Bytes r;
    for (int i = 0; i < n; i++)
        r.insert(r.end(), b.begin(), b.end());
    return r;
}

void record(const std::string& s) {
    g_calls.push_back(s);
}

int onStart(rc_objectID* o, rc_objectInfo* i) {
    // Printing ipAddr.addrs[9] checks that the tenth address in the payload, written after nine
    // empty ones, lands in the tenth slot.
    record("start " + std::string(o->id.name) + " " + std::to_string(i->type) + " " + i->ipAddr.addr.addr +
           " " + i->ipAddr.addrs[9].addr);
    return 0;
}
int onUpdate(rc_objectID* o, rc_objectUpdateInfo* u) {
    record("update " + std::string(o->objectClass.name) + " " + std::to_string(u->value3) + " " + u->name);
    return 0;
}
int onStop(rc_objectID* o, int32_t v) {
    // The value is printed signed, so a payload of 0xfffffff9 must come out as -7.
    record("stop " + std::string(o->id.name) + " " + std::to_string(v));
    return 0;
}
int onAddr(ipm_ipSummary* s) {
    record("addr " + std::string(s->ip.name) + " " + std::to_string(s->state) + " " + s->interface.name);
    return 0;
}
int onNic(ipm_nicDef* n) {
    record("nic " + std::string(n->target.interface.name) + " " + std::to_string(n->state) + " " +
           n->addr2.addr);
    return 0;
}
int onDataSource(dm_sourceSummary* s, dm_nodeRT* rt) {
    record("ds " + std::string(s->source.name) + " " + std::to_string(s->attached) + " " + rt->node.name +
           " " + std::to_string(rt->state));
    return 0;
}
int onEvent(em_event* e) {
    record("event " + std::to_string(e->severity) + " " + e->text2 + " " + e->message);
    return 0;
}

using Dispatcher = int (*)(UPM_msgHdr*, char**);

// Runs a dispatcher on a message as the pump does: a header and a malloc'd payload.
int deliver(Dispatcher d, int32_t component, int32_t message, const Bytes& body,
            UPM_msgHdr* hdrOut = nullptr) {
    UPM_msgHdr hdr{};
    hdr.component = component;
    hdr.request = message;
    hdr.length = int32_t(body.size());
    char* payload = nullptr;
    // An empty body leaves payload null while the header length is zero, so the dispatcher gets no
    // buffer at all.
    if (!body.empty()) {
        payload = static_cast<char*>(malloc(body.size()));
        memcpy(payload, body.data(), body.size());
    }
    // Passing the pointer's address lets the dispatcher change it; free then releases whatever
    // pointer it holds afterwards, and freeing null does nothing.
    int rc = d(&hdr, &payload);
    free(payload); // the pump releases whatever is left
    // The header is copied out only after dispatch, so the caller sees the result and length the
    // dispatcher wrote back.
    if (hdrOut) *hdrOut = hdr;
    return rc;
}

// Two 32-byte texts, class then name. onStart prints id.name ("obj1") and onUpdate prints
// objectClass.name ("ipclass"), which shows which text fills which field.
Bytes objectID() {
    return cat({text("ipclass", 32), text("obj1", 32)});
}

class AsyncTest : public ::testing::Test {
protected:
    // Every callback is registered again before each test, so a test that clears one with nullptr
    // does not change the next test.
    void SetUp() override {
        g_calls.clear();
        sam_SetstartMonitoringObjectCB(onStart, &err);
        sam_SetupdateMonitoringObjectCB(onUpdate, &err);
        sam_SetstopMonitoringObjectCB(onStop, &err);
        ipm_SetAddrStateCB(onAddr, &err);
        ipm_SetNicStateCB(onNic, &err);
        dm_SetNodeStateCB(onDataSource, &err);
        rc_procID self{};
        strcpy(self.procClass.name, "dummyClass");
        strcpy(self.procName, "dummyProcess");
        em_UPMGuiInit(&self, onEvent);
    }
    void TearDown() override { EXPECT_EQ(mm_openScopeCount(), 0); }
    zemError err{};
};

TEST_F(AsyncTest, EachMessageReachesItsCallbackOnce) {
    Bytes ipInfo = cat({be32(3), text("10.0.0.1", 17), text("vip", 32), be32(1), repeat(text("", 17), 9),
                        text("10.0.0.10", 17), be32(2), be32(3), be32(4)});
    Bytes nic = cat({text("node1", 32), text("eth0", 32), text("", 64), be32(1), be32(2), text("grp", 32),
                     be32(0), be32(0), be32(0), be32(0), text("", 32), text("", 32), be32(0), text("", 64),
                     text("0.0.0.0", 17), text("10.9.9.9", 17)});
    struct Case {
        Dispatcher dispatcher;
        int32_t component, message;
        Bytes body;
        std::string call;
    };
    // In the update case value3 is the third value (3). In the stop case 0xfffffff9 is -7. The
    // data source case expects DM_STATE_ATTACHING to print as 8.
    const Case cases[] = {
        {sam_usrdispatchMessage, 50, 39, cat({objectID(), ipInfo}), "start obj1 3 10.0.0.1 10.0.0.10"},
        {sam_usrdispatchMessage, 50, 40, cat({objectID(), be32(1), be32(2), be32(3), text("upd", 32)}),
         "update ipclass 3 upd"},
        {sam_usrdispatchMessage, 50, 41, cat({objectID(), be32(0xfffffff9)}), "stop obj1 -7"},
        {ipm_usrdispatchMessage, 85, 12,
         cat({text("vip", 32), be32(2), text("n1", 32), text("eth1", 32), text("", 32),
              text("10.0.0.1", 17)}),
         "addr vip 2 eth1"},
        {ipm_usrdispatchMessage, 85, 36, nic, "nic eth0 2 10.9.9.9"},
        {dm_usrdispatchMessage, 80, 142,
         cat({text("ds1", 32), text("vt", 32), text("", 64), be32(0), be32(1), be32(2), be32(0),
              text("n1", 32), be32(DM_STATE_ATTACHING)}),
         "ds ds1 1 n1 8"},
        {em_usrdispatchMessage, 61, 100,
         cat({text("src", 64), text("node1", 32), cstr("disk full"), be32(1), be32(5)}),
         "event 1 node1 disk full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Clearing before each case means each case must produce exactly one call. A zero result
        // and a zero length afterwards show that the dispatcher left no reply.
        g_calls.clear();
        UPM_msgHdr after{};
        EXPECT_EQ(deliver(c.dispatcher, c.component, c.message, c.body, &after), 0);
        EXPECT_EQ(g_calls, std::vector<std::string>{c.call});
        EXPECT_EQ(after.result, 0);
        EXPECT_EQ(after.length, 0);
    }
}

TEST_F(AsyncTest, UnknownNumbersAreIgnoredAndUnregisteredCallbacksHaveNoEffect) {
    // Message 3010 with component 0 matches no dispatcher's table, so each one must return 0 and
    // call nothing.
    for (Dispatcher d :
         {sam_usrdispatchMessage, ipm_usrdispatchMessage, dm_usrdispatchMessage, em_usrdispatchMessage})
        EXPECT_EQ(deliver(d, 0, 3010, objectID()), 0);
    EXPECT_TRUE(g_calls.empty());

    ipm_SetAddrStateCB(nullptr, &err);
    sam_SetstopMonitoringObjectCB(nullptr, &err);
    // The same size as the address payload in the first test: "vip", state 2, three empty 32-byte
    // texts and an empty address. With the callback cleared, a well-formed message still returns 0
    // and records nothing.
    EXPECT_EQ(deliver(ipm_usrdispatchMessage, 85, 12,
                      cat({text("vip", 32), be32(2), repeat(text("", 32), 3), text("", 17)})),
              0);
    EXPECT_EQ(deliver(sam_usrdispatchMessage, 50, 41, cat({objectID(), be32(1)})), 0);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(AsyncTest, TruncatedPayloadIsDroppedWithoutACall) {
    UPM_msgHdr after{};
    // The dm body stops after the first two texts, and the em message "xy" has no terminator. Both
    // are refused with 1, and only the dm header is captured to check its result.
    EXPECT_EQ(deliver(dm_usrdispatchMessage, 80, 142, cat({text("ds1", 32), text("vt", 32)}), &after), 1);
    EXPECT_EQ(deliver(em_usrdispatchMessage, 61, 100, cat({text("src", 64), text("n", 32), Bytes{'x', 'y'}})),
              1);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(after.result, 1);
}

} // namespace

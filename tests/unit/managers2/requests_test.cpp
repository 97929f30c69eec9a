// Request functions against the in-process agent peer: payloads in argument order, every reply
// shape, error replies, and a pushed message delivered to its callback by the pump.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "adm.h"
#include "atm.h"
#include "dm.h"
#include "em.h"
#include "ipm.h"
#include "mm.h"
#include "sam.h"
#include "sec.h"
#include "upm_transport.h"
#include "zr_test_peer.h"

using namespace zr::test;

namespace {

// Value-initialises the record so every byte starts at zero, then copies at most sizeof name minus
// one characters, so the name field always ends in a NUL; a longer name is cut rather than
// rejected. T must have a char array member called name.
template <class T> T named(const char* name) {
    T v{};
    strncpy(v.name, name, sizeof v.name - 1);
    return v;
}

// Each test runs on a client already connected to its own peer. TearDown disconnects and then
// requires that no memory scope is left open, so every record a reply produced must be released
// with rc_free inside the test.
class RequestsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(connectClient(peer, &err), 0) << err.entries[0].text; }
    void TearDown() override {
        disconnectClient();
        EXPECT_EQ(mm_openScopeCount(), 0);
    }
    // Answers (component, request) with body and result, once per call.
    void answer(int32_t component, int32_t request, Bytes body, int32_t result = 0) {
        // The handler copies body and result by value because it runs when the request arrives,
        // after this call's arguments are gone.
        peer.on(component, request,
                [body, result](const Request& rq, PeerConnection& c) { c.reply(rq, body, result); });
    }
    // The body of the last request received.
    Bytes lastBody() {
        auto rq = peer.requests();
        // Returning an empty Bytes when nothing was received turns a missing request into a plain
        // mismatch in the caller instead of calling back() on an empty list.
        return rq.empty() ? Bytes{} : rq.back().body;
    }

    AgentPeer peer;
    zemError err{};
};

// Texts longer than their fixed field are cut to the field size minus one: the 40-character name
// goes out as 30 characters in 31 bytes, the 600-character argument as 511 in 512, and the
// 300-character path as 255 in 256. Variable texts built with cstr are sent whole.
TEST_F(RequestsTest, InputsTravelInArgumentOrderWithFixedTextsCut) {
    rc_procID proc{named<rc_procClassID>("cls"), "proc"};
    ipm_ipID ip = named<ipm_ipID>("vip");
    rc_nodeID node = named<rc_nodeID>("node1");
    ipm_interfaceID eth = named<ipm_interfaceID>("eth0");
    rc_inetAddr addr{"10.0.0.7"};
    rc_macAddr mac = named<rc_macAddr>("aa:bb");
    ipm_nicGrpID oldGroup = named<ipm_nicGrpID>("old"), newGroup = named<ipm_nicGrpID>("new");
    dm_sourceID ds = named<dm_sourceID>("ds1");
    // An environment list with no entries encodes as a 16-bit count of 0 and nothing more, as the
    // data-source case expects.
    rc_envVar noEnv{0, nullptr};
    // A resource ID goes out as its 32-bit number followed by a 32-byte name, 36 bytes in all.
    rc_resourceID group{2, "grp"};
    std::string longName(40, 'a'), longArg(600, 'b'), longPath(300, 'c');

    struct Case {
        const char* what;
        int32_t component, request;
        std::function<int(zemError*)> call;
        Bytes body;
    };
    const Case cases[] = {
        {"sam_FireActuator", 50, 1,
         [&](zemError* e) { return sam_FireActuator(&proc, longName.c_str(), longArg.c_str(), e); },
         cat({text("cls", 32), text("proc", 32), text(std::string(30, 'a'), 31),
              text(std::string(511, 'b'), 512)})},
        {"ipm_AssignIP", 85, 5,
         [&](zemError* e) { return ipm_AssignIP(&ip, &node, &eth, &addr, &mac, -1, e); },
         cat({text("vip", 32), text("node1", 32), text("eth0", 32), text("10.0.0.7", 17), text("aa:bb", 32),
              be32(0xffffffff)})},
        {"ipm_ReleaseIP", 85, 7, [&](zemError* e) { return ipm_ReleaseIP(&ip, 1, 2, e); },
         cat({text("vip", 32), be32(1), be32(2)})},
        {"ipm_RenNicGroup", 85, 31, [&](zemError* e) { return ipm_RenNicGroup(&oldGroup, &newGroup, e); },
         cat({text("old", 32), text("new", 32)})},
        {"dm_IssueDataSourceCmd", 80, 140,
         [&](zemError* e) {
             // out starts null so rc_free runs only if the call allocated an output; an unfreed
             // output would trip the open-scope check in TearDown.
             dm_output* out = nullptr;
             int rc = dm_IssueDataSourceCmd("attach -f", &ds, &node, &noEnv, &out, e);
             if (out) rc_free(out);
             return rc;
         },
         cat({cstr("attach -f"), text("ds1", 32), text("node1", 32), be16(0)})},
        {"em_ClientPostEvent", 62, 6200,
         [&](zemError* e) { return em_ClientPostEvent("src", "a message", 3, 9, e); },
         cat({cstr("src"), cstr("a message"), be32(3), be32(9)})},
        {"em_SetDowntimeEventCause", 62, 6202,
         [&](zemError* e) { return em_SetDowntimeEventCause(&group, 4, 6, e); },
         cat({be32(2), text("grp", 32), be32(4), be32(6)})},
        {"adm_DumpTraceBuffer", 90, 6,
         [&](zemError* e) { return adm_DumpTraceBuffer(&node, 5, longPath.c_str(), e); },
         cat({text("node1", 32), be32(5), text(std::string(255, 'c'), 256)})},
        {"adm_DistributeTextFile", 90, 14,
         [&](zemError* e) {
             // The 23-character name lands in a 20-byte field, so only its first 19 characters
             // travel.
             return adm_DistributeTextFile("/etc/x", "name-longer-than-twenty", "a\nb\n", e);
         },
         cat({text("/etc/x", 256), text("name-longer-than-tw", 20), cstr("a\nb\n")})},
        {"sam_DumpMonitorTable", 50, 20, [&](zemError* e) { return sam_DumpMonitorTable(e); }, Bytes{}},
        {"adm_wreakHavoc", 90, 22, [&](zemError* e) { return adm_wreakHavoc(7, e); }, be32(7)},
    };
    // All cases share one connection, so each case registers its own reply before calling and then
    // inspects only the newest request the peer received.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The data-source command (request 140) returns an output, so its reply carries a zero
        // value and an empty text; every other case is answered with an empty body.
        Bytes reply = c.request == 140 ? cat({be32(0), cstr("")}) : Bytes{};
        answer(c.component, c.request, reply);
        // On failure the first error entry's text is printed, showing which step refused the call.
        EXPECT_EQ(c.call(&err), 0) << err.entries[0].text;
        auto rq = peer.requests();
        ASSERT_FALSE(rq.empty());
        EXPECT_EQ(rq.back().hdr.component, c.component);
        EXPECT_EQ(rq.back().hdr.request, c.request);
        EXPECT_EQ(rq.back().body, c.body);
    }
}

// The 31-character user name goes out as 30 characters in a 31-byte field, and the node "*" in a
// 32-byte field. The reply is a 63-byte description and two 32-bit values; the second,
// SEC_RIGHTS_RESTRICTED, is expected to decode as rights 1.
TEST_F(RequestsTest, OneRecordReply) {
    sec_userID user{};
    strcpy(user.user, "abcdefghijklmnopqrstuvwxyz01234");
    strcpy(user.node.name, "*");
    answer(65, 7, cat({text("operators", 63), be32(0), be32(SEC_RIGHTS_RESTRICTED)}));
    sec_userDef* def = nullptr;
    ASSERT_EQ(sec_GetUserDef(&user, &def, &err), 0);
    EXPECT_EQ(lastBody(), cat({text("abcdefghijklmnopqrstuvwxyz0123", 31), text("*", 32)}));
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def->description, "operators");
    EXPECT_EQ(def->rights, 1);
    EXPECT_EQ(rc_free(def), 0);
}

TEST_F(RequestsTest, ValueAndRecordPlusTextReplies) {
    // A bare 32-bit reply is decoded straight into the caller's integer; nothing is allocated, so
    // nothing needs freeing.
    answer(90, 17, be32(86400));
    int32_t upTime = 0;
    ASSERT_EQ(adm_GetDomainUpTime(&upTime, &err), 0);
    EXPECT_EQ(upTime, 86400);

    // One value, then a text, in one scope.
    rc_procID proc{named<rc_procClassID>("cls"), "proc"};
    sam_sensorID sensor{named<rc_procClassID>("cls"), "load"};
    // The reply carries a 32-bit 1, the 128-byte text value and then the units as a variable text.
    // Both outputs come from one scope, so freeing value alone also releases units; TearDown would
    // fail if that scope stayed open.
    answer(50, 21, cat({be32(1), text("97", 128), cstr("percent")}));
    sam_dataValue* value = nullptr;
    char* units = nullptr;
    ASSERT_EQ(sam_GetSensorValue(&proc, &sensor, "now", &value, &units, &err), 0);
    // The request sends the process ID and the sensor ID, each as two 32-byte fields, then the
    // time text "now" in a 512-byte field.
    EXPECT_EQ(lastBody(),
              cat({text("cls", 32), text("proc", 32), text("cls", 32), text("load", 32), text("now", 512)}));
    EXPECT_STREQ(value->textValue, "97");
    EXPECT_STREQ(units, "percent");
    EXPECT_EQ(rc_free(value), 0);

    // A value, then one record.
    answer(85, 34, cat({be32(1), text("node2", 32)}));
    // The reply's first 32-bit value goes into locked, and the 32-byte name after it becomes one
    // allocated rc_nodeID.
    int32_t locked = 0;
    rc_nodeID* node = nullptr;
    ASSERT_EQ(ipm_GetUnplumbedNic(&locked, &node, &err), 0);
    EXPECT_EQ(locked, 1);
    EXPECT_STREQ(node->name, "node2");
    EXPECT_EQ(rc_free(node), 0);
}

TEST_F(RequestsTest, ListReplies) {
    // Each summary is 32 + 4 + 32 + 32 + 32 + 17 = 149 bytes, the size the record table gives
    // ipm_ipSummary; the reply is a count of 2 followed by both records back to back.
    Bytes summary1 = cat({text("vip1", 32), be32(IPM_ADDR_ASSIGNED), text("n1", 32), text("eth0", 32),
                          text("m1", 32), text("10.0.0.1", 17)});
    Bytes summary2 = cat({text("vip2", 32), be32(IPM_ADDR_FAILED), text("n2", 32), text("eth1", 32),
                          text("m2", 32), text("10.0.0.2", 17)});
    answer(85, 11, cat({be32(2), summary1, summary2}));
    int32_t count = -1;
    ipm_ipSummary* ips = nullptr;
    ASSERT_EQ(ipm_ListIPs(&count, &ips, &err), 0);
    ASSERT_EQ(count, 2);
    // Checking the second element shows that the decoder stepped exactly 149 bytes past the first.
    EXPECT_STREQ(ips[1].ip.name, "vip2");
    EXPECT_EQ(ips[1].state, IPM_ADDR_FAILED);
    EXPECT_STREQ(ips[1].addr.addr, "10.0.0.2");
    EXPECT_EQ(rc_free(ips), 0);

    // Count 0: a null array and nothing to free.
    answer(80, 135, be32(0));
    // sources points at a non-null address and count is set to -1 beforehand, so the checks show
    // that a zero count actively writes a null array and 0 instead of leaving the old values in
    // place.
    dm_sourceSummary* sources = reinterpret_cast<dm_sourceSummary*>(&count);
    count = -1;
    ASSERT_EQ(dm_ListDataSources(&count, &sources, &err), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sources, nullptr);
    EXPECT_EQ(mm_openScopeCount(), 0);

    // A value, then a list.
    rc_resourceID group{2, "grp"};
    // Eight 32-bit values and two 32-byte texts make 96 bytes, the size of em_downtimeEvent; the
    // eighth value, 120, is the one read back as duration2.
    Bytes event = cat({be32(1), be32(1000), be32(0), be32(0), be32(3), be32(0), be32(60), be32(120),
                       text("a", 32), text("b", 32)});
    // The reply is the total (77), the list count (1) and then the single record.
    answer(62, 6201, cat({be32(77), be32(1), event}));
    int32_t total = 0;
    em_downtimeEvent* events = nullptr;
    ASSERT_EQ(em_GetDowntimeEvents(&group, 10, 20, &total, &count, &events, &err), 0);
    EXPECT_EQ(lastBody(), cat({be32(2), text("grp", 32), be32(10), be32(20)}));
    EXPECT_EQ(total, 77);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(events[0].duration2, 120);
    EXPECT_EQ(rc_free(events), 0);

    // A list of count 0, then one record: the record holds the scope.
    rc_nodeID node = named<rc_nodeID>("n1");
    // After the zero count comes one adm_traceInfoDef: two 32-bit values and four 256-byte texts,
    // 1032 bytes. With the list empty, components stays null and the record owns the only scope,
    // so freeing info closes it.
    answer(90, 2,
           cat({be32(0), be32(1), be32(2), text("/tmp/a", 256), text("b", 256), text("c", 256),
                text("d", 256)}));
    adm_componentDef* components = nullptr;
    adm_traceInfoDef* info = nullptr;
    ASSERT_EQ(adm_GetTraceInfo(&node, &count, &components, &info, &err), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(components, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->text1, "/tmp/a");
    EXPECT_EQ(rc_free(info), 0);
}

TEST_F(RequestsTest, ErrorRepliesAndOtherResults) {
    ipm_ipID ip = named<ipm_ipID>("vip");
    // replyError sends one error entry; the call returns 1, leaves its output null and copies that
    // entry into err with its code and text intact.
    peer.on(85, 9, [](const Request& rq, PeerConnection& c) {
        c.replyError(rq, errorBody({{16009, "No Such Managed IP"}}));
    });
    ipm_ipDef* def = nullptr;
    EXPECT_EQ(ipm_GetIP(&ip, &def, &err), 1);
    EXPECT_EQ(def, nullptr);
    ASSERT_EQ(err.count, 1);
    EXPECT_EQ(err.entries[0].code, 16009);
    EXPECT_STREQ(err.entries[0].text, "No Such Managed IP");

    // A result other than 0 and 1 is passed through.
    sec_userID user{};
    answer(65, 1, Bytes{}, 3);
    EXPECT_EQ(sec_DeleteUser(&user, &err), 3);

    // A reply shorter than its record fails with 13016 and leaves nothing allocated.
    answer(70, 8006, cat({be32(1), be32(10), Bytes{1, 2}}));
    rc_id id = named<rc_id>("blob");
    atm_userData* data = nullptr;
    EXPECT_EQ(atm_GetUserData(&id, &data, &err), 1);
    EXPECT_EQ(data, nullptr);
    EXPECT_TRUE(zem_newestIs(&err, 13016));
}

// The callback lambda captures nothing, so it reports through these globals; only this test
// touches them.
int g_addrStates = 0;
ipm_ipSummary g_lastAddr{};

// The peer pushes an address-state message (component 85, message 12) and only then replies to the
// delete, so the push reaches the client ahead of the reply it is waiting for.
TEST_F(RequestsTest, MessagePushedBeforeTheReplyReachesItsCallbackThroughThePump) {
    ipm_SetAddrStateCB(
        [](ipm_ipSummary* s) {
            g_addrStates++;
            g_lastAddr = *s;
            return 0;
        },
        &err);
    peer.on(85, 2, [](const Request& rq, PeerConnection& c) {
        // The pushed body is one 149-byte ipm_ipSummary with an empty MAC text.
        c.push(85, 12,
               cat({text("vip", 32), be32(IPM_ADDR_RELEASED), text("n1", 32), text("eth0", 32), text("", 32),
                    text("10.0.0.3", 17)}));
        c.reply(rq, {});
    });
    ipm_ipID ip = named<ipm_ipID>("vip");
    ASSERT_EQ(ipm_DeleteIP(&ip, &err), 0);
    EXPECT_EQ(g_addrStates, 0); // queued, not delivered inside the request
    // UPM_execute pumps the queued message, calling the registered callback exactly once.
    ASSERT_EQ(UPM_execute(&err), 0);
    EXPECT_EQ(g_addrStates, 1);
    EXPECT_EQ(g_lastAddr.state, IPM_ADDR_RELEASED);
    EXPECT_STREQ(g_lastAddr.addr.addr, "10.0.0.3");
    // Clearing the callback keeps later pumps in this program from calling into this test's
    // globals.
    ipm_SetAddrStateCB(nullptr, &err);
}

// No fixture runs here, so no connection exists; the list call returns 1, the newest error entry
// is 13025, and the output array stays null.
TEST(RequestsUnconnected, NoConnectionGives13025) {
    zemError err{};
    int32_t count = 5;
    sam_monitorSummary* monitors = nullptr;
    EXPECT_EQ(sam_ListMonitors(&count, &monitors, &err), 1);
    EXPECT_TRUE(zem_newestIs(&err, 13025));
    EXPECT_EQ(monitors, nullptr);
}

} // namespace

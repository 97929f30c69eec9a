// Request functions against an in-process agent peer: what each output shape decodes, what the
// inputs look like on the wire, and how errors come back. Wire forms are written by hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "apm.h"
#include "cam.h"
#include "fdm.h"
#include "mm.h"
#include "nm.h"
#include "rm.h"
#include "upm_call.h"
#include "zr_test_peer.h"

namespace {

using zr::test::be16;
using zr::test::be32;
using zr::test::Bytes;
using zr::test::cat;
using zr::test::cstr;
using zr::test::text;

// snprintf cuts to N-1 characters and always terminates, which the truncation cases in
// RequestPayloads depend on.
template <size_t N> void put(char (&dst)[N], const std::string& s) {
    snprintf(dst, N, "%s", s.c_str());
}

rc_nodeID node(const std::string& n) {
    rc_nodeID id{};
    put(id.name, n);
    return id;
}

class Managers1Requests : public ::testing::Test {
protected:
    // Each test gets a fresh peer connection, and the scope count taken here lets TearDown check
    // that every result the test received was freed.
    void SetUp() override {
        ASSERT_EQ(zr::test::connectClient(peer, &err), 0);
        scopes = mm_openScopeCount();
    }
    void TearDown() override {
        EXPECT_EQ(mm_openScopeCount(), scopes) << "a result scope was left open";
        zr::test::disconnectClient();
    }
    // The peer answers (component, request) with the given body and result.
    void answer(int32_t component, int32_t request, Bytes body, int32_t result = 0) {
        peer.on(component, request, [body, result](const zr::test::Request& rq, zr::test::PeerConnection& c) {
            c.reply(rq, body, result);
        });
    }
    // Body of the most recent request the peer received, or empty if none arrived.
    Bytes lastBody() const {
        auto all = peer.requests();
        return all.empty() ? Bytes{} : all.back().body;
    }

    zr::test::AgentPeer peer;
    zemError err{};
    int scopes = 0;
};

TEST_F(Managers1Requests, OneRecord) {
    // virtualMB is sent as 0xffffffff and must come back as -1. One address under a 32-bit count,
    // one attribute under a 16-bit count, and a final word of 2 that decodes as NM_FDM_STANDARD.
    answer(30, 3002,
           cat({text("", 64), text("", 32), text("Linux", 32), text("6.1", 32), be32(512), be32(0xffffffff),
                text("x86_64", 32), text("", 32), be32(1), text("10.0.0.7", 17), be16(1), text("rack", 32),
                text("r12", 201), be32(0), be32(2), be32(2)}));
    rc_nodeID id = node("node1");
    nm_nodeDef* def = nullptr;
    ASSERT_EQ(nm_GetNodeDef(&id, &def, &err), 0);
    // The request body is only the node name in its 32-byte slot.
    EXPECT_EQ(lastBody(), text("node1", 32));
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def->osName, "Linux");
    EXPECT_EQ(def->virtualMB, -1);
    ASSERT_EQ(def->addrCount, 1u);
    EXPECT_STREQ(def->addrs[0].addr, "10.0.0.7");
    ASSERT_EQ(def->attrs.count, 1);
    EXPECT_STREQ(def->attrs.attrs[0].value, "r12");
    EXPECT_EQ(def->fdmType, NM_FDM_STANDARD);
    // One rc_free releases the whole record, including its address and attribute arrays, since
    // TearDown finds no scope left open.
    EXPECT_EQ(rc_free(def), 0);
}

TEST_F(Managers1Requests, ValueAndTextInputs) {
    // 0xfffffffe must arrive as the signed result -2.
    answer(3, 21, be32(0xfffffffe));
    rc_ruleID rule{};
    put(rule.name, "rg1");
    rc_nodeID target = node("node2");
    int32_t result = 0;
    ASSERT_EQ(rum_RunTargetScript("#!/bin/sh\nexit 2\n", &rule, &target, &result, &err), 0);
    EXPECT_EQ(result, -2);
    // The script travels with its NUL and no width limit, followed by the rule and target names in
    // 32-byte slots.
    EXPECT_EQ(lastBody(), cat({cstr("#!/bin/sh\nexit 2\n"), text("rg1", 32), text("node2", 32)}));
}

TEST_F(Managers1Requests, TextReply) {
    answer(3, 16, cstr("line 1: syntax OK\n"));
    rc_ruleID rule{};
    put(rule.name, "custom1");
    char* report = nullptr;
    ASSERT_EQ(rum_VerifyRule(&rule, 0, nullptr, "when x then y\n", 2, &report, &err), 0);
    // No triggers: the rule, a zero count, the text and the mode.
    EXPECT_EQ(lastBody(), cat({text("custom1", 32), be32(0), cstr("when x then y\n"), be32(2)}));
    ASSERT_NE(report, nullptr);
    EXPECT_STREQ(report, "line 1: syntax OK\n");
    EXPECT_EQ(rc_free(report), 0);
}

TEST_F(Managers1Requests, ListAndEmptyList) {
    Bytes one = cat({text("rg1", 32), text("Availability Rules", 32), text("", 64), be32(1), be32(2), be32(2),
                     be32(1), be32(1700000000), be32(0), text("node1", 32)});
    Bytes two = cat({text("rg2", 32), text("Availability Rules", 32), text("", 64), be32(0), be32(2), be32(4),
                     be32(0), be32(0), be32(0), text("", 32)});
    // The reply is a 32-bit count followed by the records back to back; the second record's
    // resource state word 4 decodes as RC_RES_OFFLINE.
    answer(3, 8, cat({be32(2), one, two}));
    rum_ruleFolderID folder{};
    put(folder.name, "Availability Rules");
    int32_t count = -1;
    rum_ruleSummary* rules = nullptr;
    ASSERT_EQ(rum_ListRules(&folder, &count, &rules, &err), 0);
    EXPECT_EQ(lastBody(), text("Availability Rules", 32));
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(rules[0].node, "node1");
    EXPECT_EQ(rules[1].resourceState, RC_RES_OFFLINE);
    EXPECT_STREQ(rules[1].rule.name, "rg2");
    EXPECT_EQ(rc_free(rules), 0);

    // Count 0: a null array, nothing allocated, nothing to free.
    answer(3, 8, be32(0));
    count = -1;
    // The output starts as a non-null dummy, so the test sees it overwritten with null; nothing is
    // freed, which TearDown confirms.
    rules = reinterpret_cast<rum_ruleSummary*>(&folder);
    ASSERT_EQ(rum_ListRules(&folder, &count, &rules, &err), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(rules, nullptr);
}

TEST_F(Managers1Requests, ParallelLists) {
    Bytes ids = cat({text("n1", 32), text("n2", 32), text("n3", 32)});
    // Each run-time record is 12 bytes: a word, two 16-bit checksum halves and a word. All three
    // names come first, then all three records, rather than interleaved.
    Bytes rts = cat({be32(1), be16(11), be16(12), be32(2), be32(3), be16(21), be16(22), be32(4), be32(5),
                     be16(31), be16(32), be32(6)});
    answer(30, 3006, cat({be32(3), ids, rts}));
    int32_t count = 0;
    rc_nodeID* nodes = nullptr;
    nm_nodeRT* rt = nullptr;
    ASSERT_EQ(nm_ListNodeRTs(&count, &nodes, &rt, &err), 0);
    // The list request has no input, so the body is empty.
    EXPECT_TRUE(lastBody().empty());
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(nodes[2].name, "n3");
    EXPECT_EQ(rt[0].checksum.sum2, 12);
    EXPECT_EQ(rt[2].value1, 5);
    EXPECT_EQ(rt[2].value2, 6);
    // Both arrays belong to one scope.
    EXPECT_EQ(mm_openScopeCount(), scopes + 1);
    // Freeing the name array also releases the run-time array, since TearDown expects no scope
    // left open.
    EXPECT_EQ(rc_free(nodes), 0);

    // The process run-time lists work the same way.
    Bytes rtBytes = cat({text("n1", 32), Bytes(1010 - 32, 0)});
    answer(20, 2049, cat({be32(1), text("web", 32), text("httpd", 32), rtBytes}));
    rc_procClassID cls{};
    put(cls.name, "web");
    rc_procID* procs = nullptr;
    apm_procRT* prts = nullptr;
    ASSERT_EQ(apm_ListProcRTs(&cls, &count, &procs, &prts, &err), 0);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(procs[0].procName, "httpd");
    EXPECT_STREQ(prts[0].node.name, "n1");
    EXPECT_EQ(rc_free(procs), 0);
}

TEST_F(Managers1Requests, RecordHoldingAList) {
    // Count 2, then for each node a status word before its 32-byte name.
    answer(20, 2059, cat({be32(2), be32(0), text("n1", 32), be32(1), text("n2", 32)}));
    rc_nodeID targets[2] = {node("n1"), node("n2")};
    rc_nodeList list{};
    list.value = 7;
    list.count = 2;
    list.nodes = targets;
    rc_nodeStatusList* status = nullptr;
    ASSERT_EQ(apm_RunCommand("/sbin/fsck -n /dev/sdb1", "out", "", &list, &status, &err), 0);
    // The command with its NUL, two 255-byte texts, the list's value and count, then the node
    // names.
    EXPECT_EQ(lastBody(), cat({cstr("/sbin/fsck -n /dev/sdb1"), text("out", 255), text("", 255), be32(7),
                               be32(2), text("n1", 32), text("n2", 32)}));
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->count, 2u);
    EXPECT_EQ(status->nodes[1].status, 1);
    EXPECT_STREQ(status->nodes[1].node.name, "n2");
    EXPECT_EQ(rc_free(status), 0);
}

TEST_F(Managers1Requests, ErrorRepliesAndResults) {
    // The agent refuses: 1 with its entries, the newest last.
    peer.on(30, 3013, [](const zr::test::Request& rq, zr::test::PeerConnection& c) {
        c.replyError(
            rq, zr::test::errorBody(
                    {{10000, "db"}, {1019, "All Primary Agents MUST be running to perform this operation"}}));
    });
    rc_nodeID id = node("node3");
    EXPECT_EQ(nm_PromoteNode(&id, &err), 1);
    EXPECT_EQ(err.count, 2);
    EXPECT_TRUE(zem_newestIs(&err, 1019));
    EXPECT_STREQ(zem_newestError(&err)->text, "All Primary Agents MUST be running to perform this operation");

    // An error reply with an empty body: 1, and no result is handed out.
    peer.on(83, 4, [](const zr::test::Request& rq, zr::test::PeerConnection& c) { c.replyError(rq, {}); });
    // The output starts as a non-null dummy to show that a failed call sets it to null.
    cam_aliasInfo* alias = reinterpret_cast<cam_aliasInfo*>(&id);
    EXPECT_EQ(cam_GetNodeAlias(&id, &alias, &err), 1);
    EXPECT_EQ(alias, nullptr);

    // Any other result is the function's own return value.
    answer(83, 6, {}, 2);
    rc_nodeID target = node("node1");
    // Result 2 from the peer is returned unchanged rather than mapped to 1.
    EXPECT_EQ(cam_AssignNodeAlias(&id, &target, &err), 2);

    // A reply shorter than its record fails with 13016 and leaves nothing allocated.
    answer(83, 4, cat({text("alias1", 32), be32(2)}));
    EXPECT_EQ(cam_GetNodeAlias(&id, &alias, &err), 1);
    EXPECT_TRUE(zem_newestIs(&err, 13016));
    EXPECT_EQ(alias, nullptr);
}

// Inputs travel in argument order; fixed-width texts are cut to their width minus one.
TEST_F(Managers1Requests, RequestPayloads) {
    rc_procID proc{};
    put(proc.procClass.name, "web");
    put(proc.procName, "httpd");
    rc_nodeID n1 = node("n1");
    std::string longText(600, 'x');
    rum_ruleID rule{};
    put(rule.name, "rg1");
    rum_ruleFolderID folder{};
    put(folder.name, "main");
    apm_utilProcID util{};
    put(util.name, "backup");
    rc_envVarEntry env{};
    put(env.name, "A");
    put(env.value, "1");
    rc_envVar envs{1, &env};
    fdm_addrInfo addr{};
    addr.netType = FDM_NET_VERIFICATION;
    put(addr.addr.addr, "10.0.0.1");
    rc_monitorID trig{};
    put(trig.name, "t1");
    Bytes procBytes = cat({text("web", 32), text("httpd", 32)});

    struct Case {
        const char* name;
        int32_t component;
        int32_t request;
        std::function<int(zemError*)> call;
        Bytes body;
    };
    const Case cases[] = {
        {"apm_StartProc", 20, 2037,
         [&](zemError* e) { return apm_StartProc(&proc, &n1, 1, 3, longText.c_str(), "", 0, e); },
         cat({procBytes, text("n1", 32), be32(1), be32(3), text(std::string(510, 'x'), 511), text("", 255),
              be32(0)})},
        {"apm_StartUtilProc", 20, 2039,
         [&](zemError* e) { return apm_StartUtilProc(&util, &n1, 4, "args", 5, longText.c_str(), &envs, e); },
         cat({text("backup", 32), text("n1", 32), be32(4), text("args", 511), be32(5),
              text(std::string(254, 'x'), 255), be16(1), text("A", 128), text("1", 256)})},
        {"apm_StopProc", 20, 2038, [&](zemError* e) { return apm_StopProc(&proc, 0, 0, e); },
         cat({procBytes, be32(0), be32(0)})},
        {"fdm_DefineNodeAddrs none", 75, 7500,
         [&](zemError* e) { return fdm_DefineNodeAddrs(&n1, 0, nullptr, 1, e); },
         cat({text("n1", 32), be32(0), be32(1)})},
        {"fdm_DefineNodeAddrs one", 75, 7500,
         [&](zemError* e) { return fdm_DefineNodeAddrs(&n1, 1, &addr, 1, e); },
         cat({text("n1", 32), be32(1), be32(3), text("10.0.0.1", 17), text("", 17), be32(1)})},
        {"rum_VerifyRule triggers", 3, 16,
         [&](zemError* e) {
             rc_ruleID r{};
             put(r.name, "rg1");
             char* report = nullptr;
             int rc = rum_VerifyRule(&r, 1, &trig, "x", 1, &report, e);
             if (report) rc_free(report);
             return rc;
         },
         cat({text("rg1", 32), be32(1), text("t1", 32), cstr("x"), be32(1)})},
        {"rum_ActivateRule", 3, 10,
         [&](zemError* e) {
             // An all-zero node name goes out as 32 zero bytes.
             rc_nodeID empty{};
             return rum_ActivateRule(&rule, &empty, e);
         },
         cat({text("rg1", 32), text("", 32)})},
        {"rum_SetRuleRt", 3, 23,
         [&](zemError* e) { return rum_SetRuleRt(&folder, &rule, 1, 2, "txt", 3, e); },
         cat({text("main", 32), text("rg1", 32), be32(1), be32(2), cstr("txt"), be32(3)})},
        {"rum_RelocateGroup", 3, 28, [&](zemError* e) { return rum_RelocateGroup(&rule, &n1, e); },
         cat({text("rg1", 32), text("n1", 32)})},
        {"nm_SetRegistryValueString", 30, 3026,
         [&](zemError* e) { return nm_SetRegistryValueString(&n1, "HKLM\\Soft", "Name", "val", e); },
         cat({text("n1", 32), cstr("HKLM\\Soft"), cstr("Name"), cstr("val")})},
        {"nm_SetNodeStateFlags", 30, 3018, [&](zemError* e) { return nm_SetNodeStateFlags(&n1, 5, -1, e); },
         cat({text("n1", 32), be32(5), be32(0xffffffff)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the rule check expects a text reply; every other call takes an empty body with
        // result 0.
        answer(c.component, c.request,
               c.name == std::string("rum_VerifyRule triggers") ? cstr("ok") : Bytes{});
        EXPECT_EQ(c.call(&err), 0);
        // Checks the header and the body of the request this call sent, which is the newest one at
        // this point.
        auto all = peer.requests();
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.back().hdr.component, c.component);
        EXPECT_EQ(all.back().hdr.request, c.request);
        EXPECT_EQ(all.back().body, c.body);
    }
}

} // namespace

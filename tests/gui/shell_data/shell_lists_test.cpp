// Summary lists against an in-process agent peer: the empty-list codes, the node queries and their
// order rules, failures in the agent error box, and the data source's node list.
#include "shell_fixture.h"

#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "mm.h"

#include "dm_records.h"
#include "nm_records.h"
#include "rc_brand.h"
#include "rm_records.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace wire;
using zr::test::errorBody;
using zr::test::PeerConnection;
using zr::test::Request;

// Each test talks to an in-process agent peer over a client connection opened in SetUp. Handlers
// installed with peer.on answer the requests the list classes send.
class ListsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The interceptor is process-wide state that one test sets, so it is cleared before and
        // after every test.
        GUI_SetSpecialErrorInterceptor(nullptr);
        zemError err;
        ASSERT_EQ(zr::test::connectClient(peer, &err), 0);
    }
    void TearDown() override {
        zr::test::disconnectClient();
        GUI_SetSpecialErrorInterceptor(nullptr);
        ShellTest::TearDown();
    }
    // The records are captured by value, so the handler still has them after the caller's vector
    // is gone.
    void Nodes(std::vector<Bytes> records) {
        peer.on(NM_COMPONENT, NM_REQ_LIST_NODES,
                [records](const Request& rq, PeerConnection& c) { c.reply(rq, List(records)); });
    }
    // Replies to the given request with an error body holding a single code and text.
    void Fails(int32_t component, int32_t request, int32_t code, const std::string& text) {
        peer.on(component, request, [code, text](const Request& rq, PeerConnection& c) {
            c.replyError(rq, errorBody({{code, text}}));
        });
    }
    zr::test::AgentPeer peer;
};

// An empty result can come back as error code 10014 or as a list with a zero count; both must give
// an empty list with no error box and no log entry.
TEST_F(ListsTest, AnEmptyListIsSilentInBothOfItsForms) {
    for (bool asCode : {true, false}) {
        if (asCode)
            Fails(NM_COMPONENT, NM_REQ_LIST_NODES, 10014, "Node is not defined.");
        else
            Nodes({});
        gui_ZEM_nodeSummaryList nodes;
        EXPECT_EQ(nodes.Count(), 0);
        EXPECT_EQ(nodes.GetFirstNode(), nullptr);
        EXPECT_FALSE(nodes.AllPrimariesAreRunning()); // false for an empty list
    }
    EXPECT_EQ(AgentBoxes(), 0);
    EXPECT_EQ(LoggedError(), "");
}

// Nodes of type 0 count as primaries and state 2 as running here. That gives three primaries, n1,
// n2 and n4, of which only n2 (state 3) is not running.
TEST_F(ListsTest, NodeQueriesOnAFreshList) {
    Nodes(
        {NodeSummary("n1", 2, 0), NodeSummary("n2", 3, 0), NodeSummary("n3", 2, 1), NodeSummary("n4", 2, 0)});
    rc_nodeID n1{}, n2{}, n3{}, zz{};
    strcpy(n1.name, "n1");
    strcpy(n2.name, "n2");
    strcpy(n3.name, "n3");
    strcpy(zz.name, "zz");
    struct Case {
        const char* what;
        std::function<int(gui_ZEM_nodeSummaryList&)> query;
        int expected;
    } cases[] = {
        {"primaries", [](auto& l) { return l.NumberOfPrimaries(); }, 3},
        {"primaries not running", [](auto& l) { return l.NumPrimariesNotRunning(); }, 1},
        {"all primaries running", [](auto& l) { return int(l.AllPrimariesAreRunning()); }, 0},
        {"last primary n1", [&](auto& l) { return int(l.LastPrimaryNode(&n1)); }, 0},
        {"n3 running", [&](auto& l) { return int(l.NodeIsRunning(&n3)); }, 1},
        {"n2 running", [&](auto& l) { return int(l.NodeIsRunning(&n2)); }, 0},
        {"unknown running", [&](auto& l) { return int(l.NodeIsRunning(&zz)); }, 0},
    };
    // A fresh list per case, because a query's result can depend on where the list's cursor stands
    // (see the next test).
    for (const Case& c : cases) {
        gui_ZEM_nodeSummaryList nodes;
        ASSERT_EQ(nodes.Count(), 4);
        EXPECT_EQ(c.query(nodes), c.expected) << c.what;
    }
    EXPECT_EQ(LoggedError(), "");

    // Without n4, n1 is the only running primary, so it is the last one.
    Nodes({NodeSummary("n1", 2, 0), NodeSummary("n2", 3, 0), NodeSummary("n3", 2, 1)});
    gui_ZEM_nodeSummaryList last;
    EXPECT_TRUE(last.LastPrimaryNode(&n1));
    gui_ZEM_nodeSummaryList notLast;
    EXPECT_FALSE(notLast.LastPrimaryNode(&n3)); // running, but not a primary
}

// GetNextNode before GetFirstNode returns null and logs an error naming the list source.
TEST_F(ListsTest, IterationOrderRules) {
    Nodes({NodeSummary("n1", 2, 0), NodeSummary("n2", 1, 0)});
    gui_ZEM_nodeSummaryList nodes;
    EXPECT_EQ(nodes.GetNextNode(), nullptr);
    // An rfind at position 0 is a prefix check, which leaves the line number free.
    EXPECT_EQ(LoggedError().rfind("File \"gui_zem_lists\", line ", 0), 0u);
    EXPECT_NE(
        LoggedError().find(":\n   gui_ZEM_nodeSummaryList::GetNextNode: GetFirstNode was not called first."),
        std::string::npos);

    std::vector<std::string> seen;
    for (nm_nodeSummary* n = nodes.GetFirstNode(); n; n = nodes.GetNextNode())
        seen.push_back(n->node.name);
    EXPECT_EQ(seen, (std::vector<std::string>{"n1", "n2"}));

    // Removing the log means the next check only sees errors raised after this point.
    std::remove("zr_error.log");
    // After the walk the cursor is past the end; this query requires it at the first element, so
    // it logs an error and returns 0.
    EXPECT_EQ(nodes.NumberOfPrimaries(), 0);
    EXPECT_NE(LoggedError().find("gui_ZEM_nodeSummaryList::NumberOfPrimaries: Not at first element"),
              std::string::npos);
    EXPECT_EQ(nodes.NumPrimariesNotRunning(), 1); // restarts by itself
}

TEST_F(ListsTest, AnyOtherFailureGoesToTheAgentErrorBoxUnlessIntercepted) {
    Fails(RUM_COMPONENT, RUM_REQ_LIST_RULES, 15014, "Agent is not responding.");
    {
        // Built in an inner scope, so the failed read has already happened when the box is
        // inspected.
        gui_ZEM_ruleSummaryList rules(1);
        EXPECT_EQ(rules.Count(), 0);
    }
    UIConv_ZEM_ERROR_DISPLAY_c* box = AgentBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Title(), QString("%1 Agent Error").arg(ZEM_PRODUCT_FULLNAME));
    const QStringList lines = box->Lines();
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[0].startsWith("Timestamp: "));
    // The error is located at this test file, the place where the list was built.
    EXPECT_TRUE(lines[1].startsWith("zrConsole: Agent Error at source file \"shell_lists_test.cpp\", line "));
    EXPECT_EQ(lines[2], "level 0");
    EXPECT_EQ(lines[4], "   t Msg - Agent is not responding.");
    EXPECT_EQ(lines[5], "   t Error Code - 15014");
    // The log file holds the same lines the box shows.
    EXPECT_EQ(ReadLines("zr_agent_error.log"), lines);

    // Static so the captureless interceptor lambda can count calls.
    static int intercepted;
    intercepted = 0;
    GUI_SetSpecialErrorInterceptor([](const zemError* e, UIConv_ErrorLine_c*) {
        ++intercepted;
        // A nonzero return claims the error, so no second agent box appears and the box count
        // stays at 1.
        return int(zem_newestIs(e, 15014));
    });
    { gui_ZEM_ruleSummaryList rules(1); }
    EXPECT_EQ(intercepted, 1);
    EXPECT_EQ(AgentBoxes(), 1);
}

TEST_F(ListsTest, RuleQueriesWalkFromTheStartAndFolderFollowsTheType) {
    std::vector<std::string> folders;
    peer.on(RUM_COMPONENT, RUM_REQ_LIST_RULES, [&folders](const Request& rq, PeerConnection& c) {
        // The request body starts with the folder name as a C string; recording it shows which
        // folder each list asks for.
        folders.push_back(reinterpret_cast<const char*>(rq.body.data()));
        // rum_ruleSummary: rule, folder, text[64], flags, type, resource state, flag, start, value, node.
        auto rule = [](const char* name, int32_t flags) {
            return cat({text(name, 32), text("main", 32), text("", 64), be32(uint32_t(flags)), be32(1),
                        be32(0), be32(0), be32(0), be32(0), text("", 32)});
        };
        c.reply(rq, List({rule("r1", 0), rule("r2", 8), rule("r3", 1)}));
    });
    gui_ZEM_ruleSummaryList rules(0);
    rum_ruleID r2{}, r1{}, none{};
    strcpy(r1.name, "r1");
    strcpy(r2.name, "r2");
    strcpy(none.name, "r9");
    // r2's stateFlags of 8 reads as enabled and r1's 0 as not enabled; a rule missing from the
    // list is also not enabled.
    EXPECT_TRUE(rules.RuleIsEnabled(&r2));
    EXPECT_FALSE(rules.RuleIsEnabled(&r1));
    EXPECT_FALSE(rules.RuleIsEnabled(&none));
    ASSERT_NE(rules.GetSummary(&r1), nullptr);
    EXPECT_EQ(rules.GetSummary(&r1)->stateFlags, 0);
    EXPECT_EQ(rules.GetSummary(&none), nullptr);
    gui_ZEM_ruleSummaryList avail(1);
    // Argument 0 asks for "main" and argument 1 for "Availability Rules".
    EXPECT_EQ(folders, (std::vector<std::string>{"main", "Availability Rules"}));
}

// The rule summaries the console keeps: a whole read fills them, notices keep them, a rule not
// known yet is looked for in a new read, a lost connection forgets them.
TEST_F(ListsTest, KnownRuleSummariesFollowReadsAndNotices) {
    int reads = 0;
    std::vector<Bytes> rules;
    // rum_ruleSummary: rule, folder, text[64], flags, type, resource state, flag, start, value, node.
    auto rule = [](const char* name, int32_t flags, int32_t state) {
        return cat({text(name, 32), text("Availability Rules", 32), text("", 64), be32(uint32_t(flags)),
                    be32(2), be32(uint32_t(state)), be32(0), be32(0), be32(0), text("n1", 32)});
    };
    // The handler captures rules by reference, so records pushed later are served by later reads.
    peer.on(RUM_COMPONENT, RUM_REQ_LIST_RULES, [&](const Request& rq, PeerConnection& c) {
        reads++;
        c.reply(rq, List(rules));
    });
    rules = {rule("g2", 1, 2), rule("g1", 0, 4)};
    // The known summaries are global, so they are cleared first to make the read count start from
    // nothing.
    GUI_ZEM_ForgetRuleSummaries();
    rum_ruleID g1{}, g2{}, g3{};
    strcpy(g1.name, "g1");
    strcpy(g2.name, "g2");
    strcpy(g3.name, "g3");
    rum_ruleSummary s{};
    ASSERT_TRUE(GUI_ZEM_GetRuleSummary(1, &g1, &s)); // nothing known: the folder is read
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(s.resourceState, 4);
    // g2 comes from the first read's data: reads stays at 1.
    ASSERT_TRUE(GUI_ZEM_GetRuleSummary(1, &g2, &s));
    EXPECT_EQ(s.stateFlags, 1);
    EXPECT_EQ(reads, 1);
    { gui_ZEM_ruleSummaryList main(0); } // another folder's read changes nothing here
    EXPECT_EQ(reads, 2);

    // A notice replaces what is known; a notice of a rule of another folder goes there.
    rum_ruleSummary notice = s;
    notice.resourceState = 5;
    // The notice's folder matches, so it replaces g2's stored summary.
    GUI_ZEM_NoteRuleSummary(&notice);
    ASSERT_TRUE(GUI_ZEM_GetRuleSummary(1, &g2, &s));
    EXPECT_EQ(s.resourceState, 5);
    rum_ruleSummary other = notice;
    snprintf(other.folder.name, sizeof other.folder.name, "main");
    other.resourceState = 1;
    // This notice names folder "main", so the Availability Rules copy of g2 keeps state 5 and
    // nothing is read.
    GUI_ZEM_NoteRuleSummary(&other);
    ASSERT_TRUE(GUI_ZEM_GetRuleSummary(1, &g2, &s));
    EXPECT_EQ(s.resourceState, 5);
    EXPECT_EQ(reads, 2);

    // A rule defined since the read: read again. One that is not there: read again, not found.
    rum_ruleID missing{};
    strcpy(missing.name, "g9");
    rules.push_back(rule("g3", 1, 1));
    // g3 is not known, so a new read finds it: reads goes to 3.
    ASSERT_TRUE(GUI_ZEM_GetRuleSummary(1, &g3, &s));
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(s.resourceState, 1);
    // A rule that is still missing costs one more read (4) and then returns false.
    EXPECT_FALSE(GUI_ZEM_GetRuleSummary(1, &missing, &s));
    EXPECT_EQ(reads, 4);

    // Lost connection: read again.
    GUI_ZEM_ForgetRuleSummaries();
    ASSERT_TRUE(GUI_ZEM_GetRuleSummary(1, &g1, &s));
    EXPECT_EQ(reads, 5);
}

// While reads are shared every list is read once; a notice (or a new scope) reads again.
TEST_F(ListsTest, SharedReadsReadEachListOnce) {
    int reads = 0;
    peer.on(NM_COMPONENT, NM_REQ_LIST_NODES, [&](const Request& rq, PeerConnection& c) {
        reads++;
        c.reply(rq, List({NodeSummary("n1", 2, 0), NodeSummary("n2", 3, 0)}));
    });
    { gui_ZEM_nodeSummaryList a, b; }
    // Outside a shared scope, each list sends its own request.
    EXPECT_EQ(reads, 2); // not shared: each list reads
    {
        GUI_ZEM_SharedReads shared;
        gui_ZEM_nodeSummaryList a;
        // b reads nothing new, yet it still shows state 2, so each list gets its own copy of the
        // shared data.
        a.GetFirstNode()->state = 4; // a reader's changes are its own
        gui_ZEM_nodeSummaryList b;
        EXPECT_EQ(reads, 3);
        ASSERT_EQ(b.Count(), 2);
        EXPECT_EQ(b.GetFirstNode()->state, 2);
        EXPECT_STREQ(b.GetNextNode()->node.name, "n2");
        // Forgetting drops the shared data, so c reads again (4).
        GUI_ZEM_ForgetSharedReads();
        gui_ZEM_nodeSummaryList c;
        EXPECT_EQ(reads, 4);
        {
            GUI_ZEM_SharedReads nested; // starts from nothing
            gui_ZEM_nodeSummaryList d;
            EXPECT_EQ(reads, 5);
        }
        // Once the nested scope closes, e is served without a new read.
        gui_ZEM_nodeSummaryList e;
        EXPECT_EQ(reads, 5);
    }
    { gui_ZEM_nodeSummaryList f; }
    // With the outer scope gone, f reads on its own (6), and no scope is left open.
    EXPECT_EQ(reads, 6);
    EXPECT_EQ(mm_openScopeCount(), 0);
}

// dm_sourceDef by hand: ids, texts, password, environment (16-bit count), six values, scope (kind,
// 32-bit count, nodes), per-node run-time records (32-bit count, node and state), two monitors.
Bytes SourceDef(int32_t scopeKind, const std::vector<std::string>& scopeNodes,
                const std::vector<std::pair<std::string, int32_t>>& rts) {
    // Fixed-width texts, then an environment count of 0, so no environment entries follow.
    Bytes b = cat({text("vol1", 32), text("nfs", 32), text("", 64), text("", 256), text("", 256),
                   text("", 32), text("", 225), zr::test::be16(0)});
    for (int i = 0; i < 6; ++i)
        b = cat({b, be32(0)});
    // Scope kind, node count, and then one 32-byte name per scope node.
    b = cat({b, be32(uint32_t(scopeKind)), be32(uint32_t(scopeNodes.size()))});
    for (const std::string& n : scopeNodes)
        b = cat({b, text(n, 32)});
    // Run-time records follow as a count and then node name and state pairs, in the order given.
    b = cat({b, be32(uint32_t(rts.size()))});
    for (const auto& [n, s] : rts)
        b = cat({b, text(n, 32), be32(uint32_t(s))});
    // The two monitor fields, left empty.
    return cat({b, text("", 32), text("", 32)});
}

// Kind 1 lists the scope nodes in definition order (n3, n1); kind 0 lists every node in the order
// of the domain node list. Each node takes the state of its first run-time record, so n1 gets 4
// and its later 64 is ignored; n3, which has no record, shows 1.
TEST_F(ListsTest, DataSourceNodeListFromItsScopeOrEveryNode) {
    Nodes({NodeSummary("n1", 2, 0), NodeSummary("n2", 2, 0), NodeSummary("n3", 2, 1)});
    struct Case {
        int32_t kind;
        std::vector<std::string> scope;
        std::vector<std::pair<std::string, int32_t>> expected;
    } cases[] = {
        {1, {"n3", "n1"}, {{"n3", 1}, {"n1", 4}}},  // the valid nodes in definition order
        {0, {}, {{"n1", 4}, {"n2", 8}, {"n3", 1}}}, // every node of the domain
    };
    for (const Case& c : cases) {
        // Both cases share one run-time list, so only the scope decides which nodes appear and in
        // what order.
        Bytes def = SourceDef(c.kind, c.scope, {{"n2", 8}, {"n1", 4}, {"n1", 64}});
        peer.on(DM_COMPONENT, DM_REQ_GET_DATA_SOURCE,
                [def](const Request& rq, PeerConnection& conn) { conn.reply(rq, def); });
        dm_sourceID id{};
        strcpy(id.name, "vol1");
        gui_ZEM_nodeRTListforDataSource list(&id);
        std::vector<std::pair<std::string, int32_t>> got;
        for (gui_ZEM_nodeRTEntry* e = list.GetFirstNodeRT(); e; e = list.GetNextNodeRT())
            got.emplace_back(e->node, e->state);
        EXPECT_EQ(got, c.expected) << "scope kind " << c.kind;
    }
    Fails(DM_COMPONENT, DM_REQ_GET_DATA_SOURCE, 10045, "Data source is not defined.");
    dm_sourceID gone{};
    strcpy(gone.name, "gone");
    // Code 10045 leaves the list empty without opening an error box.
    gui_ZEM_nodeRTListforDataSource empty(&gone);
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(AgentBoxes(), 0); // the definition's own "not defined" is silent here
}

} // namespace

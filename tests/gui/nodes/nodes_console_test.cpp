// The node and alias consoles, node definition and failure detection against zrsimd.
#include <gtest/gtest.h>

#include <QComboBox>
#include <algorithm>
#include <cmath>
#include <functional>
#include <QJsonDocument>
#include <QMenu>
#include <QPointer>

#include "cam.h"
#include "fdm.h"
#include "gui_failDet.h"
#include "gui_liveAliasConsole.h"
#include "gui_liveNodeConsole.h"
#include "gui_liveRuleConsole.h"
#include "gui_nodeDefine.h"
#include "gui_procConsole.h"
#include "gui_sharedDiskConsole.h"
#include "gui_uiconv_rows.h"
#include "nm.h"
#include "nodes_fixture.h"
#include "tk_wm.h"

namespace {

using nodestest::deliver;
using nodestest::node;
using nodestest::obj;
using nodestest::waitFor;

// Scripted answers that first let the test act on the domain, as another operator would while a
// question is on the screen.
class ActingResponder : public tk_ScriptedResponder {
public:
    // Runs before each scripted answer is taken, so a test can change the domain (fail an agent,
    // delete a node) while the dialog is up. When it is empty, Answer behaves exactly like the
    // plain scripted responder.
    std::function<void(const tk_Message&)> before;
    // Calls the hook first, then takes the base responder's answer. The question is still recorded
    // and the queued answers are still used in order, as with the base class.
    tk_Answer Answer(const tk_Message& m) override {
        if (before) before(m);
        return tk_ScriptedResponder::Answer(m);
    }
};

// Runs a window's command at once, without first delivering what the agents sent meanwhile.
void commandNow(tk_Window* w, int code) {
    // Builds the event by hand and hands it straight to Event(). The window therefore acts on rows
    // that still show the old state, which lets the alias test reach the errors the agents raise
    // after another client's change.
    tk_Event ev;
    ev.code = code;
    ev.target = w;
    w->Event(ev);
}

// Zero-initialises the id, then copies the name with snprintf, which cuts the name to the field
// size and always ends it with a NUL. The tests use this to call the nm_, cam_ and fdm_ functions
// directly, as a second client would.
rc_nodeID nodeId(const char* name) {
    rc_nodeID id{};
    snprintf(id.name, sizeof id.name, "%s", name);
    return id;
}

// In the scenarios, node(name, n, type, state) uses type 0 for a primary and 1 for a secondary,
// and state 2 for a running agent and 1 for a shut-down one. The DemoteRules and DeleteRefusals
// comments and the simulator's type checks bear this out.
class Nodes : public nodestest::Console {
protected:
    // Resets the node console's run-wide state after the base setup. SinglePrimaryNoticeOncePerRun
    // relies on this to see its notice on the first open of each test.
    void SetUp() override {
        nodestest::Console::SetUp();
        gui_liveNodeConsole_c::ResetRunState();
    }
    // Sends 20004 to the main console and returns the singleton. A second call while the console
    // is open returns the same window, as the first test checks.
    gui_liveNodeConsole_c* openNodes() {
        command(mainConsoleP, 20004);
        return gui_liveNodeConsole_c::Instance();
    }
    static std::string line(tk_Window* w, UIConv_ErrorLine_c* l) {
        (void)w;
        return l->Text().toStdString();
    }
    // Parses the simulator's "dump" reply and scans its "nodes" array for the name. It returns an
    // empty object when the node is absent, or when the dump does not parse. The tests use
    // isEmpty() on the result as "the node is gone".
    QJsonObject simNode(const char* name) {
        QJsonObject all = QJsonDocument::fromJson(QByteArray::fromStdString(sim.ctl("dump"))).object();
        for (const QJsonValue& v : all.value("nodes").toArray())
            if (v.toObject().value("name").toString() == QLatin1String(name)) return v.toObject();
        return {};
    }
    // QJsonObject::insert replaces any "nodes" array the base scenario already has, so the domain
    // holds only the given nodes.
    static QJsonObject withNodes(QJsonArray nodes) {
        QJsonObject s = nodestest::baseScenario();
        s.insert("nodes", nodes);
        return s;
    }
};

// Rows are fixed-width columns: the name takes 21 characters, the state 14 (21 to 34), the type 12
// (35 to 46), then the OS. So "Running" plus 7 spaces fills 21 to 34, and substr(35, 10) reads
// "Secondary ".
TEST_F(Nodes, RowsFiltersAndAFailedNode) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    ASSERT_TRUE(gui_rgConsole_c::HasOpener(20004));
    gui_liveNodeConsole_c* c = openNodes();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(openNodes(), c); // one console
    ASSERT_EQ(c->List()->Count(), 3);
    EXPECT_EQ(c->List()->At(0)->Text().toStdString(),
              "n1                   Running       Primary     Linux 6.1           ");
    EXPECT_EQ(c->List()->At(2)->Text().toStdString().substr(35, 10), "Secondary ");
    EXPECT_EQ(c->FieldText("FID_NODE_DYNLABEL_LIVEND"), QStringLiteral("All Nodes In Domain"));

    consoletest::click(c, "RADIO_AVAIL_LIVEND");
    EXPECT_EQ(c->FieldText("FID_NODE_DYNLABEL_LIVEND"), QStringLiteral("Available Nodes"));
    // Clicking the filter that is already active must leave the rebuild counter unchanged. Only a
    // change of filter rebuilds the list.
    const int rebuilds = c->RebuildCount();
    consoletest::click(c, "RADIO_AVAIL_LIVEND"); // the same filter again: no rebuild
    EXPECT_EQ(c->RebuildCount(), rebuilds);

    // sim.ctl replies with text that starts with "OK" on success. rfind("OK", 0) == 0 is a
    // starts-with test.
    ASSERT_EQ(sim.ctl("fail n3").rfind("OK", 0), 0u);
    // The failure arrives from the agents asynchronously, so waitFor polls. Under the Available
    // filter, the failed n3 drops out and the main console posts the notice.
    ASSERT_TRUE(waitFor([&] { return c->List()->Count() == 2; }));
    EXPECT_EQ(c->List()->FindButtonByKey("n3"), nullptr);
    EXPECT_EQ(mainConsoleP->ErrorLine()->Text(), QStringLiteral("NOTICE: Node \"n3\" failed."));
    consoletest::click(c, "RADIO_UNAVAIL_LIVEND");
    ASSERT_EQ(c->List()->Count(), 1);
    // The first 34 characters cover the name column (21) and the state column (13 here, "Failed"
    // plus 7 spaces).
    EXPECT_EQ(c->List()->At(0)->Text().toStdString().substr(0, 34), "n3                   Failed       ");
}

// Four nodes, one with a 31-character name. Its row shows the first 19 characters followed by '*',
// so the find has to match the full name, not the row text.
TEST_F(Nodes, FindKeepsTheMatchingRowsThroughTheFilterAndLiveChanges) {
    QJsonArray nodes{node("n1", 1, 0, 2), node("n2", 2, 0, 2), node("n3", 3, 1, 2),
                     node("storage-replica-in-the-far-east", 4, 1, 2)};
    ASSERT_NO_FATAL_FAILURE(startConsole(withNodes(nodes)));
    gui_liveNodeConsole_c* c = openNodes();
    ASSERT_NE(c, nullptr);
    UIConv_ListFind* f = c->Find();
    ASSERT_NE(f->Field(), nullptr);
    auto title = [&] { return c->FieldText("FID_NODE_DYNLABEL_LIVEND").toStdString(); };

    // Ctrl+F from the list; any case; the part of a long name the row cuts off finds it too.
    c->List()->View()->setFocus();
    ASSERT_NO_FATAL_FAILURE(pressFind(c));
    EXPECT_EQ(c->Root()->focusWidget(), f->Field());
    find(f, "EAST");
    EXPECT_EQ(shown(c->List()), (std::vector<std::string>{"storage-replica-in-*"}));
    // The count is the number of rows visible out of the rows the current filter passes. The find
    // hides rows rather than removing them, so Count() stays 4.
    EXPECT_EQ(title(), "All Nodes In Domain (1 of 4 shown)");
    EXPECT_EQ(c->List()->Count(), 4); // the rows are all there, the view shows one

    // The selected row stays selected while it matches, and is let go when it stops matching.
    find(f, "n");
    selectKey(c->List(), "n3");
    find(f, "N3");
    EXPECT_EQ(shown(c->List()), (std::vector<std::string>{"n3"}));
    ASSERT_NE(c->List()->Selected(), nullptr);
    EXPECT_EQ(c->List()->Selected()->Key(), QStringLiteral("n3"));
    // No node has failed yet, so "failed" matches no row. The hidden n3 loses its selection.
    find(f, "failed");
    EXPECT_TRUE(shown(c->List()).empty());
    EXPECT_EQ(title(), "All Nodes In Domain (0 of 4 shown)");
    EXPECT_EQ(c->List()->Selected(), nullptr);

    // A row that starts matching as the agents report comes at once; one that stops goes.
    ASSERT_EQ(sim.ctl("fail n3").rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([&] { return shown(c->List()) == std::vector<std::string>{"n3"}; }));
    EXPECT_TRUE(waitFor([&] { return title() == "All Nodes In Domain (1 of 4 shown)"; })) << title();
    // "running" now matches the three nodes whose state column still reads Running. n3 is left
    // out.
    find(f, "running");
    EXPECT_EQ(shown(c->List()), (std::vector<std::string>{"n1", "n2", "storage-replica-in-*"}));

    // With the console's own filter: the find works on the rows it lets through.
    consoletest::click(c, "RADIO_UNAVAIL_LIVEND");
    EXPECT_TRUE(shown(c->List()).empty());
    EXPECT_EQ(title(), "Unavailable Nodes (0 of 1 shown)");
    find(f, "n");
    EXPECT_EQ(shown(c->List()), (std::vector<std::string>{"n3"}));
    // Switching to Available keeps the find working, now over three rows. "n2" matches only n2,
    // giving 1 of 3.
    consoletest::click(c, "RADIO_AVAIL_LIVEND");
    find(f, "n2");
    EXPECT_EQ(shown(c->List()), (std::vector<std::string>{"n2"}));
    EXPECT_EQ(title(), "Available Nodes (1 of 3 shown)");

    // Escape ends the find: every row again, and the console's title.
    key(f->Field(), Qt::Key_Escape);
    deliver();
    EXPECT_EQ(f->Field()->text(), QString());
    EXPECT_EQ(shown(c->List()), (std::vector<std::string>{"n1", "n2", "storage-replica-in-*"}));
    EXPECT_EQ(title(), "Available Nodes");
}

// gui_displayScreenSize 0 must give each console the short header texts in the table. Any other
// value, 1 here, must keep the layout's texts. The compare is exact, leading spaces and '&'
// included.
TEST_F(Nodes, TheSmallDisplayGivesTheConsolesTheirShortMenuHeaders) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    struct Console {
        const char* name;
        std::function<tk_Window*()> open;
        std::vector<std::pair<const char*, const char*>> headers; // field, short text
    } consoles[] = {
        {"nodes",
         [] { return gui_liveNodeConsole_c::ExternalOpen(); },
         {{"MENUHDR_CONSOLE_LIVEND", " Nodes"},
          {"MENUHDR_DISPLAY_LIVEND", " View"},
          {"MENUHDR_SHUTDOWN_LIVEND", " Shutdown"},
          {"MENUHDR_HELP_LIVEND", " Help"}}},
        {"processes",
         [] { return gui_liveProcConsole_c::ExternalOpen(); },
         {{"MENUHDR_SERVICES_LIVEPROC", " &Processes"},
          {"MENUHDR_VIEW_LIVEPROC", " &View"},
          {"MENUHDR_HELP_LIVEPROC", "  &Help"}}},
        {"rules",
         [] { return gui_liveRuleConsole_c::Open(); },
         {{"MENUHDR_RULES_LIVERL", " &Rules"},
          {"MENUHDR_ACTION_LIVERL", " &View"},
          {"MENUHDR_HELP_LIVERL", " &Help"}}},
        {"shared disks",
         [] { return gui_sharedDiskConsole_c::ExternalOpen(); },
         {{"MENUHDR_SHARED_DISKS", " Shared Disks"}, {"MENUHDR_HELP_SHARED_DISKS", "  Help"}}},
    };
    // Looks up the header field by name and casts it to QMenu. A missing or non-menu field yields
    // "<no menu>", so the failure message shows what was found instead of crashing.
    auto title = [](tk_Window* w, const char* field) {
        auto* m = qobject_cast<QMenu*>(w->FindField(QString::fromLatin1(field)));
        return m ? m->title().toStdString() : std::string("<no menu>");
    };
    // Size 1 runs first, then 0, each opening every console afresh.
    for (int size : {1, 0}) {
        gui_displayScreenSize = size;
        for (const Console& c : consoles) {
            tk_Window* w = c.open();
            ASSERT_NE(w, nullptr) << c.name;
            for (const auto& [field, shortText] : c.headers) {
                if (size == 0)
                    EXPECT_EQ(title(w, field), shortText) << c.name << " " << field;
                else // the layout's own texts
                    EXPECT_NE(title(w, field), shortText) << c.name << " " << field;
            }
            // Closing and then flushing deferred deletes means the next open builds a new window
            // under the new size instead of reusing the one still open.
            w->Close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The size is a global that outlives the test, so it is put back to 1 for the tests that
    // follow.
    gui_displayScreenSize = 1;
}

// One primary (n1) and one secondary. The warning shows on the first open only. After the window
// is closed and deleted, the reopened console's error line is empty.
TEST_F(Nodes, SinglePrimaryNoticeOncePerRun) {
    ASSERT_NO_FATAL_FAILURE(startConsole(withNodes({node("n1", 1, 0, 2), node("n2", 2, 1, 2)})));
    gui_liveNodeConsole_c* c = openNodes();
    EXPECT_EQ(c->ErrorLine()->Text(),
              QStringLiteral("NOTICE: Only one primary agent defined! A secondary should be promoted."));
    c->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    c = openNodes();
    EXPECT_EQ(c->ErrorLine()->Text(), QString());
}

// Five primaries and one secondary. Promoting n1 is refused locally, with no question. Promoting
// n6 asks two questions in order, a confirmation carrying the five-or-more warning and then a
// success box. These take the queued Yes and OK in turn.
TEST_F(Nodes, PromoteWithFivePrimariesAsksOnceAndSends) {
    ASSERT_NO_FATAL_FAILURE(
        startConsole(withNodes({node("n1", 1, 0, 2), node("n2", 2, 0, 2), node("n3", 3, 0, 2),
                                node("n4", 4, 0, 2), node("n5", 5, 0, 2), node("n6", 6, 1, 2)})));
    gui_liveNodeConsole_c* c = openNodes();
    selectKey(c->List(), "n1");
    command(c, 20416);
    EXPECT_EQ(c->ErrorLine()->Text(),
              QStringLiteral("ERROR: Node's Agent is already Primary, can not be promoted."));
    selectKey(c->List(), "n6");
    answers.answers = {tk_Answer::Yes, tk_Answer::OK};
    command(c, 20416);
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(answers.asked[0].title, QStringLiteral("Promote Agent Confirmation"));
    EXPECT_TRUE(answers.asked[0].text.startsWith(
        QStringLiteral("Warning! This domain already has 5 or more primary agents.\n")));
    EXPECT_EQ(answers.asked[1].title, QStringLiteral("Info: Promote Node Success"));
    EXPECT_TRUE(
        answers.asked[1].text.startsWith(QStringLiteral("The agent on node \"n6\" is now a Primary.\n \n")));
    // Type 0 in the simulator means n6 is now primary. The row is checked separately, because the
    // agent restarts before reporting its new role.
    EXPECT_EQ(simNode("n6").value("type").toInt(), 0);
    // The running agent restarts to take its role, and the row follows.
    ASSERT_TRUE(waitFor([&] {
        auto* r = c->List()->FindButtonByKey("n6");
        // mid(21, 24) spans the state column (14 characters) and the first 10 of the type column.
        // So "Running" plus 7 spaces is followed by "Primary" plus 3 spaces.
        return r && r->Text().mid(21, 24) == QStringLiteral("Running       Primary   ");
    }));
}

TEST_F(Nodes, DemoteRules) {
    // n2 is a primary whose agent is shut down.
    ASSERT_NO_FATAL_FAILURE(
        startConsole(withNodes({node("n1", 1, 0, 2), node("n2", 2, 0, 1), node("n3", 3, 0, 2)})));
    gui_liveNodeConsole_c* c = openNodes();
    // Another primary is not running: demoting n1 is refused with the warning box.
    selectKey(c->List(), "n1");
    // Demoting a running primary while another primary (n2) is down is refused through a single
    // warning box, not a confirmation.
    command(c, 20417);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].title, QStringLiteral("Promote Agent Warning"));
    EXPECT_TRUE(answers.asked[0].text.startsWith(QStringLiteral("\nUnable to demote a node at this time.")));
    // The only primary not running may be demoted: its confirmation comes, and the agent agrees.
    answers.asked.clear();
    selectKey(c->List(), "n2");
    answers.answers = {tk_Answer::Yes, tk_Answer::OK};
    // For n2 the answers Yes and OK are taken by the confirmation and then by the success box. The
    // first line of the second text names the new role.
    command(c, 20417);
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(answers.asked[0].title, QStringLiteral("Demote Agent Confirmation"));
    EXPECT_EQ(answers.asked[1].text.section('\n', 0, 0),
              QStringLiteral("The agent on node \"n2\" is now a Secondary."));
    EXPECT_EQ(simNode("n2").value("type").toInt(), 1);
    // n2 is now secondary (type 1), so a second demote is refused locally with an error-line
    // message and no question.
    selectKey(c->List(), "n2");
    command(c, 20417);
    EXPECT_EQ(c->ErrorLine()->Text(),
              QStringLiteral("ERROR: Node's Agent is not a Primary, can not be demoted."));
}

TEST_F(Nodes, ShutdownAndDelete) {
    ASSERT_NO_FATAL_FAILURE(
        startConsole(withNodes({node("n1", 1, 0, 2), node("n2", 2, 0, 1), node("n3", 3, 1, 2)})));
    gui_liveNodeConsole_c* c = openNodes();
    // n1 is the only running primary: the question names the domain and is a warning.
    selectKey(c->List(), "n1");
    answers.answers = {tk_Answer::No};
    // n1 is the only running primary, so the question is a warning that names the domain "ntest".
    // Answering No leaves the agent running and reports that on the error line.
    command(c, 20405);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].title, QStringLiteral("Confirmation of Agent Shutdown"));
    EXPECT_EQ(answers.asked[0].kind, tk_MsgKind::Warning);
    EXPECT_EQ(
        answers.asked[0].text,
        QStringLiteral("The Agent on n1 will be shut down.\nn1 is the only running Primary Agent in domain \n"
                       "ntest.  Shutting it down will stop all management\nin this domain.\n \nContinue?"));
    EXPECT_EQ(c->ErrorLine()->Text(), QStringLiteral("INFO: Agent will not be shutdown."));
    selectKey(c->List(), "n2");
    // n2's agent is already shut down, so the console refuses before asking anything.
    command(c, 20408);
    EXPECT_EQ(c->ErrorLine()->Text(), QStringLiteral("ERROR: No Agent is running on node \"n2\"."));

    // n3 with its processes: a question without the warning; the agent goes down.
    answers.asked.clear();
    selectKey(c->List(), "n3");
    answers.answers = {tk_Answer::Yes};
    // n3 is a secondary with a running agent, so it gets the plain question. After Yes the row's
    // state column changes to Shutdown once the agents report it.
    command(c, 20408);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].text,
              QStringLiteral("The Agent on n3 will be shut down and all\nmanaged processes "
                             "currently running there will be\nstopped.\n \nContinue?"));
    EXPECT_EQ(c->ErrorLine()->Text(),
              QStringLiteral("INFO: The Agent running on node \"n3\" will be shut down."));
    ASSERT_TRUE(waitFor(
        [&] { return c->List()->FindButtonByKey("n3")->Text().mid(21, 8) == QStringLiteral("Shutdown"); }));

    // Deleting: a primary is refused; n3 (its agent down now) goes after the confirmation.
    selectKey(c->List(), "n1");
    // Delete refuses a primary and an empty selection on the error line, without any question.
    command(c, 20410);
    EXPECT_EQ(c->ErrorLine()->Text(), QStringLiteral("ERROR: Node with Primary Agent can not be deleted."));
    c->List()->ClearSelectedButton();
    command(c, 20410);
    EXPECT_EQ(c->ErrorLine()->Text(), QStringLiteral("ERROR: Node to delete must be selected."));
    answers.asked.clear();
    selectKey(c->List(), "n3");
    answers.answers = {tk_Answer::Yes};
    // After Yes, n3's row is gone by the time command returns, without waiting on agent updates.
    command(c, 20410);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].text, QStringLiteral("Are you sure you want to delete node \"n3\"?"));
    EXPECT_EQ(c->List()->FindButtonByKey("n3"), nullptr);
}

// n4 to n10 are secondaries with shut-down agents and n3 has a running agent. Each of n3 to n9 is
// held by exactly one thing: its agent, a process config, a trigger scope, a rule's VALID_NODES
// header, a data source node list, a data source's "rt" entry, or a managed IP. n10 is held by
// nothing.
TEST_F(Nodes, DeleteRefusalsSayWhatHoldsTheNode) {
    // Secondary nodes, each held by one thing; n3's agent runs, the others' are shut down.
    QJsonArray nodes{node("n1", 1, 0, 2), node("n2", 2, 0, 2), node("n3", 3, 1, 2)};
    // The QByteArray from toLatin1() lives until the end of the full expression, so constData() is
    // still valid while node() reads it.
    for (int i = 4; i <= 10; i++)
        nodes.append(node(QStringLiteral("n%1").arg(i).toLatin1().constData(), i, 1, 1));
    QJsonObject s = withNodes(nodes);
    s.insert("procs", QJsonArray{obj({{"class", "app"}, {"name", "web"}, {"state", 2}})});
    s.insert("configs", QJsonArray{obj({{"class", "app"},
                                        {"proc", "web"},
                                        {"name", "main"},
                                        {"user", "app"},
                                        {"start", "/usr/bin/web"},
                                        {"anyNode", false},
                                        {"nodes", QJsonArray{"n4"}}})});
    s.insert("monitors", QJsonArray{obj({{"name", "n5_watch"},
                                         {"desc", "A trigger scoped to n5"},
                                         {"sensor", ""},
                                         {"type", 0},
                                         {"flags", 0},
                                         {"scopeNodes", QJsonArray{"n5"}}})});
    // The rule is appended to the base scenario's rules rather than replacing them. Its header
    // lists n6 as a valid node.
    QJsonArray rules = s.value("rules").toArray();
    rules.append(
        obj({{"name", "shop"},
             {"type", 2},
             {"folder", "Availability Rules"},
             {"flags", 1},
             {"state", 4},
             {"text", "# BEGIN_HEADER\n# VERSION:   NUMBER= 3\n"
                      "# VALID_NODES: TYPE= <BEGIN_LIST> n1 n6 <END_LIST>\n# OPTIONS: FAILBACK= NO\n"
                      "# NOTIFICATION: EMAIL= NO RECIPIENTS= <BEGIN_LIST>  <END_LIST>\n# END_HEADER\n"
                      "# BEGIN_STARTUP\n# END_STARTUP\n# BEGIN_SHUTDOWN\n# END_SHUTDOWN\n"}}));
    s.insert("rules", rules);
    s.insert("voltypes",
             QJsonArray{obj({{"name", "UX_File_System"}, {"desc", "type"}, {"command", "/bin/fs"}})});
    s.insert(
        "datasources",
        QJsonArray{
            obj({{"name", "listed"}, {"voltype", "UX_File_System"}, {"max", 1}, {"nodes", QJsonArray{"n7"}}}),
            obj({{"name", "anywhere"},
                 {"voltype", "UX_File_System"},
                 {"max", 1},
                 {"rt", obj({{"n8", 4}})}})});
    s.insert("ips", QJsonArray{obj({{"name", "10.9.0.9"},
                                    {"addr", "10.9.0.9"},
                                    {"desc", "on n9"},
                                    {"state", 2},
                                    {"node", "n9"},
                                    {"iface", "eth0"}})});
    ASSERT_NO_FATAL_FAILURE(startConsole(s));
    gui_liveNodeConsole_c* c = openNodes();
    ActingResponder acting;
    tk_SetResponder(&acting);
    struct Case {
        const char* node;
        const char* error;
    } cases[] = {
        {"n3", "ERROR: Agent still running on Node, Can not delete node."},
        {"n4", "ERROR: Node in Process Config's Valid Node List.  Can not delete node."},
        {"n5", "ERROR: Node in Trigger's Scope List. Can not delete node."},
        {"n6", "ERROR: Unable to delete node. In use by a resource group or rule trigger."},
        {"n7", "ERROR: Node in Data Source's Valid Node List. Can not delete node."},
        {"n8", "ERROR: Node in Data Source's Valid Node List. Can not delete node."},
        {"n9", "ERROR: Managed IP addresses assigned to node. Can not delete node."},
        // Deleted by another client while the question was up: said, and the row goes.
        {"n10", "ERROR: Node \"n10\" is not defined."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.node);
        acting.asked.clear();
        acting.answers = {tk_Answer::Yes};
        // Runs while the delete confirmation is up. Only the n10 case deletes the node directly,
        // so the console's local checks passed on a node the agents no longer have.
        acting.before = [&](const tk_Message&) {
            if (std::string(k.node) != "n10") return;
            rc_nodeID id = nodeId(k.node);
            zemError err;
            ASSERT_EQ(nm_DeleteNode(&id, &err), 0);
        };
        selectKey(c->List(), k.node);
        command(c, 20410);
        // Every case asks exactly one question, the delete confirmation, before the agents refuse.
        // So each refusal comes from the agents and not from the console.
        ASSERT_EQ(acting.asked.size(), 1u);
        EXPECT_EQ(c->ErrorLine()->Text().toStdString(), k.error);
        // n10's row leaves only when the agents' update arrives, hence waitFor. Every other node
        // must still be in the simulator.
        if (std::string(k.node) == "n10")
            EXPECT_TRUE(waitFor([&] { return c->List()->FindButtonByKey("n10") == nullptr; }));
        else
            EXPECT_FALSE(simNode(k.node).isEmpty()) << "deleted after all";
    }
    // Points the toolkit back at the fixture's responder before the local responder goes out of
    // scope.
    tk_SetResponder(&answers);
}

TEST_F(Nodes, PromoteAndDemoteRefusedByTheAgents) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_liveNodeConsole_c* c = openNodes();
    ActingResponder acting;
    tk_SetResponder(&acting);
    // n2's agent fails while the question is up: the agents refuse what the console allowed.
    acting.before = [&](const tk_Message& m) {
        if (m.title.endsWith(QLatin1String("Warning")) || m.title.endsWith(QLatin1String("Confirmation"))) {
            ASSERT_EQ(sim.ctl("fail n2").rfind("OK", 0), 0u);
        }
    };
    struct Case {
        const char* what;
        const char* node;
        int command;
    } cases[] = {{"promote", "n3", 20416}, {"demote", "n1", 20417}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        acting.asked.clear();
        acting.answers = {tk_Answer::Yes};
        selectKey(c->List(), k.node);
        command(c, k.command);
        ASSERT_EQ(acting.asked.size(), 1u) << acting.asked.back().title.toStdString();
        EXPECT_EQ(c->ErrorLine()->Text(),
                  QStringLiteral("ERROR: All Primary Nodes MUST be running to perform this operation."));
        // n2 is recovered and shown Running again before the next case, so the demote case also
        // starts with every primary running.
        ASSERT_EQ(sim.ctl("recover n2").rfind("OK", 0), 0u);
        ASSERT_TRUE(
            waitFor([&] { return c->List()->FindButtonByKey("n2")->Text().mid(21, 7) == "Running"; }));
    }
    // Both refusals must leave the roles unchanged: n3 stays secondary and n1 stays primary.
    EXPECT_EQ(simNode("n3").value("type").toInt(), 1);
    EXPECT_EQ(simNode("n1").value("type").toInt(), 0);
    tk_SetResponder(&answers);
}

TEST_F(Nodes, DemotingTheLastPrimaryIsRefused) {
    ASSERT_NO_FATAL_FAILURE(startConsole(withNodes({node("n1", 1, 0, 2), node("n2", 2, 1, 2)})));
    gui_liveNodeConsole_c* c = openNodes();
    selectKey(c->List(), "n1");
    answers.answers = {tk_Answer::Yes};
    // With a single primary, the confirmation is still asked. The refusal comes after Yes, and n1
    // keeps type 0.
    command(c, 20417);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].title, QStringLiteral("Demote Agent Confirmation"));
    EXPECT_EQ(c->ErrorLine()->Text(), QStringLiteral("ERROR: At least One Primary Agent is required."));
    EXPECT_EQ(simNode("n1").value("type").toInt(), 0);
}

TEST_F(Nodes, AliasAssignReleaseAndAddRefusals) {
    // n3's agent is shut down.
    ASSERT_NO_FATAL_FAILURE(
        startConsole(withNodes({node("n1", 1, 0, 2), node("n2", 2, 0, 2), node("n3", 3, 1, 1)})));
    gui_liveAliasConsole_c* c = gui_liveAliasConsole_c::ExternalOpen();
    auto* combo = qobject_cast<QComboBox*>(c->FindField(QStringLiteral("FID_NODE_COMBO_LIVEALIAS")));
    ASSERT_NE(combo, nullptr);
    auto state = [&](const char* alias) {
        auto* row = c->List()->FindButtonByKey(QString::fromLatin1(alias));
        return row ? row->Text().mid(26, 10).trimmed().toStdString() : std::string("<none>");
    };

    // Release: an assigned alias goes back to unassigned.
    selectKey(c->List(), "webhost");
    // webhost starts assigned, so releasing it passes the local check. The row turns Unassigned
    // only once the agents report it.
    command(c, 28003);
    EXPECT_EQ(c->ErrorLine()->Text(), QString());
    EXPECT_TRUE(waitFor([&] { return state("webhost") == "Unassigned"; }));
    // Released by another client meanwhile (the row not yet changed): the agent's 17008.
    selectKey(c->List(), "webhost");
    combo->setCurrentIndex(combo->findText("n2"));
    // Reassigns webhost to n2 through the combo, so the next release has an assigned alias to act
    // on.
    command(c, 28002);
    ASSERT_TRUE(waitFor([&] { return state("webhost") == "Assigned"; }));
    selectKey(c->List(), "webhost");
    rc_nodeID webhost = nodeId("webhost");
    zemError err;
    // Releases the alias behind the console's back. commandNow keeps the row showing Assigned, so
    // the console sends the release and the agent answers that the alias is not assigned.
    ASSERT_EQ(cam_ReleaseNodeAlias(&webhost, &err), 0);
    commandNow(c, 28003);
    EXPECT_EQ(c->ErrorLine()->Text(), QStringLiteral("ERROR: Node alias is not currently assigned."));

    // Assign: a node whose agent is down (17006); a node deleted meanwhile (17002).
    deliver();
    ASSERT_TRUE(waitFor([&] { return state("webhost") == "Unassigned"; }));
    selectKey(c->List(), "dbhost");
    // n3's agent is shut down, so assigning dbhost to it is refused.
    combo->setCurrentIndex(combo->findText("n3"));
    command(c, 28002);
    EXPECT_EQ(c->ErrorLine()->Text(), QStringLiteral("ERROR: Selected node is not currently running."));
    rc_nodeID n3 = nodeId("n3");
    // Deletes n3 directly. The combo must still offer n3, and commandNow sends the assign before
    // any update, so the agent reports the node as not found and dbhost stays Unassigned.
    ASSERT_EQ(nm_DeleteNode(&n3, &err), 0);
    selectKey(c->List(), "dbhost");
    ASSERT_EQ(combo->currentText(), QStringLiteral("n3"));
    commandNow(c, 28002);
    EXPECT_EQ(c->ErrorLine()->Text(), QStringLiteral("ERROR: Selected node was not found in the database."));
    EXPECT_EQ(state("dbhost"), "Unassigned");

    // Add: a name the agents refuse (17014), in the console's words with the name.
    command(c, 28000);
    gui_addAliasConsole_c* add = c->AddBox();
    ASSERT_NE(add, nullptr);
    // The console accepts the space and sends the request. The agents refuse it, the error line
    // quotes the name, and no row appears.
    type(add, "FID_LIVEALIAS_ADD_ALIAS", "bad name");
    command(add, 28007);
    EXPECT_EQ(c->ErrorLine()->Text(), QStringLiteral("ERROR: Invalid node alias format \"bad name\""));
    EXPECT_EQ(state("bad name"), "<none>");
}

TEST_F(Nodes, PathsOfAFailedNodeAreRefusedByTheAgents) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    UIConv_ErrorLine_c& line = *mainConsoleP->ErrorLine();
    // Opens the path box for n3 and lets it report to the main console's error line.
    gui_failDetModNode_c* p = gui_failDetModNode_c::Open("n3", &line);
    ASSERT_NE(p, nullptr);
    type(p, "FID_SRC_ADP_ADDR_TLINE_FAILDET", "10.0.0.3");
    command(p, 21031);
    ASSERT_EQ(p->PathList()->Count(), 1);
    ASSERT_EQ(sim.ctl("fail n3").rfind("OK", 0), 0u);
    deliver();
    answers.answers = {tk_Answer::Yes};
    QPointer<gui_failDetModNode_c> guard(p);
    // Saving asks the restart question. After Yes the agents refuse because n3 is down.
    command(p, 21034);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].title, QStringLiteral("Confirmation of Agent Restart"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After flushing deferred deletes, the QPointer shows the box was not destroyed. It keeps the
    // typed path and shows the refusal.
    ASSERT_FALSE(guard.isNull()); // the box stays with what was typed
    EXPECT_EQ(p->ErrorLine()->Text(), QStringLiteral("ERROR: Target Node Not Running."));
    EXPECT_EQ(p->PathList()->Count(), 1);
    rc_nodeID n3 = nodeId("n3");
    int32_t n = -1;
    fdm_addrInfo* addrs = nullptr;
    zemError err;
    // Reading n3's addresses straight from fdm gives 0 entries, so nothing from the refused save
    // was stored. addrs is freed only when it was allocated.
    ASSERT_EQ(fdm_ListNodeAddrs(&n3, &n, &addrs, &err), 0);
    EXPECT_EQ(n, 0);
    if (addrs) rc_free(addrs);
}

TEST_F(Nodes, AtMostTenIsolationAddressesAndNoStaleOnes) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    command(mainConsoleP, 20023);
    gui_failDetMaster_c* fd = gui_failDetMaster_c::Instance();
    ASSERT_NE(fd, nullptr);
    // Eleven attempts: 1 to 10 leave the error line empty, and the eleventh is refused by the
    // console. The list stays at 10.
    for (int i = 1; i <= 11; i++) {
        type(fd, "FID_ISOL_TLINE_FAILDET", QStringLiteral("10.0.1.%1").arg(i));
        command(fd, 21013);
        EXPECT_EQ(fd->ErrorLine()->Text().toStdString(),
                  i <= 10 ? "" : "ERROR: No more than 10 Isolation Addresses can be defined.")
            << i;
    }
    EXPECT_EQ(fd->IsolationList()->Count(), 10);
    // 21011 saves and closes. Flushing deferred deletes must clear the instance. Otherwise the
    // save was refused and the window stayed open.
    command(fd, 21011);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(gui_failDetMaster_c::Instance(), nullptr) << "not saved";
    command(mainConsoleP, 20023);
    fd = gui_failDetMaster_c::Instance();
    ASSERT_NE(fd, nullptr);
    EXPECT_EQ(fd->IsolationList()->Count(), 10);
    // Two deleted: the agents keep eight, and the two slots freed name no address any more.
    for (const char* a : {"10.0.1.3", "10.0.1.10"}) {
        selectKey(fd->IsolationList(), a);
        command(fd, 21014);
    }
    command(fd, 21011);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fdm_domainInfo* info = nullptr;
    zemError err;
    ASSERT_EQ(fdm_GetFdDomainInfo(&info, &err), 0);
    // Eight addresses remain. Every slot from 8 to the array end must hold FDM_ADDR_NOT_SET, and
    // neither removed address may appear in any slot.
    EXPECT_EQ(info->isolationCount, 8);
    std::vector<std::string> listed;
    for (int i = 0; i < FDM_MAX_ISOLATION_ADDRS; i++)
        listed.push_back(
            std::string(info->isolation[i].addr.addr,
                        strnlen(info->isolation[i].addr.addr, sizeof info->isolation[i].addr.addr)));
    rc_free(info);
    for (int i = 8; i < FDM_MAX_ISOLATION_ADDRS; i++)
        EXPECT_EQ(listed[i], FDM_ADDR_NOT_SET) << "slot " << i;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "10.0.1.3"), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "10.0.1.10"), 0);
}

TEST_F(Nodes, PropertiesAndAgentStatus) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_liveNodeConsole_c* c = openNodes();
    // Without a selection the properties command only sets the error line.
    command(c, 20406);
    EXPECT_EQ(c->ErrorLine()->Text(), QStringLiteral("ERROR: Node must be selected in list."));
    selectKey(c->List(), "n2");
    command(c, 20406);
    // The properties box is found through the window manager by type. n2's stored values give 4096
    // MB of memory, no virtual memory figure and one address.
    auto* props = tk_WindowManager::Instance()->FindByType<gui_viewNodePropsBox_c>();
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->FieldText("FID_MAINMEM_DYNLABEL_NODE_PROPS"), QStringLiteral("4096 MB"));
    EXPECT_EQ(props->FieldText("FID_VIRTMEM_DYNLABEL_NODE_PROPS"), QStringLiteral("<Not available>"));
    EXPECT_EQ(props->FieldText("FID_ARCH_DYNLABEL_NODE_PROPS"), QStringLiteral("x86_64"));
    ASSERT_EQ(props->AddressList()->Count(), 1);
    EXPECT_EQ(props->AddressList()->At(0)->Text(), QStringLiteral("10.0.0.2"));
    // The status box must name the domain and the selected node, and must fill the AGCT field.
    command(c, 20407);
    auto* st = tk_WindowManager::Instance()->FindByType<gui_viewAgentStatusBox_c>();
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->FieldText("FID_DOMNAME_DYNLABEL_AGSTAT"), QStringLiteral("ntest"));
    EXPECT_EQ(st->FieldText("FID_NDNAME_DYNLABEL_AGSTAT"), QStringLiteral("n2"));
    EXPECT_FALSE(st->FieldText("FID_AGCT_DYNLABEL_AGSTAT").isEmpty());
}

TEST_F(Nodes, DefineAndModifyANode) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_liveNodeConsole_c* c = openNodes();
    command(c, 20409);
    auto* def = static_cast<gui_DefModNodeBox_Common_c*>(
        gui_DefModNodeBox_Common_c::Pair().GetPointer(DefModType_Define));
    ASSERT_NE(def, nullptr);
    // An empty name and then a name with a comma are refused before anything reaches the agents.
    command(def, 21001);
    EXPECT_EQ(def->ErrorLine()->Text(), QStringLiteral("ERROR: Node name must be supplied."));
    type(def, "FID_NAME_TEXTLINE_NDDEFMOD", "a,b");
    command(def, 21001);
    EXPECT_EQ(def->ErrorLine()->Text(),
              QStringLiteral("ERROR: Node name \"a,b\" contains illegal character \",\"."));
    type(def, "FID_NAME_TEXTLINE_NDDEFMOD", "n4");
    command(def, 21003);
    ASSERT_NE(def->AttrBox(), nullptr);
    EXPECT_EQ(def->AttrBox()->Title(), QStringLiteral("Define Node Attributes"));
    type(def->AttrBox(), "FID_VARNAME_TEXTLINE_ATTR_SUB", "rack");
    type(def->AttrBox(), "FID_VARVAL_TEXTLINE_ATTR_SUB", "7");
    // The attribute is kept in the box and is not sent yet. The simulator still has no attributes
    // for n4.
    command(def->AttrBox(), 27101);
    command(def->AttrBox(), 27104);
    EXPECT_EQ(simAttrs(0, "n4"), std::vector<std::string>{}); // not live: nothing yet
    // Apply sends the definition with the attribute. The new row's state reads "No Agent Run" (12
    // characters from 21).
    command(def, 21002); // Apply: defined, the box stays for the next one
    EXPECT_EQ(def->ErrorLine()->Text(), QStringLiteral("INFO: Node \"n4\" has been defined."));
    EXPECT_EQ(simAttrs(0, "n4"), (std::vector<std::string>{"rack=7"}));
    ASSERT_NE(c->List()->FindButtonByKey("n4"), nullptr);
    EXPECT_EQ(c->List()->FindButtonByKey("n4")->Text().mid(21, 12), QStringLiteral("No Agent Run"));
    type(def, "FID_NAME_TEXTLINE_NDDEFMOD", "n4");
    // A second define of the same name is refused, now that n4 exists.
    command(def, 21001);
    EXPECT_EQ(def->ErrorLine()->Text(),
              QStringLiteral("ERROR: Node \"n4\" can not be added, it is already defined."));
    def->Close();

    // Modify: the attributes box starts from the node's, and OK sends them with the definition.
    selectKey(c->List(), "n4");
    command(c, 20400);
    auto* mod = static_cast<gui_DefModNodeBox_Common_c*>(
        gui_DefModNodeBox_Common_c::Pair().GetPointer(DefModType_Modify));
    ASSERT_NE(mod, nullptr);
    command(mod, 21003);
    ASSERT_NE(mod->AttrBox(), nullptr);
    EXPECT_EQ(mod->AttrBox()->Title(), QStringLiteral("Modify Node Attributes"));
    // The modify box's attribute list is filled from the node's stored attributes.
    EXPECT_EQ(rows(mod->AttrBox()->List()), (std::vector<std::string>{"rack = 7"}));
    type(mod->AttrBox(), "FID_VARNAME_TEXTLINE_ATTR_SUB", "rack");
    type(mod->AttrBox(), "FID_VARVAL_TEXTLINE_ATTR_SUB", "9");
    // Adding "rack" again replaces the existing entry. After OK the simulator holds one attribute,
    // rack=9, not two.
    command(mod->AttrBox(), 27101);
    command(mod, 21001);
    EXPECT_EQ(simAttrs(0, "n4"), (std::vector<std::string>{"rack=9"}));
}

TEST_F(Nodes, AliasConsole) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_liveAliasConsole_c* c = gui_liveAliasConsole_c::ExternalOpen();
    // The base domain has two aliases. Row 1 puts the name in 26 characters, then "Assigned" and
    // its padding up to column 40, then the node.
    ASSERT_EQ(rows(c->List()).size(), 2u);
    EXPECT_EQ(c->List()->At(1)->Text().toStdString(),
              "webhost                   Assigned      n1                    ");
    // With no selection, an assigned alias selected, and an unassigned alias released, the console
    // refuses locally and sends nothing.
    command(c, 28002);
    EXPECT_EQ(c->ErrorLine()->Text(), QStringLiteral("ERROR: Node alias must be selected in the list."));
    selectKey(c->List(), "webhost");
    command(c, 28002); // refused before any request
    EXPECT_EQ(c->ErrorLine()->Text(), QStringLiteral("ERROR: \"webhost\" is already assigned."));
    selectKey(c->List(), "dbhost");
    command(c, 28003);
    EXPECT_EQ(c->ErrorLine()->Text(), QStringLiteral("ERROR: \"dbhost\" is not currently assigned."));

    auto* combo = qobject_cast<QComboBox*>(c->FindField(QStringLiteral("FID_NODE_COMBO_LIVEALIAS")));
    ASSERT_NE(combo, nullptr);
    // Index 1 of the combo is n2. The row shows the assignment only after the agents report it.
    combo->setCurrentIndex(1); // n2
    selectKey(c->List(), "dbhost");
    command(c, 28002);
    EXPECT_EQ(c->ErrorLine()->Text(), QString());
    ASSERT_TRUE(waitFor([&] {
        return c->List()->FindButtonByKey("dbhost")->Text().mid(26, 14) == QStringLiteral("Assigned      ");
    }));
    EXPECT_EQ(c->List()->FindButtonByKey("dbhost")->Text().mid(40, 2), QStringLiteral("n2"));

    // An assigned alias cannot be deleted: the agent's 17007.
    selectKey(c->List(), "dbhost");
    answers.answers = {tk_Answer::Yes};
    // The confirmation is answered Yes. The refusal then comes from the agent, because dbhost is
    // assigned.
    command(c, 28001);
    EXPECT_EQ(c->ErrorLine()->Text(),
              QStringLiteral("ERROR: Node alias can not be deleted while in its current state."));

    command(c, 28000);
    gui_addAliasConsole_c* add = c->AddBox();
    ASSERT_NE(add, nullptr);
    // An empty name and a duplicate are refused by the console. 28008 adds mailhost and closes the
    // add box, which is gone after the deferred delete.
    command(add, 28007);
    EXPECT_EQ(c->ErrorLine()->Text(), QStringLiteral("ERROR: Node alias must be specified."));
    type(add, "FID_LIVEALIAS_ADD_ALIAS", "dbhost");
    command(add, 28007);
    EXPECT_EQ(c->ErrorLine()->Text(), QStringLiteral("ERROR: Node alias \"dbhost\" already exists"));
    type(add, "FID_LIVEALIAS_ADD_ALIAS", "mailhost");
    command(add, 28008);
    EXPECT_EQ(c->ErrorLine()->Text(), QStringLiteral("INFO: Node alias mailhost has been added."));
    ASSERT_NE(c->List()->FindButtonByKey("mailhost"), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(c->AddBox(), nullptr); // "add and close"
    selectKey(c->List(), "mailhost");
    // Deleting the unassigned mailhost after Yes removes its row at once.
    answers.answers = {tk_Answer::Yes};
    command(c, 28001);
    EXPECT_EQ(c->List()->FindButtonByKey("mailhost"), nullptr);
}

TEST_F(Nodes, CustomTimeLimits) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    struct Case {
        const char* minDetect;
        const char* heartbeat;
        const char* error; // null: accepted
    } cases[] = {
        {"0.2", "0.1", nullptr},
        {"0.2", "0.099", "ERROR: Heartbeat Interval must not be less than 100 milliseconds."},
        {"20", "10", nullptr},
        {"30", "10.001", "ERROR: Heartbeat Interval must not be more than 10 seconds."},
        {"2", "1", nullptr}, // exactly twice
        {"1.999", "1", "ERROR: Min Detection Time must be greater than (2 * Heartbeat Interval)."},
        {"", "1", "ERROR: Min Detection Time must be supplied."},
        {"2", "", "ERROR: Heartbeat Interval must be supplied."},
        {"2", "1x", "ERROR: \"1x\" is illegal syntax, must be \"nnn\" or \"nnn.nn\"."},
    };
    for (const Case& k : cases) {
        int32_t gotMin = -1, gotHb = -1;
        // The box is built with zero times and a callback that records the pair. The QPointer
        // tracks its self-deletion on accept.
        QPointer<gui_failDetOther_c> box = new gui_failDetOther_c(0, 0, [&](int32_t m, int32_t h) {
            gotMin = m;
            gotHb = h;
        });
        type(box, "FID_TIMEOUT_TLINE_FAILDET_OTHER", k.minDetect);
        type(box, "FID_HBINT_TLINE_FAILDET_OTHER", k.heartbeat);
        command(box, 21021);
        if (k.error) {
            EXPECT_EQ(box->ErrorLine()->Text().toStdString(), k.error) << k.minDetect << " " << k.heartbeat;
            // gotHb staying -1 shows the callback never ran for a refused pair. The box is then
            // closed by hand so it does not linger.
            EXPECT_EQ(gotHb, -1);
            box->Close();
        } else {
            // Accepted: the pair goes to the owner and the box closes itself.
            EXPECT_TRUE(waitFor([&] { return box.isNull(); }, 2000)) << k.minDetect << " " << k.heartbeat;
            EXPECT_EQ(gotMin, int32_t(std::llround(atof(k.minDetect) * 1000)));
            EXPECT_EQ(gotHb, int32_t(std::llround(atof(k.heartbeat) * 1000)));
        }
    }
}

TEST_F(Nodes, FailureDetectionSettings) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    command(mainConsoleP, 20023);
    gui_failDetMaster_c* fd = gui_failDetMaster_c::Instance();
    ASSERT_NE(fd, nullptr);
    // The simulator's settings are 5 s / 1 s, one of the offered pairs.
    EXPECT_EQ(fd->TimeCombo()->GetSelectedButton()->Text(), QStringLiteral(" 5 sec  /   1 sec"));
    EXPECT_EQ(fd->NodeList()->At(0)->Text(), QStringLiteral("n1                   Enhanced"));

    // The custom entry cannot be chosen before custom times exist.
    fd->TimeCombo()->SetSelectedButton(100);
    command(fd, 21011);
    EXPECT_EQ(fd->ErrorLine()->Text(),
              QStringLiteral(
                  "ERROR: Can not choose this option until a time is defined via \"Set Custom Times...\""));
    // 1500 ms and 250 ms are shown as "1.50 sec" and "250 millisec". The entry is marked Custom
    // and becomes the selection.
    fd->SetCustomTimes(1500, 250);
    EXPECT_EQ(fd->TimeCombo()->GetSelectedButton()->Text(),
              QStringLiteral("1.50 sec  /  250 millisec   [Custom]"));

    // Isolation addresses.
    struct Case {
        const char* addr;
        const char* error;
    } cases[] = {{"", "ERROR: Isolation Address must be supplied."},
                 {"10.0.0", "ERROR: Isolation Addr not \"a.b.c.d\": 10.0.0"},
                 {"10.0.0.9", nullptr},
                 {"10.0.0.9", "ERROR: Isolation Address already exists in list."}};
    for (const Case& k : cases) {
        type(fd, "FID_ISOL_TLINE_FAILDET", k.addr);
        command(fd, 21013);
        EXPECT_EQ(fd->ErrorLine()->Text().toStdString(), k.error ? k.error : "") << k.addr;
    }
    // Delete with nothing selected is refused.
    fd->IsolationList()->ClearSelectedButton();
    command(fd, 21014);
    EXPECT_EQ(fd->ErrorLine()->Text(),
              QStringLiteral("ERROR: Isolation Address to delete must be selected in list."));

    // Node type: the same type is refused; the other one is sent.
    selectKey(fd->NodeList(), "n2");
    // n2 is already Enhanced, so that command is refused. The other type command is accepted and
    // reaches the simulator.
    command(fd, 21016);
    EXPECT_EQ(fd->ErrorLine()->Text(), QStringLiteral("ERROR: Node is already set to Enhanced."));
    command(fd, 21015);
    EXPECT_EQ(fd->ErrorLine()->Text(), QString());
    EXPECT_EQ(simNode("n2").value("fdmType").toInt(), 2);

    // Saving closes the window. Reopening reads the custom pair and the single isolation address
    // back from the agents.
    command(fd, 21011);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gui_failDetMaster_c::Instance(), nullptr);
    // Read back through a new window: the custom pair and the isolation address were stored.
    command(mainConsoleP, 20023);
    fd = gui_failDetMaster_c::Instance();
    ASSERT_NE(fd, nullptr);
    EXPECT_EQ(fd->TimeCombo()->GetSelectedButton()->Text(),
              QStringLiteral("1.50 sec  /  250 millisec   [Custom]"));
    ASSERT_EQ(fd->IsolationList()->Count(), 1);
    EXPECT_EQ(fd->IsolationList()->At(0)->Text(), QStringLiteral("10.0.0.9"));
}

TEST_F(Nodes, NetworkPaths) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    UIConv_ErrorLine_c& line = *mainConsoleP->ErrorLine();
    gui_failDetModNode_c* p = gui_failDetModNode_c::Open("n1", &line);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->PathList()->Count(), 0);
    auto setType = [&](int t) {
        auto* combo =
            qobject_cast<QComboBox*>(p->FindField(QStringLiteral("FID_NETTYPE_COMBO_FAILDET_NODE")));
        // Maps path type 1 to combo index 0 and type 3 to index 1. Any other value, 4 here, maps
        // to index 2.
        combo->setCurrentIndex(t == 1 ? 0 : t == 3 ? 1 : 2);
    };
    // With no source the add is refused. The first type-3 add succeeds, and repeating the same
    // source is refused as a duplicate.
    command(p, 21031);
    EXPECT_EQ(p->ErrorLine()->Text(), QStringLiteral("ERROR: Source IP Address is missing."));
    type(p, "FID_SRC_ADP_ADDR_TLINE_FAILDET", "10.0.0.1");
    setType(3);
    command(p, 21031);
    type(p, "FID_SRC_ADP_ADDR_TLINE_FAILDET", "10.0.0.1");
    command(p, 21031);
    EXPECT_EQ(p->ErrorLine()->Text(),
              QStringLiteral("ERROR: Path with specified Source/Destination already exists in list."));
    consoletest::click(p, "FID_P2P_RADBUT_FAILDET_ND");
    setType(4);
    // A point-to-point path needs a destination. Once given, the list shows a Verification row
    // with the multicast source and an Isolation row to 10.0.0.254.
    command(p, 21031);
    EXPECT_EQ(p->ErrorLine()->Text(), QStringLiteral("ERROR: Destination IP Address is missing."));
    type(p, "FID_DST_P2P_ADDR_TLINE_FAILDET", "10.0.0.254");
    command(p, 21031);
    EXPECT_EQ(rows(p->PathList()),
              (std::vector<std::string>{"Verification  10.0.0.1          <Multicast>      ",
                                        "Isolation     10.0.0.1          10.0.0.254       "}));
    // Only verification and isolation paths: refused.
    command(p, 21034);
    EXPECT_EQ(p->ErrorLine()->Text(),
              QStringLiteral("ERROR: Each Node must have at least one Domain Line configured."));
    EXPECT_TRUE(answers.asked.empty());

    // A domain path whose source is not the node's: the agent refuses it (11004).
    consoletest::click(p, "FID_MULTI_RADBUT_FAILDET_ND");
    setType(1);
    type(p, "FID_SRC_ADP_ADDR_TLINE_FAILDET", "10.9.9.9");
    command(p, 21031);
    answers.answers = {tk_Answer::Yes, tk_Answer::OK};
    // The type-1 path's source is not one of n1's addresses. The restart is confirmed, and the
    // agent's validation error arrives as a second box.
    command(p, 21034);
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(answers.asked[0].title, QStringLiteral("Confirmation of Agent Restart"));
    EXPECT_EQ(answers.asked[0].text,
              QStringLiteral("The changes you have made to the Domain Network settings\nrequire "
                             "that the Agent on node n1 be restarted.\nDo you wish to continue "
                             "with this operation?."));
    EXPECT_EQ(answers.asked[1].title, QStringLiteral("Error: Validation Of IP Address"));
    EXPECT_EQ(answers.asked[1].text, QStringLiteral("A Source Adapter IP Address is invalid:\n10.9.9.9"));

    // Modify it to the node's own address and save.
    selectKey(p->PathList(), "10.9.9.9/0.0.0.0");
    type(p, "FID_SRC_ADP_ADDR_TLINE_FAILDET", "10.0.0.1");
    command(p, 21032);
    EXPECT_EQ(p->ErrorLine()->Text(),
              QStringLiteral("ERROR: Path with specified Source/Destination already exists in list."));
    type(p, "FID_SRC_ADP_ADDR_TLINE_FAILDET", "127.0.0.1");
    command(p, 21032);
    answers.asked.clear();
    answers.answers = {tk_Answer::Yes};
    QPointer<gui_failDetModNode_c> guard(p);
    command(p, 21034);
    ASSERT_EQ(answers.asked.size(), 1u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    gui_failDetModNode_c* again = gui_failDetModNode_c::Open("n1", &line);
    ASSERT_NE(again, nullptr);
    // Reopening shows all three saved paths.
    EXPECT_EQ(again->PathList()->Count(), 3);

    // For an undefined node, Open returns null and writes the error to the line it was given.
    EXPECT_EQ(gui_failDetModNode_c::Open("nosuch", &line), nullptr);
    EXPECT_EQ(line.Text(), QStringLiteral("ERROR: Node \"nosuch\" is not defined."));
}

TEST_F(Nodes, AttributesOverCapacityAreRefusedAndNothingIsSent) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    auto* def = gui_DefModNodeBox_Common_c::ExternalOpen(DefModType_Define, nullptr);
    ASSERT_NE(def, nullptr);
    type(def, "FID_NAME_TEXTLINE_NDDEFMOD", "n4");
    command(def, 21003);
    ASSERT_NE(def->AttrBox(), nullptr);
    // The loop runs from 0 to GUI_ATTR_MAX inclusive, adding GUI_ATTR_MAX + 1 distinct names (a0,
    // a1, …) through the box's own AddOrModify. The attribute box takes them all.
    for (int i = 0; i <= GUI_ATTR_MAX; i++) {
        def->AttrBox()->SetFieldText(QStringLiteral("FID_VARNAME_TEXTLINE_ATTR_SUB"),
                                     QStringLiteral("a%1").arg(i));
        def->AttrBox()->SetFieldText(QStringLiteral("FID_VARVAL_TEXTLINE_ATTR_SUB"), QStringLiteral("1"));
        def->AttrBox()->AddOrModify();
    }
    ASSERT_EQ(def->AttrBox()->List()->Count(), GUI_ATTR_MAX + 1);
    QPointer<tk_Window> alive(def);
    // The define command refuses the overflow and keeps the box open. The simulator must have no
    // n4, so nothing was sent.
    command(def, 21001);
    ASSERT_TRUE(alive);
    EXPECT_EQ(def->ErrorLine()->Text(), QStringLiteral("ERROR: At most 100 attributes can be defined."));
    EXPECT_TRUE(simNode("n4").isEmpty());
    def->Close();
}

TEST_F(Nodes, AnAliasBeingAssignedIsNotReleased) {
    QJsonObject s = nodestest::baseScenario();
    // The simulator holds a single alias in state 1, which the console shows as "Assigning".
    s.insert("aliases", QJsonArray{obj({{"name", "mailhost"}, {"state", 1}, {"node", "n2"}})});
    ASSERT_NO_FATAL_FAILURE(startConsole(s));
    // Deletes any alias console left open by an earlier test, so the one opened next reads this
    // scenario's domain.
    delete gui_liveAliasConsole_c::Instance(); // one left by an earlier test shows its domain
    gui_liveAliasConsole_c* c = gui_liveAliasConsole_c::ExternalOpen();
    ASSERT_EQ(c->List()->Count(), 1);
    EXPECT_EQ(c->List()->At(0)->Text().mid(26, 10), QStringLiteral("Assigning "));
    selectKey(c->List(), "mailhost");
    // An alias that is still being assigned counts as not assigned. The release is refused
    // locally, and the simulator's state stays 1.
    command(c, 28003);
    EXPECT_EQ(c->ErrorLine()->Text(), QStringLiteral("ERROR: \"mailhost\" is not currently assigned."));
    QJsonObject all = QJsonDocument::fromJson(QByteArray::fromStdString(sim.ctl("dump"))).object();
    ASSERT_EQ(all.value("aliases").toArray().size(), 1);
    EXPECT_EQ(all.value("aliases").toArray()[0].toObject().value("state").toInt(), 1);
    // Deletes the console so that later tests open their own.
    delete c;
}

} // namespace

// The data source console, the data source and type definitions and the shared disk console
// against zrsimd.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QJsonDocument>
#include <QScreen>
#include <QTemporaryDir>

#include "dm.h"
#include "gui_command_log.h"
#include "gui_dataSourceDefine.h"
#include "gui_liveDataSourceConsole.h"
#include "gui_sharedDiskConsole.h"
#include "gui_uiconv_rows.h"
#include "mm.h"
#include "nodes_fixture.h"
#include "tk_wm.h"

namespace {

using nodestest::deliver;
using nodestest::obj;
using nodestest::waitFor;

// Turns C strings into a JSON array of Latin-1 strings, in the order given; the scenarios use it
// for a source's node list.
QJsonArray list(std::initializer_list<const char*> l) {
    QJsonArray a;
    for (const char* s : l)
        a.append(QString::fromLatin1(s));
    return a;
}

// Builds one disk entry for a node's "disks" array; "shared" sets the state the shared disk
// console shows for that disk.
QJsonObject disk(const char* name, const char* desc, bool shared) {
    return obj({{"name", name}, {"desc", desc}, {"shared", shared}});
}

// Types of every command family; sources on n1..n3 in known states.
QJsonObject storageScenario() {
    // Starts from the common node scenario and changes only the first node, the voltypes and the
    // datasources, so n1..n3 keep whatever the base scenario gives them.
    QJsonObject s = nodestest::baseScenario();
    QJsonArray nodes = s.value("nodes").toArray();
    QJsonObject n1 = nodes[0].toObject();
    // Of n1's three disks only Disk1 starts shared; the shared disk tests expect Disk1 to refuse a
    // second share and Disk2 to refuse an unshare.
    n1.insert("disks", QJsonArray{disk("Disk0", "System disk", false), disk("Disk1", "SAN LUN 12", true),
                                  disk("Disk2", "SAN LUN 13", false)});
    nodes[0] = n1;
    s.insert("nodes", nodes);
    QJsonArray types;
    // Four types, each with the same program; the definition tests later expect the type combo to
    // hold exactly these four once an added type is deleted again.
    for (const char* t : {"UX_File_System", "ZR_SwitchPrim", "ARRAY_RDF", "SUN_VxVM"})
        types.append(obj({{"name", t}, {"desc", "type"}, {"command", "/opt/zr/bin/tool"}}));
    s.insert("voltypes", types);
    // "repl" has no "nodes" key and so counts as unrestricted; its valid node list is every node.
    // "fsdata" and "spare" share a type, and the find test relies on that. "dg" carries "toolExit"
    // codes for the agent to return on attach and detach.
    s.insert(
        "datasources",
        QJsonArray{
            obj({{"name", "fsdata"},
                 {"voltype", "UX_File_System"},
                 {"max", 1},
                 {"nodes", list({"n1", "n2"})},
                 {"rt", obj({{"n1", 4}})},
                 {"resource", "/dev/vg0/fs"},
                 {"attachPoint", "/srv/fs"}}),
            obj({{"name", "repl"}, {"voltype", "ZR_SwitchPrim"}, {"max", 2}, {"rt", obj({{"n2", 4}})}}),
            obj({{"name", "dg"},
                 {"voltype", "SUN_VxVM"},
                 {"max", 3},
                 {"nodes", list({"n1", "n2", "n3"})},
                 {"rt", obj({{"n3", 4}})},
                 {"toolExit", obj({{"ATTACH", 111}, {"DETACH", 7}})}}),
            obj({{"name", "spare"}, {"voltype", "UX_File_System"}, {"max", 1}, {"nodes", list({"n3"})}})});
    return s;
}

// Fixture for the data source and shared disk consoles; adds helpers that read row text at fixed
// column offsets and that check the simulator's own record of a source.
class Storage : public nodestest::Console {
protected:
    void TearDown() override {
        // Both consoles are singletons reached through Instance(); deleting them before the base
        // teardown keeps the next test from finding a console left over from this one.
        if (auto* c = gui_liveDataSourceConsole_c::Instance()) delete c;
        if (auto* d = gui_sharedDiskConsole_c::Instance()) delete d;
        nodestest::Console::TearDown();
    }
    gui_liveDataSourceConsole_c* open() {
        // The main console's command opens the data source console, or brings back the open one;
        // the first test checks that a second call returns the same instance.
        command(mainConsoleP, 20026);
        return gui_liveDataSourceConsole_c::Instance();
    }
    static void select(gui_liveDataSourceConsole_c* c, const char* source, const char* node = nullptr) {
        // Selecting the row alone is not enough: the command after it is what fills the node list
        // for that source. The node is picked only after that, once the list holds the chosen
        // source's nodes.
        selectKey(c->DataSourceList(), source);
        command(c, 24901);
        if (node) selectKey(c->NodeList(), node);
    }
    static std::string line(gui_liveDataSourceConsole_c* c) { return c->ErrorLine()->Text().toStdString(); }
    static std::string nodeState(gui_liveDataSourceConsole_c* c, const char* node) {
        auto* row = c->NodeList()->FindButtonByKey(QString::fromLatin1(node));
        return row ? row->Text().mid(15, 11).trimmed().toStdString() : std::string("<none>");
    }
    static void chooseFilter(gui_liveDataSourceConsole_c* c, const QString& node) {
        // An empty node name stands for the "All Nodes" entry. The assertions return from this
        // helper only; callers that need to stop should wrap it in ASSERT_NO_FATAL_FAILURE.
        auto* box = qobject_cast<QComboBox*>(c->FindField(QStringLiteral("FID_NODE_COMBO_LIVEDS")));
        ASSERT_NE(box, nullptr);
        const int i = box->findText(node.isEmpty() ? QStringLiteral("All Nodes") : node);
        ASSERT_GE(i, 0);
        box->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // signal is raised by hand. deliver() then runs the queued events the console's handler
        // sets off.
        emit box->activated(i);
        deliver();
    }
    static std::vector<std::string> keys(const UIConv_dynVtList_c* l) {
        std::vector<std::string> v;
        // A null list yields an empty vector rather than crashing, so a list that is not built yet
        // reads as "no keys".
        for (int i = 0; l && i < l->Count(); i++)
            v.push_back(l->At(i)->Key().toStdString());
        return v;
    }
    QJsonObject simSource(const char* name) {
        // Asks the simulator for its whole state as JSON and returns the first source with this
        // name. An empty object means the simulator no longer holds the source, which is how the
        // delete tests check removal.
        QJsonObject all = QJsonDocument::fromJson(QByteArray::fromStdString(sim.ctl("dump"))).object();
        for (const QJsonValue& v : all.value("datasources").toArray())
            if (v.toObject().value("name").toString() == QLatin1String(name)) return v.toObject();
        return {};
    }
    // Another client's command (the console learns of it from the agents' messages).
    static int issue(const char* cmd, const char* source, const char* node) {
        // The names go into fixed-size buffers through snprintf, which truncates a name that is
        // too long and always terminates it.
        dm_sourceID id{};
        snprintf(id.name, sizeof id.name, "%s", source);
        rc_nodeID n{};
        snprintf(n.name, sizeof n.name, "%s", node);
        rc_envVar env{};
        dm_output* out = nullptr;
        zemError err;
        // Goes straight to the data management call and not through the console, so the console
        // sees the change only through agent messages; callers must waitFor the result.
        const int rc = dm_IssueDataSourceCmd(cmd, &id, &n, &env, &out, &err);
        // Any output buffer the call handed back is released here; only the return code reaches
        // the caller.
        if (out) rc_free(out);
        return rc;
    }
};

TEST_F(Storage, RowsValidNodesAndTheNodeFilterFollowingAttachStates) {
    ASSERT_NO_FATAL_FAILURE(startConsole(storageScenario()));
    ASSERT_TRUE(gui_rgConsole_c::HasOpener(20026));
    gui_liveDataSourceConsole_c* c = open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(open(), c); // one console
    // Source rows come out sorted by name, not in scenario order.
    EXPECT_EQ(keys(c->DataSourceList()), (std::vector<std::string>{"dg", "fsdata", "repl", "spare"}));
    auto* fs = c->DataSourceList()->FindButtonByKey("fsdata");
    ASSERT_NE(fs, nullptr);
    // Name, type and a number sit in fixed-width columns: name padded to 17 characters, type from
    // position 17 padded to 20, and the "1" at position 37.
    EXPECT_EQ(fs->Text().toStdString(), "fsdata           UX_File_System      1         ");

    // A restricted source lists its nodes in definition order; an unrestricted one every node.
    select(c, "fsdata");
    // Restricted to n1 and n2 in the scenario, in that order.
    EXPECT_EQ(keys(c->NodeList()), (std::vector<std::string>{"n1", "n2"}));
    EXPECT_EQ(c->NodeList()->At(0)->Text().toStdString(), "n1              Attached      ");
    EXPECT_EQ(nodeState(c, "n2"), "Detached");
    select(c, "repl");
    EXPECT_EQ(keys(c->NodeList()), (std::vector<std::string>{"n1", "n2", "n3"}));

    // Filtered on n2: only what is not detached there.
    chooseFilter(c, "n2");
    // On n2 only "repl" has a state entry in the scenario, so it is the only source the n2 filter
    // keeps.
    EXPECT_EQ(keys(c->DataSourceList()), (std::vector<std::string>{"repl"}));
    chooseFilter(c, "n1");
    EXPECT_EQ(keys(c->DataSourceList()), (std::vector<std::string>{"fsdata"}));

    // Attached elsewhere on n1: the source joins the filtered list while attaching, leaves it
    // once detached again.
    ASSERT_EQ(issue("ATTACH", "repl", "n1"), 0);
    // Polls because the console hears of the other client's command only when the agent's message
    // arrives.
    ASSERT_TRUE(waitFor([&] { return c->DataSourceList()->FindButtonByKey("repl") != nullptr; }));
    select(c, "repl");
    ASSERT_TRUE(waitFor([&] { return nodeState(c, "n1") == "Attached"; }));
    // Reads the same number column as the fsdata row above, where it held 1; mid(35, 5) covers
    // positions 35 to 39 and so takes in position 37.
    EXPECT_EQ(c->DataSourceList()->FindButtonByKey("repl")->Text().mid(35, 5).trimmed(), QStringLiteral("2"));
    ASSERT_EQ(issue("DETACH", "repl", "n1"), 0);
    ASSERT_TRUE(waitFor([&] { return c->DataSourceList()->FindButtonByKey("repl") == nullptr; }));
    // Once the selected source drops out of the filtered list, its valid nodes are cleared with
    // it.
    EXPECT_EQ(c->NodeList()->Count(), 0); // the selected source left the list
    chooseFilter(c, QString());
    // With the filter back on "All Nodes", all four scenario sources show again.
    EXPECT_EQ(c->DataSourceList()->Count(), 4);
}

// A find over the data sources (their names and types): the valid nodes shown are those of the
// selected source while it matches, and none once the find hides it.
TEST_F(Storage, FindKeepsTheValidNodesOfTheSelectedSourceWhileItMatches) {
    ASSERT_NO_FATAL_FAILURE(startConsole(storageScenario()));
    gui_liveDataSourceConsole_c* c = open();
    // The console must have a find field before the lambda below can write to it.
    ASSERT_NE(c->Find()->Field(), nullptr);
    select(c, "fsdata");
    ASSERT_EQ(keys(c->NodeList()), (std::vector<std::string>{"n1", "n2"}));
    auto findText = [&](const char* text) {
        c->Find()->Field()->setText(QString::fromLatin1(text));
        deliver();
    };
    // The find matches types as well as names, and ignores case: "ux_file" matches "fsdata" and
    // "spare", the two UX_File_System sources.
    findText("ux_file");
    EXPECT_EQ(c->DataSourceList()->ShownCount(), 2);
    EXPECT_EQ(keys(c->NodeList()), (std::vector<std::string>{"n1", "n2"}));
    // While a find hides rows, the list title shows the shown and total counts; with the find
    // emptied it goes back to the plain title.
    EXPECT_EQ(c->FieldText(QStringLiteral("LBL_DS_LIVEDS")), QStringLiteral("Data Sources (2 of 4 shown)"));
    findText("repl");
    EXPECT_EQ(c->DataSourceList()->ShownCount(), 1);
    // "repl" hides the selected "fsdata", so its valid nodes have to go; this is polled because
    // the clearing can follow after the find's own update.
    EXPECT_TRUE(waitFor([&] { return c->NodeList()->Count() == 0; }));
    findText("");
    EXPECT_EQ(c->FieldText(QStringLiteral("LBL_DS_LIVEDS")), QStringLiteral("Data Sources"));
}

TEST_F(Storage, AReopenedConsoleStandsWhereTheLastOneWas) {
    ASSERT_NO_FATAL_FAILURE(startConsole(storageScenario()));
    gui_liveDataSourceConsole_c* c = open();
    auto* wm = tk_WindowManager::Instance();
    ASSERT_NE(wm, nullptr);
    // Places the console on a cell grid through the window manager, then keeps the pixel position
    // it ended at, for comparison with the reopened console.
    wm->SetPositionCells(c, 12, 7);
    const QPoint at = c->Root()->pos();
    // The close takes effect later, so the test waits for the singleton to go before it opens a
    // new one.
    command(c, 10000);
    ASSERT_TRUE(waitFor([] { return gui_liveDataSourceConsole_c::Instance() == nullptr; }));
    c = open();
    ASSERT_NE(c, nullptr);
    // Kept on the screen when it would leave it on the right.
    const QRect avail = c->Root()->screen()->availableGeometry();
    const int width = c->Root()->frameGeometry().width();
    // The saved x is kept unless the window would run off the right edge. For example, with
    // available left 0, right 1919 and a width of 800, the bound is max(0, 1119) = 1119, so a
    // saved x of 1500 comes back as 1119.
    EXPECT_EQ(c->Root()->pos().x(), std::min(at.x(), std::max(avail.left(), avail.right() - width)));
    EXPECT_EQ(c->Root()->pos().y(), at.y());
}

TEST_F(Storage, CommandsRefusedBeforeAnyRequestAndByType) {
    ASSERT_NO_FATAL_FAILURE(startConsole(storageScenario()));
    gui_liveDataSourceConsole_c* c = open();
    // Run with no source selected, so the console must refuse before it sends any request.
    command(c, 24902);
    EXPECT_EQ(line(c), "ERROR: Data Source must be selected in list.");
    select(c, "fsdata");
    command(c, 24904);
    EXPECT_EQ(line(c), "ERROR: Node must be selected in Valid Nodes list.");

    // Selects n1 before the loop; each case then selects its own node before its command, so the
    // order of the cases does not matter.
    selectKey(c->NodeList(), "n1");
    struct Case {
        int code;
        const char* node;
        const char* expected;
    } cases[] = {
        {24902, "n1", "ERROR: \"fsdata\" is already attached."},
        {24903, "n2", "ERROR: \"fsdata\" is already detached."},
        {24902, "n2", "ERROR: Can not attach to \"n2\", \"fsdata\" has reached Max Attach Count."},
        {24911, "n1", "ERROR: Operation not available on the selected Data Source."}, // unlock
        {24910, "n1", "ERROR: Operation not available on the selected Data Source."}, // refresh
        {24912, "n1", "ERROR: Operation not available on the selected Data Source."}, // backfresh
    };
    // These refusals come from fsdata's definition and state in the scenario: max 1 and a state
    // entry only on n1, so n1 counts as attached and n2 is refused both a detach and an attach
    // beyond the count.
    for (const Case& k : cases) {
        selectKey(c->NodeList(), k.node);
        command(c, k.code);
        EXPECT_EQ(line(c), k.expected) << k.code << " on " << k.node;
    }
    // The entries follow the selected source's type.
    auto enabled = [c](const char* f) { return qobject_cast<QAction*>(c->FindField(f))->isEnabled(); };
    // The checks mix the _PD and _BUTTON fields of each entry; for the UX_File_System type both
    // the unlock and backfresh entries are disabled, and the information one is enabled.
    EXPECT_FALSE(enabled("FID_UNLOCK_PD"));
    EXPECT_FALSE(enabled("FID_BACKFRESH_BUTTON"));
    EXPECT_TRUE(enabled("FID_GETINFO_PD"));
    select(c, "repl");
    EXPECT_TRUE(enabled("FID_UNLOCK_BUTTON"));
    EXPECT_TRUE(enabled("FID_BACKFRESH_PD"));
    EXPECT_FALSE(enabled("FID_GETINFO_BUTTON"));

    // A file system gives information about its mount point.
    select(c, "fsdata", "n1");
    // Queues the answer for the information dialog; answers.asked records each question the
    // console puts, with its title and text.
    answers.answers = {tk_Answer::OK};
    command(c, 24913);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].title, QStringLiteral("Data Source Information: fsdata"));
    EXPECT_TRUE(answers.asked[0].text.contains(QStringLiteral("/srv/fs")))
        << answers.asked[0].text.toStdString();
    EXPECT_EQ(line(c), "INFO: Getting information for mount point /srv/fs");

    // A switched replica is refreshed and unlocked on a node where it is attached.
    select(c, "repl", "n2");
    command(c, 24910);
    EXPECT_EQ(line(c), "INFO: REFRESH of \"repl\" done on \"n2\".");
    command(c, 24911);
    EXPECT_EQ(line(c), "INFO: UNLOCK of \"repl\" done on \"n2\".");
}

TEST_F(Storage, AttachDetachAndQueryThroughTheStates) {
    ASSERT_NO_FATAL_FAILURE(startConsole(storageScenario()));
    gui_liveDataSourceConsole_c* c = open();
    // "repl" already has a state entry on n2; attaching on n1 takes its second allowed attach (max
    // 2).
    select(c, "repl", "n1");
    command(c, 24902);
    EXPECT_EQ(line(c), "INFO: Attaching \"repl\" on \"n1\".");
    ASSERT_TRUE(waitFor([&] { return nodeState(c, "n1") == "Attached"; }));
    // Confirms the simulator recorded the attach, with the same rt value the scenario gives the
    // other attached sources.
    EXPECT_EQ(simSource("repl").value("rt").toObject().value("n1").toInt(), 4);
    command(c, 24904);
    EXPECT_EQ(line(c), "INFO: \"repl\" is attached on \"n1\".");
    // Both allowed attaches are taken: a third node is refused by the agent.
    selectKey(c->NodeList(), "n3");
    command(c, 24902);
    // This refusal is expected to come back from the agent, not from the console's own check.
    EXPECT_EQ(line(c), "ERROR: Can not attach to \"n3\", \"repl\" has reached Max Attach Count.");
    selectKey(c->NodeList(), "n1");
    command(c, 24903);
    ASSERT_TRUE(waitFor([&] { return nodeState(c, "n1") == "Detached"; }));
}

TEST_F(Storage, ManagementToolExitCodesAreShownWithTheirText) {
    ASSERT_NO_FATAL_FAILURE(startConsole(storageScenario()));
    gui_liveDataSourceConsole_c* c = open();
    // "dg" returns its ATTACH and DETACH codes from the management tool; the first is shown with a
    // text for it, the second only by number.
    select(c, "dg", "n1");
    command(c, 24902);
    EXPECT_EQ(line(c), "ERROR: (111) Failed to start all volumes for Disk Group.");
    selectKey(c->NodeList(), "n3");
    command(c, 24903);
    EXPECT_EQ(line(c), "ERROR: Operation failed with error (7)");
    // A failed tool run leaves the states as they were: n1 is still Detached and the simulator
    // keeps n3's rt value.
    EXPECT_EQ(nodeState(c, "n1"), "Detached"); // nothing changed
    EXPECT_EQ(simSource("dg").value("rt").toObject().value("n3").toInt(), 4);
}

TEST_F(Storage, DeleteRules) {
    ASSERT_NO_FATAL_FAILURE(startConsole(storageScenario()));
    gui_liveDataSourceConsole_c* c = open();
    // No source is selected, so the console refuses without asking anything.
    command(c, 24908);
    EXPECT_EQ(line(c), "ERROR: Data Source to delete must be selected.");
    select(c, "fsdata");
    answers.answers = {tk_Answer::Yes};
    command(c, 24908);
    // A Yes is queued, but the console refuses because fsdata is still attached on n1.
    EXPECT_EQ(line(c), "ERROR: Can not delete \"fsdata\", node(s) are still attached or pending.");
    select(c, "spare");
    answers.answers = {tk_Answer::No};
    command(c, 24908);
    // The question names the source; with No the simulator still holds "spare".
    EXPECT_EQ(answers.asked.back().text,
              QStringLiteral("Are you sure you want to delete data source \"spare\"?"));
    EXPECT_FALSE(simSource("spare").isEmpty());
    answers.answers = {tk_Answer::Yes};
    command(c, 24908);
    // A Yes removes it from the simulator and from the console's list alike.
    EXPECT_TRUE(simSource("spare").isEmpty());
    EXPECT_EQ(c->DataSourceList()->FindButtonByKey("spare"), nullptr);
}

TEST_F(Storage, DefinitionRelabelsValidatesAndSaves) {
    ASSERT_NO_FATAL_FAILURE(startConsole(storageScenario()));
    gui_liveDataSourceConsole_c* c = open();
    command(c, 24906);
    // The define dialog is reached through the Pair registry under DefModType_Define; a null
    // pointer later shows the dialog has closed.
    auto* box = static_cast<gui_DefModDataSourceBox_c*>(
        gui_DefModDataSourceBox_c::Pair().GetPointer(DefModType_Define));
    ASSERT_NE(box, nullptr);
    auto* types = qobject_cast<QComboBox*>(box->FindField(QStringLiteral("FID_TYPE_COMBO_DSDEFMOD")));
    ASSERT_NE(types, nullptr);
    auto choose = [&](const char* type) {
        const int i = types->findText(QString::fromLatin1(type));
        ASSERT_GE(i, 0) << type;
        types->setCurrentIndex(i);
        emit types->activated(i);
        deliver();
    };
    auto label = [&](const char* f) { return box->FieldText(QString::fromLatin1(f)).toStdString(); };
    // The labels of the resource and attach fields follow the chosen type: Device Group with an
    // unused attach field, FS Table File Entry and Mount Point, Disk Group.
    choose("ARRAY_RDF");
    EXPECT_EQ(label("FID_RESOURCE_DYNLBL_DSDEFMOD"), "Device Group");
    EXPECT_EQ(label("FID_ATTACH_DYNLBL_DSDEFMOD"), "<Unused>");
    choose("UX_File_System");
    EXPECT_EQ(label("FID_RESOURCE_DYNLBL_DSDEFMOD"), "FS Table File Entry");
    EXPECT_EQ(label("FID_ATTACH_DYNLBL_DSDEFMOD"), "Mount Point");
    choose("SUN_VxVM");
    EXPECT_EQ(label("FID_RESOURCE_DYNLBL_DSDEFMOD"), "Disk Group");

    // Returns to UX_File_System, the type whose mount point check appears in the cases below.
    choose("UX_File_System");
    // The cases run in order and build on one another: each one types a value that clears the
    // previous error, so the next Save stops at the next check. Reordering them changes which
    // message shows.
    struct Case {
        const char* field;
        const char* value;
        const char* expected;
    } cases[] = {
        {"FID_NAME_TEXTLINE_DSDEFMOD", "", "ERROR: Data Source name must be specified."},
        {"FID_NAME_TEXTLINE_DSDEFMOD", "newfs", "ERROR: File system mount point must be specified."},
        {"FID_ATTACH_TEXTLINE_DSDEFMOD", "/srv/new", "ERROR: Passwords do not match."},
        {"FID_PASSWD2_TEXTLINE_DSDEFMOD", "secret", "ERROR: Test Interval must be specified."},
        {"FID_INTERVAL_TEXTLINE_DSDEFMOD", "0", "ERROR: Test Interval must be greater than zero."},
        {"FID_INTERVAL_TEXTLINE_DSDEFMOD", "30x", "ERROR: \"30x\" is not a number."},
        {"FID_INTERVAL_TEXTLINE_DSDEFMOD", "30",
         "ERROR: For Node List choice, list must contain at least one Node."},
    };
    // Sets up the state the cases expect: an empty interval, one password without its repeat, and
    // a node list choice with no nodes in it.
    type(box, "FID_INTERVAL_TEXTLINE_DSDEFMOD", "");
    type(box, "FID_PASSWD_TEXTLINE_DSDEFMOD", "secret");
    box->Scope()->SetAllNodes(false);
    for (const Case& k : cases) {
        type(box, k.field, QString::fromLatin1(k.value));
        EXPECT_FALSE(box->Save());
        EXPECT_EQ(box->ErrorLine()->Text().toStdString(), k.expected) << k.field << "=" << k.value;
    }
    // With the nodes and a max attach count filled in, the command saves through the agent; the
    // dialog closes and "newfs" shows up in the console asynchronously.
    box->Scope()->SetNodes({QStringLiteral("n1"), QStringLiteral("n3")});
    type(box, "FID_MAXATTACH_TEXTLINE_DSDEFMOD", "2");
    command(box, 24960);
    ASSERT_TRUE(waitFor([&] { return c->DataSourceList()->FindButtonByKey("newfs") != nullptr; }));
    EXPECT_EQ(gui_DefModDataSourceBox_c::Pair().GetPointer(DefModType_Define), nullptr);

    // What the agent keeps reads back into the modify dialog.
    select(c, "newfs");
    // The saved node list and count read back from the agent, and the modify dialog below must
    // show the same values.
    EXPECT_EQ(keys(c->NodeList()), (std::vector<std::string>{"n1", "n3"}));
    EXPECT_EQ(simSource("newfs").value("max").toInt(), 2);
    command(c, 24907);
    auto* mod = static_cast<gui_DefModDataSourceBox_c*>(
        gui_DefModDataSourceBox_c::Pair().GetPointer(DefModType_Modify));
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ(mod->SelectedType(), QStringLiteral("UX_File_System"));
    EXPECT_EQ(mod->FieldText(QStringLiteral("FID_ATTACH_TEXTLINE_DSDEFMOD")), QStringLiteral("/srv/new"));
    EXPECT_EQ(mod->FieldText(QStringLiteral("FID_PASSWD_TEXTLINE_DSDEFMOD")), QStringLiteral("secret"));
    EXPECT_EQ(mod->FieldText(QStringLiteral("FID_INTERVAL_TEXTLINE_DSDEFMOD")), QStringLiteral("30"));
    EXPECT_EQ(mod->Scope()->Nodes(), (QStringList{QStringLiteral("n1"), QStringLiteral("n3")}));
    mod->Close();
}

TEST_F(Storage, RemoteMirroringDefaultsAreAddedOnce) {
    ASSERT_NO_FATAL_FAILURE(startConsole(storageScenario()));
    // Opens the define dialog directly, without the console.
    auto* box = gui_DefModDataSourceBox_c::ExternalOpen(DefModType_Define, nullptr, nullptr);
    ASSERT_TRUE(box->SelectVolumeTypeInCombo(QStringLiteral("ARRAY_RDF")));
    box->OpenEnvVars();
    ASSERT_NE(box->EnvBox(), nullptr);
    // Choosing ARRAY_RDF fills in six default variables, with R1_EARLY_ATTACH third.
    EXPECT_EQ(box->EnvBox()->List()->Count(), 6);
    EXPECT_EQ(box->EnvBox()->List()->At(2)->Text(), QStringLiteral("R1_EARLY_ATTACH = DISABLED"));
    command(box->EnvBox(), 27124); // OK hands the list back
    ASSERT_TRUE(waitFor([&] { return box->EnvBox() == nullptr; }));
    box->OpenEnvVars();
    ASSERT_NE(box->EnvBox(), nullptr);
    // Reopening after OK still shows six, so handing the list back did not add the defaults a
    // second time.
    EXPECT_EQ(box->EnvBox()->List()->Count(), 6);
    EXPECT_EQ(box->EnvVars().size(), 6u);

    // Without a type of that kind nothing is added.
    gui_EnvVarList none;
    // On a list that starts empty the first call reports true and the second on the same list
    // false.
    EXPECT_TRUE(GUI_DSAddRemoteMirrorDefaults(none));
    EXPECT_FALSE(GUI_DSAddRemoteMirrorDefaults(none));
    box->Close();
}

TEST_F(Storage, TypeDialogCreatesAndSelectsTheNewType) {
    ASSERT_NO_FATAL_FAILURE(startConsole(storageScenario()));
    auto* box = gui_DefModDataSourceBox_c::ExternalOpen(DefModType_Define, nullptr, nullptr);
    // Opens the type dialog for a new type; the two commands after it check the name and then the
    // program file before anything is saved.
    command(box, 24952);
    gui_DefModDataSrcTypeBox_c* t = box->TypeBox();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Title(), QStringLiteral("New Data Source Type"));
    command(t, 24970);
    EXPECT_EQ(t->ErrorLine()->Text(), QStringLiteral("ERROR: Data Source Type name must be specified."));
    type(t, "FID_NAME_TEXTLINE_DSTYPEDEFMOD", "NT_Network_Share");
    command(t, 24970);
    EXPECT_EQ(t->ErrorLine()->Text(), QStringLiteral("ERROR: EXE File must be specified."));
    type(t, "FID_EXEFILE_TL_DSTYPEDEFMOD", "/opt/zr/bin/share");
    command(t, 24970);
    // A save that succeeds closes the type dialog and selects the new type in the parent dialog,
    // whose resource label changes to follow it.
    ASSERT_TRUE(waitFor([&] { return box->TypeBox() == nullptr; }));
    EXPECT_EQ(box->SelectedType(), QStringLiteral("NT_Network_Share"));
    EXPECT_EQ(box->FieldText(QStringLiteral("FID_RESOURCE_DYNLBL_DSDEFMOD")), QStringLiteral("UNC of Share"));

    // Edit reads the program back; delete asks first.
    command(box, 24953);
    ASSERT_NE(box->TypeBox(), nullptr);
    EXPECT_EQ(box->TypeBox()->FieldText(QStringLiteral("FID_EXEFILE_TL_DSTYPEDEFMOD")),
              QStringLiteral("/opt/zr/bin/share"));
    box->TypeBox()->Close();
    // Two Yes answers are queued for the delete's questions; afterwards the combo is back to the
    // four scenario types.
    answers.answers = {tk_Answer::Yes, tk_Answer::Yes};
    command(box, 24954);
    EXPECT_EQ(box->TypeCombo()->Count(), 4);
    box->SelectVolumeTypeInCombo(QStringLiteral("UX_File_System"));
    // Scenario sources of this type block its deletion, and the dialog shows an error instead.
    command(box, 24954); // still used by a data source
    EXPECT_EQ(box->ErrorLine()->Text(),
              QStringLiteral("ERROR: Cannot delete \"UX_File_System\", still being used by Data Source."));
    box->Close();
}

TEST_F(Storage, SharedDisksOfANode) {
    ASSERT_NO_FATAL_FAILURE(startConsole(storageScenario()));
    gui_liveDataSourceConsole_c* c = open();
    command(c, 24909);
    gui_sharedDiskConsole_c* d = gui_sharedDiskConsole_c::Instance();
    ASSERT_NE(d, nullptr);
    // One row for each node of the scenario.
    EXPECT_EQ(d->NodeList()->Count(), 3);
    command(d, 24922);
    EXPECT_EQ(d->ErrorLine()->Text(), QStringLiteral("ERROR: Node to manage must be selected in list."));
    selectKey(d->NodeList(), "n1");
    // Lists n1's disks; the disk row has the name padded to 17 characters, then the state padded
    // to 12.
    command(d, 24920);
    ASSERT_EQ(d->DiskList()->Count(), 3);
    EXPECT_EQ(d->DiskList()->At(1)->Text().toStdString().substr(0, 29), "Disk1            Shared      ");
    command(d, 24922);
    EXPECT_EQ(d->ErrorLine()->Text(), QStringLiteral("ERROR: Disk to manage must be selected in list."));

    selectKey(d->DiskList(), "Disk1");
    command(d, 24922);
    EXPECT_EQ(d->ErrorLine()->Text(), QStringLiteral("ERROR: Selected disk is already shared."));
    selectKey(d->DiskList(), "Disk2");
    command(d, 24923);
    EXPECT_EQ(d->ErrorLine()->Text(), QStringLiteral("ERROR: Selected disk is not currently shared."));
    // Sharing Disk2 succeeds with no message, and its state column, mid(17, 12), now reads Shared.
    command(d, 24922);
    EXPECT_FALSE(d->ErrorLine()->MessageShown());
    EXPECT_EQ(d->DiskList()->FindButtonByKey("Disk2")->Text().mid(17, 12).trimmed(),
              QStringLiteral("Shared"));

    // A node without a running agent cannot list its disks.
    ASSERT_EQ(sim.ctl("fail n2").rfind("OK", 0), 0u);
    selectKey(d->NodeList(), "n2");
    command(d, 24920);
    EXPECT_EQ(d->ErrorLine()->Text(),
              QStringLiteral("ERROR: Unable to get available disk information from node."));
    // A failed listing leaves the disk list empty, not showing the previous node's disks.
    EXPECT_EQ(d->DiskList()->Count(), 0);
}

TEST_F(Storage, EditingATypeKeepsItsProgramsNodesAndVariables) {
    ASSERT_NO_FATAL_FAILURE(startConsole(storageScenario()));
    // The type's program runs on n1 and n3 only, as a command line, with one variable.
    dm_volumeTypeID vt{};
    // Gives the type a node list scope, one variable and a command line through the data
    // management API, so the dialog's edit must carry them over unchanged.
    snprintf(vt.name, sizeof vt.name, "SUN_VxVM");
    {
        dm_volumeTypeDef* d = nullptr;
        zemError err;
        ASSERT_EQ(dm_GetVolumeType(&vt, &d, &err), 0);
        // def copies *d's struct, so any pointers it shares with *d must stay valid; d is freed
        // only after dm_ModifyVolumeType has used def.
        dm_volumeTypeDef def = *d;
        // nodes, var and cmd live on the stack of this block; def points into them, which holds
        // only until the modify call returns.
        rc_nodeID nodes[2]{};
        snprintf(nodes[0].name, sizeof nodes[0].name, "n1");
        snprintf(nodes[1].name, sizeof nodes[1].name, "n3");
        def.utilProc.scope = apm_procScope{};
        def.utilProc.scope.kind = APM_SCOPE_NODE_LIST;
        def.utilProc.scope.count = 2;
        def.utilProc.scope.nodes = nodes;
        rc_envVarEntry var{};
        snprintf(var.name, sizeof var.name, "VXDG_OPTS");
        snprintf(var.value, sizeof var.value, "-f");
        def.utilProc.envVars.count = 1;
        def.utilProc.envVars.vars = &var;
        char cmd[] = "/opt/vx/bin/vxtool -q";
        def.utilProc.command = rc_target{};
        def.utilProc.command.type = 2;
        def.utilProc.command.str = cmd;
        ASSERT_EQ(dm_ModifyVolumeType(&def, &err), 0);
        rc_free(d);
    }
    auto* box = gui_DefModDataSourceBox_c::ExternalOpen(DefModType_Define, nullptr, nullptr);
    ASSERT_TRUE(box->SelectVolumeTypeInCombo(QStringLiteral("SUN_VxVM")));
    command(box, 24953);
    gui_DefModDataSrcTypeBox_c* t = box->TypeBox();
    ASSERT_NE(t, nullptr);
    // The command line shows whole in the program field.
    EXPECT_EQ(t->FieldText(QStringLiteral("FID_EXEFILE_TL_DSTYPEDEFMOD")),
              QStringLiteral("/opt/vx/bin/vxtool -q"));
    type(t, "FID_DESC_TEXTLINE_DSTYPEDEFMOD", QStringLiteral("Volume manager"));
    // Only the description is changed here; the checks below require every other field to survive
    // the save.
    command(t, 24970);
    ASSERT_TRUE(waitFor([&] { return box->TypeBox() == nullptr; }));

    dm_volumeTypeDef* d = nullptr;
    zemError err;
    ASSERT_EQ(dm_GetVolumeType(&vt, &d, &err), 0);
    EXPECT_STREQ(d->description, "Volume manager");
    EXPECT_EQ(d->utilProc.scope.kind, APM_SCOPE_NODE_LIST);
    ASSERT_EQ(d->utilProc.scope.count, 2);
    EXPECT_STREQ(d->utilProc.scope.nodes[0].name, "n1");
    EXPECT_STREQ(d->utilProc.scope.nodes[1].name, "n3");
    ASSERT_EQ(d->utilProc.envVars.count, 1);
    EXPECT_STREQ(d->utilProc.envVars.vars[0].name, "VXDG_OPTS");
    EXPECT_STREQ(d->utilProc.envVars.vars[0].value, "-f");
    EXPECT_EQ(d->utilProc.command.type, 2);
    ASSERT_NE(d->utilProc.command.str, nullptr);
    EXPECT_STREQ(d->utilProc.command.str, "/opt/vx/bin/vxtool -q");
    rc_free(d);

    // A new program file is the one field that changes.
    command(box, 24953);
    ASSERT_NE(box->TypeBox(), nullptr);
    // Typing a new program changes the command from the command line form into a path form (type 1
    // with path), while the scope, the variables and the description stay.
    type(box->TypeBox(), "FID_EXEFILE_TL_DSTYPEDEFMOD", QStringLiteral("/opt/vx/bin/vxtool2"));
    command(box->TypeBox(), 24970);
    ASSERT_TRUE(waitFor([&] { return box->TypeBox() == nullptr; }));
    ASSERT_EQ(dm_GetVolumeType(&vt, &d, &err), 0);
    EXPECT_EQ(d->utilProc.command.type, 1);
    EXPECT_STREQ(d->utilProc.command.path, "/opt/vx/bin/vxtool2");
    EXPECT_EQ(d->utilProc.scope.count, 2);
    EXPECT_EQ(d->utilProc.envVars.count, 1);
    EXPECT_STREQ(d->description, "Volume manager");
    rc_free(d);
    box->Close();
}

TEST_F(Storage, VariablesOverCapacityAreRefusedWithTheLimit) {
    ASSERT_NO_FATAL_FAILURE(startConsole(storageScenario()));
    auto* mod = gui_DefModDataSourceBox_c::ExternalOpen(DefModType_Modify, "fsdata", nullptr);
    ASSERT_NE(mod, nullptr);
    mod->OpenEnvVars();
    ASSERT_NE(mod->EnvBox(), nullptr);
    gui_EnvVarList many;
    // Builds GUI_ENVVAR_MAX + 1 variables, one more than the limit, which the message names as
    // 100.
    for (int i = 0; i <= GUI_ENVVAR_MAX; i++)
        many.push_back(GUI_MakeEnvVar(QStringLiteral("V%1").arg(i), QStringLiteral("x")));
    mod->EnvBox()->SetVars(many);
    EXPECT_FALSE(mod->Save());
    EXPECT_EQ(mod->ErrorLine()->Text().toStdString(),
              "ERROR: At most 100 environment variables can be defined.");
    // A simulator record with no "wire" value means the refused save sent nothing to the agent.
    EXPECT_TRUE(simSource("fsdata").value("wire").toString().isEmpty()); // nothing was sent
    mod->Close();
}

// "slow" times out attaching and detaching; "hung" does not answer on n1.
QJsonObject faultScenario() {
    // Adds two sources to the storage scenario: "slow" with its own attach and detach timeouts and
    // an agent error for both commands, and "hung" with the state on n1 that the console shows as
    // no response.
    QJsonObject s = storageScenario();
    QJsonArray sources = s.value("datasources").toArray();
    sources.append(obj({{"name", "slow"},
                        {"voltype", "ZR_SwitchPrim"},
                        {"max", 2},
                        {"nodes", list({"n1", "n2"})},
                        {"rt", obj({{"n2", 4}})},
                        {"attachTimeout", 45},
                        {"detachTimeout", 20},
                        {"agentError", obj({{"ATTACH", 2050}, {"DETACH", 2050}})}}));
    sources.append(obj({{"name", "hung"},
                        {"voltype", "UX_File_System"},
                        {"max", 1},
                        {"nodes", list({"n1", "n2"})},
                        {"rt", obj({{"n1", 16}})}}));
    s.insert("datasources", sources);
    return s;
}

TEST_F(Storage, TimeOutsNameTheDefinitionsSecondsAndNoResponseIsNotDeleted) {
    ASSERT_NO_FATAL_FAILURE(startConsole(faultScenario()));
    gui_liveDataSourceConsole_c* c = open();
    select(c, "slow", "n1");
    command(c, 24902);
    // The message names the seconds from the source's own definition: 45 for attach, 20 for
    // detach.
    EXPECT_EQ(line(c), "ERROR: Action did not complete before timeout at 45 seconds.");
    selectKey(c->NodeList(), "n2");
    command(c, 24903);
    EXPECT_EQ(line(c), "ERROR: Action did not complete before timeout at 20 seconds.");

    // A source that does not answer on a node is not deleted, and nothing is asked.
    select(c, "hung");
    command(c, 24908);
    EXPECT_EQ(line(c), "ERROR: Can not delete Data Source in No Response State.");
    // The refusal comes before the confirmation question, so none was asked and the simulator
    // still holds "hung".
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_FALSE(simSource("hung").isEmpty());
}

TEST_F(Storage, DiskListingsAreReadsTheCommandLogLeavesOut) {
    QTemporaryDir stateHome;
    // Points the command log's state directory at a temporary directory and clears the session, so
    // records left by earlier runs cannot count.
    setenv("XDG_STATE_HOME", stateHome.path().toLocal8Bit().constData(), 1);
    GUI_CommandLog::Instance().ClearSession();
    ASSERT_NO_FATAL_FAILURE(startConsole(storageScenario()));
    gui_liveDataSourceConsole_c* c = open();
    command(c, 24909);
    gui_sharedDiskConsole_c* d = gui_sharedDiskConsole_c::Instance();
    ASSERT_NE(d, nullptr);
    // Listings of n1, n2 and n1 again, then a refresh; none of them should leave a record.
    for (const char* n : {"n1", "n2", "n1"}) {
        selectKey(d->NodeList(), n);
        command(d, 24920);
    }
    command(d, 24924); // refresh
    ASSERT_EQ(d->DiskList()->Count(), 3);
    EXPECT_TRUE(GUI_CommandLog::Instance().Records().empty())
        << GUI_CommandLog::Instance().Records().front().operation;
    // Sharing a disk changes the domain: one record, in words, for all the listings around it.
    selectKey(d->DiskList(), "Disk2");
    command(d, 24922);
    // Sharing Disk2 on n1 leaves exactly one record, in words and marked as successful.
    const std::vector<GUI_CommandRecord> recs = GUI_CommandLog::Instance().Records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].operation, "Make disk \"Disk2\" shareable on \"n1\"");
    EXPECT_TRUE(recs[0].ok);
    unsetenv("XDG_STATE_HOME");
}

} // namespace

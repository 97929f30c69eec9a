// The attributes sub-box live and not live, read-only rule variables, the global attributes window,
// the environment variables box and the node scope box, against zrsimd.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QPointer>

#include "gui_attr_subord.h"
#include "gui_envvar_subord.h"
#include "gui_nodescope.h"
#include "gui_uiconv_rows.h"
#include "nodes_fixture.h"

namespace {

using nodestest::deliver;

// Uses the shared nodes fixture as it is: each test calls startConsole to start the simulator and
// the console, and the fixture's TearDown shuts both down again.
class Subboxes : public nodestest::Console {};

// Captions for an attributes box opened as a rule's variable editor. The first one becomes the
// window title, which the first test checks; the others label the list, its field and the two
// buttons.
const gui_AttrBoxText kRuleText{"Edit Persistent Variables", "Variable", "Persistent Variables", "Set",
                                "Delete"};

// The box is opened with a null object and a callback. Its edits stay in the box's own list, and
// the agent is never asked. OK passes the list to the callback, and the owner decides when to send
// it.
TEST_F(Subboxes, NotLiveSendsNothingUntilTheOwnerSaves) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_AttrList saved;
    bool done = false;
    // A QPointer becomes null once the window is deleted, so ASSERT_TRUE(box) proves that Open
    // returned a window. It also lets the test keep naming the box safely after OK.
    QPointer<gui_Attr_SubordBox_c> box =
        gui_Attr_SubordBox_c::Open(mainConsoleP, kRuleText, {GUI_MakeAttr("zr_Trace", "off")}, nullptr, true,
                                   [&](const gui_AttrList& a) {
                                       // The callback copies the list it is given. done records
                                       // that OK actually reached the owner, so the size check
                                       // below is not run against an untouched list.
                                       saved = a;
                                       done = true;
                                   });
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->IsLive());
    EXPECT_EQ(box->Title(), QStringLiteral("Edit Persistent Variables"));

    // A new name is appended after the rows already there. That is why "count" comes second in the
    // expected rows, after the zr_Trace row the box was opened with.
    type(box, "FID_VARNAME_TEXTLINE_ATTR_SUB", "count");
    type(box, "FID_VARVAL_TEXTLINE_ATTR_SUB", "1");
    command(box, 27101);
    // An existing name replaces its value instead of adding a row.
    type(box, "FID_VARNAME_TEXTLINE_ATTR_SUB", "zr_Trace");
    type(box, "FID_VARVAL_TEXTLINE_ATTR_SUB", "on");
    command(box, 27101);
    // Rows read as "name = value". The replaced zr_Trace keeps its first place and only its value
    // changes.
    EXPECT_EQ(rows(box->List()), (std::vector<std::string>{"zr_Trace = on", "count = 1"}));
    // Delete acts on the selected row. The row is found by its key, which is the variable name
    // without the value.
    selectKey(box->List(), "count");
    command(box, 27102);
    EXPECT_EQ(rows(box->List()), (std::vector<std::string>{"zr_Trace = on"}));
    // A successful add or delete leaves the message line empty.
    EXPECT_EQ(box->ErrorLine()->Text(), QString());
    // Nothing reached the agent: the rule keeps what the scenario gave it.
    EXPECT_EQ(simAttrs(3, "web"), (std::vector<std::string>{"zr_Trace=off", "zr_RetryTime=5"}));

    command(box, 27104); // OK hands the list to the owner
    ASSERT_TRUE(done);
    ASSERT_EQ(saved.size(), 1u);
    // After deleting "count", only zr_Trace is left, and it carries the value typed in the box
    // rather than the one it was opened with.
    EXPECT_STREQ(saved[0].value, "on");
    // The owner saves: only then does the agent see the difference.
    atm_attrObjId web = GUI_AttrRuleObj("web");
    UIConv_ErrorLine_c line;
    // GUI_AttrSendChanges takes the old list and then the new one. Here zr_Trace changes value,
    // zr_RetryTime is absent from the new list and is removed, and n is added. The line argument
    // receives any message.
    ASSERT_TRUE(GUI_AttrSendChanges(&line, &web,
                                    {GUI_MakeAttr("zr_Trace", "off"), GUI_MakeAttr("zr_RetryTime", "5")},
                                    {GUI_MakeAttr("zr_Trace", "on"), GUI_MakeAttr("n", "2")}));
    // The dump keeps zr_Trace in its place, drops zr_RetryTime and appends n. This shows that the
    // agent applied the difference and not the whole old list.
    EXPECT_EQ(simAttrs(3, "web"), (std::vector<std::string>{"zr_Trace=on", "n=2"}));
}

// Checks each refusal of a box that starts with one read-only variable. Every case must report its
// own sentence and leave the list as it was.
TEST_F(Subboxes, RefusalsOfTheAttributesBox) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    // Opened with no callback, because the test never presses OK; it only closes the box at the
    // end.
    auto* box = gui_Attr_SubordBox_c::Open(mainConsoleP, kRuleText, {GUI_MakeAttr("zr_RetryTime", "5")},
                                           nullptr, true, {});
    // Each case gives the name and the value to type, the command code to post, and the exact text
    // the message line must then hold.
    struct Case {
        const char* name;
        const char* value;
        int code;
        const char* message;
    } cases[] = {
        {"", "1", 27101, "ERROR: Variable name must be supplied."},
        {"1abc", "1", 27101, "ERROR: Name may not start with a numeric character."},
        {"zr_RetryTime", "7", 27101, "ERROR: This is a Read Only Variable."},
        {"zr_CurrentNode", "n1", 27101, "ERROR: This is a Read Only Variable."},
        {"x", "", 27101, "ERROR: Variable value must be supplied."},
        {"", "", 27102, "ERROR: Variable to delete must be selected in list."},
    };
    // The selection is cleared before each case, so the delete case sees no selected row however
    // the previous case ended.
    for (const Case& c : cases) {
        box->List()->ClearSelectedButton();
        type(box, "FID_VARNAME_TEXTLINE_ATTR_SUB", c.name);
        type(box, "FID_VARVAL_TEXTLINE_ATTR_SUB", c.value);
        command(box, c.code);
        // Streaming c.name labels a failing case in the gtest output. The table holds several
        // identical messages, so the message alone would not tell which case failed.
        EXPECT_EQ(box->ErrorLine()->Text().toStdString(), c.message) << c.name;
    }
    // zr_RetryTime is in the list from the start and is read only. Deleting it is refused with its
    // own sentence, and the row stays, as the row check below shows.
    selectKey(box->List(), "zr_RetryTime");
    command(box, 27102);
    EXPECT_EQ(box->ErrorLine()->Text(), QStringLiteral("ERROR: This is a Read Only variable."));
    EXPECT_EQ(rows(box->List()), (std::vector<std::string>{"zr_RetryTime = 5"}));
    box->Close();
}

// Given &web, the box edits the rule in the agent. Its rows come from the agent and not from the
// empty initial list, and each add or delete is sent at once.
TEST_F(Subboxes, LiveBoxSendsEachChangeAtOnce) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    atm_attrObjId web = GUI_AttrRuleObj("web");
    auto* box = gui_Attr_SubordBox_c::Open(mainConsoleP, kRuleText, {}, &web, true, {});
    // These are the two entries the scenario gave the rule "web", in the scenario's order.
    EXPECT_EQ(rows(box->List()), (std::vector<std::string>{"zr_Trace = off", "zr_RetryTime = 5"}));
    // The live box has no Cancel field, because nothing is pending that could be dropped.
    EXPECT_EQ(box->FindField(QStringLiteral("FID_CANCEL_ATTR_SUB")), nullptr);

    type(box, "FID_VARNAME_TEXTLINE_ATTR_SUB", "count");
    type(box, "FID_VARVAL_TEXTLINE_ATTR_SUB", "3");
    command(box, 27101);
    EXPECT_EQ(box->ErrorLine()->Text(),
              QStringLiteral("INFO: Rule variable \"count\" has been added to domain."));
    type(box, "FID_VARNAME_TEXTLINE_ATTR_SUB", "zr_Trace");
    type(box, "FID_VARVAL_TEXTLINE_ATTR_SUB", "on");
    command(box, 27101);
    EXPECT_EQ(box->ErrorLine()->Text(),
              QStringLiteral("INFO: Value of \"zr_Trace\" has been changed in domain."));
    // The changed zr_Trace keeps its place in the agent and count is appended. The INFO lines
    // above are the only feedback the box gives.
    EXPECT_EQ(simAttrs(3, "web"), (std::vector<std::string>{"zr_Trace=on", "zr_RetryTime=5", "count=3"}));
    selectKey(box->List(), "count");
    command(box, 27102);
    EXPECT_EQ(box->ErrorLine()->Text(),
              QStringLiteral("INFO: Rule variable \"count\" has been deleted from domain."));
    EXPECT_EQ(simAttrs(3, "web"), (std::vector<std::string>{"zr_Trace=on", "zr_RetryTime=5"}));

    // The rule is gone: the agent's 10015 becomes the sentence, and the row stays as it was.
    atm_attrObjId gone = GUI_AttrRuleObj("gone");
    // The rule "gone" is not in the scenario, so the agent refuses the add and the box turns the
    // refusal into the ERROR sentence below.
    auto* orphan = gui_Attr_SubordBox_c::Open(mainConsoleP, kRuleText, {}, &gone, true, {});
    type(orphan, "FID_VARNAME_TEXTLINE_ATTR_SUB", "a");
    type(orphan, "FID_VARVAL_TEXTLINE_ATTR_SUB", "b");
    command(orphan, 27101);
    EXPECT_EQ(orphan->ErrorLine()->Text(), QStringLiteral("ERROR: Rule \"gone\" is not defined."));
    // The refused add leaves no row behind.
    EXPECT_EQ(orphan->List()->Count(), 0);
    box->Close();
    orphan->Close();
}

// HasOpener confirms that the main console has an opener for this code before the code is posted
// to it.
TEST_F(Subboxes, GlobalWindowEditsTheDomainInTheAgent) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    ASSERT_TRUE(gui_rgConsole_c::HasOpener(20021));
    command(mainConsoleP, 20021);
    // The window is kept in gui_g_attrGlobalBoxes under the Domain slot. A second open looks it up
    // there, as the end of this test shows.
    gui_attr_globalBox_c* box = gui_g_attrGlobalBoxes.GetPointer(gui_gui_attr_globalBoxInstSet_c::Domain);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Title(), QStringLiteral("Domain Attributes"));
    // The scenario defines no domain attributes, so the list starts empty.
    EXPECT_EQ(box->List()->Count(), 0);

    type(box, "FID_VARNAME_TEXTLINE_ATTR_GLOB", "site");
    type(box, "FID_VARVAL_TEXTLINE_ATTR_GLOB", "north");
    command(box, 27111);
    type(box, "FID_VARNAME_TEXTLINE_ATTR_GLOB", "site");
    type(box, "FID_VARVAL_TEXTLINE_ATTR_GLOB", "south");
    command(box, 27111);
    EXPECT_EQ(rows(box->List()), (std::vector<std::string>{"site = south"}));
    // The second add with the same name replaced the value instead of adding a row. The agent
    // likewise holds a single entry with the last value.
    EXPECT_EQ(simAttrs(2, "domain"), (std::vector<std::string>{"site=south"}));
    box->List()->ClearSelectedButton();
    command(box, 27112);
    EXPECT_EQ(box->ErrorLine()->Text(),
              QStringLiteral("ERROR: Attribute to delete must be selected in list."));
    selectKey(box->List(), "site");
    command(box, 27112);
    // Deleting the selected row removes it both from the list and from the agent's entries.
    EXPECT_EQ(box->List()->Count(), 0);
    EXPECT_TRUE(simAttrs(2, "domain").empty());

    // Opening again brings the same window forward; a rule's variables have a window of their own.
    command(mainConsoleP, 20021);
    // The same pointer comes back, so the command reused the open window instead of making a new
    // one.
    EXPECT_EQ(gui_g_attrGlobalBoxes.GetPointer(gui_gui_attr_globalBoxInstSet_c::Domain), box);
    // ExternalOpen with a rule object gives a separate window, whose title carries the rule name
    // in brackets.
    auto* rule = gui_attr_globalBox_c::ExternalOpen(GUI_AttrRuleObj("web"));
    EXPECT_NE(rule, box);
    EXPECT_EQ(rule->Title(), QStringLiteral("Rule Persistent Variables  [web]"));
    type(rule, "FID_VARNAME_TEXTLINE_ATTR_GLOB", "zr_CurrentState");
    type(rule, "FID_VARVAL_TEXTLINE_ATTR_GLOB", "1");
    // zr_CurrentState is refused as read only, like zr_RetryTime and zr_CurrentNode in the
    // sub-box.
    command(rule, 27111);
    EXPECT_EQ(rule->ErrorLine()->Text(), QStringLiteral("ERROR: This is a Read Only Variable."));
}

// The environment box is always working on a copy: changes reach only its callback. The node scope
// box splits the domain's nodes into available and valid.
TEST_F(Subboxes, EnvironmentVariablesAndNodeScope) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_EnvVarList saved;
    auto* env = gui_EnvVar_SubordBox2_c::Open(mainConsoleP, "Environment", {GUI_MakeEnvVar("PATH", "/bin")},
                                              [&](const gui_EnvVarList& v) { saved = v; });
    // Posted with both fields empty, the name check comes first.
    command(env, 27121);
    EXPECT_EQ(env->ErrorLine()->Text(), QStringLiteral("ERROR: Variable name must be supplied."));
    type(env, "FID_VARNAME_TEXTLINE_ENVVAR_SUB", "PATH");
    type(env, "FID_VARVAL_TEXTLINE_ENVVAR_SUB", "/usr/bin");
    // PATH is already in the list, so its value is replaced. LANG is then appended, which is why
    // the saved list has two entries with PATH first.
    command(env, 27121);
    type(env, "FID_VARNAME_TEXTLINE_ENVVAR_SUB", "LANG");
    type(env, "FID_VARVAL_TEXTLINE_ENVVAR_SUB", "C");
    command(env, 27121);
    env->List()->ClearSelectedButton();
    command(env, 27122);
    EXPECT_EQ(env->ErrorLine()->Text(),
              QStringLiteral("ERROR: Variable to delete must be selected in list."));
    // This hands the list to the callback, and GUI_EnvVarRowText renders an entry the same way as
    // a list row.
    command(env, 27124);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(GUI_EnvVarRowText(saved[0]), QStringLiteral("PATH = /usr/bin"));

    // Node scope box: the domain's other nodes are available; moving one and OK hands the list back.
    QStringList valid;
    // Opened with n2 already valid, so only the scenario's other nodes, n1 and n3, are available.
    auto* scope =
        gui_NodeScope_SubordBox_c::Open(mainConsoleP, {"n2"}, [&](const QStringList& v) { valid = v; });
    EXPECT_EQ(scope->Available(), (QStringList{"n1", "n3"}));
    selectKey(scope->AvailableList(), "n3");
    // The moved node is appended to the valid list, after n2.
    command(scope, 27131);
    EXPECT_EQ(scope->Valid(), (QStringList{"n2", "n3"}));
    command(scope, 27134);
    EXPECT_EQ(valid, (QStringList{"n2", "n3"}));

    // Capacities: storing past them is an internal error and keeps what fits.
    gui_AttrList many(size_t(GUI_ATTR_MAX + 1), GUI_MakeAttr("a", "b")), storage;
    // Zeroed so that count starts at 0 and only what the store wrote shows.
    rc_attrs out{};
    EXPECT_FALSE(GUI_AttrStoreToMemDef(many, storage, &out));
    EXPECT_EQ(out.count, GUI_ATTR_MAX);
}

} // namespace

// The rule windows against zrsimd: the rule console's lists and commands, the custom rule editor
// (save sequences, save-as names, import, syntax check and its error window), the trigger manager,
// the scheduled, sensor trigger and state monitor boxes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "gui_connect.h"
#include "gui_defModMonitorBox.h"
#include "gui_defModRule_Custom.h"
#include "gui_defModTimeTrigBox.h"
#include "gui_defModTrigBox.h"
#include "gui_liveRuleConsole.h"
#include "gui_ruleCodeEdit.h"
#include "gui_rules_open.h"
#include "gui_trigDefMgr.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "atm_records.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "gui_eventLogConsole.h"
#include "gui_rgConsole.h"
#include "tk_wm.h"
#include "mm.h"
#include "rc_env.h"
#include "rm.h"
#include "sam.h"
#include "sim_harness.h"

namespace {

using consoletest::deliver;
using consoletest::waitFor;

// Builds a QJsonObject from name and value pairs in the order given; when a key repeats,
// QJsonObject::insert replaces the earlier value, so the last one wins.
QJsonObject obj(std::initializer_list<std::pair<const char*, QJsonValue>> f) {
    QJsonObject o;
    for (const auto& [k, v] : f)
        o.insert(QLatin1String(k), v);
    return o;
}

// Longer than the 28-character name column of the rule console, so its row shows the name cut with
// "*", while finds and keys still use all 30 characters.
const char* const kLongName = "a_rule_with_a_very_long_name_x"; // 30 characters

QJsonObject scenario() {
    QJsonObject s;
    s.insert("domain", "rtest");
    s.insert("nodes",
             QJsonArray{obj({{"name", "n1"}, {"index", 1}, {"type", 0}, {"state", 2}, {"os", "Linux"}}),
                        obj({{"name", "n2"}, {"index", 2}, {"type", 0}, {"state", 2}, {"os", "Linux"}})});
    // The one user is given the login name that rc_GetUserName returns for the process running the
    // tests.
    s.insert(
        "users",
        QJsonArray{obj({{"name", QString::fromLocal8Bit(rc_GetUserName())}, {"node", "*"}, {"rights", 15}})});
    s.insert("classes", QJsonArray{obj({{"name", "web"}, {"folder", "main"}})});
    s.insert("procs", QJsonArray{obj({{"class", "web"}, {"name", "httpd"}, {"state", 2}})});
    s.insert("sensors",
             QJsonArray{obj({{"class", "web"}, {"name", "disk_usage"}, {"desc", "Disk"}, {"value", 42}})});
    // The tests expect web_NodeState (flags 1) to be refused by the trigger manager and hidden
    // from the editor's trigger box, and expect maintenance (type 3, empty sensor) to be listed
    // and edited as a Demand trigger.
    s.insert(
        "monitors",
        QJsonArray{
            obj({{"name", "disk_full"},
                 {"desc", "Disk almost full"},
                 {"sensor", "disk_usage"},
                 {"type", 0},
                 {"flags", 0}}),
            obj({{"name", "web_NodeState"},
                 {"desc", "Auto-generated"},
                 {"sensor", "zr_NodeState"},
                 {"type", 0},
                 {"flags", 1}}),
            obj({{"name", "maintenance"}, {"desc", "By hand"}, {"sensor", ""}, {"type", 3}, {"flags", 0}})});
    // The script stored here is what command 28706 brings into a new monitor's script editor in
    // StateMonitorWithItsScript.
    s.insert("statemons", QJsonArray{obj({{"name", "httpd_check"},
                                          {"desc", "HTTP check"},
                                          {"testType", 1},
                                          {"script", "#!/usr/bin/perl\nexit 0;\n"}})});
    // The console expects the rules with flags 1 to show as Enabled and those with flags 0 as
    // Disabled. Only the three type 1 rules appear in its rule list; "web" (type 2) does not.
    s.insert(
        "rules",
        QJsonArray{
            obj({{"name", "watch_disk"},
                 {"type", 1},
                 {"folder", "main"},
                 {"flags", 1},
                 {"text", "my $v = 1;\nprint $v;\n"},
                 {"triggers", QJsonArray{"disk_full"}}}),
            obj({{"name", "idle_rule"}, {"type", 1}, {"folder", "main"}, {"flags", 0}, {"text", "1;\n"}}),
            obj({{"name", kLongName}, {"type", 1}, {"folder", "main"}, {"flags", 0}, {"text", "1;\n"}}),
            obj({{"name", "web"},
                 {"type", 2},
                 {"folder", "Availability Rules"},
                 {"flags", 1},
                 {"state", 4},
                 {"triggers", QJsonArray{"web_NodeState"}},
                 {"plan", obj({{"nodes", QJsonArray{"n1", "n2"}}, {"startup", QJsonArray{}}})}})});
    return s;
}

// Each test starts its own simulated agent and console through startConsole; SetUp only makes sure
// the application object exists, so tests that never start a console still tear down without one.
class Rules : public ::testing::Test {
protected:
    void SetUp() override { consoletest::app(); }
    // Windows other than the main console and the event log are closed here. GUI_ShutDown runs
    // before the simulated agent is stopped.
    void TearDown() override {
        // The rule windows end with the session (the shell deletes the main window and the log).
        consoletest::closeWindowsBut({mainConsoleP, gui_event_log_windowP});
        GUI_ShutDown();
        // Puts back the responder that prepareConsoleStart returned. answers is a member and goes
        // away with the fixture, so it must not stay installed. previous_ is still nullptr when
        // startConsole never got that far.
        tk_SetResponder(previous_);
        sim.stop();
    }

    // Starts the simulated agent with scenario(), installs answers as the responder, then runs
    // GUI_StartUp against the agent's port with a 2000 timeout. Its ASSERTs return only from this
    // helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test on a failed start.
    void startConsole() {
        sim.start(scenario());
        previous_ = consoletest::prepareConsoleStart(sim.dir(), &answers);
        // argv below points into these strings' buffers. They are kept in a member rather than a
        // local so the pointers stay valid for as long as the fixture lives.
        args_ = {"zrconsole",
                 "-domain",
                 "rtest",
                 "-connect",
                 "n1:127.0.0.1,n2:127.0.0.2",
                 "-port",
                 std::to_string(sim.port()),
                 "-timeout",
                 "2000"};
        // std::string::data() gives a writable char* (C++17), which is the type the argv array
        // needs.
        std::vector<char*> argv;
        for (auto& a : args_)
            argv.push_back(a.data());
        int status = -1;
        // On failure, the message shows the last text the console asked through answers, or "no
        // message" when it asked nothing.
        ASSERT_TRUE(GUI_StartUp(int(argv.size()), argv.data(), &status))
            << (answers.asked.empty() ? std::string("no message") : answers.asked.back().text.toStdString());
        // The main window's group list is in (its rows are made from the event loop).
        ASSERT_TRUE(consoletest::waitFor([] { return !mainConsoleP || !mainConsoleP->Filling(); }));
    }

    // Gives the keys of rows 0 to Count()-1 in list order, so an expected vector also checks the
    // order.
    static std::vector<std::string> keys(UIConv_dynVtList_c* l) {
        std::vector<std::string> out;
        for (int i = 0; i < l->Count(); i++)
            out.push_back(l->At(i)->Key().toStdString());
        return out;
    }
    // A key with no row fails the test and names the key. The ASSERT returns only from this
    // helper, so the caller goes on with the selection unchanged.
    static void select(UIConv_dynVtList_c* l, const char* key) {
        auto* row = l->FindButtonByKey(QString::fromLatin1(key));
        ASSERT_NE(row, nullptr) << key;
        l->SetSelectedButton(row, true);
    }
    // Posts the command code with an empty string and the given value, then calls deliver() so the
    // window has handled it before the caller checks the error line or the agent.
    static void command(tk_Window* w, int code, qint64 value = 0) {
        w->Post(code, QString(), value);
        deliver();
    }
    // Converts to std::string so that EXPECT_EQ prints both sides on a mismatch.
    static std::string line(UIConv_ErrorLine_c* l) { return l->Text().toStdString(); }

    // The rule's definition as the agent holds it.
    static std::string ruleText(const char* name, std::vector<std::string>* triggers = nullptr) {
        // id starts all zero; snprintf cuts the name to fit id.name and always ends it with a
        // terminator.
        rum_ruleID id{};
        snprintf(id.name, sizeof id.name, "%s", name);
        rum_ruleDef* def = nullptr;
        zemError err;
        if (rum_GetRuleDef(&id, &def, &err) != 0) return "<none>";
        // A null ruleText reads as an empty string. The trigger names are appended in the order
        // the agent stores them, and def is freed only after both have been copied.
        std::string t = def->ruleText ? def->ruleText : "";
        if (triggers)
            for (int i = 0; i < def->triggers.count; i++)
                triggers->push_back(def->triggers.monitors[i].name);
        rc_free(def);
        return t;
    }
    // True only when the summary list has the rule and its stateFlags is exactly 1. A rule the
    // agent doesn't know reads as not enabled, which is why tests poll this with waitFor.
    static bool ruleEnabled(const char* name) {
        rum_ruleID id{};
        snprintf(id.name, sizeof id.name, "%s", name);
        gui_ZEM_ruleSummaryList rules(0);
        rum_ruleSummary* s = rules.GetSummary(&id);
        return s && s->stateFlags == 1;
    }
    static std::string triggerArg(const char* name, int32_t* type = nullptr) {
        rc_monitorID id{};
        snprintf(id.name, sizeof id.name, "%s", name);
        sam_monitorDef* d = nullptr;
        zemError err;
        if (sam_GetMonitorDef(&id, &d, &err) != 0) return "<none>";
        std::string arg(d->text);
        if (type) *type = d->value1;
        rc_free(d);
        return arg;
    }

    // The open window made from that resource (the newest when there are several).
    static tk_Window* windowOf(const char* resource) {
        // Keeps overwriting found, so the last match in Windows() order is returned; nullptr when
        // no open window has that resource name.
        tk_Window* found = nullptr;
        for (tk_Window* w : tk_WindowManager::Instance()->Windows())
            if (w->ResourceName() == QLatin1String(resource)) found = w;
        return found;
    }

    // The simulated agent; startConsole starts it and TearDown stops it.
    // FailedSyntaxCheckShowsNoOK stops it early.
    simtest::SimProcess sim;
    // Scripted replies to the console's questions and file requests: tests fill answers and files,
    // and read back what was asked in asked and fileRequests.
    tk_ScriptedResponder answers;

private:
    // argv passed to GUI_StartUp points into these strings.
    std::vector<std::string> args_;
    tk_Responder* previous_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Rule console

TEST_F(Rules, ConsoleListsCustomRulesWithTheirTriggers) {
    // Open on an already open console returns the same window, which is what the second Open call
    // checks.
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_liveRuleConsole_c* c = gui_liveRuleConsole_c::Open();
    ASSERT_EQ(gui_liveRuleConsole_c::Open(), c); // one console
    // Only the three custom rules, ordered by name ("a..." before "idle_rule" before
    // "watch_disk"); the group rule "web" is left out.
    EXPECT_EQ(keys(c->RuleList()), (std::vector<std::string>{kLongName, "idle_rule", "watch_disk"}));
    // 42 columns: the name cut at 28 with "*", the state word at 28.
    EXPECT_EQ(c->RuleList()->FindByKey(QString::fromLatin1(kLongName))->Text().toStdString(),
              "a_rule_with_a_very_long_nam*Disabled      ");
    // Worked numbers for the 42 columns: kLongName keeps its first 27 characters plus "*" to fill
    // 28, then "Disabled" padded with 6 spaces to 14; "watch_disk" is 10 characters padded with 18
    // spaces, then "Enabled" padded with 7.
    EXPECT_EQ(c->RuleList()->FindByKey(QStringLiteral("watch_disk"))->Text().toStdString(),
              "watch_disk                  Enabled       ");
    select(c->RuleList(), "watch_disk");
    // With watch_disk selected, command 20608 fills the trigger list with that rule's one trigger.
    command(c, 20608);
    EXPECT_EQ(keys(c->TriggerList()), (std::vector<std::string>{"disk_full"}));

    // The enabled filter leaves only the rule with flags 1, and the list's label names the filter.
    consoletest::click(c, "RADIO_ENABLED_LIVERL");
    EXPECT_EQ(keys(c->RuleList()), (std::vector<std::string>{"watch_disk"}));
    EXPECT_EQ(c->FieldText(QStringLiteral("FID_RULE_DYNLABEL_LIVERL")), QStringLiteral("Enabled Rules"));

    // Disabling leaves the enabled filter once the agent says so.
    select(c->RuleList(), "watch_disk");
    // The error line stays empty when the request is accepted; the row leaves only later, so the
    // count is polled.
    command(c, 20606);
    EXPECT_EQ(line(c->ErrorLine()), "");
    EXPECT_TRUE(waitFor([&] { return c->RuleList()->Count() == 0; }));
    // Now that watch_disk is disabled too, all three custom rules pass the disabled filter.
    consoletest::click(c, "RADIO_DISABLED_LIVERL");
    EXPECT_EQ(c->RuleList()->Count(), 3);

    // Each row either clears the selection (select is nullptr) or selects a rule, sends one
    // command, and names the refusal the error line must show.
    struct Case {
        const char* select;
        int code;
        const char* message;
    } cases[] = {
        {nullptr, 20605, "ERROR: Rule to enable must be selected in list."},
        {nullptr, 20606, "ERROR: Rule to disable must be selected in list."},
        {nullptr, 20615, "ERROR: Rule to delete must be selected from the list."},
        {nullptr, 20617, "ERROR: Rule to edit must be selected from the list."},
        {"idle_rule", 20605, "ERROR: Can not enable \"idle_rule\", it has no Triggers."},
        {"idle_rule", 20613, "ERROR: Can not open auto-generated Availability Rule Trigger."},
    };
    for (const Case& k : cases) {
        if (k.select)
            select(c->RuleList(), k.select);
        else
            c->RuleList()->ClearSelectedButton();
        // Each command overwrites the error line, so every row sees only its own message.
        command(c, k.code);
        EXPECT_EQ(line(c->ErrorLine()), k.message) << k.code;
    }
}

// A find over the rule list: any part of a long name finds its rule; the triggers shown are those
// of the selected rule while it matches, and none once the find hides it.
TEST_F(Rules, ConsoleFindKeepsTheTriggersOfTheSelectedRuleWhileItMatches) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_liveRuleConsole_c* c = gui_liveRuleConsole_c::Open();
    // The console must have a find field for the typing below to have any effect.
    ASSERT_NE(c->Find()->Field(), nullptr);
    select(c->RuleList(), "watch_disk");
    command(c, 20608);
    ASSERT_EQ(keys(c->TriggerList()), (std::vector<std::string>{"disk_full"}));
    // Sets the find text, then delivers so the filter has been applied before the counts are read.
    auto findText = [&](const char* text) {
        c->Find()->Field()->setText(QString::fromLatin1(text));
        deliver();
    };
    // Only watch_disk contains "disk", so upper-case "DISK" matching it shows the find ignores
    // case. The selected rule stays shown, so its trigger stays listed.
    findText("DISK");
    EXPECT_EQ(c->RuleList()->ShownCount(), 1);
    EXPECT_EQ(keys(c->TriggerList()), (std::vector<std::string>{"disk_full"}));
    findText("name_x"); // past the 28 characters the row shows
    EXPECT_EQ(c->RuleList()->ShownCount(), 1);
    EXPECT_TRUE(c->RuleList()->Matches(c->RuleList()->FindByKey(QString::fromLatin1(kLongName))));
    // The label counts shown rows against all rows: 1 of the 3 custom rules.
    EXPECT_EQ(c->FieldText(QStringLiteral("FID_RULE_DYNLABEL_LIVERL")),
              QStringLiteral("All Rules (1 of 3 shown)"));
    // The find hides watch_disk, so the selection is dropped, and the trigger list empties after
    // that.
    EXPECT_EQ(c->SelectedRule(), nullptr);
    EXPECT_TRUE(waitFor([&] { return c->TriggerList()->Count() == 0; }));
    // An empty find shows every row again, and the label loses its count.
    findText("");
    EXPECT_EQ(c->FieldText(QStringLiteral("FID_RULE_DYNLABEL_LIVERL")), QStringLiteral("All Rules"));
}

// The console's tool bar names its commands under their pictures, as every console's does.
TEST_F(Rules, ConsoleToolBarShowsItsWords) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_liveRuleConsole_c* c = gui_liveRuleConsole_c::Open();
    ASSERT_TRUE(c && c->Root());
    auto* bar = c->Root()->findChild<QToolBar*>(QStringLiteral("FID_RULE_TOOLBAR"));
    ASSERT_TRUE(bar);
    // Exactly three tool bar actions; each must have a QToolButton with text under a non-null
    // icon.
    ASSERT_EQ(bar->actions().size(), 3);
    for (QAction* a : bar->actions()) {
        auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        ASSERT_TRUE(b) << a->text().toStdString();
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << a->text().toStdString();
        EXPECT_FALSE(b->text().isEmpty());
        EXPECT_FALSE(b->icon().isNull()) << a->text().toStdString();
    }
}

TEST_F(Rules, TriggerOfAnAvailabilityRuleNeverOpensADialog) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_liveRuleConsole_c* c = gui_liveRuleConsole_c::Open();
    // Window count before the command, so a dialog opened by mistake would show up as one more
    // window.
    const int open = UIConv_OpenWindowCount();
    command(c, 20613);
    EXPECT_EQ(line(c->ErrorLine()), "ERROR: Can not open auto-generated Availability Rule Trigger.");
    EXPECT_EQ(UIConv_OpenWindowCount(), open);
    EXPECT_TRUE(answers.asked.empty());
    // A custom rule's trigger opens the box that fits it.
    select(c->RuleList(), "watch_disk");
    command(c, 20608);
    select(c->TriggerList(), "disk_full");
    // A custom rule's selected trigger opens exactly one window.
    command(c, 20612);
    EXPECT_EQ(UIConv_OpenWindowCount(), open + 1);
}

TEST_F(Rules, DeleteARuleAfterConfirming) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_liveRuleConsole_c* c = gui_liveRuleConsole_c::Open();
    select(c->RuleList(), "idle_rule");
    // The two answers are used in order: the first delete is declined, the second confirmed.
    answers.answers = {tk_Answer::No, tk_Answer::Yes};
    command(c, 20615);
    // A declined delete leaves the rule and reports it as an INFO.
    EXPECT_EQ(line(c->ErrorLine()), "INFO: Rule \"idle_rule\" was not deleted.");
    EXPECT_EQ(answers.asked.at(0).text,
              QStringLiteral("Are you sure you want to delete Rule \"idle_rule\"?"));
    command(c, 20615);
    // The confirmed delete removes the rule from the agent and from the console's list.
    EXPECT_EQ(ruleText("idle_rule"), "<none>");
    EXPECT_EQ(keys(c->RuleList()), (std::vector<std::string>{kLongName, "watch_disk"}));
}

// ---------------------------------------------------------------------------------------------
// Custom rule editor

TEST_F(Rules, SavingAnEnabledRuleDisablesSavesAndEnablesItAgain) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    // Opening by name loads the agent's text into the editor and puts the name in the title.
    auto* e = gui_defModRule_CustomEditor_c::ExternalOpen("watch_disk", nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Title(), QStringLiteral("Rule Editor [watch_disk]"));
    EXPECT_EQ(e->Editor()->GetText(), QStringLiteral("my $v = 1;\nprint $v;\n"));
    e->Editor()->SetText(QStringLiteral("my $v = 2;\nprint $v;\n"));

    // No: nothing is sent.
    answers.answers = {tk_Answer::No};
    // A No answer leaves the agent's text unchanged.
    command(e, 27001);
    EXPECT_EQ(line(e->ErrorLine()), "INFO: Rule \"watch_disk\" was not saved.");
    EXPECT_EQ(ruleText("watch_disk"), "my $v = 1;\nprint $v;\n");

    answers.answers = {tk_Answer::Yes};
    command(e, 27001);
    // The second question is the one for the Yes save, titled for the disable/save/re-enable
    // sequence that AgentChangesNoRunningRule shows is needed.
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(answers.asked[1].title, QStringLiteral("Confirm: Disable/Save/Re-enable Rule"));
    EXPECT_EQ(line(e->ErrorLine()), "INFO: Rule \"watch_disk\" was disabled, saved, then re-enabled.");
    EXPECT_EQ(ruleText("watch_disk"), "my $v = 2;\nprint $v;\n");
    // Re-enabling is polled, because the summary may not show it at once.
    EXPECT_TRUE(waitFor([] { return ruleEnabled("watch_disk"); }));

    // Saved: closing asks nothing.
    answers.asked.clear();
    // After a successful save, closing asks no Confirm Losing Data question.
    command(e, tk_EV_CLOSED);
    EXPECT_TRUE(answers.asked.empty());
}

TEST_F(Rules, RuleIsEnabledAgainWhenTheModifyFails) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    ASSERT_TRUE(ruleEnabled("watch_disk"));
    auto* e = gui_defModRule_CustomEditor_c::ExternalOpen("watch_disk", nullptr);
    ASSERT_NE(e, nullptr);
    // 27016 opens the editor's trigger box; 27201 in that box adds the selected available trigger
    // to the rule's driving triggers.
    command(e, 27016);
    gui_ruleTrigListBox_c* tb = e->TriggerBox();
    select(tb->AvailList(), "maintenance");
    command(tb, 27201);
    e->Editor()->SetText(QStringLiteral("my $v = 3;\n"));
    // The trigger goes away before the save: the agent refuses the changed rule.
    rc_monitorID trig{};
    snprintf(trig.name, sizeof trig.name, "maintenance");
    zemError err;
    // maintenance is deleted at the agent while the editor still lists it, so the save that
    // follows sends a rule naming a trigger that no longer exists.
    ASSERT_EQ(sam_DeleteMonitor(&trig, &err), 0);
    answers.answers = {tk_Answer::Yes};
    command(e, 27001);
    // rfind with position 0 tests only for a prefix: the message must start with "ERROR: ",
    // whatever follows.
    EXPECT_EQ(line(e->ErrorLine()).rfind("ERROR: ", 0), 0u) << line(e->ErrorLine());
    // The refused save leaves the old text in the agent.
    EXPECT_EQ(ruleText("watch_disk"), "my $v = 1;\nprint $v;\n");
    // It was disabled only for the save: it runs again.
    EXPECT_TRUE(waitFor([] { return ruleEnabled("watch_disk"); }));
}

TEST_F(Rules, FailedSyntaxCheckShowsNoOK) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    auto* e = gui_defModRule_CustomEditor_c::ExternalOpen();
    e->Editor()->SetText(QStringLiteral("my $x = 1;\nprint $x;\n"));
    // While the agent runs, a correct text gives the OK message; this also proves the check works
    // before the agent is stopped.
    command(e, 27011);
    EXPECT_EQ(line(e->ErrorLine()), "INFO: Rule syntax is OK...");
    // The agent is gone: the check cannot run and says nothing of the text.
    sim.stop();
    // Answers for any questions the console raises while it cannot reach the agent.
    answers.answers = {tk_Answer::OK, tk_Answer::OK, tk_Answer::OK};
    command(e, 27011);
    EXPECT_NE(line(e->ErrorLine()), "INFO: Rule syntax is OK...");
    // The message must not mention syntax at all, so a failed connection is never reported as a
    // syntax result.
    EXPECT_EQ(line(e->ErrorLine()).find("syntax"), std::string::npos) << line(e->ErrorLine());
}

TEST_F(Rules, NewRuleIsCreatedWithItsTriggersAndVariables) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    auto* e = gui_defModRule_CustomEditor_c::ExternalOpen();
    EXPECT_EQ(e->Title(), QStringLiteral("Rule Editor [<New Rule>]"));
    // Enabling is refused for a rule that was never saved.
    command(e, 27018);
    EXPECT_EQ(line(e->ErrorLine()), "ERROR: Can not enable rule, rule has not been saved to domain yet.");
    e->Editor()->SetText(QStringLiteral("print \"hello\";\n"));
    command(e, 27016);
    gui_ruleTrigListBox_c* tb = e->TriggerBox();
    // The generated trigger of the group is not offered.
    EXPECT_EQ(keys(tb->AvailList()), (std::vector<std::string>{"disk_full", "maintenance"}));
    select(tb->AvailList(), "maintenance");
    command(tb, 27201);
    // Driving() lists the rule's chosen triggers after 27201 has moved maintenance over.
    EXPECT_EQ(tb->Driving(), (std::vector<std::string>{"maintenance"}));

    // Define state: Save opens the save-as box. A 17-character name is fine for a custom rule.
    command(e, 27001);
    ASSERT_NE(e->SaveAsBox(), nullptr);
    e->SaveAsBox()->SetFieldText(QStringLiteral("FID_NAME_TLINE_RULEDEF_SAVEAS"),
                                 QStringLiteral("abcdefghijklmnopq"));
    e->SaveAsBox()->SetFieldText(QStringLiteral("FID_DESC_TLINE_RULEDEF_SAVEAS"),
                                 QStringLiteral("Says hello"));
    // 27101 in the save-as box saves the new rule under the typed name and description, and
    // renames the editor's title.
    command(e->SaveAsBox(), 27101);
    EXPECT_EQ(line(e->ErrorLine()), "INFO: Rule \"abcdefghijklmnopq\" saved to domain.");
    EXPECT_EQ(e->Title(), QStringLiteral("Rule Editor [abcdefghijklmnopq]"));
    std::vector<std::string> trig;
    // The agent holds the editor's text and the single driving trigger chosen above.
    EXPECT_EQ(ruleText("abcdefghijklmnopq", &trig), "print \"hello\";\n");
    EXPECT_EQ(trig, (std::vector<std::string>{"maintenance"}));

    // The three variables of a new rule.
    atm_attrObjId o{};
    o.kind = ATM_OBJ_RULE;
    snprintf(o.rule.name, sizeof o.rule.name, "abcdefghijklmnopq");
    gui_ZEM_attrList attrs(&o);
    std::vector<std::string> vars;
    // GetNextAttr returns nullptr after the last entry, which ends the loop; each entry is kept as
    // "name=value" in the order given.
    while (rc_attrEntry* a = attrs.GetNextAttr())
        vars.push_back(std::string(a->name) + "=" + a->value);
    EXPECT_EQ(vars, (std::vector<std::string>{"zr_Trace=off", "zr_TraceLevel=3", "zr_TraceOutput=remote"}));

    // Save-as with a name in use is refused.
    command(e, 27002);
    e->SaveAsBox()->SetFieldText(QStringLiteral("FID_NAME_TLINE_RULEDEF_SAVEAS"),
                                 QStringLiteral("watch_disk"));
    command(e->SaveAsBox(), 27101);
    EXPECT_EQ(line(e->ErrorLine()), "ERROR: A Rule or Resource Group by this name already exists.");
    // An empty name is refused before anything is sent.
    e->SaveAsBox()->SetFieldText(QStringLiteral("FID_NAME_TLINE_RULEDEF_SAVEAS"), QString());
    command(e->SaveAsBox(), 27101);
    EXPECT_EQ(line(e->ErrorLine()), "ERROR: Can not save, rule name is missing.");
}

// The common base as the availability wizard uses it: a group's name is limited to 16 characters.
class GroupEditor : public tk_Window, public gui_defModRule_Common_c {
public:
    GroupEditor()
        : tk_Window(QStringLiteral("BID_RULEDEFMOD_COMM_SAVEAS")), gui_defModRule_Common_c(this, &errLine) {
        field.setReadOnly(true);
        // Binds the error line to field once field exists; CommonBase messages are read back from
        // it through line(&g.errLine).
        errLine = UIConv_ErrorLine_c(&field);
        CommonBase_Init(BaseState_Define, true);
    }
    QLineEdit field;
    UIConv_ErrorLine_c errLine;
    // Number of CommonDerived_DoSave calls; SeventeenCharacterGroupNameIsRefused uses it to prove
    // that a refused name never reaches the save.
    int saves = 0;

protected:
    bool CommonDerived_DataHasChanged() override { return true; }
    bool CommonDerived_ValidateFields() override { return true; }
    // saves starts at 0, so the first call makes it 1 and returns true; every save counts and
    // reports success.
    bool CommonDerived_DoSave(const char*, const char*, bool, bool) override { return ++saves > 0; }
};

TEST_F(Rules, SeventeenCharacterGroupNameIsRefused) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    GroupEditor g;
    // 17 characters is one past the 16-character limit, so the save is refused with a message and
    // DoSave is never called. The custom editor accepted the same name in
    // NewRuleIsCreatedWithItsTriggersAndVariables.
    EXPECT_FALSE(g.CommonBase_SaveAsOK(QStringLiteral("abcdefghijklmnopq"), QString()));
    EXPECT_EQ(line(&g.errLine), "ERROR: Name \"abcdefghijklmnopq\" longer than 16 characters");
    EXPECT_EQ(g.saves, 0);
    // 16 characters is accepted and reaches DoSave exactly once.
    EXPECT_TRUE(g.CommonBase_SaveAsOK(QStringLiteral("abcdefghijklmnop"), QString()));
    EXPECT_EQ(g.saves, 1);
}

TEST_F(Rules, CloseWithUnsavedChanges) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    auto* e = gui_defModRule_CustomEditor_c::ExternalOpen("idle_rule", nullptr);
    ASSERT_NE(e, nullptr);
    // QPointer becomes null when the editor is deleted, which is how the close is detected.
    QPointer<tk_Window> alive(e);
    e->Editor()->SetText(QStringLiteral("2;\n"));
    // Cancel on the Confirm Losing Data question keeps the window and the unsaved text.
    answers.answers = {tk_Answer::Cancel};
    command(e, tk_EV_CLOSED);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].title, QStringLiteral("Confirm Losing Data"));
    EXPECT_TRUE(alive);
    // Yes saves (the rule has no triggers: the save asks about that too) and closes.
    answers.answers = {tk_Answer::Yes, tk_Answer::Yes};
    command(e, tk_EV_CLOSED);
    // Index 2 is the third question overall: the cancelled Confirm Losing Data, the second Confirm
    // Losing Data, then the save's own confirmation.
    EXPECT_EQ(answers.asked.at(2).title, QStringLiteral("Confirmation of Saving Rule"));
    // The window goes away after the event loop runs, so its deletion is polled.
    EXPECT_TRUE(waitFor([&] { return alive.isNull(); }));
    EXPECT_EQ(ruleText("idle_rule"), "2;\n");
}

TEST_F(Rules, ImportAgainBeforeAnyImportOpensTheFileSelection) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    auto* e = gui_defModRule_CustomEditor_c::ExternalOpen();
    const QString path = sim.dir() + QStringLiteral("/rule.pl");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written with CR LF line ends, so the test can show that import turns them into line
        // feeds.
        f.write("line 1\r\nline 2\r\n");
    }
    answers.files = {path};
    // 27013 asks for a file, gets path from answers.files, and loads it into the editor.
    command(e, 27013);
    ASSERT_EQ(answers.fileRequests.size(), 1u);
    EXPECT_EQ(answers.fileRequests[0].title, QStringLiteral("Import Rule Text"));
    EXPECT_EQ(e->Editor()->GetText(), QStringLiteral("line 1\nline 2\n"));
    EXPECT_EQ(line(e->ErrorLine()), "INFO: Text was imported from \"" + path.toStdString() + "\".");
    // Again now reads the same file without asking; export writes line feeds.
    command(e, 27013);
    EXPECT_EQ(answers.fileRequests.size(), 1u);
    const QString out = sim.dir() + QStringLiteral("/out.pl");
    answers.files = {out};
    // 27015 asks for a file and writes the editor text there with line feeds only.
    command(e, 27015);
    EXPECT_EQ(answers.fileRequests.size(), 2u);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("line 1\nline 2\n"));
    answers.files = {sim.dir() + QStringLiteral("/missing/none.pl")};
    // A path in a directory that doesn't exist leaves the editor text as it was.
    command(e, 27012);
    EXPECT_EQ(e->Editor()->GetText(), QStringLiteral("line 1\nline 2\n"));
}

TEST_F(Rules, SyntaxCheckReportsAndTakesTheEditorToTheLine) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    auto* e = gui_defModRule_CustomEditor_c::ExternalOpen();
    e->Editor()->SetText(QStringLiteral("my $a = 1;\nmy $b = 2;\nif ($a { print 1; }\n"));
    command(e, 27011);
    EXPECT_EQ(line(e->ErrorLine()), "ERROR: Rule has syntax errors...");
    gui_ruleSyntaxErrorBox_c* box = e->Editor()->ErrorBox();
    ASSERT_NE(box, nullptr);
    // An unsaved rule is named "New_Rule" in the error window's title.
    EXPECT_EQ(box->Title(), QStringLiteral("Syntax Errors for \"New_Rule\""));
    const QStringList report = box->Report().split('\n');
    int at = -1;
    for (int i = 0; i < report.size(); i++)
        if (gui_ruleSyntaxErrorBox_c::LineNamedBy(report[i]) == 3) at = i;
    ASSERT_GE(at, 0) << box->Report().toStdString();
    e->Editor()->GotoLine(1);
    auto* text = qobject_cast<QPlainTextEdit*>(box->FindField(QStringLiteral("FID_TEXT_RULEDEFMOD_SYN_ERR")));
    ASSERT_NE(text, nullptr);
    // The click lands at the centre of the cursor rectangle at the start of report block at.
    const QPoint where = text->cursorRect(QTextCursor(text->document()->findBlockByNumber(at))).center();
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, where);
    EXPECT_EQ(e->Editor()->Buffer().GetCurrLineNum(), 3);
    EXPECT_EQ(e->FieldText(QStringLiteral("FID_CURRLINE_TLINE_RULEDEFEDIT")), QStringLiteral("3"));

    // A name used once: "syntax OK" with "Possible typo" is a warning; not asked for, no window.
    e->Editor()->SetText(QStringLiteral("$x = 1;\n"));
    // With these arguments, the check returns 1 for a warning-only text and opens no error window.
    EXPECT_EQ(e->Editor()->CheckSyntax("r", true, false), 1);
    EXPECT_EQ(e->Editor()->ErrorBox(), nullptr);
    // The same text through the editor command opens a window titled for warnings.
    command(e, 27011);
    EXPECT_EQ(line(e->ErrorLine()), "INFO: Rule has syntax warnings...");
    ASSERT_NE(e->Editor()->ErrorBox(), nullptr);
    EXPECT_EQ(e->Editor()->ErrorBox()->Title(), QStringLiteral("Syntax Warnings for \"New_Rule\""));
    e->Editor()->SetText(QStringLiteral("my $x = 1;\nprint $x;\n"));
    // A correct text gives the OK message and closes the error window.
    command(e, 27011);
    EXPECT_EQ(line(e->ErrorLine()), "INFO: Rule syntax is OK...");
    EXPECT_EQ(e->Editor()->ErrorBox(), nullptr);
}

TEST_F(Rules, EditingCommandsNeedWhatTheyWorkOn) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    auto* e = gui_defModRule_CustomEditor_c::ExternalOpen();
    // Three lines with nothing selected and the find and line fields left empty, so each command
    // in the table has nothing to work on.
    e->Editor()->SetText(QStringLiteral("alpha\nbeta\ngamma\n"));
    struct Case {
        int code;
        const char* message;
    } cases[] = {{27004, "ERROR: Text to cut must be selected."},
                 {27005, "ERROR: Text to copy must be selected."},
                 {27007, "ERROR: Text to delete must be selected."},
                 {27008, "ERROR: Find string must be supplied."},
                 {27010, "ERROR: Line number must be supplied."}};
    for (const Case& c : cases) {
        command(e, c.code);
        EXPECT_EQ(line(e->ErrorLine()), c.message) << c.code;
    }
    // "delta" is not in the text, so the forward find fails.
    e->SetFieldText(QStringLiteral("FID_FIND_TLINE_RULEDEFEDIT"), QStringLiteral("delta"));
    command(e, 27008);
    EXPECT_EQ(line(e->ErrorLine()), "ERROR: String can not be found in forward direction.");
    e->SetFieldText(QStringLiteral("FID_FIND_TLINE_RULEDEFEDIT"), QStringLiteral("gamma"));
    // Finding "gamma" moves the current line to 3.
    command(e, 27008);
    EXPECT_EQ(e->Editor()->Buffer().GetCurrLineNum(), 3);
    e->SetFieldText(QStringLiteral("FID_GOLINE_TLINE_RULEDEFEDIT"), QStringLiteral("2"));
    command(e, 27010);
    EXPECT_EQ(e->FieldText(QStringLiteral("FID_CURRLINE_TLINE_RULEDEFEDIT")), QStringLiteral("2"));
    // Undo takes back an edit.
    e->Editor()->Field()->insertPlainText(QStringLiteral("X"));
    command(e, 27022);
    EXPECT_EQ(e->Editor()->GetText(), QStringLiteral("alpha\nbeta\ngamma\n"));
}

// ---------------------------------------------------------------------------------------------
// Triggers and monitors

TEST_F(Rules, TriggerManagerRefusesGeneratedTriggers) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_trigDefMgr_c* m = gui_trigDefMgr_c::Open();
    // The manager lists every trigger, generated ones included, ordered by name.
    EXPECT_EQ(keys(m->List()), (std::vector<std::string>{"disk_full", "maintenance", "web_NodeState"}));
    // mid(32, 10) reads the 10-character type column that starts at column 32, here "Demand"
    // padded with 4 spaces.
    EXPECT_EQ(m->List()->FindByKey(QStringLiteral("maintenance"))->Text().mid(32, 10),
              QStringLiteral("Demand    "));
    select(m->List(), "web_NodeState");
    // The count before the commands proves that the refused edit opens no window.
    const int open = UIConv_OpenWindowCount();
    command(m, 28003);
    EXPECT_EQ(line(m->ErrorLine()), "ERROR: Can not edit auto-generated Availability Rule Trigger.");
    command(m, 28004);
    EXPECT_EQ(line(m->ErrorLine()), "ERROR: Can not delete auto-generated Availability Rule Trigger.");
    EXPECT_EQ(UIConv_OpenWindowCount(), open);
    EXPECT_TRUE(answers.asked.empty());
    // The refused delete left the generated trigger defined at the agent.
    EXPECT_NE(triggerArg("web_NodeState"), "<none>");
    // A trigger a rule uses is refused by the agent.
    select(m->List(), "disk_full");
    // The delete is confirmed, yet the agent refuses it, because watch_disk uses the trigger and
    // is enabled.
    answers.answers = {tk_Answer::Yes};
    command(m, 28004);
    EXPECT_EQ(line(m->ErrorLine()), "ERROR: Rule using Trigger is enabled, you must disable Rule first.");
    m->List()->ClearSelectedButton();
    // With no selection, edit is refused and asks nothing.
    command(m, 28003);
    EXPECT_EQ(line(m->ErrorLine()), "ERROR: Trigger to edit must be selected in list.");
}

TEST_F(Rules, DemandTriggerStaysADemandTriggerWhenEdited) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    rc_monitorID id{};
    snprintf(id.name, sizeof id.name, "maintenance");
    sam_monitorDef* before = nullptr;
    zemError err;
    ASSERT_EQ(sam_GetMonitorDef(&id, &before, &err), 0);
    // value1 3 is what this demand trigger holds before the edit; the test checks that it is the
    // same after the edit.
    ASSERT_EQ(before->value1, 3);

    gui_trigDefMgr_c* m = gui_trigDefMgr_c::Open();
    select(m->List(), "maintenance");
    command(m, 28003);
    // A demand trigger is edited in the scheduled trigger box, found here by its resource name.
    tk_Window* b = windowOf("BID_SCHEDULED_TRIGGER");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Title(), QStringLiteral("Edit Demand Trigger"));
    // No schedule to show or change.
    for (const char* f : {"FID_SCHED_TYPE", "FID_DATE_GROUP", "FID_DOW_GROUP"})
        EXPECT_FALSE(qobject_cast<QWidget*>(b->FindField(QString::fromLatin1(f)))->isVisibleTo(b->Root()))
            << f;
    // The box starts with the stored description.
    EXPECT_EQ(b->FieldText(QStringLiteral("FID_TRIG_DESCRIPTION")), QStringLiteral("By hand"));
    b->SetFieldText(QStringLiteral("FID_TRIG_DESCRIPTION"), QStringLiteral("Maintenance window"));
    QPointer<tk_Window> alive(b);
    // 28501 saves and closes the box on success, so its deletion is polled.
    command(b, 28501);
    EXPECT_TRUE(waitFor([&] { return alive.isNull(); }));

    // Only the description changed.
    sam_monitorDef* after = nullptr;
    ASSERT_EQ(sam_GetMonitorDef(&id, &after, &err), 0);
    // Every field compared below must be the same before and after; only the description may
    // differ.
    EXPECT_STREQ(after->description, "Maintenance window");
    EXPECT_EQ(after->value1, 3);
    EXPECT_EQ(after->value2, before->value2);
    EXPECT_EQ(after->value3, before->value3);
    EXPECT_STREQ(after->sensor.procClass.name, before->sensor.procClass.name);
    EXPECT_STREQ(after->sensor.name, before->sensor.name);
    EXPECT_STREQ(after->text, before->text);
    EXPECT_EQ(after->scope.kind, before->scope.kind);
    EXPECT_EQ(after->scope.count, before->scope.count);
    // Both definitions come from the agent and are freed with rc_free.
    rc_free(before);
    rc_free(after);
    EXPECT_EQ(m->List()->FindByKey(QStringLiteral("maintenance"))->Text().mid(32, 10),
              QStringLiteral("Demand    "));
}

TEST_F(Rules, TriggerManagerSaysATriggerDeletedMeanwhileIsNotDefined) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_trigDefMgr_c* m = gui_trigDefMgr_c::Open();
    select(m->List(), "maintenance");
    // Deleted by someone else; the list still shows it.
    rc_monitorID id{};
    snprintf(id.name, sizeof id.name, "maintenance");
    zemError err;
    ASSERT_EQ(sam_DeleteMonitor(&id, &err), 0);
    // The event is handled at once through Event, with only the code set on a default tk_Event.
    tk_Event ev;
    ev.code = 28003;
    m->Event(ev);
    // The edit reads the definition from the agent, finds it gone, reports it, and opens no box.
    EXPECT_EQ(line(m->ErrorLine()), "ERROR: Trigger \"maintenance\" is not defined.");
    EXPECT_EQ(windowOf("BID_SCHEDULED_TRIGGER"), nullptr);
}

TEST_F(Rules, ScheduledTriggersAreStoredWithTheirSchedule) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    auto* b = gui_defModTimeTrigBox_c::ExternalOpen(DefModType_Define);
    ASSERT_NE(b, nullptr);
    b->SetFieldText(QStringLiteral("FID_TRIGGER_NAME"), QStringLiteral("twice_weekly"));
    // Day-of-week schedule on Monday and Friday, in the PM half of the day.
    consoletest::click(b, "RADIO_BYDOW_SCHED");
    consoletest::click(b, "FID_MONDAY");
    consoletest::click(b, "FID_FRIDAY");
    consoletest::click(b, "FID_DOW_PM");
    // Hours 0 and 13 are both outside the box's 12-hour range, and each is refused before any
    // save.
    for (const char* hour : {"0", "13"}) {
        b->SetFieldText(QStringLiteral("FID_DOW_HOUR"), QString::fromLatin1(hour));
        command(b, 28501);
        EXPECT_EQ(line(b->ErrorLine()), "ERROR: Hour field is out of range.") << hour;
    }
    b->SetFieldText(QStringLiteral("FID_DOW_HOUR"), QStringLiteral("9"));
    b->SetFieldText(QStringLiteral("FID_DOW_MINUTE"), QStringLiteral("5"));
    QPointer<tk_Window> alive(b);
    command(b, 28501);
    EXPECT_TRUE(waitFor([&] { return alive.isNull(); }));
    int32_t type = -1;
    // Hour 9 with PM is stored as 21 and minute 5 as 05; the day digits come from the two days
    // clicked. value1 4 marks it as a scheduled trigger.
    EXPECT_EQ(triggerArg("twice_weekly", &type), "2:0100010:21:05:00");
    EXPECT_EQ(type, 4);

    // By date, every field "Every" but the minute; then edited back in the box.
    b = gui_defModTimeTrigBox_c::ExternalOpen(DefModType_Define);
    b->SetFieldText(QStringLiteral("FID_TRIGGER_NAME"), QStringLiteral("half_past"));
    b->SetFieldText(QStringLiteral("FID_DATE_MINUTE"), QStringLiteral("30"));
    command(b, 28501);
    // Only the minute was given, so every other date field is stored as stars.
    EXPECT_EQ(triggerArg("half_past"), "1:****:**:**:**:30:00");
    // The edit box shows the schedule as stored (12-hour form).
    auto* m = gui_defModTimeTrigBox_c::ExternalOpen(DefModType_Modify, "twice_weekly");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Title(), QStringLiteral("Edit Scheduled Trigger"));
    // Editing shows the stored hour 21 in 12-hour form, as 9.
    EXPECT_EQ(m->FieldText(QStringLiteral("FID_DOW_HOUR")), QStringLiteral("9"));
    std::string arg, error;
    // Reading the box back and encoding it gives exactly the stored argument, so an unchanged save
    // would store the same thing.
    ASSERT_TRUE(GUI_EncodeSchedule(m->ReadSchedule(), &arg, &error));
    EXPECT_EQ(arg, "2:0100010:21:05:00");
    // A new description keeps the schedule; a new minute changes it.
    m->SetFieldText(QStringLiteral("FID_TRIG_DESCRIPTION"), QStringLiteral("Twice a week"));
    m->SetFieldText(QStringLiteral("FID_DOW_MINUTE"), QStringLiteral("15"));
    QPointer<tk_Window> open(m);
    command(m, 28501);
    EXPECT_TRUE(waitFor([&] { return open.isNull(); }));
    // The new minute 15 replaces 05 in the argument, and the type stays 4.
    EXPECT_EQ(triggerArg("twice_weekly", &type), "2:0100010:21:15:00");
    EXPECT_EQ(type, 4);
}

TEST_F(Rules, SensorTriggerNeedsAConditionThenIsCreated) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    auto* b = gui_defModTrigBox_Common_c::ExternalOpen(DefModType_Define);
    ASSERT_NE(b, nullptr);
    b->SetFieldText(QStringLiteral("FID_NAME_TEXTLINE_TRIGDEFMOD"), QStringLiteral("disk_high"));
    // Checks run in a fixed order: class, sensor, condition, the condition's kind against the
    // sensor, then the scope list. Each step below fixes one so the next message shows.
    command(b, 28201);
    EXPECT_EQ(line(b->ErrorLine()), "ERROR: Class must be selected in Class list.");
    ASSERT_TRUE(b->SelectClass(QStringLiteral("web")));
    command(b, 28201);
    EXPECT_EQ(line(b->ErrorLine()), "ERROR: Sensor for Trigger to monitor must be selected in Sensor list.");
    ASSERT_TRUE(b->SelectSensor(QStringLiteral("disk_usage")));
    command(b, 28201);
    EXPECT_EQ(line(b->ErrorLine()), "ERROR: Triggering Condition must be defined via Define Condition...");
    // A state condition does not suit a value sensor.
    GUI_TrigCondition state;
    state.kind = GUI_TrigCondition::StateCompare;
    // disk_usage is a value sensor, so a StateCompare condition is refused.
    b->SetCondition(state);
    command(b, 28201);
    EXPECT_EQ(line(b->ErrorLine()),
              "ERROR: Triggering Condition Type must be changed to match selected sensor.");
    GUI_TrigCondition c;
    c.kind = GUI_TrigCondition::Threshold;
    c.compare = 0;
    c.delta = "90";
    b->SetCondition(c);
    // Once a condition is set, the condition button is relabelled for editing.
    EXPECT_EQ(b->FieldText(QStringLiteral("FID_EDIT_TYPE_BUTTON_TRIGDEFMOD")),
              QStringLiteral("Edit Condition..."));
    // Choosing the process list scope with an empty list is refused.
    consoletest::click(b, "FID_SCOPELST_RADBUT_TRIGDEFMOD");
    command(b, 28201);
    EXPECT_EQ(line(b->ErrorLine()),
              "ERROR: For Process List choice, list must contain at least one Process.");
    b->SetScope({QStringLiteral("httpd")});
    QPointer<tk_Window> alive(b);
    command(b, 28201);
    // A successful save closes the box; the stored definition is then read back from the agent.
    EXPECT_TRUE(waitFor([&] { return alive.isNull(); }));
    rc_monitorID id{};
    snprintf(id.name, sizeof id.name, "disk_high");
    sam_monitorDef* d = nullptr;
    zemError err;
    ASSERT_EQ(sam_GetMonitorDef(&id, &d, &err), 0);
    EXPECT_STREQ(d->sensor.name, "disk_usage");
    EXPECT_EQ(d->scope.kind, SAM_SCOPE_PROCS);
    ASSERT_EQ(d->scope.count, 1);
    EXPECT_STREQ(d->scope.procs[0].procName, "httpd");
    // The stored condition decodes back to the Threshold kind and delta that were set.
    GUI_TrigCondition back = GUI_DecodeTrigCondition(*d, false);
    EXPECT_EQ(back.kind, GUI_TrigCondition::Threshold);
    EXPECT_EQ(back.delta, "90");
    rc_free(d);
}

TEST_F(Rules, MonitorManagerEditsAndDeletesAfterConfirming) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_monitorDefMgr_c* m = gui_monitorDefMgr_c::Open();
    ASSERT_EQ(keys(m->List()), (std::vector<std::string>{"httpd_check"}));
    // The type column at columns 32 to 41 shows "Existence " for httpd_check, which has testType
    // 1.
    EXPECT_EQ(m->List()->At(0)->Text().mid(32, 10), QStringLiteral("Existence "));
    m->List()->ClearSelectedButton();
    command(m, 28102);
    EXPECT_EQ(line(m->ErrorLine()), "ERROR: Monitor to edit must be selected in list.");
    command(m, 28103);
    EXPECT_EQ(line(m->ErrorLine()), "ERROR: Monitor to delete must be selected in list.");
    // Refusals for a missing selection come before any question.
    EXPECT_TRUE(answers.asked.empty());

    // Edit opens the monitor's box with its definition.
    select(m->List(), "httpd_check");
    command(m, 28102);
    tk_Window* b = windowOf("BID_STATE_MON_DEFMOD");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Title(), QStringLiteral("Edit State Monitor"));
    EXPECT_EQ(b->FieldText(QStringLiteral("FID_NAME_TLINE_STMON")), QStringLiteral("httpd_check"));
    EXPECT_EQ(b->FieldText(QStringLiteral("FID_DESC_TLINE_STMON")), QStringLiteral("HTTP check"));
    // Close and deliver so the monitor box is gone before the delete steps.
    b->Close();
    deliver();

    // Delete asks; No keeps the monitor, Yes deletes it.
    sam_stateMonID id{};
    snprintf(id.name, sizeof id.name, "httpd_check");
    sam_stateMonitorDef* d = nullptr;
    zemError err;
    // No keeps the monitor: the agent still returns it and the list still has its row.
    answers.answers = {tk_Answer::No};
    command(m, 28103);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].title, QStringLiteral("Confirmation of Deleting Monitor"));
    EXPECT_EQ(answers.asked[0].text,
              QStringLiteral("Are you sure you want to delete monitor \"httpd_check\"?"));
    ASSERT_EQ(sam_GetStateMonitorDef(&id, &d, &err), 0);
    rc_free(d);
    EXPECT_EQ(m->List()->Count(), 1);
    answers.answers = {tk_Answer::Yes};
    command(m, 28103);
    // An accepted delete leaves the error line empty and removes the monitor from the agent; the
    // row leaves later, so the count is polled.
    EXPECT_EQ(line(m->ErrorLine()), "");
    EXPECT_NE(sam_GetStateMonitorDef(&id, &d, &err), 0);
    EXPECT_TRUE(waitFor([&] { return m->List()->Count() == 0; }));
}

// Over-long input is never cut by its field: it reaches the box's check and its message.
TEST_F(Rules, OverLongInputGetsItsMessageNotCut) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    // 32 characters, one over the 31-character name limit.
    const QString name32 = QStringLiteral("name_of_thirty_two_characters_32");
    const QString desc64(64, QLatin1Char('d'));
    // The messages show the first 12 characters followed by "..."; "name_of_thir" is the first 12
    // of name32.
    const std::string nameMsg = "ERROR: Name \"name_of_thir...\" longer than 31 characters";
    const std::string descMsg = "ERROR: Description \"dddddddddddd...\" longer than 63 characters";
    ASSERT_EQ(name32.size(), 32);

    // The save-as box of a new custom rule.
    auto* e = gui_defModRule_CustomEditor_c::ExternalOpen();
    e->Editor()->SetText(QStringLiteral("1;\n"));
    // On a rule that was never saved, 27001 opens the save-as box, which is kept for the table
    // below.
    command(e, 27001);
    ASSERT_NE(e->SaveAsBox(), nullptr);
    tk_Window* saveAs = e->SaveAsBox();
    // The sensor trigger box with a class, sensor and condition, so that its parameter is checked.
    auto* trig = gui_defModTrigBox_Common_c::ExternalOpen(DefModType_Define);
    ASSERT_NE(trig, nullptr);
    ASSERT_TRUE(trig->SelectClass(QStringLiteral("web")));
    ASSERT_TRUE(trig->SelectSensor(QStringLiteral("disk_usage")));
    GUI_TrigCondition c;
    c.kind = GUI_TrigCondition::Threshold;
    c.delta = "90";
    trig->SetCondition(c);
    auto* sched = gui_defModTimeTrigBox_c::ExternalOpen(DefModType_Define);
    auto* mon = gui_DefModMonitorBox_c::ExternalOpen(DefModType_Define);
    ASSERT_NE(sched, nullptr);
    ASSERT_NE(mon, nullptr);
    // Script type entry 1 is chosen so the monitor box gets past its script type check to the
    // name, user and group checks.
    qobject_cast<QComboBox*>(mon->FindField(QStringLiteral("FID_SCRIPT_TYPE_COMBO_STMON")))
        ->setCurrentIndex(1);

    // Within a box, rows run in table order. A later row first resets the field a row before it
    // made too long, then makes the next field too long, so each row sees only its own message.
    struct Case {
        QPointer<tk_Window> box; // a box that saved and closed is a failure of its own
        UIConv_ErrorLine_c* line;
        int ok;
        std::vector<std::pair<const char*, QString>> fields; // in the order they are checked
        std::string message;
    } cases[] = {
        {saveAs, e->ErrorLine(), 27101, {{"FID_NAME_TLINE_RULEDEF_SAVEAS", name32}}, nameMsg},
        {saveAs,
         e->ErrorLine(),
         27101,
         {{"FID_NAME_TLINE_RULEDEF_SAVEAS", QStringLiteral("ok_name")},
          {"FID_DESC_TLINE_RULEDEF_SAVEAS", desc64}},
         descMsg},
        {sched, sched->ErrorLine(), 28501, {{"FID_TRIGGER_NAME", name32}}, nameMsg},
        {sched,
         sched->ErrorLine(),
         28501,
         {{"FID_TRIGGER_NAME", QStringLiteral("ok_name")}, {"FID_TRIG_DESCRIPTION", desc64}},
         descMsg},
        {trig, trig->ErrorLine(), 28201, {{"FID_NAME_TEXTLINE_TRIGDEFMOD", name32}}, nameMsg},
        {trig,
         trig->ErrorLine(),
         28201,
         {{"FID_NAME_TEXTLINE_TRIGDEFMOD", QStringLiteral("ok_name")},
          {"FID_DESC_TEXTLINE_TRIGDEFMOD", desc64}},
         descMsg},
        {trig,
         trig->ErrorLine(),
         28201,
         {{"FID_DESC_TEXTLINE_TRIGDEFMOD", QString()},
          {"FID_STRPRM_TEXTLINE_TRIGDEFMOD", QString(120, QLatin1Char('p'))}},
         "ERROR: Parameter \"pppppppppppp...\" longer than 119 characters"},
        {mon, mon->ErrorLine(), 28601, {{"FID_NAME_TLINE_STMON", name32}}, nameMsg},
        {mon,
         mon->ErrorLine(),
         28601,
         {{"FID_NAME_TLINE_STMON", QStringLiteral("ok_name")}, {"FID_DESC_TLINE_STMON", desc64}},
         descMsg},
        {mon,
         mon->ErrorLine(),
         28601,
         {{"FID_DESC_TLINE_STMON", QString()}, {"FID_USER_TLINE_STMON", QString(32, QLatin1Char('u'))}},
         "ERROR: User name \"uuuuuuuuuuuu...\" longer than 31 characters"},
        {mon,
         mon->ErrorLine(),
         28601,
         {{"FID_USER_TLINE_STMON", QStringLiteral("zr")},
          {"FID_GROUP_TLINE_STMON", QString(64, QLatin1Char('g'))}},
         "ERROR: NT Domain or Unix group name \"gggggggggggg...\" longer than 63 characters"},
    };
    // A box that saved and closed would leave a null QPointer; the ASSERT stops the loop there.
    for (const Case& k : cases) {
        ASSERT_FALSE(k.box.isNull()) << k.fields.back().first;
        for (const auto& [f, text] : k.fields)
            k.box->SetFieldText(QString::fromLatin1(f), text);
        command(k.box, k.ok);
        EXPECT_EQ(line(k.line), k.message) << k.fields.back().first;
        // The field holds what was typed.
        EXPECT_EQ(k.box->FieldText(QString::fromLatin1(k.fields.back().first)), k.fields.back().second)
            << k.fields.back().first;
    }
    // Nothing was saved under a cut name.
    EXPECT_EQ(ruleText("name_of_thirty_two_characters_3"), "<none>");
    EXPECT_EQ(triggerArg("name_of_thirty_two_characters_3"), "<none>");
}

TEST_F(Rules, StateMonitorWithItsScript) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    auto* b = gui_DefModMonitorBox_c::ExternalOpen(DefModType_Define);
    ASSERT_NE(b, nullptr);
    b->SetFieldText(QStringLiteral("FID_NAME_TLINE_STMON"), QStringLiteral("db_check"));
    // A name alone is refused until a script type is chosen.
    command(b, 28601);
    EXPECT_EQ(line(b->ErrorLine()), "ERROR: Script type must be selected.");
    qobject_cast<QComboBox*>(b->FindField(QStringLiteral("FID_SCRIPT_TYPE_COMBO_STMON")))->setCurrentIndex(1);
    b->SetFieldText(QStringLiteral("FID_USER_TLINE_STMON"), QStringLiteral("zr"));
    b->SetFieldText(QStringLiteral("FID_GROUP_TLINE_STMON"), QStringLiteral("zr"));
    b->SetFieldText(QStringLiteral("FID_PASSWD_TLINE_STMON"), QStringLiteral("secret"));
    // A password with no matching confirmation is refused.
    command(b, 28601);
    EXPECT_EQ(line(b->ErrorLine()), "ERROR: Passwords do not match.");
    b->SetFieldText(QStringLiteral("FID_PASSWD2_TLINE_STMON"), QStringLiteral("secret"));
    // 28602 opens the script editor that belongs to this box.
    command(b, 28602);
    ASSERT_NE(b->ScriptEditor(), nullptr);
    gui_script_editor_c* ed = b->ScriptEditor();
    EXPECT_EQ(ed->Title(), QStringLiteral("Monitor Script Editor"));
    // 20001 characters is one over the limit, so accepting the script is refused.
    ed->Editor()->SetText(QString(20001, QLatin1Char('#')));
    command(ed, 28701);
    EXPECT_EQ(line(ed->ErrorLine()), "ERROR: Script must not be longer than 20000 characters.");
    answers.answers = {tk_Answer::Yes};
    command(ed, 28706); // copy the script of httpd_check
    EXPECT_EQ(ed->Editor()->GetText(), QStringLiteral("#!/usr/bin/perl\nexit 0;\n"));
    // Accepting a script within the limit marks the box's script status as defined.
    command(ed, 28701);
    EXPECT_EQ(b->FieldText(QStringLiteral("FID_SCRIPT_STATUS_STMON")), QStringLiteral("<Defined>"));
    QPointer<tk_Window> alive(b);
    command(b, 28601);
    EXPECT_TRUE(waitFor([&] { return alive.isNull(); })) << line(b->ErrorLine());
    sam_stateMonID id{};
    snprintf(id.name, sizeof id.name, "db_check");
    sam_stateMonitorDef* d = nullptr;
    zemError err;
    ASSERT_EQ(sam_GetStateMonitorDef(&id, &d, &err), 0);
    EXPECT_STREQ(d->script.text, "#!/usr/bin/perl\nexit 0;\n");
    EXPECT_STREQ(d->text3, "zr");
    // The stored password must not contain the typed text anywhere.
    EXPECT_EQ(std::string(d->password).find("secret"), std::string::npos); // never in the clear
    rc_free(d);
}

} // namespace

// What the save sequences rely on: the agent changes no enabled rule, custom or group (6001); the
// group save disables an enabled group for the change.
TEST_F(Rules, AgentChangesNoRunningRule) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    // Each rule is modified with its own unchanged definition, using the call that fits its type;
    // both must fail with return 1 because the rule is enabled.
    for (const char* name : {"web", "watch_disk"}) {
        rum_ruleID id{};
        snprintf(id.name, sizeof id.name, "%s", name);
        rum_ruleDef* def = nullptr;
        zemError err;
        ASSERT_EQ(rum_GetRuleDef(&id, &def, &err), 0) << name;
        const bool group = def->ruleType == RUM_RULE_AVAIL;
        const int rc = group ? rum_ModifyAvailRule(&id, def, &err) : rum_ModifyRule(&id, def, &err);
        rc_free(def);
        EXPECT_EQ(rc, 1) << name;
        EXPECT_TRUE(zem_newestIs(&err, 6001)) << name;
    }
}

TEST_F(Rules, PersistentVariablesOfANewRuleThenOfTheSavedRule) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    auto* e = gui_defModRule_CustomEditor_c::ExternalOpen();
    // 27017 opens the variables box. For a rule not yet saved it is not live and edits only the
    // editor's copy.
    command(e, 27017);
    gui_Attr_SubordBox_c* box = e->VariablesBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Title(), QStringLiteral("Define Persistent Variables"));
    EXPECT_FALSE(box->IsLive());
    box->SetFieldText(QStringLiteral("FID_VARNAME_TEXTLINE_ATTR_SUB"), QStringLiteral("zr_Trace"));
    box->SetFieldText(QStringLiteral("FID_VARVAL_TEXTLINE_ATTR_SUB"), QStringLiteral("on"));
    // AddOrModify puts zr_Trace=on in the box's list; the OK click then closes the box with that
    // list.
    box->AddOrModify();
    consoletest::click(box, "FID_OK_ATTR_SUB");
    e->Editor()->SetText(QStringLiteral("1;\n"));
    // The rule has no triggers, so the save asks about that first, and Yes goes on with the save.
    answers.answers = {tk_Answer::Yes}; // no triggers: save anyway
    command(e, 27002);
    e->SaveAsBox()->SetFieldText(QStringLiteral("FID_NAME_TLINE_RULEDEF_SAVEAS"), QStringLiteral("traced"));
    command(e->SaveAsBox(), 27101);
    EXPECT_EQ(line(e->ErrorLine()), "INFO: Rule \"traced\" saved to domain.");
    atm_attrObjId o{};
    o.kind = ATM_OBJ_RULE;
    snprintf(o.rule.name, sizeof o.rule.name, "traced");
    std::vector<std::string> vars;
    {
        gui_ZEM_attrList attrs(&o);
        while (rc_attrEntry* a = attrs.GetNextAttr())
            vars.push_back(std::string(a->name) + "=" + a->value);
    }
    // The box's zr_Trace=on replaces the default "off"; the other two defaults stay.
    EXPECT_EQ(vars, (std::vector<std::string>{"zr_Trace=on", "zr_TraceLevel=3", "zr_TraceOutput=remote"}));

    // Saved: the box edits the rule's variables in the domain.
    command(e, 27017);
    ASSERT_NE(e->VariablesBox(), nullptr);
    // Once the rule is saved, the box is live and titled for editing the domain's variables.
    EXPECT_TRUE(e->VariablesBox()->IsLive());
    EXPECT_EQ(e->VariablesBox()->Title(), QStringLiteral("Edit Persistent Variables"));

    // The rule console's rule variables: the rule's window of the domain.
    gui_liveRuleConsole_c* c = gui_liveRuleConsole_c::Open();
    select(c->RuleList(), "traced");
    // With the saved rule selected in the console, 20611 opens a window whose resource is
    // BID_ATTR_GLOBAL; the loop only checks that such a window is open.
    command(c, 20611);
    bool shown = false;
    for (tk_Window* w : tk_WindowManager::Instance()->Windows())
        if (w->ResourceName() == QLatin1String("BID_ATTR_GLOBAL")) shown = true;
    EXPECT_TRUE(shown);
}

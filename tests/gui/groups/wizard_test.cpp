// The availability rule wizard and its live page against zrsimd: a group created in the wizard
// (nodes chosen in the node box, processes, an address and a data source added through their
// boxes) and saved, its descriptor as the agent keeps it, the group on the main window; then
// driven from the live page (on-line on a chosen node, moved, taken off-line) with the refusals
// the operator meets; an existing group opened twice; descriptors that cannot be read.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QTabWidget>
#include <QTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "gui_availWiz.h"
#include "gui_availWiz_codes.h"
#include "gui_defModRule_Common.h"
#include "gui_eventLogConsole.h"
#include "gui_group_save.h"
#include "gui_relocationPreview.h"
#include "gui_ruleDisabledWait.h"
#include "gui_zem_conven.h"
#include "gui_zem_mappings.h"
#include "tk_wm.h"
#include "gui_zem_lists.h"
#include "mm.h"
#include "nodes_fixture.h"
#include "rm.h"
#include "tk_services.h"

namespace {

using consoletest::deliver;
using consoletest::lists;
using consoletest::waitFor;
using nodestest::node;
using nodestest::obj;

// Three nodes; a class with two processes and a service; an address, a data source and an alias
// for groups to take; the group "old" (nodes n1, a separator, n2) on-line on n1.
QJsonObject scenario() {
    QJsonObject s;
    s.insert("domain", "wtest");
    s.insert("nodes", QJsonArray{node("n1", 1, 0, 2), node("n2", 2, 0, 2), node("n3", 3, 0, 2)});
    s.insert(
        "users",
        QJsonArray{obj({{"name", QString::fromLocal8Bit(rc_GetUserName())}, {"node", "*"}, {"rights", 15}})});
    s.insert("classes", QJsonArray{obj({{"name", "shop"}, {"folder", "main"}})});
    s.insert("procs", QJsonArray{obj({{"class", "shop"}, {"name", "web"}, {"type", 0}, {"state", 2}}),
                                 obj({{"class", "shop"}, {"name", "worker"}, {"type", 0}, {"state", 2}}),
                                 obj({{"class", "shop"}, {"name", "spooler"}, {"type", 1}, {"state", 2}})});
    s.insert("ips",
             QJsonArray{obj({{"name", "shop_vip"},
                             {"addr", "10.9.0.1"},
                             {"state", 4},
                             {"targets", QJsonArray{QJsonArray{"n1", "eth0"}, QJsonArray{"n2", "eth0"}}}})});
    s.insert("voltypes",
             QJsonArray{obj({{"name", "UX_File_System"}, {"desc", "Mount"}, {"command", "/bin/true"}})});
    s.insert("datasources", QJsonArray{obj({{"name", "shopdata"},
                                            {"voltype", "UX_File_System"},
                                            {"max", 1},
                                            {"nodes", QJsonArray{"n1", "n2"}}})});
    s.insert("aliases", QJsonArray{obj({{"name", "shophost"}, {"state", 4}})});
    s.insert("rules", QJsonArray{obj({{"name", "old"},
                                      {"type", 2},
                                      {"folder", "Availability Rules"},
                                      {"flags", 1},
                                      {"state", 2},
                                      {"node", "n1"},
                                      {"monitoring", 1},
                                      {"plan", obj({{"nodes", QJsonArray{"n1", "--------", "n2"}},
                                                    {"startup", lists({{"PROCESS", "shop", "web"}})}})}})});
    QJsonArray vars;
    vars.append(QJsonArray{"zr_Trace", "off"});
    s.insert("attrs", QJsonArray{obj({{"okind", 3}, {"id", "old"}, {"entries", vars}})});
    return s;
}

class Wizard : public nodestest::Console {
protected:
    void TearDown() override {
        if (auto* wm = tk_WindowManager::Instance()) {
            std::vector<tk_Window*> open = wm->Windows();
            for (tk_Window* w : open)
                if (w != mainConsoleP && w != static_cast<tk_Window*>(gui_event_log_windowP)) w->Close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        nodestest::Console::TearDown();
    }

    static std::string line(UIConv_ErrorLine_c* l) { return l->Text().toStdString(); }

    // Adds an object of the kind to a sequence through its box: the box's choice, then OK.
    static void addObject(gui_defModRule_AvailWiz_EditPg_c* page, gui_ARDSequenceType section,
                          ARD_OBJECT_Type kind, const char* choice,
                          const std::function<void(gui_availWiz_EditPg_AddModObjectBox_c*)>& fill = {}) {
        UIConv_dynCombo_c* kinds = section == gui_ARDSeq_Startup ? page->StartCombo() : page->ShutCombo();
        ASSERT_TRUE(kinds->SetSelectedButton(int(kind)));
        page->AddObject(section);
        QPointer<gui_availWiz_EditPg_AddModObjectBox_c> box = page->ObjectBox();
        ASSERT_NE(box, nullptr);
        if (choice) {
            ASSERT_TRUE(box->Combo()->SetSelectedButton(QString::fromLatin1(choice))) << choice;
        }
        if (fill) fill(box);
        box->Post(GUI_WIZ_AM_OK);
        deliver();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(box.isNull()) << (box ? line(box->ErrorLine()) : std::string()); // OK closed it
    }

    static std::string ruleText(const char* name) {
        rum_ruleID id{};
        snprintf(id.name, sizeof id.name, "%s", name);
        rum_ruleDef* def = nullptr;
        zemError err;
        if (rum_GetRuleDef(&id, &def, &err) != 0) return "<none>";
        std::string t = def->ruleText ? def->ruleText : "";
        rc_free(def);
        return t;
    }
    static rum_ruleSummary summary(const char* name) {
        rum_ruleID id{};
        snprintf(id.name, sizeof id.name, "%s", name);
        gui_ZEM_ruleSummaryList rules(1);
        rum_ruleSummary* s = rules.GetSummary(&id);
        return s ? *s : rum_ruleSummary{};
    }
    static bool runsOn(const char* group, const char* node) {
        rum_ruleSummary s = summary(group);
        return s.resourceState == 2 && std::string(s.node) == node;
    }

    static gui_ARDObject object(ARD_OBJECT_Type kind, const char* a, const char* b = "") {
        gui_ARDObject o = GUI_GroupNewObject(kind);
        if (kind == ARD_OBJECT_PROCESS) {
            snprintf(o.u.proc.className, sizeof o.u.proc.className, "%s", a);
            snprintf(o.u.proc.procName, sizeof o.u.proc.procName, "%s", b);
        } else if (kind == ARD_OBJECT_SCRIPT || kind == ARD_OBJECT_TARGETED_SCRIPT) {
            snprintf(o.u.script.name, sizeof o.u.script.name, "%s", a);
            snprintf(o.u.script.text, sizeof o.u.script.text, "%s", b);
        }
        return o;
    }
    // The group "old" of the scenario: nodes n1, a separator, n2; the process web.
    static GUI_GroupModel oldModel() {
        GUI_GroupModel g;
        g.validNodes = {"n1", "--------", "n2"};
        GUI_GroupAddStartupObject(&g, object(ARD_OBJECT_PROCESS, "shop", "web"));
        return g;
    }
    // A group with its generated triggers, as the wizard or zrctl save it; enabled and on-line on
    // n1 when asked.
    void saveGroup(const char* name, const GUI_GroupModel& g, bool running) {
        struct Host : GUI_GroupDirectHost {
            GUI_SaveAnswer Ask(const char*, const std::string&, bool) override { return GUI_SaveAnswer::Yes; }
            void Info(const std::string&) override {}
            void ShowFailure(const zemError& err) override { ADD_FAILURE() << err.entries[0].text; }
        } host;
        GUI_GroupSaveRequest req;
        req.name = name;
        req.group = g;
        ASSERT_TRUE(GUI_GroupSaveSequence(&host).Save(req));
        if (!running) return;
        ASSERT_TRUE(host.EnableDisable(name, true));
        const std::string n = name;
        if (!waitFor([&] { return runsOn(n.c_str(), "n1"); }, 8000)) {
            ASSERT_TRUE(host.BringOnline(name, "n1"));
        }
        ASSERT_TRUE(waitFor([&] { return runsOn(n.c_str(), "n1"); }, 30000));
    }
    static gui_defModRule_AvailWiz_c* open(const char* name) {
        return gui_defModRule_AvailWiz_c::ExternalOpen(name, false, mainConsoleP->ErrorLine());
    }
    static void selectRow(UIConv_dynVtList_c* list, int pos) {
        list->SetSelectedButton(list->FindButtonInListByPos(pos), true);
    }
};

// ---------------------------------------------------------------------------------------------

TEST_F(Wizard, CreateGroupThenDriveItFromTheLivePage) {
    ASSERT_NO_FATAL_FAILURE(startConsole(scenario()));
    mainConsoleP->Post(26001); // New
    deliver();
    ASSERT_EQ(gui_defModRule_AvailWiz_c::OpenCount(), 0); // a new group is in no list yet
    gui_defModRule_AvailWiz_c* w = nullptr;
    for (tk_Window* x : tk_WindowManager::Instance()->Windows())
        if (auto* wiz = dynamic_cast<gui_defModRule_AvailWiz_c*>(x)) w = wiz;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title().toStdString(), "Resource Group Editor [<New Resource Group>]");
    gui_defModRule_AvailWiz_EditPg_c* page = w->EditPage();

    // Preferred nodes n2, n1 in that order, from the node box.
    page->SelectNodes();
    gui_availWiz_EditPg_SelNodesBox_c* nodes = page->NodesBox();
    ASSERT_NE(nodes, nullptr);
    for (const char* n : {"n2", "n1"}) {
        selectKey(nodes->AvailList(), n);
        command(nodes, GUI_WIZ_SEL_ADD);
    }
    command(nodes, GUI_WIZ_SEL_OK);
    EXPECT_EQ(page->ValidNodes(), (std::vector<std::string>{"n2", "n1"}));
    EXPECT_EQ(w->FieldText(QStringLiteral("FID_AUTOLBL_RULEWIZ_EDITPG")).toStdString(), "(To n2)");

    addObject(page, gui_ARDSeq_Startup, ARD_OBJECT_PROCESS, "shop/web");
    addObject(page, gui_ARDSeq_Startup, ARD_OBJECT_PROCESS, "shop/worker", [](auto* box) {
        consoletest::click(box, "RADIO_PARAMS_YES_WIZ_AM_PROC");
        type(box, "FID_PARAMS_TLINE_WIZ_AM_PROC", QStringLiteral("-v  --fast"));
        consoletest::click(box, "FID_NOACTION_CHECK");
    });
    addObject(page, gui_ARDSeq_Startup, ARD_OBJECT_IP, "10.9.0.1");
    addObject(page, gui_ARDSeq_Startup, ARD_OBJECT_DATA_SOURCE, "shopdata");
    addObject(page, gui_ARDSeq_Startup, ARD_OBJECT_DELAY, nullptr,
              [](auto* box) { type(box, "FID_TIME_TLINE_WIZ_AM_DLY", QStringLiteral("5")); });
    // The rows read kind, object, wait, what happens on failure.
    EXPECT_EQ(page->StartList()->At(1)->Text().toStdString(),
              "Process         worker                                      No action");
    EXPECT_EQ(page->ShutList()->At(0)->Text().toStdString(),
              "Data Source     shopdata" + std::string(24, ' '));
    EXPECT_EQ(page->ShutList()->At(3)->Text().toStdString(),
              "Process         web                              15 s");

    // Save As names the group; it appears on the main window.
    command(w, GUI_WIZ_SAVE);
    ASSERT_NE(w->SaveAsBox(), nullptr);
    type(w->SaveAsBox(), "FID_NAME_TLINE_RULEDEF_SAVEAS", QStringLiteral("shop"));
    command(w->SaveAsBox(), 27101);
    EXPECT_EQ(line(w->ErrorLine()), "INFO: Resource Group \"shop\" saved to domain.");
    EXPECT_EQ(w->Title().toStdString(), "Resource Group Editor [shop]");
    EXPECT_EQ(gui_defModRule_AvailWiz_c::already_created("shop"), w);
    EXPECT_TRUE(waitFor([] { return mainConsoleP->GroupList()->FindButtonByKey(QStringLiteral("shop")); }));
    EXPECT_EQ(ruleText("shop"),
              "# BEGIN_HEADER\n"
              "# VERSION:   NUMBER= 3\n"
              "# VALID_NODES: TYPE= <BEGIN_LIST> n2 n1 <END_LIST>\n"
              "# OPTIONS: FAILBACK= NO\n"
              "# NOTIFICATION: EMAIL= NO RECIPIENTS= <BEGIN_LIST>  <END_LIST>\n"
              "# END_HEADER\n"
              "# BEGIN_STARTUP\n"
              "# PROCESS: CLASS= shop PROCESS= web PARAMS= NO RESTART= YES SHUTDOWN= NO\n"
              "# PROCESS: CLASS= shop PROCESS= worker PARAMS= <BEGIN_LIST> -v  --fast <END_LIST> RESTART= NO "
              "SHUTDOWN= NO\n"
              "# IP: ADDRESS= 10.9.0.1 REL_IPFAIL= YES REL_PATHFAIL= YES\n"
              "# DATA_SOURCE: NAME= shopdata REL_DETACH= YES REL_NR= YES\n"
              "# DELAY: TIME= 5\n"
              "# END_STARTUP\n"
              "# BEGIN_SHUTDOWN\n"
              "# DATA_SOURCE: NAME= shopdata\n"
              "# IP: ADDRESS= 10.9.0.1\n"
              "# PROCESS: CLASS= shop PROCESS= worker WAIT_STOP= 15\n"
              "# PROCESS: CLASS= shop PROCESS= web WAIT_STOP= 15\n"
              "# END_SHUTDOWN\n");

    // The live page, once chosen: the preferred nodes with their state, the startup objects that
    // live.
    gui_defModRule_AvailWiz_LivePg_c* live = w->LivePage();
    EXPECT_EQ(live->NodeList()->Count(), 0); // read when it is shown
    w->ShowWindow(live);
    deliver();
    EXPECT_EQ(live->NodeList()->Count(), 2);
    EXPECT_EQ(live->ObjectList()->Count(), 4); // the delay has no state
    command(w, GUI_WIZ_ENABLE);
    ASSERT_TRUE(waitFor([] { return GUI_RuleStateIsEnabled(summary("shop").stateFlags); }));

    // An enabled group comes on-line on its first preferred node (or is brought there).
    if (!waitFor([] { return summary("shop").resourceState == 2; }, 8000)) {
        selectKey(live->NodeList(), "n2");
        command(w, GUI_WIZ_LIVE_TOGGLE_STATE);
        EXPECT_EQ(line(w->ErrorLine()), "");
    }
    ASSERT_TRUE(waitFor([] { return runsOn("shop", "n2"); }, 30000))
        << summary("shop").resourceState << " on " << summary("shop").node << " flags "
        << summary("shop").stateFlags << " asked " << answers.asked.size() << " " << line(w->ErrorLine());
    // The objects follow as the agents push their states.
    EXPECT_TRUE(waitFor(
        [&] {
            auto* r = live->ObjectList()->FindButtonByKey(QStringLiteral("1:10.9.0.1"));
            return r && r->Text().contains(QStringLiteral("Assigned"));
        },
        30000));
    EXPECT_TRUE(waitFor([&] {
        return w->FieldText(QStringLiteral("FID_TOGGLE_RG_STATE_BUT_RULEWIZ")) ==
               QLatin1String("Take Group Offline");
    }));

    // A move to where it runs is refused with the node named; a move to n1 goes through Rehost.
    selectKey(live->NodeList(), "n2");
    command(w, GUI_WIZ_LIVE_MOVE);
    EXPECT_EQ(line(w->ErrorLine()), "ERROR: Resource Group is already running on \"n2\".");
    selectKey(live->NodeList(), "n1");
    answers.answers.push_back(tk_Answer::Yes);
    command(w, GUI_WIZ_LIVE_MOVE);
    ASSERT_FALSE(answers.asked.empty());
    EXPECT_EQ(answers.asked.back().title.toStdString(), "Confirm Resource Group Move");
    EXPECT_EQ(answers.asked.back().text.toStdString(),
              "Are you sure you want to move the resource group?\nfrom \"n2\" to \"n1\"?");
    EXPECT_TRUE(waitFor([] { return runsOn("shop", "n1"); }, 30000));

    // Off-line after the question.
    answers.answers.push_back(tk_Answer::Yes);
    command(w, GUI_WIZ_LIVE_TOGGLE_STATE);
    EXPECT_EQ(answers.asked.back().title.toStdString(), "Confirm Application Shutdown");
    EXPECT_TRUE(waitFor([] { return summary("shop").resourceState == 4; }, 30000));

    // Stopped, its preview for the chosen node is bringing it on-line there.
    selectKey(live->NodeList(), "n1");
    consoletest::click(w, "FID_PREVIEW_BUT_RULEWIZ");
    ASSERT_NE(gui_relocationPreview_c::Instance(), nullptr);
    EXPECT_EQ(gui_relocationPreview_c::Instance()->Preview().op, GUI_PreviewOp::Online);
    EXPECT_EQ(gui_relocationPreview_c::Instance()->Preview().target, "n1");
    EXPECT_EQ(gui_relocationPreview_c::Instance()->Preview().group, "shop");

    // On-line again on the node chosen in the list.
    selectKey(live->NodeList(), "n2");
    command(w, GUI_WIZ_LIVE_TOGGLE_STATE);
    EXPECT_EQ(line(w->ErrorLine()), "");
    EXPECT_TRUE(waitFor([] { return runsOn("shop", "n2"); }, 30000));
}

TEST_F(Wizard, LivePageRefusalsAndOneWindowPerGroup) {
    ASSERT_NO_FATAL_FAILURE(startConsole(scenario()));
    selectKey(mainConsoleP->GroupList(), "old");
    command(mainConsoleP, 26008); // Edit
    gui_defModRule_AvailWiz_c* w = gui_defModRule_AvailWiz_c::already_created("old");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->EditPage()->ValidNodes(), (std::vector<std::string>{"n1", "--------", "n2"}));
    // The second open raises the same window.
    EXPECT_EQ(gui_defModRule_AvailWiz_c::ExternalOpen("old", true, mainConsoleP->ErrorLine()), w);
    EXPECT_EQ(gui_defModRule_AvailWiz_c::OpenCount(), 1);

    gui_defModRule_AvailWiz_LivePg_c* live = w->LivePage();
    ASSERT_EQ(live->NodeList()->Count(), 3);
    live->NodeList()->SetSelectedButton(live->NodeList()->FindButtonInListByPos(1), true); // the separator
    live->BringOnline();
    EXPECT_EQ(line(w->ErrorLine()), "ERROR: Select the destination node from the Preferred Nodes List.");
    live->MoveGroup();
    EXPECT_EQ(line(w->ErrorLine()), "ERROR: Select the destination node from the Preferred Nodes List.");
    command(w, GUI_WIZ_LIVE_PREVIEW);
    EXPECT_EQ(line(w->ErrorLine()), "ERROR: Select the destination node from the Preferred Nodes List.");
    EXPECT_EQ(gui_relocationPreview_c::Instance(), nullptr);
    // The group runs on n1: its preview for n2 is the move there.
    selectKey(live->NodeList(), "n2");
    consoletest::click(w, "FID_PREVIEW_BUT_RULEWIZ");
    ASSERT_NE(gui_relocationPreview_c::Instance(), nullptr);
    EXPECT_EQ(gui_relocationPreview_c::Instance()->Preview().group, "old");
    EXPECT_EQ(gui_relocationPreview_c::Instance()->Preview().op, GUI_PreviewOp::Move);
    EXPECT_EQ(gui_relocationPreview_c::Instance()->Preview().target, "n2");
    EXPECT_EQ(gui_relocationPreview_c::Instance()->Preview().currentNode, "n1");
    gui_relocationPreview_c::Instance()->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    live->BringOnline();
    EXPECT_EQ(line(w->ErrorLine()), "ERROR: Group is already online. Use relocate to move it.");
    live->SetMonitoring(true);
    EXPECT_EQ(line(w->ErrorLine()), "ERROR: Resource Group monitoring is already enabled.");

    // Tracing sets the group's variable.
    live->SetTracing(true);
    EXPECT_EQ(
        line(w->ErrorLine()),
        "INFO: Trace output will now be displayed in Event Log Console if \"Show Rule Tracing\" is enabled.");
    EXPECT_EQ(simAttrs(3, "old"), (std::vector<std::string>{"zr_Trace=on"}));

    // Behind the window the group is replaced by a rule of that name whose text the reader
    // cannot read.
    rum_ruleID id{};
    snprintf(id.name, sizeof id.name, "old");
    zemError err;
    ASSERT_EQ(GUI_EnableDisableRuleWrapper(nullptr, &id, false), 1);
    ASSERT_TRUE(waitFor([] { return !GUI_RuleStateIsEnabled(summary("old").stateFlags); }, 30000));
    ASSERT_EQ(rum_DeleteRule(&id, &err), 0);
    std::string broken = "# BEGIN_HEADER\n# VERSION:   NUMBER= 3\n# BOGUS: X= 1\n";
    rum_ruleDef def{};
    def.ruleType = RUM_RULE_CUSTOM;
    snprintf(def.folder.name, sizeof def.folder.name, "main");
    def.ruleText = broken.data();
    ASSERT_EQ(rum_CreateRule(&id, &def, &err), 0);
    live->Refresh();
    EXPECT_EQ(line(w->ErrorLine()), "ERROR: Can not read Availability Rule, syntax error at line 3");
    EXPECT_EQ(live->ObjectList()->Count(), 0);
}

TEST_F(Wizard, SavingARunningGroupWaitsWithTheEventLoopAliveThenBringsItBack) {
    ASSERT_NO_FATAL_FAILURE(startConsole(scenario()));
    ASSERT_NO_FATAL_FAILURE(saveGroup("run", oldModel(), true));
    gui_defModRule_AvailWiz_c* w = open("run");
    ASSERT_NE(w, nullptr);
    addObject(w->EditPage(), gui_ARDSeq_Startup, ARD_OBJECT_DELAY, nullptr,
              [](auto* box) { type(box, "FID_TIME_TLINE_WIZ_AM_DLY", QStringLiteral("2")); });
    // Events are handled while the save waits for the group to stop (the busy pointer is up).
    int busyTicks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { busyTicks += tk_BusyDepth() > 0; });
    tick.start(0);
    answers.answers.push_back(tk_Answer::Yes); // disable, save, re-enable
    command(w, GUI_WIZ_SAVE);
    tick.stop();
    ASSERT_FALSE(answers.asked.empty());
    EXPECT_EQ(answers.asked.front().text.toStdString(),
              "Rule \"run\" can not be saved when it is enabled.\n"
              "Do you want it to be disabled, saved, then re-enabled?");
    EXPECT_GT(busyTicks, 0);
    EXPECT_EQ(line(w->ErrorLine()), "INFO: Resource Group \"run\" was brought on-line again on \"n1\".");
    EXPECT_NE(ruleText("run").find("# DELAY: TIME= 2\n"), std::string::npos) << ruleText("run");
    EXPECT_TRUE(GUI_RuleStateIsEnabled(summary("run").stateFlags));
    EXPECT_TRUE(waitFor([] { return runsOn("run", "n1"); }, 30000));
}

// A script object opened for modify is stored again under its own name; another script of that
// name is still refused, added or renamed, in either sequence.
TEST_F(Wizard, ModifiedScriptKeepsItsNameAndScriptNamesStayUnique) {
    ASSERT_NO_FATAL_FAILURE(startConsole(scenario()));
    GUI_GroupModel g = oldModel();
    g.startup.push_back(object(ARD_OBJECT_SCRIPT, "s1", "$x = 1;\n"));
    ASSERT_NO_FATAL_FAILURE(saveGroup("scr", g, false));
    gui_defModRule_AvailWiz_c* w = open("scr");
    ASSERT_NE(w, nullptr);
    gui_defModRule_AvailWiz_EditPg_c* page = w->EditPage();
    ASSERT_EQ(page->StartList()->Count(), 2);

    // The script, its text changed, its name kept.
    page->StartList()->SetSelectedButton(page->StartList()->FindButtonInListByPos(1), true);
    page->ModifyObject(gui_ARDSeq_Startup);
    QPointer<gui_availWiz_EditPg_AddModObjectBox_c> box = page->ObjectBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Title().toStdString(), "Edit Inline Script in Startup List");
    box->ScriptEditor()->SetText(QStringLiteral("$x = 2;\n"));
    box->Post(GUI_WIZ_AM_OK);
    deliver();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull()) << (box ? line(box->ErrorLine()) : std::string());
    EXPECT_STREQ(page->Objects(gui_ARDSeq_Startup)[1].u.script.text, "$x = 2;\n");

    // The open box's OK with a script name: its error line, or "closed" when it stored the script.
    auto ok = [&](const char* name) {
        QPointer<gui_availWiz_EditPg_AddModObjectBox_c> b = page->ObjectBox();
        if (!b) return std::string("no box");
        type(b, "FID_NAME_TLINE_WIZ_AM_SCR", QString::fromLatin1(name));
        b->ScriptEditor()->SetText(QStringLiteral("exit (0);\n"));
        b->Post(GUI_WIZ_AM_OK);
        deliver();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return b ? line(b->ErrorLine()) : std::string("closed");
    };
    const std::string used = "ERROR: Script Name \"s1\" already used in group.";
    // Its name for a new script, in the other sequence: refused.
    ASSERT_TRUE(page->ShutCombo()->SetSelectedButton(int(ARD_OBJECT_TARGETED_SCRIPT)));
    page->AddObject(gui_ARDSeq_Shutdown);
    EXPECT_EQ(ok("s1"), used);
    EXPECT_EQ(page->ShutList()->Count(), 1);
    // Under a name of its own it is added; renamed to the first one's, refused; kept, stored.
    EXPECT_EQ(ok("s2"), "closed");
    ASSERT_EQ(page->ShutList()->Count(), 2);
    page->ShutList()->SetSelectedButton(page->ShutList()->FindButtonInListByPos(1), true);
    page->ModifyObject(gui_ARDSeq_Shutdown);
    EXPECT_EQ(ok("s1"), used);
    EXPECT_EQ(ok("s2"), "closed");

    // Saved, the agent keeps both.
    answers.answers.push_back(tk_Answer::Yes); // "Save Rule "scr" to domain?"
    command(w, GUI_WIZ_SAVE);
    EXPECT_EQ(line(w->ErrorLine()), "INFO: Resource Group \"scr\" saved to domain.");
    const std::string text = ruleText("scr");
    EXPECT_NE(text.find("# SCRIPT: NAME= s1 TEXT= <BEGIN_TEXT>\n# $x = 2;\n# <END_TEXT>\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("# TARGETED_SCRIPT: NAME= s2 TEXT= <BEGIN_TEXT>\n# exit (0);\n# <END_TEXT>\n"),
              std::string::npos)
        << text;
}

// Every route that saves an edited running group asks before the save disables it: Yes on
// "Confirm Saving Changes" when switching to the live page, Yes on "Confirm Losing Data" at
// close, Yes on saving before an enable. No leaves the group running and the change unsaved; Yes
// on the live page switch saves, brings the group back and shows the saved group.
TEST_F(Wizard, EverySaveThatDisablesARunningGroupAsksFirst) {
    ASSERT_NO_FATAL_FAILURE(startConsole(scenario()));
    ASSERT_NO_FATAL_FAILURE(saveGroup("run", oldModel(), true));
    gui_defModRule_AvailWiz_c* w = open("run");
    ASSERT_NE(w, nullptr);
    const std::string saved = ruleText("run");
    addObject(w->EditPage(), gui_ARDSeq_Startup, ARD_OBJECT_PROCESS, "shop/worker");
    ASSERT_TRUE(w->EditPage()->DataHasChanged());
    QTabWidget* tabs = w->Tabs();
    const int editTab = w->EditPage()->Index(), liveTab = w->LivePage()->Index();
    const std::string disableQuestion = "Rule \"run\" can not be saved when it is enabled.\n"
                                        "Do you want it to be disabled, saved, then re-enabled?";
    struct Route {
        const char* name;
        std::function<void()> take;
        const char* firstTitle;
    } routes[] = {
        {"live page", [&] { tabs->setCurrentIndex(liveTab); }, "Confirm Saving Changes"},
        {"close", [&] { command(w, tk_EV_CLOSED); }, "Confirm Losing Data"},
        {"enable", [&] { command(w, GUI_WIZ_ENABLE); }, "Confirm Saving Changes"},
    };
    for (const Route& r : routes) {
        tabs->setCurrentIndex(editTab);
        answers.asked.clear();
        answers.answers = {tk_Answer::Yes, tk_Answer::No};
        r.take();
        ASSERT_EQ(answers.asked.size(), 2u) << r.name;
        EXPECT_EQ(answers.asked[0].title.toStdString(), r.firstTitle) << r.name;
        EXPECT_EQ(answers.asked[1].title.toStdString(), "Confirm: Disable/Save/Re-enable Rule") << r.name;
        EXPECT_EQ(answers.asked[1].text.toStdString(), disableQuestion) << r.name;
        EXPECT_EQ(line(w->ErrorLine()), "INFO: Rule \"run\" was not saved.") << r.name;
        EXPECT_TRUE(GUI_RuleStateIsEnabled(summary("run").stateFlags)) << r.name;
        EXPECT_TRUE(runsOn("run", "n1")) << r.name;
        EXPECT_EQ(ruleText("run"), saved) << r.name;
        EXPECT_TRUE(w->EditPage()->DataHasChanged()) << r.name;
        EXPECT_EQ(gui_defModRule_AvailWiz_c::already_created("run"), w) << r.name; // not closed
    }

    // Yes on the switch: saved, enabled again, back on-line; the live page shows the new process.
    tabs->setCurrentIndex(editTab);
    answers.asked.clear();
    answers.answers = {tk_Answer::Yes, tk_Answer::Yes};
    tabs->setCurrentIndex(liveTab);
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(answers.asked[0].text.toStdString(),
              "You have made changes to \"run\" in your\nEdit View. Do you want to save your changes,\n"
              "then update the Live View to show them?");
    EXPECT_EQ(line(w->ErrorLine()), "INFO: Resource Group \"run\" was brought on-line again on \"n1\".");
    EXPECT_NE(ruleText("run").find("# PROCESS: CLASS= shop PROCESS= worker "), std::string::npos)
        << ruleText("run");
    EXPECT_FALSE(w->EditPage()->DataHasChanged());
    EXPECT_TRUE(GUI_RuleStateIsEnabled(summary("run").stateFlags));
    EXPECT_EQ(w->LivePage()->ObjectList()->Count(), 2);
    EXPECT_TRUE(waitFor([] { return runsOn("run", "n1"); }, 30000));
}

// Zone options belong to domains with replicated arrays; the first editor of a session knows.
TEST_F(Wizard, ZoneOptionsShowInTheFirstEditorOfASession) {
    QJsonObject s = scenario();
    QJsonArray types = s.value("voltypes").toArray();
    types.append(obj({{"name", "ARRAY_RDF"}, {"desc", "Replicated array"}, {"command", "/bin/true"}}));
    s.insert("voltypes", types);
    rdf_installed = 0; // as a new session starts
    ASSERT_NO_FATAL_FAILURE(startConsole(s));
    gui_defModRule_AvailWiz_c* w = gui_defModRule_AvailWiz_c::ExternalOpen();
    ASSERT_NE(w, nullptr);
    for (const char* f : {"FID_AUTOZONECHK_RULEWIZ_EDITPG", "FID_ZONENOTIFYCHK_RULEWIZ_EDITPG"}) {
        auto* box = qobject_cast<QWidget*>(w->FindField(QString::fromLatin1(f)));
        ASSERT_NE(box, nullptr) << f;
        EXPECT_FALSE(box->isHidden()) << f;
    }
    EXPECT_NE(w->EditPage()->DescriptorText().find("# OPTIONS2: AUTO_ZONE_CHANGE= NO\n"), std::string::npos);
    rdf_installed = 0;
}

// The edit page's sequence commands (add, modify, move, delete) on both lists, its node moves and
// separators, and a script line that would end the script early; then the saved descriptor.
TEST_F(Wizard, EditPageSequenceNodeAndSeparatorCommands) {
    ASSERT_NO_FATAL_FAILURE(startConsole(scenario()));
    ASSERT_NO_FATAL_FAILURE(saveGroup("ed", oldModel(), false));
    gui_defModRule_AvailWiz_c* w = open("ed");
    ASSERT_NE(w, nullptr);
    gui_defModRule_AvailWiz_EditPg_c* page = w->EditPage();
    auto said = [&](int code) {
        command(w, code);
        return line(w->ErrorLine());
    };
    const int start = GUI_WIZ_START_ADD, shut = GUI_WIZ_SHUT_ADD;

    // Without a selected row.
    page->StartList()->ClearSelectedButton();
    page->ShutList()->ClearSelectedButton();
    page->NodeList()->ClearSelectedButton();
    const struct {
        int code;
        const char* message;
    } unselected[] = {
        {start + GUI_WIZ_SEQ_MODIFY, "ERROR: Object to modify must be selected in list."},
        {shut + GUI_WIZ_SEQ_DELETE, "ERROR: Object to delete must be selected in list."},
        {start + GUI_WIZ_SEQ_UP, "ERROR: Object to move must be selected in list."},
        {shut + GUI_WIZ_SEQ_DOWN, "ERROR: Object to move must be selected in list."},
        {GUI_WIZ_NODE_UP, "ERROR: Node to move must be selected in Valid Nodes list."},
    };
    for (const auto& c : unselected)
        EXPECT_EQ(said(c.code), c.message) << c.code;

    // Added: a process (its clone goes to the top of the shutdown list), a delay (no clone).
    addObject(page, gui_ARDSeq_Startup, ARD_OBJECT_PROCESS, "shop/worker");
    addObject(page, gui_ARDSeq_Startup, ARD_OBJECT_DELAY, nullptr,
              [](auto* box) { type(box, "FID_TIME_TLINE_WIZ_AM_DLY", QStringLiteral("3")); });
    auto labels = [](UIConv_dynVtList_c* l) {
        std::vector<std::string> v;
        for (int i = 0; i < l->Count(); i++)
            v.push_back(l->At(i)->Key().toStdString());
        return v;
    };
    EXPECT_EQ(labels(page->StartList()), (std::vector<std::string>{"web", "worker", "3 seconds"}));
    EXPECT_EQ(labels(page->ShutList()), (std::vector<std::string>{"worker", "web"}));

    // A script line holding the descriptor's end-of-script mark is refused in the box.
    ASSERT_TRUE(page->StartCombo()->SetSelectedButton(int(ARD_OBJECT_SCRIPT)));
    page->AddObject(gui_ARDSeq_Startup);
    QPointer<gui_availWiz_EditPg_AddModObjectBox_c> box = page->ObjectBox();
    ASSERT_NE(box, nullptr);
    type(box, "FID_NAME_TLINE_WIZ_AM_SCR", QStringLiteral("s1"));
    box->ScriptEditor()->SetText(QStringLiteral("print \"start\";\nprint \"<END_TEXT>\";\n"));
    box->Post(GUI_WIZ_AM_OK);
    deliver();
    ASSERT_FALSE(box.isNull());
    EXPECT_EQ(line(box->ErrorLine()),
              "ERROR: Can not save script, line 2 contains \"<END_TEXT>\", which marks "
              "the end of a script in the group definition.");
    EXPECT_EQ(page->StartList()->Count(), 3);
    box->Close();

    // Moves: the moved row stays selected; the ends say so.
    selectRow(page->StartList(), 2);
    EXPECT_EQ(said(start + GUI_WIZ_SEQ_DOWN), "ERROR: Can not move object down any more.");
    EXPECT_EQ(said(start + GUI_WIZ_SEQ_UP), "");
    EXPECT_EQ(said(start + GUI_WIZ_SEQ_UP), "");
    EXPECT_EQ(said(start + GUI_WIZ_SEQ_UP), "ERROR: Can not move object up any more.");
    EXPECT_EQ(labels(page->StartList()), (std::vector<std::string>{"3 seconds", "web", "worker"}));
    EXPECT_EQ(page->StartList()->GetSelectedButton(), page->StartList()->At(0));

    // Modified: worker takes the group off-line when it fails; its row says so.
    selectRow(page->StartList(), 2);
    command(w, start + GUI_WIZ_SEQ_MODIFY);
    box = page->ObjectBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Title().toStdString(), "Edit Process in Startup List");
    consoletest::click(box, "FID_SHUTDOWN_CHECK");
    box->Post(GUI_WIZ_AM_OK);
    deliver();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(page->StartList()->Count(), 3);
    EXPECT_TRUE(page->StartList()->At(2)->Text().endsWith(QStringLiteral("Take group off-line")))
        << page->StartList()->At(2)->Text().toStdString();
    EXPECT_EQ(GUI_GroupGetFailureAction(page->Objects(gui_ARDSeq_Startup)[2]),
              GUI_GroupFailureAction::Shutdown);

    // Deleted from the shutdown list only: the startup list keeps its process.
    selectRow(page->ShutList(), 0);
    EXPECT_EQ(said(shut + GUI_WIZ_SEQ_DELETE), "");
    EXPECT_EQ(labels(page->ShutList()), (std::vector<std::string>{"web"}));
    EXPECT_EQ(page->StartList()->Count(), 3);

    // Valid nodes n1, separator, n2: moves and separators.
    using Nodes = std::vector<std::string>;
    selectKey(page->NodeList(), "n2");
    EXPECT_EQ(said(GUI_WIZ_NODE_DOWN), "ERROR: Can not move node in Valid Nodes list down any more.");
    EXPECT_EQ(said(GUI_WIZ_NODE_UP), "");
    EXPECT_EQ(said(GUI_WIZ_NODE_UP), "");
    EXPECT_EQ(page->ValidNodes(), (Nodes{"n2", "n1", "--------"}));
    EXPECT_EQ(w->FieldText(QStringLiteral("FID_AUTOLBL_RULEWIZ_EDITPG")).toStdString(), "(To n2)");
    EXPECT_EQ(said(GUI_WIZ_NODE_UP), "ERROR: Can not move node in Valid Nodes list up any more.");
    // The separator at the end divides nothing; removed (the last one when none is selected), a
    // new one goes below the selected node, never at an end or beside another.
    page->NodeList()->ClearSelectedButton();
    EXPECT_EQ(said(GUI_WIZ_DEL_SEPARATOR), "INFO: Node Groups Separated");
    EXPECT_EQ(page->ValidNodes(), (Nodes{"n2", "n1"}));
    EXPECT_EQ(said(GUI_WIZ_DEL_SEPARATOR), "ERROR: Can't Separate with No Nodes Groups");
    selectKey(page->NodeList(), "n1");
    EXPECT_EQ(said(GUI_WIZ_ADD_SEPARATOR), "ERROR: Can't Separate with No Nodes Groups");
    selectKey(page->NodeList(), "n2");
    EXPECT_EQ(said(GUI_WIZ_ADD_SEPARATOR), "INFO: Node Groups Separated");
    EXPECT_EQ(page->ValidNodes(), (Nodes{"n2", "--------", "n1"}));
    EXPECT_EQ(said(GUI_WIZ_ADD_SEPARATOR), "ERROR: Can't Separate with No Nodes Groups"); // on the separator

    // Saved as shown.
    answers.answers.push_back(tk_Answer::Yes); // "Save Rule "ed" to domain?"
    EXPECT_EQ(said(GUI_WIZ_SAVE), "INFO: Resource Group \"ed\" saved to domain.");
    EXPECT_EQ(ruleText("ed"), "# BEGIN_HEADER\n"
                              "# VERSION:   NUMBER= 3\n"
                              "# VALID_NODES: TYPE= <BEGIN_LIST> n2 -------- n1 <END_LIST>\n"
                              "# OPTIONS: FAILBACK= NO\n"
                              "# NOTIFICATION: EMAIL= NO RECIPIENTS= <BEGIN_LIST>  <END_LIST>\n"
                              "# END_HEADER\n"
                              "# BEGIN_STARTUP\n"
                              "# DELAY: TIME= 3\n"
                              "# PROCESS: CLASS= shop PROCESS= web PARAMS= NO RESTART= YES SHUTDOWN= NO\n"
                              "# PROCESS: CLASS= shop PROCESS= worker PARAMS= NO RESTART= NO SHUTDOWN= YES\n"
                              "# END_STARTUP\n"
                              "# BEGIN_SHUTDOWN\n"
                              "# PROCESS: CLASS= shop PROCESS= web WAIT_STOP= 15\n"
                              "# END_SHUTDOWN\n");
}

// Monitoring switched off and on from the live page, and tracing of a group that lacks the
// variable, or that is not saved yet.
TEST_F(Wizard, LivePageMonitoringAndTracingWithoutTheVariable) {
    QJsonObject s = scenario();
    QJsonArray rules = s.value("rules").toArray();
    rules.append(obj(
        {{"name", "plain"},
         {"type", 2},
         {"folder", "Availability Rules"},
         {"flags", 1},
         {"state", 4},
         {"monitoring", 1},
         {"plan", obj({{"nodes", QJsonArray{"n2"}}, {"startup", lists({{"NODE_ALIAS", "shophost"}})}})}}));
    s.insert("rules", rules);
    ASSERT_NO_FATAL_FAILURE(startConsole(s));
    gui_defModRule_AvailWiz_c* w = open("old");
    ASSERT_NE(w, nullptr);
    gui_defModRule_AvailWiz_LivePg_c* live = w->LivePage();
    live->SetMonitoring(false);
    EXPECT_EQ(line(w->ErrorLine()), "");
    EXPECT_TRUE(waitFor([] { return summary("old").flag == 0; }));
    EXPECT_TRUE(waitFor([&] {
        return w->FieldText(QStringLiteral("FID_TOGGLE_MON_BUT_RULEWIZ")) ==
               QLatin1String("Enable Monitoring");
    }));
    live->SetMonitoring(false);
    EXPECT_EQ(line(w->ErrorLine()), "ERROR: Resource Group monitoring is already disabled.");
    command(w, GUI_WIZ_LIVE_TOGGLE_MON);
    EXPECT_TRUE(waitFor([] { return summary("old").flag == 1; }));

    gui_defModRule_AvailWiz_c* p = open("plain");
    ASSERT_NE(p, nullptr);
    auto* trace = qobject_cast<QAbstractButton*>(p->FindField(QStringLiteral("FID_TRACECHK_RULEWIZ_LIVEPG")));
    ASSERT_NE(trace, nullptr);
    for (bool on : {true, false}) {
        trace->setChecked(on); // as the operator clicked it
        p->LivePage()->SetTracing(on);
        EXPECT_EQ(line(p->ErrorLine()), std::string("ERROR: Can not ") + (on ? "enable" : "disable") +
                                            " tracing, rule variable \"zr_Trace\" is not defined.");
        EXPECT_EQ(trace->isChecked(), !on); // put back
    }
    EXPECT_TRUE(simAttrs(3, "plain").empty());

    // A group not saved yet.
    gui_defModRule_AvailWiz_c* fresh = gui_defModRule_AvailWiz_c::ExternalOpen();
    fresh->LivePage()->SetMonitoring(false);
    EXPECT_EQ(line(fresh->ErrorLine()),
              "ERROR: Resource Group must be saved before monitoring can be disabled.");
    fresh->LivePage()->SetTracing(false);
    EXPECT_EQ(line(fresh->ErrorLine()), "ERROR: Can not change tracing, rule must be saved first.");
}

// The console's wait for a rule it disabled: a pushed notice or a poll of the agent ends it;
// otherwise it times out, the event loop running throughout.
TEST(RuleDisabledWait, EndsOnTheRulesNoticeOrPollAndTimesOutOtherwise) {
    consoletest::app();
    using namespace std::chrono_literals;
    auto notice = [](const char* name, bool enabled) {
        rum_ruleSummary s{};
        snprintf(s.rule.name, sizeof s.rule.name, "%s", name);
        s.ruleType = RUM_RULE_AVAIL;
        s.stateFlags = enabled ? 1 : 0;
        ASSERT_EQ(rum_ruleIsEnabled(s.stateFlags), enabled);
        gui_g_centralDataChangeNotifier.RuleRTStatus_Changed(&s);
    };
    {
        // Already disabled: no wait.
        gui_ruleDisabledWait_c wait("g", [] { return false; });
        EXPECT_TRUE(wait.Run(60s, 1h));
        EXPECT_EQ(wait.Polls(), 1);
    }
    {
        // The agent is never asked again; another rule's notice and the rule's own while enabled
        // change nothing, the rule's disabled state ends the wait.
        QObject scope;
        int pushed = 0;
        gui_ruleDisabledWait_c wait("g", [] { return true; });
        QTimer::singleShot(0, &scope, [&] {
            notice("other", false);
            notice("g", true);
            pushed = 2;
            QTimer::singleShot(0, &scope, [&] {
                notice("g", false);
                pushed = 3;
            });
        });
        EXPECT_TRUE(wait.Run(60s, 1h));
        EXPECT_EQ(pushed, 3);
        EXPECT_EQ(wait.Polls(), 1);
    }
    {
        // No notice comes: the poll sees it disabled.
        int asked = 0;
        gui_ruleDisabledWait_c wait("g", [&] { return ++asked < 4; });
        EXPECT_TRUE(wait.Run(60s, 10ms));
        EXPECT_EQ(asked, 4);
    }
    {
        // Never disabled: the time-out.
        QObject scope;
        bool ticked = false;
        QTimer::singleShot(0, &scope, [&] { ticked = true; });
        gui_ruleDisabledWait_c wait("g", [] { return true; });
        EXPECT_FALSE(wait.Run(300ms, 20ms));
        EXPECT_TRUE(ticked);
        EXPECT_GT(wait.Polls(), 1);
    }
}

TEST_F(Wizard, UnreadableDescriptorsAreNotOpened) {
    QJsonObject s = scenario();
    QJsonArray rules = s.value("rules").toArray();
    rules.append(obj({{"name", "bad"},
                      {"type", 2},
                      {"folder", "Availability Rules"},
                      {"flags", 0},
                      {"state", 4},
                      {"text", "# BEGIN_HEADER\n# VERSION:   NUMBER= 3\n# VALID_NODES: TYPE= SOME\n"}}));
    rules.append(obj({{"name", "older"},
                      {"type", 2},
                      {"folder", "Availability Rules"},
                      {"flags", 0},
                      {"state", 4},
                      {"text", "# BEGIN_HEADER\n# VERSION:   NUMBER= 1\n# END_HEADER\n"}}));
    s.insert("rules", rules);
    ASSERT_NO_FATAL_FAILURE(startConsole(s));
    EXPECT_EQ(gui_defModRule_AvailWiz_c::ExternalOpen("bad", false, mainConsoleP->ErrorLine()), nullptr);
    ASSERT_FALSE(answers.asked.empty());
    EXPECT_EQ(answers.asked.back().title.toStdString(), "Availability Read Error");
    EXPECT_EQ(answers.asked.back().text.toStdString(),
              "This Resource Group can not be opened,\nits definition contains a syntax error at line 3.");
    EXPECT_EQ(gui_defModRule_AvailWiz_c::ExternalOpen("older", false, mainConsoleP->ErrorLine()), nullptr);
    EXPECT_EQ(answers.asked.back().text.toStdString(),
              "This Resource Group can not be opened because its\n"
              "format is obsolete (compatibility between beta releases\n"
              "is not guaranteed). Version 1 was seen, but version 3\n"
              "was expected. Please delete rule then recreate it.");
    EXPECT_EQ(gui_defModRule_AvailWiz_c::OpenCount(), 0);
}

} // namespace

// What the group windows read from the agent on a domain of many groups: the editor reads its
// group's rule (and, on its live page, the objects its group names), the relocation preview the
// objects of its group, and a reconnection re-reads each list once for all open windows. Measured
// with the client library's traffic counters against zrsimd.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <string>

#include "apm_records.h"
#include "cam_records.h"
#include "gui_availWiz.h"
#include "gui_availWiz_codes.h"
#include "gui_connect.h"
#include "gui_eventLogConsole.h"
#include "gui_group_save.h"
#include "gui_liveIPAddrConsole.h"
#include "gui_procConsole.h"
#include "gui_relocationPreview.h"
#include "gui_zem_mappings.h"
#include "ipm_records.h"
#include "mm.h"
#include "nm_records.h"
#include "nodes_fixture.h"
#include "rm.h"
#include "sam.h"
#include "tk_wm.h"
#include "upm_transport.h"

namespace {

using consoletest::deliver;
using consoletest::waitFor;
using nodestest::node;
using nodestest::obj;

constexpr int kGroups = 3000;

QString groupName(int i) {
    return QStringLiteral("rg%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Three nodes and kGroups groups, each with a process of its own (all in one class) and an address
// of its own, on-line on its first preferred node: the shape of a large generated domain.
QJsonObject bigScenario() {
    QJsonObject s;
    s.insert("domain", "rtest");
    s.insert("nodes", QJsonArray{node("n1", 1, 0, 2), node("n2", 2, 0, 2), node("n3", 3, 0, 2)});
    s.insert(
        "users",
        QJsonArray{obj({{"name", QString::fromLocal8Bit(rc_GetUserName())}, {"node", "*"}, {"rights", 15}})});
    s.insert("classes", QJsonArray{obj({{"name", "gen"}, {"folder", "main"}})});
    s.insert("aliases", QJsonArray{obj({{"name", "dbhost"}, {"state", 4}})});
    QJsonArray procs, configs, ips, rules;
    const char* nodes[] = {"n1", "n2", "n3"};
    for (int i = 0; i < kGroups; i++) {
        const QString g = groupName(i);
        const QString home = QString::fromLatin1(nodes[i % 3]);
        const QString proc = g + QStringLiteral("_p1");
        const QString addr = QStringLiteral("172.16.%1.%2").arg(i / 250).arg(i % 250 + 1);
        procs.append(obj({{"class", "gen"},
                          {"name", proc},
                          {"type", 0},
                          {"state", 3},
                          {"node", home},
                          {"config", "default"}}));
        configs.append(obj({{"class", "gen"}, {"proc", proc}, {"name", "default"}, {"start", "/bin/true"}}));
        ips.append(obj({{"name", g + QStringLiteral("_ip1")},
                        {"addr", addr},
                        {"state", 2},
                        {"node", home},
                        {"iface", "eth0"},
                        {"targets", QJsonArray{QJsonArray{"n1", "eth0"}, QJsonArray{"n2", "eth0"},
                                               QJsonArray{"n3", "eth0"}}}}));
        QJsonArray startup;
        startup.append(QJsonArray{"IP", addr});
        startup.append(QJsonArray{"PROCESS", "gen", proc});
        if (i == 0) startup.append(QJsonArray{"NODE_ALIAS", "dbhost"});
        rules.append(obj({{"name", g},
                          {"type", 2},
                          {"folder", "Availability Rules"},
                          {"flags", 1},
                          {"state", 2},
                          {"node", home},
                          {"monitoring", 1},
                          {"triggers", QJsonArray{g + QStringLiteral("_NodeState")}},
                          {"plan", obj({{"nodes", QJsonArray{home, QString::fromLatin1(nodes[(i + 1) % 3])}},
                                        {"startup", startup}})}}));
    }
    s.insert("procs", procs);
    s.insert("configs", configs);
    s.insert("ips", ips);
    s.insert("rules", rules);
    return s;
}

bool enabled(tk_Window* w, const char* field) {
    QObject* o = w->FindField(QString::fromLatin1(field));
    if (auto* a = qobject_cast<QAction*>(o)) return a->isEnabled();
    if (auto* x = qobject_cast<QWidget*>(o)) return x->isEnabled();
    ADD_FAILURE() << field << " is not a field";
    return false;
}

// Requests of one kind since the counters were last reset.
uint64_t requests(int32_t component, int32_t request) {
    return UPM_requestTrafficFor(component, request).requests;
}

class GroupReads : public nodestest::Console {
protected:
    void TearDown() override {
        consoletest::closeWindowsBut({mainConsoleP, gui_event_log_windowP});
        nodestest::Console::TearDown();
    }

    // What one whole list of every process (the class's) and every address weighs on the wire.
    void weighLists() {
        UPM_resetTraffic();
        rc_procClassID cls{};
        snprintf(cls.name, sizeof cls.name, "gen");
        { gui_ZEM_procSummaryListforClass procs(&cls); }
        { gui_ZEM_ipSummaryList ips; }
        { gui_ZEM_ruleSummaryList rules(1); }
        procListBytes_ = UPM_requestTrafficFor(ZR_COMP_APM, APM_REQ_LIST_PROCS).replyBytes;
        ipListBytes_ = UPM_requestTrafficFor(ZR_COMP_IPM, IPM_REQ_LIST_IPS).replyBytes;
        ruleListBytes_ = UPM_requestTrafficFor(ZR_COMP_RUM, RUM_REQ_LIST_RULES).replyBytes;
        ASSERT_GT(procListBytes_, uint64_t(kGroups) * 200);
        ASSERT_GT(ipListBytes_, uint64_t(kGroups) * 100);
        ASSERT_GT(ruleListBytes_, uint64_t(kGroups) * 150);
    }

    static void report(const char* what) {
        printf("%s: %llu bytes read, %llu requests\n", what, (unsigned long long)UPM_bytesReadFromAgent(),
               (unsigned long long)UPM_requestsSent());
    }

    uint64_t procListBytes_ = 0, ipListBytes_ = 0, ruleListBytes_ = 0;
};

// ---------------------------------------------------------------------------------------------

TEST_F(GroupReads, EditorReadsItsGroupNotTheDomain) {
    ASSERT_NO_FATAL_FAILURE(startConsole(bigScenario()));
    ASSERT_NO_FATAL_FAILURE(weighLists());

    UPM_resetTraffic();
    gui_defModRule_AvailWiz_c* w =
        gui_defModRule_AvailWiz_c::ExternalOpen("rg00042", false, mainConsoleP->ErrorLine());
    ASSERT_NE(w, nullptr);
    deliver();
    report("editor open");
    EXPECT_EQ(requests(ZR_COMP_APM, APM_REQ_LIST_PROCS), 0u);
    EXPECT_EQ(requests(ZR_COMP_IPM, IPM_REQ_LIST_IPS), 0u);
    EXPECT_EQ(requests(ZR_COMP_RUM, RUM_REQ_LIST_RULES), 0u);
    EXPECT_LT(UPM_bytesReadFromAgent(), procListBytes_ / 10);
    // What the page shows is the group's: its sequence, and the menu that follows its state.
    EXPECT_EQ(w->EditPage()->StartList()->Count(), 2);
    EXPECT_TRUE(enabled(w, "ACT_DISABLE_RULEWIZ"));
    EXPECT_FALSE(enabled(w, "ACT_ENABLE_RULEWIZ"));

    // The live page reads the live state of the objects its group names, one by one.
    UPM_resetTraffic();
    w->ShowWindow(w->LivePage());
    deliver();
    report("live page");
    EXPECT_EQ(requests(ZR_COMP_APM, APM_REQ_LIST_PROCS), 0u);
    EXPECT_EQ(requests(ZR_COMP_IPM, IPM_REQ_LIST_IPS), 0u);
    EXPECT_EQ(requests(ZR_COMP_RUM, RUM_REQ_LIST_RULES), 0u);
    EXPECT_LT(UPM_bytesReadFromAgent(), procListBytes_ / 10);
    std::vector<std::string> objs = rows(w->LivePage()->ObjectList());
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_NE(objs[0].find("172.16.0.43"), std::string::npos);
    EXPECT_NE(objs[0].find("Assigned"), std::string::npos) << objs[0];
    EXPECT_NE(objs[1].find("rg00042_p1"), std::string::npos);
    EXPECT_NE(objs[1].find("Running"), std::string::npos) << objs[1];
    EXPECT_EQ(w->FieldText(QStringLiteral("FID_RG_STATE_BUTTON_RULEWIZ")).toStdString(), "Online on n1");

    // An alias of the group is read by its name.
    UPM_resetTraffic();
    gui_defModRule_AvailWiz_c* first =
        gui_defModRule_AvailWiz_c::ExternalOpen("rg00000", true, mainConsoleP->ErrorLine());
    ASSERT_NE(first, nullptr);
    deliver();
    EXPECT_EQ(requests(ZR_COMP_CAM, CAM_REQ_LIST_NODE_ALIASES), 0u);
    objs = rows(first->LivePage()->ObjectList());
    ASSERT_EQ(objs.size(), 3u);
    EXPECT_NE(objs[2].find("dbhost"), std::string::npos);
    EXPECT_NE(objs[2].find("Unassigned"), std::string::npos) << objs[2];

    // An object box reads its list when it opens.
    UPM_resetTraffic();
    ASSERT_TRUE(w->EditPage()->StartCombo()->SetSelectedButton(int(ARD_OBJECT_PROCESS)));
    w->EditPage()->AddObject(gui_ARDSeq_Startup);
    ASSERT_NE(w->EditPage()->ObjectBox(), nullptr);
    EXPECT_EQ(requests(ZR_COMP_APM, APM_REQ_LIST_PROCS), 1u);
    EXPECT_EQ(w->EditPage()->ObjectBox()->Combo()->Count(), kGroups);
}

// The group's state changes while its editor is open: the menu and the live page follow the
// notices without reading the rule list again.
TEST_F(GroupReads, EditorFollowsItsGroupsState) {
    ASSERT_NO_FATAL_FAILURE(startConsole(bigScenario()));
    gui_defModRule_AvailWiz_c* w =
        gui_defModRule_AvailWiz_c::ExternalOpen("rg00007", true, mainConsoleP->ErrorLine());
    ASSERT_NE(w, nullptr);
    deliver();
    UPM_resetTraffic();
    rum_ruleID id{};
    snprintf(id.name, sizeof id.name, "rg00007");
    zemError err;
    ASSERT_EQ(rum_TakeGroupOffline(&id, &err), 0);
    ASSERT_TRUE(waitFor([&] {
        return w->FieldText(QStringLiteral("FID_RG_STATE_BUTTON_RULEWIZ")) == QStringLiteral("Offline");
    }));
    ASSERT_EQ(rum_DeactivateRule(&id, &err), 0);
    ASSERT_TRUE(waitFor([&] { return enabled(w, "ACT_ENABLE_RULEWIZ"); }));
    EXPECT_FALSE(enabled(w, "ACT_DISABLE_RULEWIZ"));
    EXPECT_EQ(w->FieldText(QStringLiteral("FID_RG_STATE_BUTTON_RULEWIZ")).toStdString(), "Disabled");
    // A second window on another group learns the new state from what the console keeps.
    gui_defModRule_AvailWiz_c* other =
        gui_defModRule_AvailWiz_c::ExternalOpen("rg00008", true, mainConsoleP->ErrorLine());
    ASSERT_NE(other, nullptr);
    deliver();
    EXPECT_EQ(other->FieldText(QStringLiteral("FID_RG_STATE_BUTTON_RULEWIZ")).toStdString(), "Online on n3");
    EXPECT_EQ(requests(ZR_COMP_RUM, RUM_REQ_LIST_RULES), 0u);
}

// A save from an editor whose object boxes were never opened writes what it always wrote: the
// group's descriptor and its generated triggers.
TEST_F(GroupReads, SaveWithoutOpeningABox) {
    ASSERT_NO_FATAL_FAILURE(startConsole(bigScenario()));
    // A group saved as the console saves one (its triggers defined), disabled.
    GUI_GroupModel g;
    g.validNodes = {"n2", "n3"};
    gui_ARDObject ip = GUI_GroupNewObject(ARD_OBJECT_IP);
    snprintf(ip.u.ip.address, sizeof ip.u.ip.address, "172.16.0.12");
    GUI_GroupAddStartupObject(&g, ip);
    gui_ARDObject proc = GUI_GroupNewObject(ARD_OBJECT_PROCESS);
    snprintf(proc.u.proc.className, sizeof proc.u.proc.className, "gen");
    snprintf(proc.u.proc.procName, sizeof proc.u.proc.procName, "rg00011_p1");
    GUI_GroupAddStartupObject(&g, proc);
    {
        struct Host : GUI_GroupDirectHost {
            GUI_SaveAnswer Ask(const char*, const std::string&, bool) override { return GUI_SaveAnswer::Yes; }
            void Info(const std::string&) override {}
            void ShowFailure(const zemError& err) override { ADD_FAILURE() << err.entries[0].text; }
        } host;
        GUI_GroupSaveRequest req;
        req.name = "fresh";
        req.group = g;
        ASSERT_TRUE(GUI_GroupSaveSequence(&host).Save(req));
    }
    gui_g_centralDataChangeNotifier.DomainRuleList_Changed(); // as the console announces a save

    UPM_resetTraffic();
    gui_defModRule_AvailWiz_c* w =
        gui_defModRule_AvailWiz_c::ExternalOpen("fresh", false, mainConsoleP->ErrorLine());
    ASSERT_NE(w, nullptr);
    GUI_GroupModel changed = w->EditPage()->Model();
    changed.failback = true;
    changed.validNodes.push_back("n1");
    w->EditPage()->Fill(changed);
    answers.answers.push_back(tk_Answer::Yes); // "Save Rule ... to domain?"
    command(w, GUI_WIZ_SAVE);
    ASSERT_TRUE(waitFor([&] { return !w->EditPage()->DataHasChanged(); }))
        << w->ErrorLine()->Text().toStdString();
    EXPECT_EQ(requests(ZR_COMP_APM, APM_REQ_LIST_PROCS), 0u);
    EXPECT_EQ(requests(ZR_COMP_IPM, IPM_REQ_LIST_IPS), 0u);

    rum_ruleID id{};
    snprintf(id.name, sizeof id.name, "fresh");
    zemError err;
    rum_ruleDef* def = nullptr;
    ASSERT_EQ(rum_GetRuleDef(&id, &def, &err), 0);
    EXPECT_EQ(std::string(def->ruleText), GUI_GroupWriteDescriptor(changed));
    std::vector<std::string> triggers;
    for (int i = 0; i < def->triggers.count; i++)
        triggers.emplace_back(def->triggers.monitors[i].name);
    rc_free(def);
    std::vector<std::string> want;
    for (const GUI_GroupTrigger& t : GUI_GroupTriggers("fresh", changed))
        want.push_back(t.id);
    std::sort(triggers.begin(), triggers.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(triggers, want);
    // The node-state trigger's scope follows the new node list.
    rc_monitorID m{};
    snprintf(m.name, sizeof m.name, "%s", GUI_GetAvailRule_NodeStateTriggerID("fresh"));
    sam_monitorDef* trig = nullptr;
    ASSERT_EQ(sam_GetMonitorDef(&m, &trig, &err), 0);
    ASSERT_EQ(trig->scope.count, 3);
    rc_free(trig);
}

TEST_F(GroupReads, PreviewReadsTheObjectsOfItsGroup) {
    ASSERT_NO_FATAL_FAILURE(startConsole(bigScenario()));
    ASSERT_NO_FATAL_FAILURE(weighLists());
    UPM_resetTraffic();
    gui_relocationPreview_c* p = gui_relocationPreview_c::Open("rg00042", GUI_PreviewOp::Move, "n2");
    ASSERT_NE(p, nullptr);
    deliver();
    report("preview");
    EXPECT_EQ(requests(ZR_COMP_IPM, IPM_REQ_LIST_IPS), 0u);
    EXPECT_EQ(requests(ZR_COMP_APM, APM_REQ_LIST_PROCS), 0u);
    EXPECT_EQ(requests(ZR_COMP_RUM, RUM_REQ_LIST_RULES), 0u);
    EXPECT_LT(UPM_bytesReadFromAgent(), ipListBytes_ / 10);
    const std::string text = p->FieldText(QStringLiteral("FID_TEXT_PREVIEW")).toStdString();
    EXPECT_NE(text.find("Move Resource Group \"rg00042\" to \"n2\""), std::string::npos) << text;
    EXPECT_NE(text.find("Now: Online on \"n1\""), std::string::npos) << text;
    EXPECT_NE(text.find("172.16.0.43"), std::string::npos) << text;
    EXPECT_NE(text.find("gen/rg00042_p1"), std::string::npos) << text;
    EXPECT_NE(text.find("Result: nothing blocks."), std::string::npos) << text;
}

// After a dropped connection every open window is rebuilt, and each list is read once for all of
// them.
TEST_F(GroupReads, ReconnectionReadsEachListOnce) {
    ASSERT_NO_FATAL_FAILURE(startConsole(bigScenario()));
    std::vector<gui_defModRule_AvailWiz_c*> editors;
    for (int i : {1, 2, 3, 4})
        editors.push_back(gui_defModRule_AvailWiz_c::ExternalOpen(groupName(i).toLatin1().constData(),
                                                                  i % 2 == 0, mainConsoleP->ErrorLine()));
    for (auto* e : editors)
        ASSERT_NE(e, nullptr);
    ASSERT_NE(gui_liveProcConsole_c::ExternalOpen(), nullptr);
    ASSERT_NE(gui_liveIPAddrConsole_c::ExternalOpen(), nullptr);
    ASSERT_NE(gui_relocationPreview_c::Open("rg00005", GUI_PreviewOp::Online, ""), nullptr);
    deliver();

    UPM_resetTraffic();
    const std::string before = connect_currentConnectedNodeName;
    sim.ctl(QStringLiteral("drop"));
    ASSERT_TRUE(waitFor([&] {
        // The long lists go out one after the other once the windows have read the rest.
        return UPM_isProxyConnected() && !gui_domainConnection_c::Instance().Disconnected() &&
               requests(ZR_COMP_RUM, RUM_REQ_LIST_RULES) > 0 && UPM_awaitedCount() == 0;
    }));
    deliver();
    report("reconnection");
    EXPECT_EQ(requests(ZR_COMP_RUM, RUM_REQ_LIST_RULES), 1u);
    EXPECT_EQ(requests(ZR_COMP_APM, APM_REQ_LIST_PROCS), 1u);
    EXPECT_EQ(requests(ZR_COMP_IPM, IPM_REQ_LIST_IPS), 1u);
    EXPECT_EQ(requests(ZR_COMP_NM, NM_REQ_LIST_NODES), 1u);
    // The windows show the domain as it is.
    EXPECT_EQ(editors[1]->FieldText(QStringLiteral("FID_RG_STATE_BUTTON_RULEWIZ")).toStdString(),
              "Online on n3");
    EXPECT_EQ(rows(editors[1]->LivePage()->ObjectList()).size(), 2u);
}

// The main window's filters show the groups the console keeps, current with the notices: a filter
// change reads nothing from the agent.
TEST_F(GroupReads, MainWindowFilterChangeReadsNothing) {
    ASSERT_NO_FATAL_FAILURE(startConsole(bigScenario()));
    UIConv_dynVtList_c* list = mainConsoleP->GroupList();
    ASSERT_EQ(list->Count(), kGroups);
    auto click = [](const char* radio) {
        auto* b = qobject_cast<QAbstractButton*>(mainConsoleP->FindField(QString::fromLatin1(radio)));
        ASSERT_NE(b, nullptr) << radio;
        b->click();
        deliver();
        ASSERT_TRUE(waitFor([] { return !mainConsoleP->Filling(); }));
    };
    // One group goes off-line after the read: the filters know it from its notice.
    rum_ruleID id{};
    snprintf(id.name, sizeof id.name, "rg00007");
    zemError err;
    ASSERT_EQ(rum_TakeGroupOffline(&id, &err), 0);
    ASSERT_TRUE(waitFor([&] {
        rum_ruleSummary now{};
        return GUI_ZEM_GetRuleSummary(1, &id, &now) && !GUI_GroupStateIsOnline(now.resourceState);
    }));
    UPM_resetTraffic();
    ASSERT_NO_FATAL_FAILURE(click("RADIO_ONLINE_RG"));
    EXPECT_EQ(list->Count(), kGroups - 1);
    EXPECT_EQ(list->FindButtonByKey(QStringLiteral("rg00007")), nullptr);
    ASSERT_NO_FATAL_FAILURE(click("RADIO_NOTONLINE_RG"));
    EXPECT_EQ(list->Count(), 1);
    EXPECT_NE(list->FindButtonByKey(QStringLiteral("rg00007")), nullptr);
    ASSERT_NO_FATAL_FAILURE(click("RADIO_ALL_RG"));
    EXPECT_EQ(list->Count(), kGroups);
    EXPECT_EQ(requests(ZR_COMP_RUM, RUM_REQ_LIST_RULES), 0u);
    EXPECT_LT(UPM_bytesReadFromAgent(), uint64_t(kGroups) * 10);
}

} // namespace

// The console against zrsimd: the first connection, groups brought on-line and taken off-line from
// the main window with their rows following the pushed messages, filters, deletion, the agent's
// loss and the reconnection to the next proxy, special errors, events in the event log.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QRadioButton>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "gui_connect.h"
#include "gui_eventLogConsole.h"
#include "gui_rgConsole.h"
#include "gui_uiconv_rows.h"
#include "rc_env.h"
#include "sim_harness.h"

namespace {

using consoletest::deliver;
using consoletest::waitFor;

QJsonObject obj(std::initializer_list<std::pair<const char*, QJsonValue>> f) {
    QJsonObject o;
    for (const auto& [k, v] : f)
        o.insert(QLatin1String(k), v);
    return o;
}

// An array of arrays (QJsonArray{QJsonArray{...}} is read as a copy by some compilers).
QJsonArray lists(std::initializer_list<QJsonArray> items) {
    QJsonArray a;
    for (const QJsonArray& i : items)
        a.append(i);
    return a;
}

// Three nodes; "web" off-line, "db" on-line on n2, an XR+ group and a custom rule (never listed).
QJsonObject scenario(int32_t userRights) {
    QJsonObject s;
    s.insert("domain", "itest");
    s.insert("nodes",
             QJsonArray{obj({{"name", "n1"}, {"index", 1}, {"type", 0}, {"state", 2}, {"os", "Linux"}}),
                        obj({{"name", "n2"}, {"index", 2}, {"type", 0}, {"state", 2}, {"os", "Linux"}}),
                        obj({{"name", "n3"}, {"index", 3}, {"type", 1}, {"state", 2}, {"os", "Linux"}})});
    s.insert("users", QJsonArray{obj({{"name", QString::fromLocal8Bit(rc_GetUserName())},
                                      {"node", "*"},
                                      {"rights", userRights}})});
    s.insert("classes", QJsonArray{obj({{"name", "web"}, {"folder", "main"}})});
    s.insert("procs", QJsonArray{obj({{"class", "web"}, {"name", "httpd"}, {"state", 2}}),
                                 obj({{"class", "web"}, {"name", "dbd"}, {"state", 3}, {"node", "n2"}})});
    QJsonObject webPlan =
        obj({{"nodes", QJsonArray{"n1", "n2", "n3"}}, {"startup", lists({{"PROCESS", "web", "httpd"}})}});
    QJsonObject dbPlan =
        obj({{"nodes", QJsonArray{"n2", "n1", "n3"}}, {"startup", lists({{"PROCESS", "web", "dbd"}})}});
    s.insert("attrs",
             QJsonArray{obj({{"okind", 3}, {"id", "web"}, {"entries", lists({{"zr_Trace", "on"}})}})});
    s.insert(
        "rules",
        QJsonArray{
            obj({{"name", "web"},
                 {"type", 2},
                 {"folder", "Availability Rules"},
                 {"flags", 1},
                 {"state", 4},
                 {"monitoring", 1},
                 {"plan", webPlan}}),
            obj({{"name", "db"},
                 {"type", 2},
                 {"folder", "Availability Rules"},
                 {"flags", 1},
                 {"state", 2},
                 {"node", "n2"},
                 {"monitoring", 1},
                 {"plan", dbPlan}}),
            obj({{"name", "xr"}, {"type", 3}, {"folder", "Availability Rules"}, {"flags", 0}, {"state", 4}}),
            obj({{"name", "cr"}, {"type", 1}, {"folder", "main"}, {"flags", 1}, {"state", 0}})});
    return s;
}

class Domain : public ::testing::Test {
protected:
    void SetUp() override { consoletest::app(); }
    void TearDown() override {
        GUI_ShutDown();
        tk_SetResponder(previous_);
        sim.stop();
    }

    // Starts the simulator and a console connected to it through n1, n2, n3 in that order.
    // duringStartUp runs from the event loop while start-up waits (the agent's readiness).
    void startConsole(int32_t rights = 15, std::function<void()> duringStartUp = {},
                      const char* waitFor = nullptr) {
        sim.start(scenario(rights));
        if (waitFor) {
            ASSERT_EQ(sim.ctl(QStringLiteral("wait n1 %1").arg(QLatin1String(waitFor))).rfind("OK", 0), 0u);
        }
        if (duringStartUp) QTimer::singleShot(300, duringStartUp);
        for (const char* v : {"ZR_DIR", "ZR_DOMAIN", "ZR_CONSOLE_DIR"})
            unsetenv(v);
        GUI_ResetStartupSettings();
        GUI_ResetConnectState();
        gui_splash_hold_ms = 0;
        previous_ = tk_SetResponder(&answers);
        setenv("ZR_DIR", (sim.dir() + "/").toLocal8Bit().constData(), 1);
        setenv("ZR_CONSOLE_DIR", (sim.dir() + "/").toLocal8Bit().constData(), 1);
        QFile::copy(QStringLiteral(ZR_TEST_BUNDLE), sim.dir() + QStringLiteral("/zrconsole.znc"));
        args_ = {"zrconsole",
                 "-domain",
                 "itest",
                 "-connect",
                 "n1:127.0.0.1,n2:127.0.0.2,n3:127.0.0.3",
                 "-port",
                 std::to_string(sim.port()),
                 "-timeout",
                 "2000"};
        std::vector<char*> argv;
        for (auto& a : args_)
            argv.push_back(a.data());
        int status = -1;
        ASSERT_TRUE(GUI_StartUp(int(argv.size()), argv.data(), &status))
            << (answers.asked.empty() ? std::string("no message") : answers.asked.back().text.toStdString());
        ASSERT_NE(mainConsoleP, nullptr);
    }

    UIConv_dynVtList_c* list() { return mainConsoleP->GroupList(); }
    std::vector<std::string> rowKeys() {
        std::vector<std::string> keys;
        for (int i = 0; i < list()->Count(); i++)
            keys.push_back(list()->At(i)->Key().toStdString());
        return keys;
    }
    std::string rowText(const char* key) {
        tk_ListRow* r = list()->FindByKey(QString::fromLatin1(key));
        return r ? r->Text().toStdString() : "<no row>";
    }
    std::string state(const char* key) { return rowText(key).substr(16, 15); }
    void select(const char* key) {
        auto* row = list()->FindButtonByKey(QString::fromLatin1(key));
        ASSERT_NE(row, nullptr) << key;
        list()->SetSelectedButton(row, true);
    }
    void command(int code) {
        mainConsoleP->Post(code);
        deliver();
    }
    std::string messageLine() { return mainConsoleP->ErrorLine()->Text().toStdString(); }
    void clickRadio(const char* name) {
        auto* b = qobject_cast<QRadioButton*>(mainConsoleP->FindField(QString::fromLatin1(name)));
        ASSERT_NE(b, nullptr) << name;
        b->click();
        deliver();
    }

    simtest::SimProcess sim;
    tk_ScriptedResponder answers;

private:
    std::vector<std::string> args_;
    tk_Responder* previous_ = nullptr;
};

TEST_F(Domain, FirstConnectionListsTheGroups) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_STREQ(connect_currentConnectedNodeName, "n1:127.0.0.1");
    EXPECT_EQ(gui_splashBox_c::Instance(), nullptr);
    EXPECT_TRUE(UPM_isProxyConnected());
    // Groups only (not the custom rule), in text order.
    EXPECT_EQ(rowKeys(), (std::vector<std::string>{"db", "web", "xr"}));
    EXPECT_EQ(state("db"), "Online         ");
    EXPECT_EQ(rowText("xr").substr(32, 5), " XR+ ");
    auto* combo =
        qobject_cast<QComboBox*>(mainConsoleP->FindField(QStringLiteral("FID_NODE_COMBO_RG_CONSOLE")));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("All Nodes"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("n2"));
    EXPECT_TRUE(waitFor([&] { return mainConsoleP->Title().endsWith(QStringLiteral("Domain: itest")); }));
}

TEST_F(Domain, GroupOnlineAndOfflineRowsFollowThePushedStates) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    select("web");
    command(26003);
    EXPECT_EQ(messageLine(), "");
    ASSERT_TRUE(waitFor([&] { return state("web") == "Online         "; })) << rowText("web");
    EXPECT_EQ(rowText("web").find("<Never Started>"), std::string::npos); // a start time now

    // On-line filter: both on-line groups.
    clickRadio("RADIO_ONLINE_RG");
    EXPECT_EQ(rowKeys(), (std::vector<std::string>{"db", "web"}));

    // "No" sends nothing.
    select("web");
    answers.answers = {tk_Answer::No};
    command(26004);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].title, QStringLiteral("Confirm Resouce Group Shutdown"));
    EXPECT_EQ(answers.asked[0].text, QStringLiteral("Are you sure you want to take the group off-line?\n"));
    waitFor([] { return false; }, 300);
    EXPECT_EQ(state("web"), "Online         ");

    // "Yes": the row leaves the on-line list once the group is off-line, and shows so in "all".
    answers.answers = {tk_Answer::Yes};
    command(26004);
    ASSERT_TRUE(waitFor([&] { return rowKeys() == std::vector<std::string>{"db"}; }));
    clickRadio("RADIO_ALL_RG");
    EXPECT_EQ(state("web"), "Offline        ");
    clickRadio("RADIO_NOTONLINE_RG");
    EXPECT_EQ(rowKeys(), (std::vector<std::string>{"web", "xr"}));
}

TEST_F(Domain, CommandsThatAreRefused) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    struct Case {
        const char* select;
        int code;
        const char* message;
    } cases[] = {
        {nullptr, 26003, "ERROR: Resource Group to bring on-line must be selected."},
        {nullptr, 26004, "ERROR: Resource Group to take off-line must be selected."},
        {nullptr, 26005, "ERROR: Resource Group to monitor must be selected."},
        {nullptr, 26006, "ERROR: Resource Group to stop monitoring must be selected."},
        {nullptr, 26002, "ERROR: Rule to delete must be selected in list."},
        {"xr", 26003, "ERROR: This operation is not supported on XR+ Service Groups"},
        {"xr", 26005, "ERROR: This operation is not supported on XR+ Service Groups"},
        {"db", 26002, "ERROR: Cannot Delete Resource Group unless is is offline or Failed"},
        {"db", 26003, "ERROR: Group is already online."},
        {"db", 26005, "ERROR: Resource Group monitoring is already enabled."},
    };
    for (const Case& c : cases) {
        if (c.select)
            select(c.select);
        else
            list()->ClearSelectedButton();
        command(c.code);
        EXPECT_EQ(messageLine(), c.message) << c.code;
    }
    EXPECT_TRUE(answers.asked.empty()); // a refused deletion asks nothing
}

TEST_F(Domain, DeleteAnOfflineGroup) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    select("web");
    answers.answers = {tk_Answer::No};
    command(26002);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].title, QStringLiteral("Confirmation of Deleting Resource Group"));
    EXPECT_EQ(answers.asked[0].text,
              QStringLiteral("Are you sure you want to delete Resource Group \"web\"?"));
    EXPECT_EQ(messageLine(), "INFO: Resource Group \"web\" was not deleted.");
    EXPECT_EQ(rowKeys(), (std::vector<std::string>{"db", "web", "xr"}));

    answers.answers = {tk_Answer::Yes};
    command(26002);
    EXPECT_EQ(rowKeys(), (std::vector<std::string>{"db", "xr"}));
    command(20020); // a fresh list from the agent
    EXPECT_EQ(rowKeys(), (std::vector<std::string>{"db", "xr"}));
}

TEST_F(Domain, NodeFilter) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    auto* combo =
        qobject_cast<QComboBox*>(mainConsoleP->FindField(QStringLiteral("FID_NODE_COMBO_RG_CONSOLE")));
    ASSERT_NE(combo, nullptr);
    const int n2 = combo->findText(QStringLiteral("n2"));
    combo->setCurrentIndex(n2);
    emit combo->activated(n2); // as the user's choice
    deliver();
    EXPECT_EQ(rowKeys(), (std::vector<std::string>{"db"}));
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    deliver();
    EXPECT_EQ(rowKeys().size(), 3u);
}

TEST_F(Domain, LostAgentReconnectsToTheNextProxyThenAsks) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    command(20022); // the view setup window follows the agent in use
    gui_viewSetupBox_c* setup = gui_viewSetupBox_c::Instance();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->FieldText(QStringLiteral("FIELD_15")), QStringLiteral("ZR_DIR"));
    EXPECT_EQ(setup->FieldText(QStringLiteral("FID_SETUP_DYNLABEL_DOMAIN")), QStringLiteral("itest"));
    EXPECT_EQ(setup->FieldText(QStringLiteral("FID_SETUP_DYNLABEL_PORT")), QString::number(sim.port()));
    EXPECT_EQ(setup->FieldText(QStringLiteral("FID_SETUP_DYNLABEL_AGENT")), QStringLiteral("n1:127.0.0.1"));
    ASSERT_EQ(sim.ctl(QStringLiteral("kill n1")).rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([] { return std::string(connect_currentConnectedNodeName) == "n2:127.0.0.2"; }));
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(proxyDisconnectedFlag, 0);
    EXPECT_EQ(gui_connectStatusBox_c::Instance(), nullptr);
    EXPECT_EQ(rowKeys().size(), 3u); // rebuilt from the new agent
    EXPECT_EQ(setup->FieldText(QStringLiteral("FID_SETUP_DYNLABEL_AGENT")), QStringLiteral("n2:127.0.0.2"));

    // The lost node is tried last: with n2 gone too the console goes to n3.
    ASSERT_EQ(sim.ctl(QStringLiteral("kill n2")).rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([] { return std::string(connect_currentConnectedNodeName) == "n3:127.0.0.3"; }));

    // Nobody left: the question; "Yes" tries again, "No" ends the console.
    ASSERT_EQ(sim.ctl(QStringLiteral("kill n3")).rfind("OK", 0), 0u);
    answers.answers = {tk_Answer::Yes, tk_Answer::No};
    ASSERT_TRUE(waitFor([] { return GUI_ExitRequested(); }, 20000));
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(answers.asked[0].title, QStringLiteral("Console"));
    const std::string q = answers.asked[0].text.toStdString();
    EXPECT_NE(
        q.find(": Console lost connection to domain \"itest\"\nand was unable to reconnect to any Primary "
               "Agents "
               "in the domain. \n \nTry to reconnect again?   [Answering \"No\" will exit the Console]"),
        std::string::npos)
        << q;
    EXPECT_EQ(GUI_ExitStatus(), 0);
    EXPECT_EQ(mainConsoleP, nullptr);
}

TEST_F(Domain, SpecialErrors) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    zemError all{};
    zem_pushError(&all, ZEM_ERRKIND_ALL, "request to all agents failed", 6099, "test", 1);
    EXPECT_EQ(GUI_InterceptSpecialZEMErrors(&all), 1);
    ASSERT_NE(open_bcastError_boxP, nullptr);
    EXPECT_EQ(open_bcastError_boxP->Title(), QStringLiteral("Veltra Cluster Enterprise Console Error"));
    EXPECT_TRUE(open_bcastError_boxP->Text().startsWith(
        QStringLiteral("A Manager Console request to the Agents\nin domain \"itest\" has failed:\n\n")));
    // A second special error while the window is open does not replace its text.
    zemError access{};
    zem_pushError(&access, ZEM_ERRKIND_TABLE, "access denied", 8006, "test", 1);
    EXPECT_EQ(GUI_InterceptSpecialZEMErrors(&access), 1);
    EXPECT_TRUE(open_bcastError_boxP->Text().startsWith(QStringLiteral("A Manager Console request")));
    consoletest::click(open_bcastError_boxP, "BUTTON_CLOSE_BCAST_ERROR");
    EXPECT_TRUE(waitFor([] { return open_bcastError_boxP == nullptr; }, 2000));

    // 8006 with a message line goes to the line.
    EXPECT_EQ(GUI_InterceptSpecialZEMErrors(&access, mainConsoleP->ErrorLine()), 1);
    EXPECT_EQ(messageLine(), "ERROR: You do not have proper access to perform this operation");

    zemError other{};
    zem_pushError(&other, ZEM_ERRKIND_TABLE, "rule not defined", 10023, "test", 1);
    EXPECT_EQ(GUI_InterceptSpecialZEMErrors(&other), 0);

    // A lost connection seen in an answer: the next timer tick reconnects (n1 is now tried last).
    zemError lost{};
    zem_pushError(&lost, ZEM_ERRKIND_TABLE, "disconnected", 13016, "test", 1);
    EXPECT_EQ(GUI_InterceptSpecialZEMErrors(&lost), 1);
    EXPECT_EQ(proxyDisconnectedFlag, 1);
    ASSERT_TRUE(waitFor([] { return proxyDisconnectedFlag == 0; }));
    EXPECT_STREQ(connect_currentConnectedNodeName, "n2:127.0.0.2");
    EXPECT_TRUE(UPM_isProxyConnected());
}

TEST_F(Domain, ReadOnlyUserSeesAccessDeniedOnTheMessageLine) {
    ASSERT_NO_FATAL_FAILURE(startConsole(1));
    select("web");
    command(26003);
    EXPECT_EQ(messageLine(), "ERROR: You do not have proper access to perform this operation");
    EXPECT_EQ(state("web"), "Offline        ");
}

TEST_F(Domain, AgentStillStartingIsWaitedFor) {
    // The only agent in front reports state 4: the splash window says what it waits for, and the
    // console polls until the agent is ready.
    QString line1, line2;
    auto whileWaiting = [&] {
        if (auto* splash = gui_splashBox_c::Instance()) {
            line1 = splash->FieldText(QStringLiteral("FID_CONNECTING_PROMPT1_SPLASH"));
            line2 = splash->FieldText(QStringLiteral("FID_CONNECTING_PROMPT2_SPLASH"));
        }
        sim.ctl(QStringLiteral("ready n1"));
    };
    ASSERT_NO_FATAL_FAILURE(startConsole(15, whileWaiting, "the quorum disk"));
    EXPECT_EQ(line1, QStringLiteral("Waiting for Agent on \"n1:127.0.0.1\" to complete startup,"));
    EXPECT_EQ(line2, QStringLiteral("it is waiting for \"the quorum disk\"..."));
    EXPECT_STREQ(connect_currentConnectedNodeName, "n1:127.0.0.1");
    EXPECT_TRUE(answers.asked.empty());
}

TEST_F(Domain, RuleTraceSwitchAndTraceLines) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_eventLogConsole_c* log = gui_event_log_windowP;
    ASSERT_NE(log, nullptr);
    log->Show();
    EXPECT_FALSE(GUI_GetAsyncRuleTraceNotification());
    consoletest::click(log, "FID_TRACE_CHECK_EVTLOG");
    EXPECT_TRUE(GUI_GetAsyncRuleTraceNotification());
    EXPECT_EQ(GUI_GetAsyncInfoBitmask(), 479);
    select("web");
    command(26003);
    ASSERT_TRUE(waitFor([&] {
        for (int i = 0; i < log->Buffer().LineCount(); i++)
            if (log->Buffer().Line(i).Text().rfind("TRACE                 web: bringing group on-line", 0) ==
                0)
                return true;
        return false;
    }));
    consoletest::click(log, "FID_TRACE_CHECK_EVTLOG");
    EXPECT_EQ(GUI_GetAsyncInfoBitmask(), 463);
}

TEST_F(Domain, AgentEventsReachTheEventLog) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    ASSERT_NE(gui_event_log_windowP, nullptr);
    ASSERT_EQ(sim.ctl(QStringLiteral("event 1 disk on fire")).rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([] {
        const auto& b = gui_event_log_windowP->Buffer();
        return b.LineCount() >= 2 && b.Line(0).Text().find("disk on fire") != std::string::npos;
    }));
    EXPECT_EQ(gui_event_log_windowP->Buffer().Line(0).Text().substr(0, 6), "ERROR ");
}

} // namespace

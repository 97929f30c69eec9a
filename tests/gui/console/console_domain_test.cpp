// The console against zrsimd: the first connection, groups brought on-line and taken off-line from
// the main window with their rows following the pushed messages, filters, deletion, the agent's
// loss and the reconnection to the next proxy, special errors, events in the event log.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "console_relay.h"
#include "em.h"
#include "gui_command_log.h"
#include "gui_commandLog.h"
#include "gui_connect.h"
#include "gui_eventLogConsole.h"
#include "gui_list_fill.h"
#include "gui_relocationPreview.h"
#include "gui_rgConsole.h"
#include "gui_uiconv_rows.h"
#include "tk_widgets.h"
#include "rc_env.h"
#include "rm.h"
#include "sim_harness.h"
#include "upm_transport.h"

namespace {

using consoletest::deliver;
using consoletest::lists;
using consoletest::waitFor;

QJsonObject obj(std::initializer_list<std::pair<const char*, QJsonValue>> f) {
    QJsonObject o;
    for (const auto& [k, v] : f)
        o.insert(QLatin1String(k), v);
    return o;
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

// Polls from inside whatever event loop runs (the reconnection's nested loops included), unlike
// waitFor, whose test only runs once the outermost dispatch returns.
class Poller {
public:
    explicit Poller(std::function<bool()> step, int ms = 20) : step_(std::move(step)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (step_()) timer_.stop();
        });
        timer_.start(ms);
    }

private:
    std::function<bool()> step_;
    QTimer timer_;
};

class Domain : public ::testing::Test {
protected:
    void SetUp() override { consoletest::app(); }
    void TearDown() override {
        GUI_ShutDown();
        tk_SetResponder(previous_);
        sim.stop();
    }

    struct Start {
        int32_t rights = 15;
        std::function<void()> duringStartUp; // runs from the event loop while start-up waits
        const char* waitFor = nullptr;       // n1 reports state 4, waiting for this
        // The -connect list; empty: the sites file of ZR_DIR lists 127.0.0.1 to 127.0.0.3.
        std::string connect = "n1:127.0.0.1,n2:127.0.0.2,n3:127.0.0.3";
        std::vector<std::string> extra;
        bool simRunning = false; // the test started the simulator already
    };

    // Starts the simulator and a console connected to it through n1, n2, n3 in that order.
    void startConsole(int32_t rights = 15, std::function<void()> duringStartUp = {},
                      const char* waitFor = nullptr) {
        Start s;
        s.rights = rights;
        s.duringStartUp = std::move(duringStartUp);
        s.waitFor = waitFor;
        start(s);
    }

    void start(const Start& s) {
        if (!s.simRunning) sim.start(scenario(s.rights));
        if (s.waitFor) {
            ASSERT_EQ(sim.ctl(QStringLiteral("wait n1 %1").arg(QLatin1String(s.waitFor))).rfind("OK", 0), 0u);
        }
        if (s.duringStartUp) QTimer::singleShot(300, s.duringStartUp);
        previous_ = consoletest::prepareConsoleStart(sim.dir(), &answers);
        args_ = {"zrconsole", "-domain", "itest", "-port", std::to_string(sim.port()), "-timeout", "2000"};
        if (!s.connect.empty()) {
            args_.push_back("-connect");
            args_.push_back(s.connect);
        } else {
            QDir().mkpath(sim.dir() + QStringLiteral("/config"));
            QFile f(sitesPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("KORVEL_SITES_TID 00000001\n+1:0,0,0 127.0.0.1\n+2:0,0,0 127.0.0.2\n"
                                   "+3:0,0,0 127.0.0.3\n#ZR_Agent_Port=%1\n")
                        .arg(sim.port())
                        .toLatin1());
        }
        args_.insert(args_.end(), s.extra.begin(), s.extra.end());
        std::vector<char*> argv;
        for (auto& a : args_)
            argv.push_back(a.data());
        int status = -1;
        ASSERT_TRUE(GUI_StartUp(int(argv.size()), argv.data(), &status))
            << (answers.asked.empty() ? std::string("no message") : answers.asked.back().text.toStdString());
        ASSERT_NE(mainConsoleP, nullptr);
        ASSERT_TRUE(listIn());
    }
    // The main window's group list is in (its rows are made from the event loop).
    static bool listIn() {
        return waitFor([] { return mainConsoleP && !mainConsoleP->Filling(); });
    }
    QString sitesPath() const { return sim.dir() + QStringLiteral("/config/itest-sites"); }
    static gui_domainConnection_c& connection() { return gui_domainConnection_c::Instance(); }
    static std::string connectedTo() { return connect_currentConnectedNodeName; }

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
        listIn();
    }
    std::string messageLine() { return mainConsoleP->ErrorLine()->Text().toStdString(); }
    void clickRadio(const char* name) {
        auto* b = qobject_cast<QRadioButton*>(mainConsoleP->FindField(QString::fromLatin1(name)));
        ASSERT_NE(b, nullptr) << name;
        b->click();
        deliver();
        listIn();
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
    EXPECT_STREQ(em_identity(), "dummyClass:dummyProcess"); // the event manager's identity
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

// The group list is made from the event loop: a notice that comes while its rows are made shows
// once they are in (not the state read before it), and a reconnection meanwhile starts it over.
TEST_F(Domain, GroupListMadeInSlicesKeepsTheNoticesMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    EXPECT_EQ(state("db"), "Online         ");
    select("web");
    struct Release {
        ~Release() { GUI_ListRowsHeldForTests() = false; }
    } release;
    GUI_ListRowsHeldForTests() = true;
    mainConsoleP->DomainRuleList_Changed_CB();
    ASSERT_TRUE(waitFor([] { return mainConsoleP->FillHasGroups(); }));
    rum_ruleID db{};
    snprintf(db.name, sizeof db.name, "db");
    zemError err;
    ASSERT_EQ(rum_TakeGroupOffline(&db, &err), 0);
    ASSERT_TRUE(waitFor([&] { return state("db") == "Offline        "; })) << rowText("db");
    EXPECT_TRUE(mainConsoleP->Filling());
    GUI_ListRowsHeldForTests() = false;
    ASSERT_TRUE(listIn());
    EXPECT_EQ(rowKeys(), (std::vector<std::string>{"db", "web", "xr"}));
    EXPECT_EQ(state("db"), "Offline        ");
    ASSERT_NE(mainConsoleP->SelectedGroup(), nullptr);
    EXPECT_EQ(std::string(mainConsoleP->SelectedGroup()->rule.name), "web");

    // A lost connection while the rows are made: the list is read again once it is back.
    GUI_ListRowsHeldForTests() = true;
    mainConsoleP->DomainRuleList_Changed_CB();
    ASSERT_TRUE(waitFor([] { return mainConsoleP->FillHasGroups(); }));
    rc_nodeID anyNode{};
    ASSERT_EQ(rum_BringGroupOnline(&db, &anyNode, &err), 0);
    ASSERT_EQ(sim.ctl(QStringLiteral("drop")).rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([] { return UPM_isProxyConnected() && !connection().Disconnected(); }));
    GUI_ListRowsHeldForTests() = false;
    ASSERT_TRUE(listIn());
    EXPECT_EQ(rowKeys(), (std::vector<std::string>{"db", "web", "xr"}));
    EXPECT_TRUE(waitFor([&] { return state("db") == "Online         "; })) << rowText("db");
    EXPECT_TRUE(answers.asked.empty());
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

// Keys typed into a field as the keyboard sends them.
void typeInto(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QCoreApplication::sendEvent(w, &release);
    }
}
void pressKey(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

TEST_F(Domain, FindNarrowsTheFilteredGroupsAndFollowsTheirChanges) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    tk_FindField* find = mainConsoleP->GroupFind();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->accessibleName(), QStringLiteral("Find"));
    auto shown = [&] { // the rows the list shows, as its view has them
        list()->SyncView();
        std::vector<std::string> keys;
        for (int i = 0; i < list()->rowCount(); i++)
            keys.push_back(list()->ViewRow(i)->Key().toStdString());
        return keys;
    };
    auto count = [] {
        deliver();
        return mainConsoleP->StatusBar()->FindCount().toStdString();
    };
    using keys = std::vector<std::string>;

    typeInto(find, QStringLiteral("Off")); // the state column, any case
    EXPECT_EQ(shown(), (keys{"web", "xr"}));
    EXPECT_EQ(rowKeys(), (keys{"db", "web", "xr"})) << "the list itself keeps every group";
    EXPECT_EQ(count(), "2 of 3 shown");

    // A group that stops matching while the find is active goes at once, and unselected.
    select("web");
    command(26003);
    ASSERT_TRUE(waitFor([&] { return state("web") == "Online         "; })) << rowText("web");
    EXPECT_EQ(shown(), (keys{"xr"}));
    EXPECT_EQ(list()->Selected(), nullptr);
    EXPECT_EQ(count(), "1 of 3 shown");

    // Escape clears the find: every group again, and no count.
    pressKey(find, Qt::Key_Escape);
    EXPECT_EQ(find->text(), QString());
    EXPECT_EQ(shown(), (keys{"db", "web", "xr"}));
    EXPECT_EQ(count(), "");

    // A group that starts matching appears: db fails over from n2 to n1.
    const std::string webNode = rowText("web").substr(38, 14);
    ASSERT_NE(webNode.find("n1"), std::string::npos) << "web came on-line on n1";
    typeInto(find, QStringLiteral("n1"));
    EXPECT_EQ(shown(), (keys{"web"}));
    select("web");
    ASSERT_EQ(sim.ctl(QStringLiteral("fail n2")).rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([&] { return shown() == keys{"db", "web"}; })) << rowText("db");
    EXPECT_EQ(count(), "2 of 3 shown");
    EXPECT_EQ(list()->Selected(), list()->FindByKey(QStringLiteral("web"))) << "still matching: kept";

    // The radio filters narrow what the find looks at; the count's total is what they let through.
    clickRadio("RADIO_NOTONLINE_RG");
    EXPECT_EQ(rowKeys(), (keys{"xr"}));
    EXPECT_EQ(shown(), keys{});
    EXPECT_EQ(count(), "0 of 1 shown");
    clickRadio("RADIO_ONLINE_RG");
    EXPECT_EQ(shown(), (keys{"db", "web"}));
    EXPECT_EQ(count(), "2 of 2 shown");
    pressKey(find, Qt::Key_Escape);
    EXPECT_EQ(shown(), (keys{"db", "web"}));
    EXPECT_EQ(count(), "");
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
    EXPECT_FALSE(gui_domainConnection_c::Instance().Disconnected());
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
    EXPECT_TRUE(gui_domainConnection_c::Instance().Disconnected());
    ASSERT_TRUE(waitFor([] { return !gui_domainConnection_c::Instance().Disconnected(); }));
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
    Poller whileWaiting([&] {
        auto* splash = gui_splashBox_c::Instance();
        if (!splash) return false;
        line1 = splash->FieldText(QStringLiteral("FID_CONNECTING_PROMPT1_SPLASH"));
        line2 = splash->FieldText(QStringLiteral("FID_CONNECTING_PROMPT2_SPLASH"));
        if (!line1.startsWith(QStringLiteral("Waiting"))) return false;
        sim.ctl(QStringLiteral("ready n1"));
        return true;
    });
    ASSERT_NO_FATAL_FAILURE(startConsole(15, {}, "the quorum disk"));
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

// A burst from the agent is shown in a few refreshes, not one per event, and what is shown is
// still the newest 500 lines, newest first, each exactly once.
TEST_F(Domain, EventBurstIsShownInFewRefreshesAndKeepsTheNewest500InOrder) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_eventLogConsole_c* log = gui_event_log_windowP;
    ASSERT_NE(log, nullptr);
    log->Show();
    auto* text = qobject_cast<QPlainTextEdit*>(log->FindField(QStringLiteral("FID_EVENT_TEXT_EVTLOG")));
    ASSERT_NE(text, nullptr);
    int rebuilds = 0;
    QObject::connect(text, &QPlainTextEdit::textChanged, [&] { rebuilds++; });
    ASSERT_EQ(sim.ctl(QStringLiteral("events 700 100 burst")).rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([&] {
        return text->toPlainText().startsWith(QStringLiteral("Info ")) &&
               text->toPlainText().section(QLatin1Char('\n'), 0, 0).endsWith(QStringLiteral(" burst 700"));
    })) << text->toPlainText().left(200).toStdString();
    deliver();
    const QStringList shown = text->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(shown.size(), 500);
    ASSERT_EQ(log->Buffer().LineCount(), 500);
    for (int i = 0; i < 500; i++) {
        const QString want = QStringLiteral(" burst %1").arg(700 - i);
        ASSERT_TRUE(shown[i].endsWith(want)) << i << ": " << shown[i].toStdString();
        ASSERT_EQ(shown[i].toStdString() + "\n", log->Buffer().Line(i).Text());
    }
    EXPECT_LE(rebuilds, 100) << "the text was rebuilt for each event";
}

// Looks at the windows on every event the application dispatches (a status window that opens and
// closes within one attempt is seen too).
class EventWatch : public QObject {
public:
    explicit EventWatch(std::function<void()> look) : look_(std::move(look)) {
        qApp->installEventFilter(this);
    }
    ~EventWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent*) override {
        look_();
        return false;
    }

private:
    std::function<void()> look_;
};

// The agent in front reports state 4 during a reconnection: the status window says what it waits
// for while the console polls, and the timer ticks that run meanwhile leave the list that the
// attempt walks alone (under AddressSanitizer a re-read there is a use after free).
TEST_F(Domain, ReconnectionWaitsForAStartingAgent) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    ASSERT_EQ(sim.ctl(QStringLiteral("wait n2 the quorum disk")).rfind("OK", 0), 0u);
    QString header, line1, line2;
    QElapsedTimer seen;
    Poller poll([&] {
        auto* box = gui_connectStatusBox_c::Instance();
        if (!box) return false;
        QString l1 = box->FieldText(QStringLiteral("FID_CONNECTING_PROMPT1_STATUS"));
        if (!l1.startsWith(QStringLiteral("Waiting"))) return false;
        if (!seen.isValid()) {
            header = box->FieldText(QStringLiteral("FID_HEADER_PROMPT1_STATUS"));
            line1 = l1;
            line2 = box->FieldText(QStringLiteral("FID_CONNECTING_PROMPT2_STATUS"));
            seen.start();
        }
        if (seen.elapsed() < 2500) return false; // a few timer ticks run during the wait
        sim.ctl(QStringLiteral("ready n2"));
        return true;
    });
    ASSERT_EQ(sim.ctl(QStringLiteral("kill n1")).rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([] { return connectedTo() == "n2:127.0.0.2"; }, 30000));
    EXPECT_EQ(header,
              QStringLiteral("Lost connection to Agent on \"n1:127.0.0.1\", attempting reconnection:"));
    EXPECT_EQ(line1, QStringLiteral("Waiting for Agent on \"n2:127.0.0.2\" to complete startup,"));
    EXPECT_EQ(line2, QStringLiteral("it is waiting for \"the quorum disk\"..."));
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_FALSE(connection().Disconnected());
    EXPECT_EQ(connection().ProxyList(),
              (std::vector<std::string>{"n2:127.0.0.2", "n3:127.0.0.3", "n1:127.0.0.1"}));
    EXPECT_EQ(rowKeys().size(), 3u);
}

// A reconnection starts by closing the broadcast error window, so that the next special error
// can be shown.
TEST_F(Domain, ReconnectionClosesTheBroadcastErrorWindow) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    zemError all{};
    zem_pushError(&all, ZEM_ERRKIND_ALL, "request to all agents failed", 6099, "test", 1);
    EXPECT_EQ(GUI_InterceptSpecialZEMErrors(&all), 1);
    ASSERT_NE(open_bcastError_boxP, nullptr);
    ASSERT_EQ(sim.ctl(QStringLiteral("kill n1")).rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([] { return connectedTo() == "n2:127.0.0.2"; }));
    EXPECT_EQ(open_bcastError_boxP, nullptr);
    zemError noContact{};
    zem_pushError(&noContact, ZEM_ERRKIND_TABLE, "no contact", 15007, "test", 1);
    EXPECT_EQ(GUI_InterceptSpecialZEMErrors(&noContact), 1);
    ASSERT_NE(open_bcastError_boxP, nullptr);
    EXPECT_EQ(open_bcastError_boxP->Text(),
              QStringLiteral("The Manager Console is temporarily\nunable to contact "
                             "the Agent on the specified node.\nPlease try your "
                             "action again."));
}

// Entries longer than the 30 characters kept of the one in use: the lost node still goes last,
// in every attempt of the reconnection.
TEST_F(Domain, LostNodeWithALongEntryIsTriedLast) {
    const std::string e1 = "node-one-of-the-itest-domain:127.0.0.1";
    const std::string e2 = "node-two-of-the-itest-domain:127.0.0.2";
    const std::string e3 = "node-three-of-the-itest-domain:127.0.0.3";
    Start s;
    s.connect = e1 + "," + e2 + "," + e3;
    s.extra = {"-trace"};
    ASSERT_NO_FATAL_FAILURE(start(s));
    auto tried = [](const std::string& out) {
        std::vector<std::string> t;
        const std::string tag = "TRACE: Calling UPM_connectToProxy (";
        for (size_t at = out.find(tag); at != std::string::npos; at = out.find(tag, at + 1))
            t.push_back(out.substr(at + tag.size(), out.find(')', at) - at - tag.size()));
        return t;
    };
    testing::internal::CaptureStdout();
    ASSERT_EQ(sim.ctl(QStringLiteral("kill n1")).rfind("OK", 0), 0u);
    bool reconnected = waitFor([&] { return connection().CurrentEntry() == e2; });
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(reconnected);
    EXPECT_EQ(tried(out), (std::vector<std::string>{e2}));
    EXPECT_EQ(connectedTo(), e2.substr(0, 30));

    // Nobody answers: each attempt tries n2, the node lost now, last.
    testing::internal::CaptureStdout();
    answers.answers = {tk_Answer::Yes, tk_Answer::No};
    for (const char* n : {"kill n3", "kill n2"})
        ASSERT_EQ(sim.ctl(QString::fromLatin1(n)).rfind("OK", 0), 0u);
    bool ended = waitFor([] { return GUI_ExitRequested(); }, 20000);
    out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ended);
    EXPECT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(tried(out), (std::vector<std::string>{e1, e3, e2, e1, e3, e2}));
}

// The sites file cannot be read during a reconnection: the status window says so once, no start-up
// message window opens, and the nodes already known are tried.
TEST_F(Domain, SitesFileLostDuringASession) {
    Start s;
    s.connect.clear();
    ASSERT_NO_FATAL_FAILURE(start(s));
    // The sites file's entries are "name:address"; the local node (every loopback address is
    // local) may come first.
    auto node = [](const std::string& entry) {
        return QStringLiteral("n%1").arg(QChar::fromLatin1(entry.back()));
    };
    const std::string first = connectedTo();
    ASSERT_EQ(first.rfind("127.0.0.", 0), 0u) << first;
    ASSERT_TRUE(QFile::remove(sitesPath()));
    QString header;
    EventWatch watch([&] {
        if (auto* box = gui_connectStatusBox_c::Instance())
            if (header.isEmpty()) header = box->FieldText(QStringLiteral("FID_HEADER_PROMPT1_STATUS"));
    });
    ASSERT_EQ(sim.ctl(QStringLiteral("kill ") + node(first)).rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([&] { return connectedTo() != first && !connection().Reconnecting(); }));
    EXPECT_TRUE(answers.asked.empty()) << answers.asked.front().text.toStdString();
    EXPECT_EQ(header, QStringLiteral("Lost connection to Agent on \"%1\", attempting reconnection:\n"
                                     "Sites file could not be opened.\n(trying the nodes already known)")
                          .arg(QString::fromStdString(first)));
    // The next loss tries again, still with what was known, and still asks nothing.
    const std::string second = connectedTo();
    ASSERT_EQ(sim.ctl(QStringLiteral("kill ") + node(second)).rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor(
        [&] { return connectedTo() != second && connectedTo() != first && !connection().Reconnecting(); }));
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(connection().ProxyCount(), 3);
}

// A loss during the windows' refresh after a reconnection (the relay cuts the new connection at its
// first rule list) leads to another reconnection.
TEST_F(Domain, LossDuringTheRefreshAfterAReconnection) {
    consoletest::Relay relay;
    Start s;
    s.connect = "n1:127.0.0.1,n2:127.0.0.9,n3:127.0.0.3";
    sim.start(scenario(15)); // the relay needs the port
    s.simRunning = true;
    ASSERT_TRUE(relay.start("127.0.0.9", "127.0.0.2", sim.port()));
    ASSERT_NO_FATAL_FAILURE(start(s));
    relay.cutAt(ZR_COMP_RUM, 8); // rum_ListRules
    ASSERT_EQ(sim.ctl(QStringLiteral("kill n1")).rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([] { return connectedTo() == "n3:127.0.0.3"; }, 20000));
    EXPECT_TRUE(relay.cut());
    EXPECT_EQ(relay.connections(), 1);
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_TRUE(waitFor([] { return !connection().Disconnected() && !connection().Reconnecting(); }));
    EXPECT_TRUE(UPM_isProxyConnected());
    EXPECT_EQ(rowKeys(), (std::vector<std::string>{"db", "web", "xr"}));
}

// An agent that sends a reply's header and then nothing: the console gives up after its
// connection time-out (2 s here) and reconnects, instead of waiting for ever.
TEST_F(Domain, StalledReplyEndsInAReconnection) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    EXPECT_EQ(UPM_getStallLimit(), 2000);
    ASSERT_EQ(sim.ctl(QStringLiteral("stall 0")).rfind("OK", 0), 0u);
    QElapsedTimer t;
    t.start();
    mainConsoleP->DomainRuleList_Changed_CB(); // the group list, read again
    ASSERT_TRUE(waitFor([] { return connectedTo() == "n2:127.0.0.2"; }));
    EXPECT_LT(t.elapsed(), 15000);
    EXPECT_TRUE(waitFor([] { return !connection().Disconnected() && !connection().Reconnecting(); }));
    EXPECT_TRUE(waitFor([&] { return rowKeys().size() == 3u; }));
    waitFor([] { return false; }, 1500); // a few timer ticks: one reconnection, not a second one
    EXPECT_EQ(connectedTo(), "n2:127.0.0.2");
    EXPECT_TRUE(answers.asked.empty());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The command log and the relocation preview

// Runs a command line in a shell with zrctl on the PATH; the exit status and what it said.
int runShell(const std::string& line, std::string* said) {
    const std::string zrctlDir = std::string(ZRCTL_PATH).substr(0, std::string(ZRCTL_PATH).rfind('/'));
    const std::string cmd = "PATH='" + zrctlDir + "':\"$PATH\" " + line + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    said->clear();
    while (fgets(buf, sizeof buf, p))
        *said += buf;
    const int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST_F(Domain, CommandLogRecordsWhatTheConsoleChangedAsZrctlLinesThatDoTheSame) {
    QTemporaryDir stateHome;
    setenv("XDG_STATE_HOME", stateHome.path().toLocal8Bit().constData(), 1);
    GUI_CommandLog::Instance().ClearSession();
    Start s;
    s.connect.clear(); // the sites file, which zrctl then finds through ZR_DIR as well
    ASSERT_NO_FATAL_FAILURE(start(s));

    // A successful and a refused request, one place records both; reading sends nothing to record.
    select("web");
    command(26003);
    ASSERT_TRUE(waitFor([&] { return state("web") == "Online         "; }));
    command(20020);
    select("web");
    command(26003);
    EXPECT_EQ(messageLine(), "ERROR: Group is already online.");
    std::vector<GUI_CommandRecord> recs = GUI_CommandLog::Instance().Records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_TRUE(recs[0].ok);
    EXPECT_EQ(recs[0].operation, "Bring Resource Group \"web\" on-line");
    EXPECT_EQ(recs[0].zrctl, "zrctl -d itest online web");
    EXPECT_EQ(recs[0].user, rc_GetUserName());
    EXPECT_EQ(recs[0].agent, connectedTo().substr(0, connectedTo().find(':'))); // the node of "node:address"
    EXPECT_FALSE(recs[1].ok);
    EXPECT_EQ(recs[1].code, 6014);
    EXPECT_EQ(recs[1].Outcome(), "Failed: 6014 Resource Group is already Online");
    EXPECT_EQ(recs[1].zrctl, recs[0].zrctl);

    // The file: two JSON lines, owner-only, in an owner-only directory.
    const QString path = stateHome.path() + QStringLiteral("/zrconsole/commands.log");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    QJsonObject refused = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_EQ(refused.value("ok"), QJsonValue(false));
    EXPECT_EQ(refused.value("code").toInt(), 6014);
    EXPECT_EQ(refused.value("zrctl").toString(), QStringLiteral("zrctl -d itest online web"));
    EXPECT_EQ(refused.value("user").toString(), QString::fromLocal8Bit(rc_GetUserName()));
    struct stat st {};
    ASSERT_EQ(stat(path.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((stateHome.path() + QStringLiteral("/zrconsole")).toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The window lists them; copied as a script, the zrctl lines come with their outcomes.
    gui_commandLog_c* w = gui_commandLog_c::Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->RowCount(), 2);
    w->SelectAll();
    const std::string script = w->ScriptText().toStdString();
    EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u);
    EXPECT_NE(script.find("Failed: 6014"), std::string::npos) << script;
    EXPECT_NE(script.find("\nzrctl -d itest online web\n"), std::string::npos) << script;

    // Off-line again from the console (recorded and listed at once), then the recorded line,
    // run as it stands, brings the group on-line, and run again is refused with the same code.
    answers.answers = {tk_Answer::Yes};
    command(26004);
    ASSERT_TRUE(waitFor([&] { return state("web") == "Offline        "; }));
    EXPECT_EQ(w->RowCount(), 3);
    EXPECT_EQ(GUI_CommandLog::Instance().Records().back().zrctl, "zrctl -d itest offline web");
    std::string said;
    EXPECT_EQ(runShell(recs[0].zrctl, &said), 0) << said;
    EXPECT_TRUE(waitFor([&] { return state("web") == "Online         "; })) << said;
    EXPECT_EQ(runShell(recs[1].zrctl, &said), 1) << said;
    EXPECT_NE(said.find("6014"), std::string::npos) << said;
    w->Close();
    deliver();
    unsetenv("XDG_STATE_HOME");
}

TEST_F(Domain, PreviewFromTheMainWindowChangesNothing) {
    QTemporaryDir stateHome;
    setenv("XDG_STATE_HOME", stateHome.path().toLocal8Bit().constData(), 1);
    GUI_CommandLog::Instance().ClearSession();
    ASSERT_NO_FATAL_FAILURE(startConsole());
    list()->ClearSelectedButton();
    command(26040);
    EXPECT_EQ(messageLine(), "ERROR: Resource Group to preview must be selected.");

    // An off-line group: brought on-line on the first running preferred node, where its process
    // (defined without a configuration in this domain) could not start.
    select("web");
    command(26040);
    gui_relocationPreview_c* p = gui_relocationPreview_c::Instance();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Preview().op, GUI_PreviewOp::Online);
    EXPECT_EQ(p->Preview().target, "n1");
    EXPECT_TRUE(p->Preview().blockers.empty());
    ASSERT_EQ(p->Preview().steps.size(), 1u);
    EXPECT_EQ(p->Preview().steps[0].object, "web/httpd");
    EXPECT_EQ(p->Preview().steps[0].blockers,
              std::vector<std::string>{"\"web/httpd\" has no configuration."});
    EXPECT_NE(p->FieldText(QStringLiteral("FID_TEXT_PREVIEW")).indexOf(QStringLiteral("Result: blocked.")),
              -1);

    // An on-line group: moved to the next preferred node; a failure there would go back to n2.
    select("db");
    command(26040);
    EXPECT_EQ(p->Preview().op, GUI_PreviewOp::Move);
    EXPECT_EQ(p->Preview().target, "n1");
    EXPECT_EQ(p->Preview().failoverNode, "n2");
    EXPECT_TRUE(GUI_CommandLog::Instance().Records().empty()); // nothing that changes the domain was sent
    EXPECT_EQ(state("db"), "Online         ");
    p->Close();
    deliver();
    unsetenv("XDG_STATE_HOME");
}

// Where a window stood and its size last a restart (kept under a configuration directory of the
// test's own); a place off every screen comes back onto one; Domain > Reset Window Places forgets.
TEST_F(Domain, WindowsOpenWhereTheyWereInTheLastSession) {
    QTemporaryDir configHome;
    ASSERT_TRUE(configHome.isValid());
    const QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit().constData(), 1);
    const QString file = configHome.filePath(QStringLiteral("zrconsole/windows.json"));
    const QString name = QStringLiteral("BID_LIVEND");
    auto nodeConsole = [&]() -> tk_Window* {
        command(20004);
        return tk_WindowManager::Instance()->FindByName(name);
    };
    auto restart = [&] {
        GUI_ShutDown();
        Start s;
        s.simRunning = true;
        start(s);
    };

    ASSERT_NO_FATAL_FAILURE(startConsole());
    tk_Window* w = nodeConsole();
    ASSERT_NE(w, nullptr);
    w->Root()->move(150, 110);
    w->Root()->resize(560, 380);
    w->Close();
    deliver();
    ASSERT_NO_FATAL_FAILURE(restart());
    w = nodeConsole();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(QRect(w->Root()->pos(), w->Root()->size()), QRect(150, 110, 560, 380));
    w->Close();
    deliver();

    // Saved on a screen that is gone.
    GUI_ShutDown();
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "{\"windows\": {\"BID_LIVEND\": {\"x\": 9000, \"y\": -7000, \"width\": 560, \"height\": 380}}}");
    }
    Start s;
    s.simRunning = true;
    ASSERT_NO_FATAL_FAILURE(start(s));
    w = nodeConsole();
    ASSERT_NE(w, nullptr);
    const QRect screen = w->Root()->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(QRect(w->Root()->pos(), w->Root()->size())));
    EXPECT_EQ(w->Root()->size(), QSize(560, 380));

    consoletest::click(mainConsoleP, "ACT_RESET_PLACES_RG");
    EXPECT_EQ(messageLine(), "INFO: Window places forgotten: windows open at their default places again.");
    EXPECT_FALSE(QFile::exists(file));
    w->Close(); // open when they were forgotten: not remembered
    deliver();
    EXPECT_FALSE(tk_WindowManager::Instance()->HasPlace(name));
    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_FALSE(tk_WindowManager::Instance()->HasPlace(name));

    if (savedConfigHome.isEmpty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", savedConfigHome.constData(), 1);
}

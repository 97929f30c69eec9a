// The process, service, configuration and utility process definition windows against zrsimd: a
// new process with its configurations kept in memory until OK, a process in a class that exists,
// proxies, the execution environment rules, deleting a configuration of a running process, and
// the account password that travels only in its encoded form.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "apm.h"
#include "console_fixture.h"
#include "gui_configDef.h"
#include "gui_connect.h"
#include "gui_eventLogConsole.h"
#include "gui_trace.h"
#include "gui_nodescope.h"
#include "gui_procDef.h"
#include "gui_rgConsole.h"
#include "gui_svcDef.h"
#include "gui_uiconv_list.h"
#include "gui_utilProcDef.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "mm.h"
#include "rc_env.h"
#include "rc_password.h"
#include "sim_harness.h"
#include "tk_wm.h"

namespace {

using consoletest::deliver;

// Builds a JSON object from key/value pairs written inline, the same way the nodes fixture's
// helper does.
QJsonObject obj(std::initializer_list<std::pair<const char*, QJsonValue>> f) {
    QJsonObject o;
    for (const auto& [k, v] : f)
        o.insert(QLatin1String(k), v);
    return o;
}

// The domain has two running nodes and the classes web and db. httpd in web has no configuration.
// pg in db has the configurations main and spare, each with a user but no group or working
// directory. There are two NT services, one per node, and the utility process backup.
QJsonObject scenario() {
    QJsonObject s;
    s.insert("domain", "ptest");
    s.insert("nodes",
             QJsonArray{obj({{"name", "n1"}, {"index", 1}, {"type", 0}, {"state", 2}, {"os", "Linux"}}),
                        obj({{"name", "n2"}, {"index", 2}, {"type", 0}, {"state", 2}, {"os", "Linux"}})});
    s.insert(
        "users",
        QJsonArray{obj({{"name", QString::fromLocal8Bit(rc_GetUserName())}, {"node", "*"}, {"rights", 15}})});
    s.insert("classes", QJsonArray{obj({{"name", "web"}, {"folder", "main"}}),
                                   obj({{"name", "db"}, {"folder", "main"}})});
    s.insert(
        "procs",
        QJsonArray{obj({{"class", "web"}, {"name", "httpd"}, {"state", 2}}),
                   obj({{"class", "db"}, {"name", "pg"}, {"state", 3}, {"node", "n1"}, {"config", "main"}})});
    s.insert("configs", QJsonArray{obj({{"class", "db"},
                                        {"proc", "pg"},
                                        {"name", "main"},
                                        {"user", "pg"},
                                        {"start", "/usr/bin/pg"},
                                        {"anyNode", true}}),
                                   obj({{"class", "db"},
                                        {"proc", "pg"},
                                        {"name", "spare"},
                                        {"user", "pg"},
                                        {"start", "/usr/bin/pg"},
                                        {"anyNode", true}})});
    s.insert("services", QJsonArray{obj({{"name", "Spooler"}, {"node", "n1"}, {"desc", "Print spooler"}}),
                                    obj({{"name", "W3SVC"}, {"node", "n2"}, {"desc", "Web server"}})});
    s.insert("utilprocs", QJsonArray{obj({{"name", "backup"},
                                          {"folder", "main"},
                                          {"desc", "Backup"},
                                          {"command", "/bin/backup"},
                                          {"nodes", QJsonArray{}}})});
    return s;
}

// Tests search stored definitions and written files for this exact text. It therefore has to be
// text that no other part of the run would produce.
const char* const kPassword = "Xy7-very-secret";

// Differs from the nodes fixture in two ways: it moves the working directory to the simulator's
// directory while a test runs, and it closes windows a test left open before shutdown.
class ProcDef : public ::testing::Test {
protected:
    void SetUp() override {
        consoletest::app();
        // Saved so that TearDown can restore the working directory that startConsole changes.
        cwd_ = QDir::currentPath();
    }
    void TearDown() override {
        // Every window except the main console and the event log window is closed before
        // GUI_ShutDown, so boxes left open by a test, or by a failing assertion, do not reach the
        // shutdown.
        consoletest::closeWindowsBut({mainConsoleP, gui_event_log_windowP});
        GUI_ShutDown();
        tk_SetResponder(previous_);
        sim.stop();
        // Restored last, after the simulator has stopped using its directory.
        QDir::setCurrent(cwd_);
    }

    // extra defaults to -no_info. A test passes {} to see the info notes, or adds trace flags.
    void startConsole(std::vector<std::string> extra = {"-no_info"}) {
        sim.start(scenario());
        previous_ = consoletest::prepareConsoleStart(sim.dir(), &answers);
        // Trace and log files go to the working directory.
        QDir::setCurrent(sim.dir());
        args_ = {"zrconsole",
                 "-domain",
                 "ptest",
                 "-connect",
                 "n1:127.0.0.1,n2:127.0.0.2",
                 "-port",
                 std::to_string(sim.port()),
                 "-timeout",
                 "2000"};
        // The extra arguments follow the fixed connection arguments.
        args_.insert(args_.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args_)
            argv.push_back(a.data());
        int status = -1;
        // When startup fails, the last question the console asked is printed, which usually tells
        // why.
        ASSERT_TRUE(GUI_StartUp(int(argv.size()), argv.data(), &status))
            << (answers.asked.empty() ? std::string("no message") : answers.asked.back().text.toStdString());
        // The main window's group list is in (its rows are made from the event loop).
        ASSERT_TRUE(consoletest::waitFor([] { return !mainConsoleP || !mainConsoleP->Filling(); }));
    }

    static void command(tk_Window* w, int code) {
        w->Post(code);
        deliver();
    }
    // Returns the current text of a message line, for comparing with a sentence.
    static std::string line(UIConv_ErrorLine_c* l) { return l->Text().toStdString(); }
    // Presses OK; "closed" when the window closed, else what its message line says.
    template <class W> static std::string ok(W* w, int code) {
        // The QPointer becomes null when the window is deleted. That is how a window that closed
        // after OK is told apart from one that refused and stayed.
        QPointer<tk_Window> alive(w);
        // The message line is taken before posting, because the window may no longer exist
        // afterwards.
        UIConv_ErrorLine_c* l = w->ErrorLine();
        w->Post(code);
        deliver();
        // Deletions queued with deleteLater happen only when deferred-delete events are sent.
        // Without this, a window that closed itself would still look alive, and its message text
        // would be returned instead of "closed".
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return alive ? l->Text().toStdString() : std::string("closed");
    }
    static rc_procID pid(const char* cls, const char* name) {
        // Zeroed, so every byte past the copied names is zero. snprintf always ends the name with
        // a NUL and cuts off names longer than the field.
        rc_procID id{};
        snprintf(id.procClass.name, sizeof id.procClass.name, "%s", cls);
        snprintf(id.procName, sizeof id.procName, "%s", name);
        return id;
    }
    static std::vector<std::string> configsOf(const char* cls, const char* name) {
        rc_procID id = pid(cls, name);
        // The configurations are walked with GetNextConfig until it returns null, in the order the
        // agent gives them.
        gui_ZEM_configSummaryListforProc list(&id);
        std::vector<std::string> out;
        while (apm_configSummary* c = list.GetNextConfig())
            out.push_back(c->config.configName);
        return out;
    }
    // The process definition as the agent holds it (type -1 when there is none).
    static apm_procDef procDef(const char* cls, const char* name) {
        rc_procID id = pid(cls, name);
        apm_procDef* d = nullptr;
        zemError err;
        apm_procDef out{};
        // -1 marks "no definition": out keeps it whenever apm_GetProcDef fails.
        out.procType = -1;
        if (apm_GetProcDef(&id, &d, &err) == 0) {
            out = *d;
            // The copy's attrs are zeroed before d is freed, so the value returned carries none of
            // d's attributes.
            out.attrs = rc_attrs{};
            rc_free(d);
        }
        return out;
    }
    static std::string configPassword(const char* cls, const char* name, const char* config) {
        apm_configID id{};
        id.proc = pid(cls, name);
        snprintf(id.configName, sizeof id.configName, "%s", config);
        apm_configDef* d = nullptr;
        zemError err;
        if (apm_GetConfigDef(&id, &d, &err) != 0) return "<none>";
        // The stored password is copied out before d is freed.
        std::string pw(d->password);
        rc_free(d);
        return pw;
    }

    // Fills the general page of a configuration box with a Unix command configuration.
    static void fillUnix(gui_config_notebookwin_c* b, const char* name, const char* path) {
        // Fills only the general page, using field ids. The values user "app", group "staff" and
        // working directory "/var/tmp" are what later checks expect.
        gui_appDefModConfigBox_Common_c* g = b->GeneralPage();
        g->SetFieldText(QStringLiteral("FID_CFGNAME_TEXTLINE_CFGDEFMOD"), QString::fromLatin1(name));
        g->SetFieldText(QStringLiteral("FID_START_CMD_STRING"), QString::fromLatin1(path));
        g->SetFieldText(QStringLiteral("FID_USERNAME_TEXTLINE_CFGDEFMOD"), QStringLiteral("app"));
        g->SetFieldText(QStringLiteral("FID_GRPNAME_TEXTLINE_CFGDEFMOD"), QStringLiteral("staff"));
        g->SetFieldText(QStringLiteral("FID_WD_TEXTLINE_CFGDEFMOD"), QStringLiteral("/var/tmp"));
    }
    static void fillNT(gui_config_notebookwin_c* b, const char* name, const char* user,
                       const char* password) {
        // Order matters here. fillUnix first sets the name, the start path, the group and the
        // working directory. Then the NT button is clicked, and only after that are the user and
        // the password set, over the Unix user.
        fillUnix(b, name, "C:\\app\\run.exe");
        consoletest::click(b->GeneralPage(), "FID_OS_NT_CONFIG");
        b->GeneralPage()->SetFieldText(QStringLiteral("FID_USERNAME_TEXTLINE_CFGDEFMOD"),
                                       QString::fromLatin1(user));
        b->GeneralPage()->SetFieldText(QStringLiteral("FID_PASSWD_TEXTLINE_CFGDEFMOD"),
                                       QString::fromLatin1(password));
    }
    static gui_appDefModProcBox_Common_c* newProcess(const char* name, const char* cls) {
        // false asks for an ordinary process box; true gives the proxy box titled "New Proxy
        // Process".
        auto* p = gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Define, false);
        p->SetFieldText(QStringLiteral("FID_NAME_TEXTLINE_PROCDEFMOD"), QString::fromLatin1(name));
        // The class combo is edited as text rather than chosen from its items, so a class the
        // domain lacks, such as "jobs", can be given.
        p->Field<QComboBox>("FID_SENSOR_PROC_CLASS")->setEditText(QString::fromLatin1(cls));
        return p;
    }
    // The open configuration boxes of a type, oldest first.
    static std::vector<gui_config_notebookwin_c*> configBoxes(int type) {
        std::vector<gui_config_notebookwin_c*> v;
        // Scans every window the window manager keeps and keeps the configuration boxes whose
        // BoxType matches.
        for (tk_Window* w : tk_WindowManager::Instance()->Windows())
            if (auto* c = dynamic_cast<gui_config_notebookwin_c*>(w); c && c->BoxType() == type)
                v.push_back(c);
        return v;
    }
    static gui_config_notebookwin_c* configBox(int type) {
        const std::vector<gui_config_notebookwin_c*> v = configBoxes(type);
        // The last box found of the type is taken as the one just opened.
        return v.empty() ? nullptr : v.back();
    }
    static gui_config_notebookwin_c* openConfig(tk_Window* process, int type) {
        // Posting 24003 to a process or proxy box opens one of its configuration boxes, which is
        // then found by type.
        command(process, 24003);
        return configBox(type);
    }
    static std::vector<std::string> rowsOf(const UIConv_dynVtList_c* l) {
        std::vector<std::string> v;
        for (int i = 0; l && i < l->Count(); i++)
            v.push_back(l->At(i)->Text().toStdString());
        return v;
    }
    // Fills an attributes sub-box by calling AddOrModify directly for each name a0, a1 and so on.
    // It then posts 27104 so that the box hands its list to its owner.
    static void addAttributes(tk_Window* attrBoxWindow, int count) {
        auto* box = dynamic_cast<gui_Attr_SubordBox_c*>(attrBoxWindow);
        ASSERT_NE(box, nullptr);
        for (int i = 0; i < count; i++) {
            box->SetFieldText(QStringLiteral("FID_VARNAME_TEXTLINE_ATTR_SUB"), QStringLiteral("a%1").arg(i));
            box->SetFieldText(QStringLiteral("FID_VARVAL_TEXTLINE_ATTR_SUB"), QStringLiteral("1"));
            box->AddOrModify();
        }
        // A box with no object accepts entries beyond GUI_ATTR_MAX; the refusal happens only at
        // the owner's OK.
        ASSERT_EQ(box->List()->Count(), count);
        command(box, 27104);
    }
    static std::string utilDesc(simtest::SimProcess& sim, const char* name) {
        QJsonObject all = QJsonDocument::fromJson(QByteArray::fromStdString(sim.ctl("dump"))).object();
        for (const QJsonValue& v : all.value("utilprocs").toArray())
            if (v.toObject().value("name").toString() == QLatin1String(name))
                return v.toObject().value("desc").toString().toStdString();
        return "<none>";
    }

    simtest::SimProcess sim;
    tk_ScriptedResponder answers;

private:
    std::vector<std::string> args_;
    tk_Responder* previous_ = nullptr;
    QString cwd_;
};

// The configurations live in the process box until the process box's OK, and only then reach the
// agent.
TEST_F(ProcDef, NewProcessWithTwoConfigurationsIsCreatedOnOk) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_appDefModProcBox_Common_c* p = newProcess("worker", "jobs");
    ASSERT_EQ(p->Title().toStdString(), "New Process");

    // This type is used for a configuration of a process still being defined. Its OK only adds the
    // configuration to the process box's list.
    gui_config_notebookwin_c* c = openConfig(p, ConfigBox_DefProc_Define);
    ASSERT_NE(c, nullptr);
    fillUnix(c, "primary", "/usr/bin/worker");
    // "closed" means the configuration was accepted into the process box.
    EXPECT_EQ(ok(c, 24201), "closed");

    c = openConfig(p, ConfigBox_DefProc_Define);
    ASSERT_NE(c, nullptr);
    fillUnix(c, "primary", "/usr/bin/worker");
    // A second "primary" stays out of the list.
    EXPECT_EQ(ok(c, 24201), "ERROR: Configuration \"primary\" is already defined.");
    c->GeneralPage()->SetFieldText(QStringLiteral("FID_CFGNAME_TEXTLINE_CFGDEFMOD"),
                                   QStringLiteral("secondary"));
    // SetNodes sets the node list, and SetAllNodes(false) makes the scope use that list instead of
    // all nodes.
    c->GeneralPage()->Scope()->SetNodes({QStringLiteral("n2")});
    c->GeneralPage()->Scope()->SetAllNodes(false);
    EXPECT_EQ(ok(c, 24201), "closed");
    // The visible list and the kept definitions both hold primary and secondary; the refused
    // duplicate was not added to either.
    EXPECT_EQ(p->ConfigList()->Count(), 2);
    EXPECT_EQ(p->MasterList().Count(), 2);
    // Nothing reached the agent yet.
    EXPECT_EQ(procDef("jobs", "worker").procType, -1);

    // The process box's OK creates the process and both configurations in the agent.
    EXPECT_EQ(ok(p, 24001), "closed");
    EXPECT_EQ(procDef("jobs", "worker").procType, 0);
    EXPECT_EQ(configsOf("jobs", "worker"), (std::vector<std::string>{"primary", "secondary"}));
    apm_configID id{};
    id.proc = pid("jobs", "worker");
    snprintf(id.configName, sizeof id.configName, "secondary");
    apm_configDef* d = nullptr;
    zemError err;
    ASSERT_EQ(apm_GetConfigDef(&id, &d, &err), 0);
    // The node-list scope arrives holding n2 only.
    EXPECT_EQ(d->scope.kind, APM_SCOPE_NODE_LIST);
    ASSERT_EQ(d->scope.count, 1);
    EXPECT_STREQ(d->scope.nodes[0].name, "n2");
    // The start path, the user and the group arrive as fillUnix typed them.
    EXPECT_EQ(d->startTarget.type, 1);
    EXPECT_STREQ(d->startTarget.path, "/usr/bin/worker");
    EXPECT_STREQ(d->userName, "app");
    EXPECT_STREQ(d->groupName, "staff");
    // Releases the definition that apm_GetConfigDef handed out.
    rc_free(d);
    // -no_info: neither the first-process note nor the no-stop-command note was shown.
    EXPECT_TRUE(answers.asked.empty()) << answers.asked.front().title.toStdString();
}

// {} leaves out -no_info, so info notes are shown. Each expected note is answered from
// answers.answers.
TEST_F(ProcDef, ProcessInAnExistingClassAndProxyBookkeeping) {
    ASSERT_NO_FATAL_FAILURE(startConsole({}));
    gui_appDefModProcBox_Common_c* p = newProcess("cache", "web");
    answers.answers = {tk_Answer::OK};
    EXPECT_EQ(ok(p, 24001), "closed");
    EXPECT_EQ(procDef("web", "cache").procType, 0);
    // The class existed: no first-process note; a process without configurations gets its note.
    ASSERT_EQ(answers.asked.size(), 1u);
    // The note names the process, and its exact text is checked.
    EXPECT_EQ(answers.asked[0].title.toStdString(), "Info: Process with no Configurations");
    EXPECT_EQ(
        answers.asked[0].text.toStdString(),
        "You will not be able to run Process \"cache\"until\nyou define at least one Configuration for it.");

    // A proxy: no sensor class, placed in ZR_ProxyProcClass, recorded in the process it stands for.
    auto* x = gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Define, true);
    ASSERT_EQ(x->Title().toStdString(), "New Proxy Process");
    // The proxy box has no sensor class field.
    EXPECT_EQ(x->FindField(QStringLiteral("FID_SENSOR_PROC_CLASS")), nullptr);
    x->SetFieldText(QStringLiteral("FID_NAME_TEXTLINE_PROCDEFMOD"), QStringLiteral("lb"));
    auto* combo = x->Field<QComboBox>("FID_PROXY_COMBO");
    ASSERT_NE(combo, nullptr);
    // The items carry "class/name" as their data. Index 0 stands for "none", so a real match must
    // be above 0.
    const int at = combo->findData(QStringLiteral("web/httpd"));
    ASSERT_GT(at, 0);
    combo->setCurrentIndex(at);
    answers.answers = {tk_Answer::OK};
    EXPECT_EQ(ok(x, 24001), "closed");
    // The proxy is stored under ZR_ProxyProcClass. text3 and text4 hold the class and the name it
    // stands for, and httpd's text2 names the proxy.
    const apm_procDef proxy = procDef("ZR_ProxyProcClass", "lb");
    EXPECT_EQ(proxy.procType, 4);
    EXPECT_STREQ(proxy.text3, "web");
    EXPECT_STREQ(proxy.text4, "httpd");
    EXPECT_STREQ(procDef("web", "httpd").text2, "lb");

    // Editing the proxy to stand for nothing clears the record in httpd.
    rc_procID lb = pid("ZR_ProxyProcClass", "lb");
    // Opening the proxy in Modify preselects the process it stands for.
    x = gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Modify, true, &lb);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->Field<QComboBox>("FID_PROXY_COMBO")->currentData().toString().toStdString(), "web/httpd");
    // Index 0 means "none". OK then empties httpd's text2.
    x->Field<QComboBox>("FID_PROXY_COMBO")->setCurrentIndex(0);
    EXPECT_EQ(ok(x, 24001), "closed");
    EXPECT_STREQ(procDef("web", "httpd").text2, "");
}

// Each account rule is tried in the same configuration box; a refusal leaves the box open for the
// next case.
TEST_F(ProcDef, ExecutionEnvironmentRules) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_appDefModProcBox_Common_c* p = newProcess("svc", "jobs");
    gui_config_notebookwin_c* c = openConfig(p, ConfigBox_DefProc_Define);
    ASSERT_NE(c, nullptr);
    struct Case {
        bool nt;
        const char* user;
        const char* groupOrPassword;
        const char* message;
    } cases[] = {
        {true, "\\user", "pw", "ERROR: User Name must be of the form Domain\\Username."},
        {true, "user", "pw", "ERROR: User Name must be of the form Domain\\Username."},
        {true, "dom\\", "pw", "ERROR: User Name must be of the form Domain\\Username."},
        {true, "dom\\user", "", "ERROR: Password must be supplied."},
        {false, "", "staff", "ERROR: User Name must be supplied."},
        {false, "app", "", "ERROR: Group Name must be supplied."},
    };
    // The same box is refilled for each case. MasterList staying empty shows that no refused
    // configuration was kept.
    for (const Case& k : cases) {
        if (k.nt) {
            fillNT(c, "c1", k.user, k.groupOrPassword);
        } else {
            // After the NT cases, the Unix button switches the box back, and the Unix user and
            // group then overwrite what fillUnix typed.
            fillUnix(c, "c1", "/bin/true");
            consoletest::click(c->GeneralPage(), "FID_OS_UNIX_CONFIG");
            c->GeneralPage()->SetFieldText(QStringLiteral("FID_USERNAME_TEXTLINE_CFGDEFMOD"),
                                           QString::fromLatin1(k.user));
            c->GeneralPage()->SetFieldText(QStringLiteral("FID_GRPNAME_TEXTLINE_CFGDEFMOD"),
                                           QString::fromLatin1(k.groupOrPassword));
        }
        // k.user labels the case, because several cases share one message.
        EXPECT_EQ(ok(c, 24201), k.message) << k.user;
        EXPECT_EQ(p->MasterList().Count(), 0) << k.user;
    }
    // "dom\user" with a password is taken; the password is kept only in its encoded form.
    fillNT(c, "c1", "dom\\user", kPassword);
    EXPECT_EQ(ok(c, 24201), "closed");
    ASSERT_EQ(p->MasterList().Count(), 1);
    const apm_configDef& d = p->MasterList().At(0).Def();
    EXPECT_STREQ(d.userName, "dom\\user");
    EXPECT_STREQ(d.groupName, "");
    // The raw password appears nowhere in the stored field.
    EXPECT_EQ(std::string(d.password).find(kPassword), std::string::npos);
    char decoded[RC_PW_MAXLEN + 1] = {};
    // rc_NewDecryptPW returns 0 and recovers exactly the typed password from the stored form.
    ASSERT_EQ(rc_NewDecryptPW(d.password, decoded), 0);
    EXPECT_STREQ(decoded, kPassword);

    // Editing it shows no password, and OK without typing one keeps the stored one.
    p->ConfigList()->SetSelectedButton(QStringLiteral("c1"));
    // With c1 selected, 24005 opens it for editing as a Modify-type box.
    command(p, 24005);
    c = configBox(ConfigBox_DefProc_Modify);
    ASSERT_NE(c, nullptr);
    // The password field starts empty even though a password is stored.
    EXPECT_EQ(c->GeneralPage()->FieldText(QStringLiteral("FID_PASSWD_TEXTLINE_CFGDEFMOD")).toStdString(), "");
    EXPECT_EQ(c->GeneralPage()->FieldText(QStringLiteral("FID_USERNAME_TEXTLINE_CFGDEFMOD")).toStdString(),
              "dom\\user");
    const std::string before = p->MasterList().At(0).Def().password;
    EXPECT_EQ(ok(c, 24201), "closed");
    // The encoded password stays the same byte for byte after an OK with an empty field.
    EXPECT_EQ(std::string(p->MasterList().At(0).Def().password), before);
}

// The scenario has pg running with configuration main, so deleting main is refused.
TEST_F(ProcDef, ConfigurationOfARunningProcessIsNotDeleted) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    rc_procID pg = pid("db", "pg");
    auto* p = gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Modify, false, &pg);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Title().toStdString(), "Edit Process");
    ASSERT_EQ(p->ConfigList()->Count(), 2);
    // With nothing selected, the delete names the missing selection first.
    command(p, 24006);
    EXPECT_EQ(line(p->ErrorLine()), "ERROR: Configuration to delete must be selected in list.");
    p->ConfigList()->SetSelectedButton(QStringLiteral("main"));
    command(p, 24006);
    EXPECT_EQ(line(p->ErrorLine()), "ERROR: Config can not be deleted, Process \"pg\" is still running.");
    // The agent still has both configurations.
    EXPECT_EQ(configsOf("db", "pg"), (std::vector<std::string>{"main", "spare"}));
}

TEST_F(ProcDef, PasswordNeverReachesTracesOrLogs) {
    // -trace makes the console write its trace file in the working directory, which is the
    // simulator's directory. That file is searched at the end.
    ASSERT_NO_FATAL_FAILURE(startConsole({"-no_info", "-trace", "-nodebug"}));
    rc_procID httpd = pid("web", "httpd");
    auto* p = gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Modify, false, &httpd);
    ASSERT_NE(p, nullptr);
    // For a process the agent already has, this type sends the configuration to the agent on OK.
    gui_config_notebookwin_c* c = openConfig(p, ConfigBox_ModProc_Define);
    ASSERT_NE(c, nullptr);
    fillNT(c, "nt", "dom\\svc", kPassword);
    EXPECT_EQ(ok(c, 24201), "closed");
    const std::string stored = configPassword("web", "httpd", "nt");
    ASSERT_FALSE(stored.empty());
    // The agent holds a non-empty stored form that does not contain the typed password.
    EXPECT_EQ(stored.find(kPassword), std::string::npos);

    // A second one of the same name is refused by the agent; the failure is reported, not the
    // account.
    c = openConfig(p, ConfigBox_ModProc_Define);
    ASSERT_NE(c, nullptr);
    fillNT(c, "nt", "dom\\svc", kPassword);
    EXPECT_EQ(ok(c, 24201), "ERROR: Configuration \"nt\" is already defined.");
    // The box is closed and its events delivered, and then the trace output is closed before its
    // file is read.
    c->Close();
    deliver();
    GUI_CloseTraceOutput();

    int read = 0;
    // Files that do not exist are skipped. read counts the files opened, and at least two must
    // have been read.
    for (const char* f : {"rere_am_debug.txt", "zr_agent_error.log", "zr_error.log", "state.json"}) {
        QFile file(sim.dir() + QLatin1Char('/') + QLatin1String(f));
        if (!file.open(QIODevice::ReadOnly)) continue;
        read++;
        const QByteArray all = file.readAll();
        EXPECT_FALSE(all.contains(kPassword)) << f;
        // state.json is the agent's saved state and holds the stored form on purpose, so only the
        // typed text is searched for there.
        if (QLatin1String(f) != QLatin1String("state.json")) {
            EXPECT_FALSE(all.contains(stored.c_str())) << f;
        }
    }
    EXPECT_GE(read, 2); // the trace file and the agent's state at least
}

// Each case fixes what the previous case failed on and reveals the next check. ASSERT_EQ stops at
// the first check that comes out of order.
TEST_F(ProcDef, ProcessOkChecksInOrder) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_appDefModProcBox_Common_c* p = gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Define, false);
    struct Case {
        const char* name;
        const char* cls;
        const char* desc;
        const char* expected;
    } cases[] = {
        {"", "jobs", "", "ERROR: Process name must be supplied."},
        {"a b", "jobs", "", "ERROR: Process name contains non alphanumeric characters. \" \"."},
        {"w", "", "", "ERROR: Process's Sensor Class must be specified."},
        {"w", "ptest", "", "ERROR: Sensor Class name must be different than domain name."},
        {"w", "1jobs", "", "ERROR: Name may not start with a numeric character."},
        {"w", "jo-bs", "", "ERROR: Name \"jo-bs\" contains illegal character \"-\"."},
    };
    // The three fields are set anew for each case, so each case sees only its own values.
    for (const Case& k : cases) {
        p->SetFieldText(QStringLiteral("FID_NAME_TEXTLINE_PROCDEFMOD"), QString::fromLatin1(k.name));
        p->Field<QComboBox>("FID_SENSOR_PROC_CLASS")->setEditText(QString::fromLatin1(k.cls));
        p->SetFieldText(QStringLiteral("FID_DESC_TEXTLINE_PROCDEFMOD"), QString::fromLatin1(k.desc));
        ASSERT_EQ(ok(p, 24001), k.expected) << k.name << "/" << k.cls;
    }
    // None of the refused OKs created the process.
    EXPECT_EQ(procDef("jobs", "w").procType, -1);
    p->Close();
}

// A copy made inside a process box stays in memory. A copy made from an existing process's box
// goes to the agent on OK.
TEST_F(ProcDef, ConfigurationsAreCopiedInMemoryAndInTheAgent) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_appDefModProcBox_Common_c* p = newProcess("copier", "jobs");
    gui_config_notebookwin_c* c = openConfig(p, ConfigBox_DefProc_Define);
    ASSERT_NE(c, nullptr);
    fillUnix(c, "c1", "/usr/bin/copier");
    ASSERT_EQ(ok(c, 24201), "closed");
    // With nothing selected, the copy names the missing selection.
    command(p, 24004);
    EXPECT_EQ(line(p->ErrorLine()), "ERROR: Configuration to copy must be selected in list.");
    p->ConfigList()->SetSelectedButton(QStringLiteral("c1"));
    command(p, 24004);
    // The copy opens as a Copy-type box titled "New Configuration".
    c = configBox(ConfigBox_DefProc_Copy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Title().toStdString(), "New Configuration");
    // The copy starts from c1's fields under a name still to give.
    EXPECT_EQ(c->GeneralPage()->FieldText(QStringLiteral("FID_CFGNAME_TEXTLINE_CFGDEFMOD")).toStdString(),
              "");
    EXPECT_EQ(c->GeneralPage()->FieldText(QStringLiteral("FID_START_CMD_STRING")).toStdString(),
              "/usr/bin/copier");
    // An empty name is refused first. Then "c1" is refused as a duplicate, and "c2" is accepted.
    EXPECT_EQ(ok(c, 24201), "ERROR: New Configuration name must be supplied.");
    c->GeneralPage()->SetFieldText(QStringLiteral("FID_CFGNAME_TEXTLINE_CFGDEFMOD"), QStringLiteral("c1"));
    EXPECT_EQ(ok(c, 24201), "ERROR: Configuration \"c1\" is already defined.");
    c->GeneralPage()->SetFieldText(QStringLiteral("FID_CFGNAME_TEXTLINE_CFGDEFMOD"), QStringLiteral("c2"));
    EXPECT_EQ(ok(c, 24201), "closed");
    ASSERT_EQ(p->MasterList().Count(), 2);
    // The copy kept c1's start path and user.
    EXPECT_STREQ(p->MasterList().At(1).Def().startTarget.path, "/usr/bin/copier");
    EXPECT_STREQ(p->MasterList().At(1).Def().userName, "app");
    EXPECT_EQ(ok(p, 24001), "closed");
    EXPECT_EQ(configsOf("jobs", "copier"), (std::vector<std::string>{"c1", "c2"}));

    // In the agent: a configuration of pg copied under a new name; its account is typed again.
    rc_procID pg = pid("db", "pg");
    // The scenario's spare has a user but no group or working directory. The copy is therefore
    // refused until both are typed, while the user pg carries over.
    p = gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Modify, false, &pg);
    ASSERT_NE(p, nullptr);
    p->ConfigList()->SetSelectedButton(QStringLiteral("spare"));
    command(p, 24004);
    c = configBox(ConfigBox_ModProc_Copy);
    ASSERT_NE(c, nullptr);
    c->GeneralPage()->SetFieldText(QStringLiteral("FID_CFGNAME_TEXTLINE_CFGDEFMOD"),
                                   QStringLiteral("spare2"));
    EXPECT_EQ(ok(c, 24201), "ERROR: Group Name must be supplied.");
    c->GeneralPage()->SetFieldText(QStringLiteral("FID_GRPNAME_TEXTLINE_CFGDEFMOD"), QStringLiteral("staff"));
    EXPECT_EQ(ok(c, 24201), "ERROR: Working Directory must be supplied.");
    c->GeneralPage()->SetFieldText(QStringLiteral("FID_WD_TEXTLINE_CFGDEFMOD"), QStringLiteral("/srv/pg"));
    ASSERT_EQ(ok(c, 24201), "closed");
    EXPECT_EQ(configsOf("db", "pg"), (std::vector<std::string>{"main", "spare", "spare2"}));
    // The process box's list also gains the agent-side copy.
    EXPECT_EQ(p->ConfigList()->Count(), 3);
    apm_configID id{};
    id.proc = pg;
    snprintf(id.configName, sizeof id.configName, "spare2");
    apm_configDef* d = nullptr;
    zemError err;
    ASSERT_EQ(apm_GetConfigDef(&id, &d, &err), 0);
    EXPECT_STREQ(d->userName, "pg");
    EXPECT_STREQ(d->groupName, "staff");
    rc_free(d);
    p->Close();
}

TEST_F(ProcDef, AttributesOverCapacityAreRefusedAndNothingIsCreated) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_appDefModProcBox_Common_c* p = newProcess("many", "jobs");
    gui_AttrList attrs;
    // i runs to GUI_ATTR_MAX inclusive, so the list holds one attribute more than the capacity.
    for (int i = 0; i <= GUI_ATTR_MAX; i++)
        attrs.push_back(GUI_MakeAttr(QStringLiteral("a%1").arg(i), QStringLiteral("1")));
    p->SetAttrs(attrs);
    // Refused before anything is sent: the process does not exist afterwards.
    ASSERT_EQ(ok(p, 24001), "ERROR: At most 100 attributes can be defined.");
    EXPECT_EQ(procDef("jobs", "many").procType, -1);
    // Dropping one leaves exactly GUI_ATTR_MAX attributes, which OK accepts.
    attrs.pop_back();
    p->SetAttrs(attrs);
    EXPECT_EQ(ok(p, 24001), "closed");
    EXPECT_EQ(procDef("jobs", "many").procType, 0);

    // A configuration's variables likewise.
    rc_procID httpd = pid("web", "httpd");
    p = gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Modify, false, &httpd);
    gui_config_notebookwin_c* c = openConfig(p, ConfigBox_ModProc_Define);
    ASSERT_NE(c, nullptr);
    fillUnix(c, "wide", "/usr/bin/httpd");
    gui_EnvVarList vars;
    // One variable more than GUI_ENVVAR_MAX. The configuration is refused, and httpd still has
    // none.
    for (int i = 0; i <= GUI_ENVVAR_MAX; i++)
        vars.push_back(GUI_MakeEnvVar(QStringLiteral("V%1").arg(i), QStringLiteral("x")));
    c->EnvPage()->SetVars(vars);
    EXPECT_EQ(ok(c, 24201), "ERROR: At most 100 environment variables can be defined.");
    EXPECT_TRUE(configsOf("web", "httpd").empty());
    c->Close();
    p->Close();
}

// The process is created, then its configurations are created one by one. A failure stops at the
// configuration that failed.
TEST_F(ProcDef, AFailedConfigurationLeavesAnEditBoxOfTheCreatedProcess) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_appDefModProcBox_Common_c* p = newProcess("worker", "jobs");
    for (const char* name : {"good", "bad", "later"}) {
        gui_config_notebookwin_c* c = openConfig(p, ConfigBox_DefProc_Define);
        ASSERT_NE(c, nullptr);
        fillUnix(c, name, "/usr/bin/worker");
        // "nx" is not a node of the domain, so the agent refuses this configuration when OK sends
        // it.
        if (QLatin1String(name) == QLatin1String("bad")) { // a node the domain does not have
            c->GeneralPage()->Scope()->SetNodes({QStringLiteral("nx")});
            c->GeneralPage()->Scope()->SetAllNodes(false);
        }
        ASSERT_EQ(ok(c, 24201), "closed") << name;
    }
    // rfind with position 0 tests only whether the text starts with "ERROR: ". That is enough
    // here, because this test does not fix the agent's exact wording.
    const std::string failure = ok(p, 24001);
    EXPECT_EQ(failure.rfind("ERROR: ", 0), 0u) << failure;
    EXPECT_EQ(procDef("jobs", "worker").procType, 0);
    // Only "good", the configuration before "bad", was created; "later" was not attempted.
    EXPECT_EQ(configsOf("jobs", "worker"), (std::vector<std::string>{"good"}));
    // The box now edits the process it created; the two left are still to create.
    EXPECT_EQ(p->BoxType(), DefModType_Modify);
    EXPECT_EQ(p->Title().toStdString(), "Edit Process");
    // All three rows remain in the box, including the two still to create.
    EXPECT_EQ(rowsOf(p->ConfigList()), (std::vector<std::string>{"good", "bad", "later"}));

    // "bad" is repaired where it waits, and OK creates both.
    p->ConfigList()->SetSelectedButton(QStringLiteral("bad"));
    // The repaired "bad" is edited as a Modify-type configuration box. With all nodes allowed it
    // is accepted, and the process OK creates the two that remain.
    command(p, 24005);
    gui_config_notebookwin_c* c = configBox(ConfigBox_DefProc_Modify);
    ASSERT_NE(c, nullptr);
    c->GeneralPage()->Scope()->SetAllNodes(true);
    ASSERT_EQ(ok(c, 24201), "closed");
    EXPECT_EQ(ok(p, 24001), "closed");
    // configsOf lists the configurations in the order the agent returns them.
    EXPECT_EQ(configsOf("jobs", "worker"), (std::vector<std::string>{"bad", "good", "later"}));
}

// Configuration boxes opened from two process boxes at once must each close only with their own
// owner.
TEST_F(ProcDef, EachDefinitionBoxOwnsItsConfigurationBoxes) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_appDefModProcBox_Common_c* p = newProcess("worker", "jobs");
    gui_appDefModProcBox_Common_c* x = gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Define, true);
    x->SetFieldText(QStringLiteral("FID_NAME_TEXTLINE_PROCDEFMOD"), QStringLiteral("lb"));
    gui_config_notebookwin_c* a = openConfig(p, ConfigBox_DefProc_Define);
    ASSERT_NE(a, nullptr);
    fillUnix(a, "fromprocess", "/usr/bin/worker");
    // The proxy box opens its own configuration box of the same type, which makes two.
    command(x, 24003);
    const std::vector<gui_config_notebookwin_c*> boxes = configBoxes(ConfigBox_DefProc_Define);
    ASSERT_EQ(boxes.size(), 2u);
    // second is whichever of the two boxes is not a. Both QPointers become null when their window
    // is deleted.
    QPointer<tk_Window> first(a), second(boxes[0] == a ? boxes[1] : boxes[0]);
    // Closing the proxy box closes its own configuration box only.
    x->Close();
    // Two rounds are needed: the first deletes the proxy box, and the second deletes the boxes its
    // closing closed.
    for (int i = 0; i < 2; i++) { // the proxy box, then the boxes it closes
        deliver();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(second);
    ASSERT_TRUE(first);
    EXPECT_EQ(a->GeneralPage()->FieldText(QStringLiteral("FID_CFGNAME_TEXTLINE_CFGDEFMOD")).toStdString(),
              "fromprocess");
    // a survived with its typed name and can still be accepted into p.
    EXPECT_EQ(ok(a, 24201), "closed");
    EXPECT_EQ(p->MasterList().Count(), 1);
    p->Close();
}

TEST_F(ProcDef, CancelAsksForChangesOfTheClassAndProxyCombos) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    QPointer<gui_appDefModProcBox_Common_c> p =
        gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Define, false);
    // Typing a class counts as a change, so Cancel asks first. No keeps the box, and Yes closes
    // it.
    p->Field<QComboBox>("FID_SENSOR_PROC_CLASS")->setEditText(QStringLiteral("jobs"));
    answers.answers = {tk_Answer::No};
    command(p, 24002);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].title.toStdString(), "Confirmation of Process Cancel");
    ASSERT_TRUE(p);
    answers.answers = {tk_Answer::Yes};
    command(p, 24002);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(p);

    // For the proxy box, a change of the proxy combo likewise makes Cancel ask.
    QPointer<gui_appDefModProcBox_Common_c> x =
        gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Define, true);
    auto* combo = x->Field<QComboBox>("FID_PROXY_COMBO");
    combo->setCurrentIndex(combo->findData(QStringLiteral("web/httpd")));
    answers.answers = {tk_Answer::No};
    command(x, 24002);
    // Three questions in all: the two from the process box and one more here.
    ASSERT_EQ(answers.asked.size(), 3u);
    ASSERT_TRUE(x);
    // Back to what it was: nothing to lose, nothing asked.
    combo->setCurrentIndex(0);
    command(x, 24002);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(x);
    EXPECT_EQ(answers.asked.size(), 3u);
}

TEST_F(ProcDef, ServiceDefinitionChecksCreatesAndAsksBeforeLosingEdits) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    auto* s = gui_appDefModSvcBox_Common_c::ExternalOpen(DefModType_Define);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Title().toStdString(), "New Service");
    ASSERT_EQ(s->ServiceList()->Count(), 2);
    // Selects each row whose text starts with the service name, because the rows show more than
    // the name.
    auto chooseService = [&](gui_appDefModSvcBox_Common_c* box, const char* svc) {
        for (int i = 0; i < box->ServiceList()->Count(); i++)
            if (box->ServiceList()->At(i)->Text().startsWith(QLatin1String(svc)))
                box->ServiceList()->SetSelectedButton(box->ServiceList()->At(i)->Text());
    };
    auto* cls = s->Field<QComboBox>("FID_SENSOR_PROC_CLASS");
    // Each step fixes the previous refusal. The order is the name, the NT service, the class being
    // present, and the class differing from the domain name.
    EXPECT_EQ(ok(s, 24101), "ERROR: Service name must be supplied.");
    s->SetFieldText(QStringLiteral("FID_SVCNAME_TEXTLINE_SVCDEFMOD"), QStringLiteral("spool"));
    EXPECT_EQ(ok(s, 24101), "ERROR: NT Service must be selected.");
    chooseService(s, "Spooler");
    EXPECT_EQ(ok(s, 24101), "ERROR: Service's Sensor Class must be specified.");
    cls->setEditText(QStringLiteral("ptest"));
    EXPECT_EQ(ok(s, 24101), "ERROR: Sensor Class name must be different than domain name.");
    cls->setEditText(QStringLiteral("svcs"));
    s->SetFieldText(QStringLiteral("FID_STARTPARAMS_TLINE_SVCDEFMOD"), QStringLiteral("-q"));
    EXPECT_EQ(ok(s, 24101), "closed");
    // The service gets a configuration named after itself. It holds the chosen NT service and the
    // start parameters, and its scope is the node the scenario puts that service on.
    EXPECT_EQ(procDef("svcs", "spool").procType, APM_TYPE_SERVICE);
    apm_configID cid{};
    cid.proc = pid("svcs", "spool");
    snprintf(cid.configName, sizeof cid.configName, "spool");
    apm_configDef* d = nullptr;
    zemError err;
    ASSERT_EQ(apm_GetConfigDef(&cid, &d, &err), 0);
    EXPECT_EQ(d->startTarget.type, 4);
    EXPECT_STREQ(d->startTarget.str, "Spooler");
    EXPECT_STREQ(d->startTarget.text, "-q");
    ASSERT_EQ(d->scope.count, 1);
    EXPECT_STREQ(d->scope.nodes[0].name, "n1");
    rc_free(d);

    s = gui_appDefModSvcBox_Common_c::ExternalOpen(DefModType_Define);
    s->SetFieldText(QStringLiteral("FID_SVCNAME_TEXTLINE_SVCDEFMOD"), QStringLiteral("web3"));
    chooseService(s, "W3SVC");
    s->Field<QComboBox>("FID_SENSOR_PROC_CLASS")->setEditText(QStringLiteral("svcs"));
    ASSERT_EQ(ok(s, 24101), "closed");

    // Edit: attributes past the capacity are refused with nothing sent.
    rc_procID spool = pid("svcs", "spool"), web3 = pid("svcs", "web3");
    QPointer<gui_appDefModSvcBox_Common_c> e =
        gui_appDefModSvcBox_Common_c::ExternalOpen(DefModType_Modify, &spool);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Title().toStdString(), "Edit Service");
    // 24103 opens the attributes sub-box, and it is found by its type in the window manager.
    command(e, 24103);
    ASSERT_NO_FATAL_FAILURE(
        addAttributes(tk_WindowManager::Instance()->FindByType<gui_Attr_SubordBox_c>(), GUI_ATTR_MAX + 1));
    e->SetFieldText(QStringLiteral("FID_SVCDESC_TEXTLINE_SVCDEFMOD"), QStringLiteral("Spooling"));
    ASSERT_EQ(ok(e.data(), 24101), "ERROR: At most 100 attributes can be defined.");
    // The description typed with the refused OK did not reach the agent.
    EXPECT_STREQ(procDef("svcs", "spool").description, "");

    // Opening another service asks before the typed description is lost.
    answers.answers = {tk_Answer::No};
    // With a changed description, opening another service asks first. No returns the same box with
    // the typed text still there.
    ASSERT_EQ(gui_appDefModSvcBox_Common_c::ExternalOpen(DefModType_Modify, &web3), e.data());
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].title.toStdString(), "Confirmation of Service Cancel");
    EXPECT_EQ(e->FieldText(QStringLiteral("FID_SVCDESC_TEXTLINE_SVCDEFMOD")).toStdString(), "Spooling");
    answers.answers = {tk_Answer::Yes};
    // Yes closes the changed box and opens the other service in a new one.
    gui_appDefModSvcBox_Common_c* other =
        gui_appDefModSvcBox_Common_c::ExternalOpen(DefModType_Modify, &web3);
    ASSERT_NE(other, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(e);
    EXPECT_EQ(other->FieldText(QStringLiteral("FID_SVCNAME_TEXTLINE_SVCDEFMOD")).toStdString(), "web3");
    // Unchanged: the next one opens without a question.
    EXPECT_NE(gui_appDefModSvcBox_Common_c::ExternalOpen(DefModType_Modify, &spool), nullptr);
    EXPECT_EQ(answers.asked.size(), 2u);
}

TEST_F(ProcDef, UtilityProcessDefinitionChecksCreatesAndAsksBeforeLosingEdits) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_util_notebookwin_c* u = gui_util_notebookwin_c::ExternalOpen(DefModType_Define);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->Title().toStdString(), "New Utility Process");
    gui_defModUtilProcBox_Common_c* g = u->GeneralPage();
    struct Case {
        const char* field;
        const char* value;
        const char* expected;
    } cases[] = {
        {"FID_NAME_TEXTLINE_UPROCDEFMOD", "", "ERROR: Utility Process name must be supplied."},
        {"FID_NAME_TEXTLINE_UPROCDEFMOD", "rotate", "ERROR: Command Path must be supplied."},
        {"FID_START_CMD_UTILPROC", "/usr/bin/rotate", "ERROR: User Name must be supplied."},
        {"FID_USERNAME_TEXTLINE_UPRDEFMOD", "app", "ERROR: Group Name must be supplied."},
    };
    // The cases build on each other. Each sets one field and shows the next missing one: name,
    // command path, user, group.
    for (const Case& k : cases) {
        g->SetFieldText(QString::fromLatin1(k.field), QString::fromLatin1(k.value));
        EXPECT_EQ(ok(u, 24401), k.expected) << k.field;
    }
    g->SetFieldText(QStringLiteral("FID_GRPNAME_TEXTLINE_UPRCDEFMOD"), QStringLiteral("staff"));
    // A node list naming "nx" is refused, and the message names the utility process.
    g->Scope()->SetNodes({QStringLiteral("nx")});
    g->Scope()->SetAllNodes(false);
    EXPECT_EQ(ok(u, 24401), "ERROR: Utility Process \"rotate\" has undefined Node in Valid Node list.");
    g->SetFieldText(QStringLiteral("FID_NAME_TEXTLINE_UPROCDEFMOD"), QStringLiteral("backup"));
    g->Scope()->SetAllNodes(true);
    // "backup" already exists in the scenario.
    EXPECT_EQ(ok(u, 24401), "ERROR: \"backup\" already defined as Utility process or Data Source Type.");
    g->SetFieldText(QStringLiteral("FID_NAME_TEXTLINE_UPROCDEFMOD"), QStringLiteral("rotate"));
    EXPECT_EQ(ok(u, 24401), "closed");
    // No description was typed, so the agent holds an empty one.
    EXPECT_EQ(utilDesc(sim, "rotate"), "");

    // Edit: opening another utility process asks before the typed description is lost.
    QPointer<gui_util_notebookwin_c> e = gui_util_notebookwin_c::ExternalOpen(DefModType_Modify, "rotate");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Title().toStdString(), "Edit Utility Process");
    e->GeneralPage()->SetFieldText(QStringLiteral("FID_DESC_TEXTLINE_UPROCDEFMOD"), QStringLiteral("Logs"));
    answers.answers = {tk_Answer::No};
    // No keeps the changed box open, and its own OK then saves the description.
    ASSERT_EQ(gui_util_notebookwin_c::ExternalOpen(DefModType_Modify, "backup"), e.data());
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].title.toStdString(), "Confirmation of Utility Process Cancel");
    EXPECT_EQ(ok(e.data(), 24401), "closed");
    EXPECT_EQ(utilDesc(sim, "rotate"), "Logs");

    // Cancel with nothing changed asks nothing; with a change it asks.
    e = gui_util_notebookwin_c::ExternalOpen(DefModType_Modify, "backup");
    ASSERT_TRUE(e);
    command(e, 24402);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(e);
    EXPECT_EQ(answers.asked.size(), 1u);
    e = gui_util_notebookwin_c::ExternalOpen(DefModType_Modify, "rotate");
    // Setting environment variables counts as a change, so Cancel asks. No keeps the box open.
    e->EnvPage()->SetVars({GUI_MakeEnvVar(QStringLiteral("TZ"), QStringLiteral("UTC"))});
    answers.answers = {tk_Answer::No};
    command(e, 24402);
    EXPECT_EQ(answers.asked.size(), 2u);
    ASSERT_TRUE(e);
    e->Close();
}

} // namespace

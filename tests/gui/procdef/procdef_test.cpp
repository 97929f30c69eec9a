// The process, service, configuration and utility process definition windows against zrsimd: a
// new process with its configurations kept in memory until OK, a process in a class that exists,
// proxies, the execution environment rules, deleting a configuration of a running process, and
// the account password that travels only in its encoded form.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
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

QJsonObject obj(std::initializer_list<std::pair<const char*, QJsonValue>> f) {
    QJsonObject o;
    for (const auto& [k, v] : f)
        o.insert(QLatin1String(k), v);
    return o;
}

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
    return s;
}

const char* const kPassword = "Xy7-very-secret";

class ProcDef : public ::testing::Test {
protected:
    void SetUp() override {
        consoletest::app();
        cwd_ = QDir::currentPath();
    }
    void TearDown() override {
        consoletest::closeWindowsBut({mainConsoleP, gui_event_log_windowP});
        GUI_ShutDown();
        tk_SetResponder(previous_);
        sim.stop();
        QDir::setCurrent(cwd_);
    }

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
        args_.insert(args_.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args_)
            argv.push_back(a.data());
        int status = -1;
        ASSERT_TRUE(GUI_StartUp(int(argv.size()), argv.data(), &status))
            << (answers.asked.empty() ? std::string("no message") : answers.asked.back().text.toStdString());
    }

    static void command(tk_Window* w, int code) {
        w->Post(code);
        deliver();
    }
    static std::string line(UIConv_ErrorLine_c* l) { return l->Text().toStdString(); }
    // Presses OK; "closed" when the window closed, else what its message line says.
    template <class W> static std::string ok(W* w, int code) {
        QPointer<tk_Window> alive(w);
        UIConv_ErrorLine_c* l = w->ErrorLine();
        w->Post(code);
        deliver();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return alive ? l->Text().toStdString() : std::string("closed");
    }
    static rc_procID pid(const char* cls, const char* name) {
        rc_procID id{};
        snprintf(id.procClass.name, sizeof id.procClass.name, "%s", cls);
        snprintf(id.procName, sizeof id.procName, "%s", name);
        return id;
    }
    static std::vector<std::string> configsOf(const char* cls, const char* name) {
        rc_procID id = pid(cls, name);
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
        out.procType = -1;
        if (apm_GetProcDef(&id, &d, &err) == 0) {
            out = *d;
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
        std::string pw(d->password);
        rc_free(d);
        return pw;
    }

    // Fills the general page of a configuration box with a Unix command configuration.
    static void fillUnix(gui_config_notebookwin_c* b, const char* name, const char* path) {
        gui_appDefModConfigBox_Common_c* g = b->GeneralPage();
        g->SetFieldText(QStringLiteral("FID_CFGNAME_TEXTLINE_CFGDEFMOD"), QString::fromLatin1(name));
        g->SetFieldText(QStringLiteral("FID_START_CMD_STRING"), QString::fromLatin1(path));
        g->SetFieldText(QStringLiteral("FID_USERNAME_TEXTLINE_CFGDEFMOD"), QStringLiteral("app"));
        g->SetFieldText(QStringLiteral("FID_GRPNAME_TEXTLINE_CFGDEFMOD"), QStringLiteral("staff"));
        g->SetFieldText(QStringLiteral("FID_WD_TEXTLINE_CFGDEFMOD"), QStringLiteral("/var/tmp"));
    }
    static void fillNT(gui_config_notebookwin_c* b, const char* name, const char* user,
                       const char* password) {
        fillUnix(b, name, "C:\\app\\run.exe");
        consoletest::click(b->GeneralPage(), "FID_OS_NT_CONFIG");
        b->GeneralPage()->SetFieldText(QStringLiteral("FID_USERNAME_TEXTLINE_CFGDEFMOD"),
                                       QString::fromLatin1(user));
        b->GeneralPage()->SetFieldText(QStringLiteral("FID_PASSWD_TEXTLINE_CFGDEFMOD"),
                                       QString::fromLatin1(password));
    }
    static gui_appDefModProcBox_Common_c* newProcess(const char* name, const char* cls) {
        auto* p = gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Define, false);
        p->SetFieldText(QStringLiteral("FID_NAME_TEXTLINE_PROCDEFMOD"), QString::fromLatin1(name));
        p->Field<QComboBox>("FID_SENSOR_PROC_CLASS")->setEditText(QString::fromLatin1(cls));
        return p;
    }
    static gui_config_notebookwin_c* openConfig(tk_Window* process, int type) {
        command(process, 24003);
        return gui_g_configBoxes.GetPointer(type);
    }

    simtest::SimProcess sim;
    tk_ScriptedResponder answers;

private:
    std::vector<std::string> args_;
    tk_Responder* previous_ = nullptr;
    QString cwd_;
};

TEST_F(ProcDef, NewProcessWithTwoConfigurationsIsCreatedOnOk) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    gui_appDefModProcBox_Common_c* p = newProcess("worker", "jobs");
    ASSERT_EQ(p->Title().toStdString(), "New Process");

    gui_config_notebookwin_c* c = openConfig(p, ConfigBox_DefProc_Define);
    ASSERT_NE(c, nullptr);
    fillUnix(c, "primary", "/usr/bin/worker");
    EXPECT_EQ(ok(c, 24201), "closed");

    c = openConfig(p, ConfigBox_DefProc_Define);
    ASSERT_NE(c, nullptr);
    fillUnix(c, "primary", "/usr/bin/worker");
    // A second "primary" stays out of the list.
    EXPECT_EQ(ok(c, 24201), "ERROR: Configuration \"primary\" is already defined.");
    c->GeneralPage()->SetFieldText(QStringLiteral("FID_CFGNAME_TEXTLINE_CFGDEFMOD"),
                                   QStringLiteral("secondary"));
    c->GeneralPage()->Scope()->SetNodes({QStringLiteral("n2")});
    c->GeneralPage()->Scope()->SetAllNodes(false);
    EXPECT_EQ(ok(c, 24201), "closed");
    EXPECT_EQ(p->ConfigList()->Count(), 2);
    EXPECT_EQ(p->MasterList().Count(), 2);
    // Nothing reached the agent yet.
    EXPECT_EQ(procDef("jobs", "worker").procType, -1);

    EXPECT_EQ(ok(p, 24001), "closed");
    EXPECT_EQ(procDef("jobs", "worker").procType, 0);
    EXPECT_EQ(configsOf("jobs", "worker"), (std::vector<std::string>{"primary", "secondary"}));
    apm_configID id{};
    id.proc = pid("jobs", "worker");
    snprintf(id.configName, sizeof id.configName, "secondary");
    apm_configDef* d = nullptr;
    zemError err;
    ASSERT_EQ(apm_GetConfigDef(&id, &d, &err), 0);
    EXPECT_EQ(d->scope.kind, APM_SCOPE_NODE_LIST);
    ASSERT_EQ(d->scope.count, 1);
    EXPECT_STREQ(d->scope.nodes[0].name, "n2");
    EXPECT_EQ(d->startTarget.type, 1);
    EXPECT_STREQ(d->startTarget.path, "/usr/bin/worker");
    EXPECT_STREQ(d->userName, "app");
    EXPECT_STREQ(d->groupName, "staff");
    rc_free(d);
    // -no_info: neither the first-process note nor the no-stop-command note was shown.
    EXPECT_TRUE(answers.asked.empty()) << answers.asked.front().title.toStdString();
}

TEST_F(ProcDef, ProcessInAnExistingClassAndProxyBookkeeping) {
    ASSERT_NO_FATAL_FAILURE(startConsole({}));
    gui_appDefModProcBox_Common_c* p = newProcess("cache", "web");
    answers.answers = {tk_Answer::OK};
    EXPECT_EQ(ok(p, 24001), "closed");
    EXPECT_EQ(procDef("web", "cache").procType, 0);
    // The class existed: no first-process note; a process without configurations gets its note.
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].title.toStdString(), "Info: Process with no Configurations");
    EXPECT_EQ(
        answers.asked[0].text.toStdString(),
        "You will not be able to run Process \"cache\"until\nyou define at least one Configuration for it.");

    // A proxy: no sensor class, placed in ZR_ProxyProcClass, recorded in the process it stands for.
    auto* x = gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Define, true);
    ASSERT_EQ(x->Title().toStdString(), "New Proxy Process");
    EXPECT_EQ(x->FindField(QStringLiteral("FID_SENSOR_PROC_CLASS")), nullptr);
    x->SetFieldText(QStringLiteral("FID_NAME_TEXTLINE_PROCDEFMOD"), QStringLiteral("lb"));
    auto* combo = x->Field<QComboBox>("FID_PROXY_COMBO");
    ASSERT_NE(combo, nullptr);
    const int at = combo->findData(QStringLiteral("web/httpd"));
    ASSERT_GT(at, 0);
    combo->setCurrentIndex(at);
    answers.answers = {tk_Answer::OK};
    EXPECT_EQ(ok(x, 24001), "closed");
    const apm_procDef proxy = procDef("ZR_ProxyProcClass", "lb");
    EXPECT_EQ(proxy.procType, 4);
    EXPECT_STREQ(proxy.text3, "web");
    EXPECT_STREQ(proxy.text4, "httpd");
    EXPECT_STREQ(procDef("web", "httpd").text2, "lb");

    // Editing the proxy to stand for nothing clears the record in httpd.
    rc_procID lb = pid("ZR_ProxyProcClass", "lb");
    x = gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Modify, true, &lb);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->Field<QComboBox>("FID_PROXY_COMBO")->currentData().toString().toStdString(), "web/httpd");
    x->Field<QComboBox>("FID_PROXY_COMBO")->setCurrentIndex(0);
    EXPECT_EQ(ok(x, 24001), "closed");
    EXPECT_STREQ(procDef("web", "httpd").text2, "");
}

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
    for (const Case& k : cases) {
        if (k.nt) {
            fillNT(c, "c1", k.user, k.groupOrPassword);
        } else {
            fillUnix(c, "c1", "/bin/true");
            consoletest::click(c->GeneralPage(), "FID_OS_UNIX_CONFIG");
            c->GeneralPage()->SetFieldText(QStringLiteral("FID_USERNAME_TEXTLINE_CFGDEFMOD"),
                                           QString::fromLatin1(k.user));
            c->GeneralPage()->SetFieldText(QStringLiteral("FID_GRPNAME_TEXTLINE_CFGDEFMOD"),
                                           QString::fromLatin1(k.groupOrPassword));
        }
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
    EXPECT_EQ(std::string(d.password).find(kPassword), std::string::npos);
    char decoded[RC_PW_MAXLEN + 1] = {};
    ASSERT_EQ(rc_NewDecryptPW(d.password, decoded), 0);
    EXPECT_STREQ(decoded, kPassword);

    // Editing it shows no password, and OK without typing one keeps the stored one.
    p->ConfigList()->SetSelectedButton(QStringLiteral("c1"));
    command(p, 24005);
    c = gui_g_configBoxes.GetPointer(ConfigBox_DefProc_Modify);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GeneralPage()->FieldText(QStringLiteral("FID_PASSWD_TEXTLINE_CFGDEFMOD")).toStdString(), "");
    EXPECT_EQ(c->GeneralPage()->FieldText(QStringLiteral("FID_USERNAME_TEXTLINE_CFGDEFMOD")).toStdString(),
              "dom\\user");
    const std::string before = p->MasterList().At(0).Def().password;
    EXPECT_EQ(ok(c, 24201), "closed");
    EXPECT_EQ(std::string(p->MasterList().At(0).Def().password), before);
}

TEST_F(ProcDef, ConfigurationOfARunningProcessIsNotDeleted) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    rc_procID pg = pid("db", "pg");
    auto* p = gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Modify, false, &pg);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Title().toStdString(), "Edit Process");
    ASSERT_EQ(p->ConfigList()->Count(), 2);
    command(p, 24006);
    EXPECT_EQ(line(p->ErrorLine()), "ERROR: Configuration to delete must be selected in list.");
    p->ConfigList()->SetSelectedButton(QStringLiteral("main"));
    command(p, 24006);
    EXPECT_EQ(line(p->ErrorLine()), "ERROR: Config can not be deleted, Process \"pg\" is still running.");
    EXPECT_EQ(configsOf("db", "pg"), (std::vector<std::string>{"main", "spare"}));
}

TEST_F(ProcDef, PasswordNeverReachesTracesOrLogs) {
    ASSERT_NO_FATAL_FAILURE(startConsole({"-no_info", "-trace", "-nodebug"}));
    rc_procID httpd = pid("web", "httpd");
    auto* p = gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Modify, false, &httpd);
    ASSERT_NE(p, nullptr);
    gui_config_notebookwin_c* c = openConfig(p, ConfigBox_ModProc_Define);
    ASSERT_NE(c, nullptr);
    fillNT(c, "nt", "dom\\svc", kPassword);
    EXPECT_EQ(ok(c, 24201), "closed");
    const std::string stored = configPassword("web", "httpd", "nt");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.find(kPassword), std::string::npos);

    // A second one of the same name is refused by the agent; the failure is reported, not the
    // account.
    c = openConfig(p, ConfigBox_ModProc_Define);
    ASSERT_NE(c, nullptr);
    fillNT(c, "nt", "dom\\svc", kPassword);
    EXPECT_EQ(ok(c, 24201), "ERROR: Configuration \"nt\" is already defined.");
    c->Close();
    deliver();
    GUI_CloseTraceOutput();

    int read = 0;
    for (const char* f : {"rere_am_debug.txt", "zr_agent_error.log", "zr_error.log", "state.json"}) {
        QFile file(sim.dir() + QLatin1Char('/') + QLatin1String(f));
        if (!file.open(QIODevice::ReadOnly)) continue;
        read++;
        const QByteArray all = file.readAll();
        EXPECT_FALSE(all.contains(kPassword)) << f;
        if (QLatin1String(f) != QLatin1String("state.json")) {
            EXPECT_FALSE(all.contains(stored.c_str())) << f;
        }
    }
    EXPECT_GE(read, 2); // the trace file and the agent's state at least
}

} // namespace

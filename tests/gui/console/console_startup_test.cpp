// Start-up: the command line, the installation checks with their messages, the trace output, the
// branding, and the exit rules of a console that reached its event loop.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "gui_connect.h"
#include "gui_eventLogConsole.h"
#include "gui_rgConsole.h"
#include "gui_trace.h"
#include "gui_uiconv_error.h"
#include "gui_zem_conven.h"
#include "tk_resources.h"
#include "upm_transport.h"

namespace {

using consoletest::waitFor;

// The common start of most start-up failure messages; the connect-without-port case shows one that
// lacks it.
const char* const kUnable = "Unable to start the Management Console.\n\n";

// A scratch installation: console directory with the resource file, agent directory with or
// without a sites file; the environment variables of both brands are cleared.
class StartUp : public ::testing::Test {
public: // the case table's functions reach these
    // `GUI_StartUp` works on process-wide state, so every run begins by clearing both brands'
    // environment variables and resetting the start-up settings and connect state. Setting the
    // splash hold to zero keeps tests from waiting. The scripted responder takes every message
    // window, and the previous one is saved for TearDown.
    void SetUp() override {
        consoletest::app();
        for (const char* v :
             {"ZR_DIR", "ZR_DOMAIN", "ZR_CONSOLE_DIR", "ZLM_DIR", "ZLM_DOMAIN", "ZLM_CONSOLE_DIR"})
            unsetenv(v);
        GUI_ResetStartupSettings();
        GUI_ResetConnectState();
        gui_splash_hold_ms = 0;
        answers.asked.clear();
        answers.answers.clear();
        previous_ = tk_SetResponder(&answers);
        consoleDir_ = dir_.filePath(QStringLiteral("console/")).toStdString();
        agentDir_ = dir_.filePath(QStringLiteral("agent/")).toStdString();
        QDir().mkpath(QString::fromStdString(consoleDir_));
        // Sites files live in the agent directory's config subdirectory; `installSites` and the
        // domain-menu test write there.
        QDir().mkpath(QString::fromStdString(agentDir_ + "config"));
        // The test bundle becomes the console's resource file, so a run with `ZR_CONSOLE_DIR` set
        // to `consoleDir_` finds it.
        QFile::copy(QStringLiteral(ZR_TEST_BUNDLE), QString::fromStdString(consoleDir_ + "zrconsole.znc"));
    }
    void TearDown() override {
        // Shuts the console down before the responder is restored, so any window asked during
        // clean-up still reaches the scripted one.
        GUI_ShutDown();
        tk_SetResponder(previous_);
    }

    // Runs start-up; returns whether it reached the event loop.
    bool start(std::vector<std::string> args, int* status = nullptr) {
        // The strings are kept in a member so the `char` pointers in `argv_` stay valid after
        // start returns. The list ends with a null pointer, as a C `argv` does.
        args_ = std::move(args);
        argv_.clear();
        for (auto& a : args_)
            argv_.push_back(a.data());
        argv_.push_back(nullptr);
        // `st` stays -1 unless `GUI_StartUp` stores a status, so a run that never sets it shows up
        // in the comparison.
        int st = -1;
        bool ok = GUI_StartUp(int(args_.size()), argv_.data(), &st);
        if (status) *status = st;
        return ok;
    }
    void setEnv(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
    void installSites(const char* domain) {
        QFile f(QString::fromStdString(agentDir_ + "config/" + domain + "-sites"));
        // Writes a small sites file named "<domain>-sites", enough for the sites-file check to
        // pass.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n#ZR_Agent_Port=1\n");
    }
    // The one error window shown, or "" when none (or more than one) was asked.
    std::string onlyMessage() const {
        // With zero or several windows the result is "<N windows>", which never equals an expected
        // message, so a mismatch prints the count.
        if (answers.asked.size() != 1) return "<" + std::to_string(answers.asked.size()) + " windows>";
        EXPECT_EQ(answers.asked[0].title, QStringLiteral("Management Console Error"));
        return answers.asked[0].text.toStdString();
    }

    QTemporaryDir dir_;
    std::string consoleDir_, agentDir_;
    tk_ScriptedResponder answers;

private:
    std::vector<std::string> args_;
    std::vector<char*> argv_;
    tk_Responder* previous_ = nullptr;
};

// Every failure must return false, leave status 0, show exactly one error window and create no
// main console.
TEST_F(StartUp, FailuresShowTheirMessageAndEndWithStatusZero) {
    struct Case {
        const char* name;
        // `prepare` sets up the environment per case. `expected` is a function because some
        // messages contain the scratch directory path, which is known only at run time.
        std::function<void(StartUp*)> prepare;
        std::vector<std::string> args;
        std::function<std::string(StartUp*)> expected;
    } cases[] = {
        {"connect without port",
         [](StartUp*) {},
         {"zrconsole", "-connect", "n1,n2", "-domain", "d"},
         [](StartUp*) {
             return std::string("The \"-connect\" option requires that \"-port\" option be specified also.");
         }},
        {"no domain",
         [](StartUp*) {},
         {"zrconsole"},
         [](StartUp*) {
             return std::string(kUnable) + "Either \"-domain <domain>\" command option, or\nZR_DOMAIN "
                                           "environment variable must be set.";
         }},
        {"no domain, second brand",
         [](StartUp*) {},
         {"/opt/x/bin/zlmconsole"},
         [](StartUp*) {
             return std::string(kUnable) + "Either \"-domain <domain>\" command option, or\nZLM_DOMAIN "
                                           "environment variable must be set.";
         }},
        {"no agent directory",
         [](StartUp*) {},
         {"zrconsole", "-d", "d"},
         [](StartUp*) { return std::string(kUnable) + "ZR_DIR environment variable must be defined."; }},
        {"no sites file",
         [](StartUp* t) { t->setEnv("ZR_DIR", t->agentDir_); },
         {"zrconsole", "-domain", "d"},
         [](StartUp* t) {
             // ZR_DIR is set but no "d-sites" file exists yet; the message reports the config
             // subdirectory.
             return std::string(kUnable) + "ZR_DIR sub-directory [" + t->agentDir_ +
                    "config]\ndoes not contain \"sites\" file, or \"sites\" file could not be opened.";
         }},
        {"no console directory, sites file not needed with -connect",
         [](StartUp* t) { t->setEnv("ZR_DIR", t->agentDir_); },
         {"zrconsole", "-domain", "d", "-connect", "n1", "-port", "7100"},
         [](StartUp*) {
             // With -connect no sites file is needed, so ZR_DIR alone lets start-up reach the
             // console-directory check, which fails because ZR_CONSOLE_DIR is unset.
             return std::string(kUnable) + "Could not find Management Console installation directory.\n"
                                           "Define environment variable ZR_CONSOLE_DIR to point to\n"
                                           "the Console installation directory.";
         }},
        {"no resource file",
         [](StartUp* t) {
             // ZR_CONSOLE_DIR points at the agent directory, which holds no zrconsole.znc, so the
             // resource-file check fails after the sites check passes.
             t->setEnv("ZR_DIR", t->agentDir_);
             t->installSites("d");
             t->setEnv("ZR_CONSOLE_DIR", t->agentDir_);
         },
         {"zrconsole", "-domain", "d"},
         [](StartUp* t) {
             return std::string(kUnable) + "ZR_CONSOLE_DIR directory [" + t->agentDir_ +
                    "]\ndoes not contain \"zrconsole.znc\" file, or \"zrconsole.znc\"\nfile could not be "
                    "opened.";
         }},
        {"port not a number",
         [](StartUp*) {},
         {"zrconsole", "-port", "71x0", "-domain", "d"},
         [](StartUp*) {
             return std::string(kUnable) + "The \"-port\" option requires a port number from 1 to 65535.";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `dir_` is not recreated between cases, so files written by an earlier case, such as the
        // "d-sites" file, remain for the later ones. Environment and global state, however, are
        // reset by this TearDown and SetUp pair.
        TearDown();
        SetUp();
        c.prepare(this);
        int status = -1;
        EXPECT_FALSE(start(c.args, &status));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(onlyMessage(), c.expected(this));
        EXPECT_EQ(mainConsoleP, nullptr);
    }
}

TEST_F(StartUp, NoAgentAnsweringEndsStartUp) {
    // Listening on port 0 obtains a free port, and closing it leaves nothing answering there.
    QTcpServer s; // a port with no agent behind it
    ASSERT_TRUE(s.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const int port = s.serverPort();
    s.close();
    setEnv("ZR_DIR", agentDir_);
    setEnv("ZR_CONSOLE_DIR", consoleDir_);
    int status = -1;
    // The timeout keeps the failed search for agents short; both listed nodes are tried on the
    // dead port.
    EXPECT_FALSE(start({"zrconsole", "-domain", "d", "-connect", "n1:127.0.0.1,n2:127.0.0.2", "-port",
                        std::to_string(port), "-timeout", "500"},
                       &status));
    EXPECT_EQ(status, 0);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].text.toStdString(),
              "Could not find any active Primary Agents for\ndomain \"d\".  (Using port " +
                  std::to_string(port) + ").");
    // The splash box is gone after the failure, not just hidden.
    EXPECT_EQ(gui_splashBox_c::Instance(), nullptr);
}

TEST_F(StartUp, VersionOptionsPrintAndEnd) {
    struct Case {
        const char* option;
        const char* printed;
    } cases[] = {{"-version", "Veltra Management Console, Release Version 4.7\n"},
                 {"-znc_version", "znc version = 133\n"}};
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        int status = -1;
        // The version options print and end start-up with status 0, without any window.
        EXPECT_FALSE(start({"zrconsole", "-domain", "d", c.option}, &status));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(answers.asked.empty());
    }
}

TEST_F(StartUp, NoAgentReachesTheEventLoopAndExitIsConfirmed) {
    setEnv("ZR_CONSOLE_DIR", consoleDir_);
    // -no_agent reaches the event loop with only the console directory set; ZR_DIR is not needed.
    ASSERT_TRUE(start({"zrconsole", "-no_agent", "-domain", "lab"}));
    EXPECT_TRUE(answers.asked.empty());
    ASSERT_NE(mainConsoleP, nullptr);
    ASSERT_NE(gui_event_log_windowP, nullptr);
    EXPECT_TRUE(mainConsoleP->IsShown());
    EXPECT_EQ(mainConsoleP->Title(),
              QStringLiteral("Veltra Cluster Enterprise Console  Version 4.7    Domain: lab"));
    EXPECT_EQ(gui_event_log_windowP->Buffer().LineCount(), 1); // "Console session opened"
    EXPECT_EQ(UPM_isProxyConnected(), false);
    EXPECT_TRUE(mainConsoleP->FieldText(QStringLiteral("FID_ERRLINE_RGCONSOLE")).isEmpty());
    // Qt appends a display name, when one is set, to every title bar: the titles stay as given.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());

    // Closing the main window asks; "No" keeps the console running.
    answers.answers = {tk_Answer::No};
    // The scripted answer is set before the close, so the confirmation window gets "No"; the
    // window is only checked after `consoletest::deliver`.
    mainConsoleP->PostClose();
    consoletest::deliver();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].title, QStringLiteral("Confirmation of exit"));
    EXPECT_EQ(answers.asked[0].text, QStringLiteral("Are you sure you want to exit the Management Console?"));
    EXPECT_FALSE(GUI_ExitRequested());
    EXPECT_EQ(user_exited, 0);

    // "Yes": clean-up, the windows go, status 0.
    answers.answers = {tk_Answer::Yes};
    mainConsoleP->PostClose();
    consoletest::deliver();
    EXPECT_TRUE(GUI_ExitRequested());
    EXPECT_EQ(GUI_ExitStatus(), 0);
    // Clean-up resets both global window pointers to null.
    EXPECT_EQ(mainConsoleP, nullptr);
    EXPECT_EQ(gui_event_log_windowP, nullptr);
}

TEST_F(StartUp, ChangeDomainMenuAndSwitch) {
    // Only files named "<domain>-sites" with a non-empty domain become menu items: "-sites" and
    // "notes.txt" are left out.
    for (const char* f : {"lab-sites", "other-sites", "-sites", "notes.txt"}) {
        QFile file(QString::fromStdString(agentDir_ + "config/" + f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    setEnv("ZR_DIR", agentDir_);
    setEnv("ZR_CONSOLE_DIR", consoleDir_);
    ASSERT_TRUE(start({"zrconsole", "-no_agent", "-domain", "lab"}));
    auto* menu = qobject_cast<QMenu*>(mainConsoleP->FindField(QStringLiteral("MENUHDR_CHANGE_MCONSOLE")));
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* a : menu->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("lab"), QStringLiteral("other")}));
    EXPECT_FALSE(menu->actions()[0]->isEnabled()); // the current domain is shown, not chosen

    // A definition dialog is open: the list of windows that may stay, and no change.
    UIConv_OpenWindowCountInc();
    menu->actions()[1]->trigger();
    consoletest::deliver();
    UIConv_OpenWindowCountDec();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].title, QStringLiteral("Management Console Error"));
    EXPECT_EQ(answers.asked[0].text,
              QStringLiteral("Prior to changing domains, you must\nfirst close all windows except:\n\n"
                             "Service and Process Console\nData Source Console\nManaged NIC Console\n"
                             "Managed IP Address Console\nNode Alias Console\nRule Console\nNode Console\n"
                             "Event Log Console\nConsole Tips"));
    // The refused switch leaves the domain unchanged.
    EXPECT_STREQ(DomainName, "lab");

    // Only live consoles open: the switch proceeds and the menu is rebuilt for the new domain.
    menu->actions()[1]->trigger();
    consoletest::deliver();
    // The count stays at one, so the second switch showed no new window.
    EXPECT_EQ(answers.asked.size(), 1u);
    EXPECT_STREQ(DomainName, "other");
    // The switch also exports the new domain in ZR_DOMAIN, and the rebuilt menu lists the current
    // domain first.
    EXPECT_STREQ(getenv("ZR_DOMAIN"), "other");
    items.clear();
    for (QAction* a : menu->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("other"), QStringLiteral("lab")}));
}

TEST_F(StartUp, ResourceFileOfAnotherVersionEndsWithStatusOne) {
    // The second brand opens "<console dir>Ostrand.znc" after the main file; this one holds a main
    // window of version 132.
    setEnv("ZLM_CONSOLE_DIR", consoleDir_);
    // Only the second brand's variable is set; the older bundle is copied in as that brand's extra
    // resource file.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZR_TEST_OLDER_BUNDLE),
                            QString::fromStdString(consoleDir_ + "Ostrand.znc")));
    int status = -1;
    EXPECT_FALSE(start({"zlmconsole", "-no_agent", "-domain", "lab"}, &status));
    // Unlike the other start-up failures, a wrong resource version ends with status 1.
    EXPECT_EQ(status, 1);
    // The spaces inside the quotes and after each version number are part of the message and must
    // match exactly.
    EXPECT_EQ(onlyMessage(),
              "Unable to start the Management Console.\n\nDAT file \" " + consoleDir_ +
                  "zrconsole.znc \"\nis wrong version. Expected version 133 \nbut found version 132 ");
}

TEST_F(StartUp, DeveloperModeExitsWithoutConfirmation) {
    setEnv("ZR_CONSOLE_DIR", consoleDir_);
    // With -devo, closing the main window asks nothing and requests exit at once.
    ASSERT_TRUE(start({"zrconsole", "-no_agent", "-domain", "lab", "-devo"}));
    mainConsoleP->PostClose();
    consoletest::deliver();
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_TRUE(GUI_ExitRequested());
}

TEST_F(StartUp, SecondBrandByProgramName) {
    setEnv("ZLM_CONSOLE_DIR", consoleDir_);
    // The second brand also needs its own resource file named after the company.
    QFile::copy(QStringLiteral(ZR_TEST_BUNDLE), QString::fromStdString(consoleDir_ + "Ostrand.znc"));
    // The base name of the program path, zlmconsole, selects the second brand, which sets the
    // company type, product name, splash bitmap and window title.
    ASSERT_TRUE(start({"/usr/local/bin/zlmconsole", "-no_agent", "-domain", "lab"}));
    EXPECT_EQ(company_type, 1);
    EXPECT_STREQ(product_name, "Tessaly Cluster Management");
    EXPECT_STREQ(splash_bitmap_name, "brand_signature_horiz_blk");
    EXPECT_EQ(mainConsoleP->Title(),
              QStringLiteral("Tessaly Cluster Management Console  Version 4.7    Domain: lab"));
}

TEST_F(StartUp, TraceGoesToTheTraceFileOnlyWithTrace) {
    setEnv("ZR_CONSOLE_DIR", consoleDir_);
    QFile::remove(QString::fromLatin1(GUI_TRACE_FILE));
    // Without -trace no trace file is created, even after a successful start.
    ASSERT_TRUE(start({"zrconsole", "-no_agent", "-domain", "lab", "-nodebug"}));
    EXPECT_FALSE(QFile::exists(QString::fromLatin1(GUI_TRACE_FILE)));
    // The console is shut down and the fixture reset so the second start begins from clean global
    // state.
    TearDown();
    SetUp();
    setEnv("ZR_CONSOLE_DIR", consoleDir_);
    ASSERT_TRUE(start({"zrconsole", "-no_agent", "-domain", "lab", "-nodebug", "-trace"}));
    // The trace output is closed before the file is read.
    GUI_CloseTraceOutput();
    QFile f(QString::fromLatin1(GUI_TRACE_FILE));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(f.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Timestamp: "))) << text.toStdString();
    for (const char* line : {"TRACE: entered ZafApplication::Main\n", "   Domain:         lab\n",
                             "TRACE: Command line parsed\n", "TRACE: CONSOLE DIRECTORY is validated\n",
                             "TRACE: gui_rgConsole_c created\n", "TRACE: Entering main GUI event loop\n"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line;
    // The trace has no `UPM_init` line because -no_agent skips that library.
    EXPECT_FALSE(text.contains(QStringLiteral("UPM_init"))); // -no_agent skips the library
    // The trace file is removed so later tests start without it.
    QFile::remove(QString::fromLatin1(GUI_TRACE_FILE));
}

// The log and trace files of the working directory are never written through a symbolic link
// planted in their place.
TEST_F(StartUp, LogFilesDoNotFollowPlantedLinks) {
    QTemporaryDir work;
    const QString saved = QDir::currentPath();
    // The log and trace files are written in the working directory, so the scratch directory
    // becomes current. Each log name is then made a symbolic link to a target holding
    // "precious\n".
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    const char* names[] = {"zr_error.log", "zr_agent_error.log", "rere_am_debug.txt", "zr_mismatch.err"};
    for (const char* n : names) {
        QFile target(work.filePath(QStringLiteral("target-%1").arg(QLatin1String(n))));
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write("precious\n");
        target.close();
        ASSERT_TRUE(QFile::link(target.fileName(), work.filePath(QLatin1String(n))));
    }
    setEnv("ZR_CONSOLE_DIR", consoleDir_);
    bool started = start({"zrconsole", "-no_agent", "-domain", "lab", "-nodebug", "-trace"});
    if (started) {
        // An internal error, a ZEM error and an error pushed with code 15009 to the special-error
        // interceptor each give the console a reason to write its files.
        UiConv_INTERNAL_ERROR_Pvt_Func("planted link test", __FILE__, __LINE__);
        zemError err{};
        zem_pushError(&err, ZEM_ERRKIND_TABLE, "refused", 6001, "test", 1);
        GUI_ZEM_ERROR_PRIVATE(&err, __FILE__, __LINE__);
        zemError mismatch{};
        zem_pushError(&mismatch, ZEM_ERRKIND_TABLE, "mismatch", 15009, "test", 1);
        GUI_InterceptSpecialZEMErrors(&mismatch);
        GUI_CloseTraceOutput();
    }
    // The targets are checked whether or not start-up succeeded; each must still hold only
    // "precious\n".
    for (const char* n : names) {
        QFile target(work.filePath(QStringLiteral("target-%1").arg(QLatin1String(n))));
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        EXPECT_EQ(target.readAll(), QByteArray("precious\n")) << n;
    }
    // The working directory is restored before the assertion on `started`, since a failed ASSERT
    // returns from the test and would otherwise leave it changed.
    QDir::setCurrent(saved);
    ASSERT_TRUE(started);
}

// -help and -version answer without a display; the toolkit never starts.
TEST(CommandLine, HelpAndVersionNeedNoDisplay) {
    struct Case {
        const char* option;
        const char* starts;
    } cases[] = {{"-help", "usage: zrconsole [options]\n"},
                 {"--help", "usage: zrconsole [options]\n"},
                 {"-version", "Veltra Management Console, Release Version 4.7\n"}};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With every display variable removed, a run of the real binary that tried to start the
    // toolkit could not succeed with exit code 0.
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(v));
    for (const Case& c : cases) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZRCONSOLE_PATH), {QLatin1String(c.option)});
        // Waits at most 20000 ms for the process.
        ASSERT_TRUE(p.waitForFinished(20000)) << c.option;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.option;
        EXPECT_EQ(p.exitCode(), 0) << c.option << p.readAllStandardError().toStdString();
        const QByteArray out = p.readAllStandardOutput();
        EXPECT_TRUE(out.startsWith(c.starts)) << c.option << ": " << out.toStdString();
    }
}

TEST(CommandLine, OptionsMatchExactlyAndValuesNeedAFollowingArgument) {
    std::vector<std::string> a = {"zrconsole", "-trace", "-port", "7100", "-noRules"};
    std::vector<char*> argv;
    for (auto& s : a)
        argv.push_back(s.data());
    const int argc = int(argv.size());
    // Options must match a whole argument exactly, with the same case.
    EXPECT_TRUE(GUI_SYSDEP_ParseCmdArgsForOption(argc, argv.data(), "-trace"));
    EXPECT_FALSE(GUI_SYSDEP_ParseCmdArgsForOption(argc, argv.data(), "-Trace"));
    EXPECT_FALSE(GUI_SYSDEP_ParseCmdArgsForOption(argc, argv.data(), "-tra"));
    EXPECT_FALSE(
        GUI_SYSDEP_ParseCmdArgsForOption(argc, argv.data(), "zrconsole")); // the program is not an option
    // A value is the argument after its option; an option that is the last argument, or is absent,
    // gives an empty string.
    EXPECT_EQ(GUI_SYSDEP_ParseCmdArgsForOptionNValue("-port", argc, argv.data()), "7100");
    EXPECT_EQ(GUI_SYSDEP_ParseCmdArgsForOptionNValue("-noRules", argc, argv.data()), ""); // last: absent
    EXPECT_EQ(GUI_SYSDEP_ParseCmdArgsForOptionNValue("-domain", argc, argv.data()), "");
}

TEST(Branding, ProgramNameSelectsTheBrand) {
    struct Case {
        const char* program;
        int type;
        const char* product;
    } cases[] = {{"zrconsole", 0, "Veltra Cluster Enterprise"},
                 {"/a/b/zlmconsole", 1, "Tessaly Cluster Management"},
                 {"zlmconsole2", 0, "Veltra Cluster Enterprise"},
                 {"/zlmconsole/zrconsole", 0, "Veltra Cluster Enterprise"},
                 {"", 0, "Veltra Cluster Enterprise"}};
    for (const Case& c : cases) {
        // Only the exact base name "zlmconsole" selects brand 1. A longer name, a directory of
        // that name or an empty program name all give brand 0.
        set_vendor_names(c.program);
        EXPECT_EQ(company_type, c.type) << c.program;
        EXPECT_STREQ(product_name, c.product) << c.program;
    }
    // The default brand is restored so later tests do not inherit the last case's brand.
    set_vendor_names("zrconsole");
}

TEST(FontsFile, CellSizeAndFontLines) {
    consoletest::app();
    tk_Fonts::Reset();
    // The first two lines set the cell width 12 and height 30. Two of the five font-line
    // candidates are applied; the blank line, "not a font line" and "12 x 5 0 0" are not.
    EXPECT_EQ(GUI_ApplyFontsFileText(
                  "12\n30\n3 courier 20 1 0\n\nnot a font line\n4 helvetica 9 0 1\n12 x 5 0 0\n"),
              2);
    // 2 cells × 12 = 24 pixels wide and 2 × 30 = 60 high; 15 mini cells give 18 pixels at this
    // width.
    EXPECT_EQ(GUI_ConvertX_CellToPixel(2), 24);
    EXPECT_EQ(GUI_ConvertY_CellToPixel(2), 60);
    EXPECT_EQ(GUI_ConvertX_MiniCellToPixel(15), 18);
    // 95 pixels over 30-pixel cells gives 3 cells, the remainder being dropped.
    EXPECT_EQ(GUI_ConvertY_PixelToCell(95), 3);
    EXPECT_EQ(tk_Fonts::Get(3).pointSize(), 20);
    EXPECT_TRUE(tk_Fonts::Get(4).italic());
    // A 10 by 33 cell size is applied and the fonts are reset so later tests do not inherit 12 by
    // 30 or these fonts.
    GUI_ResetStartupSettings();
    GUI_ApplyFontsFileText("10\n33\n");
    tk_Fonts::Reset();
}

} // namespace

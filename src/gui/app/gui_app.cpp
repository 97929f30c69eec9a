// The console's start-up sequence: the command line, the installation, the toolkit, the first
// connection and the manager proxies, then the composition of the windows (every family's
// openers, the main window and the event log) and the event loop.
#include "gui_app.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "em.h"
#include "gui_availTracking.h"
#include "gui_availWiz.h"
#include "gui_commandLog.h"
#include "gui_connect.h"
#include "gui_connect_agent.h"
#include "gui_datachange.h"
#include "gui_eventLogConsole.h"
#include "gui_mainloop.h"
#include "gui_network_openers.h"
#include "gui_nodes_openers.h"
#include "gui_procConsole.h"
#include "gui_relocationPreview.h"
#include "gui_rgConsole.h"
#include "gui_rules_open.h"
#include "gui_secMgr.h"
#include "gui_startup.h"
#include "gui_storage_openers.h"
#include "gui_trace.h"
#include "gui_uiconv_bitmap.h"
#include "gui_uiconv_error.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "apm.h"
#include "cam.h"
#include "dm.h"
#include "hc_memdeb.h"
#include "hc_stringette.h"
#include "ipm.h"
#include "mm.h"
#include "nm.h"
#include "rc_brand.h"
#include "rc_env.h"
#include "rc_util.h"
#include "rm.h"
#include "tk_resources.h"
#include "tk_services.h"
#include "tk_wm.h"
#include "upm_transport.h"

namespace {

// Qt requires argc and argv to stay valid for the application's whole life, so they live in static
// storage. Qt sees only the program name, never the real command line.
std::unique_ptr<QApplication> g_app;
int g_appArgc = 1;
char g_appName[] = "zrconsole";
char* g_appArgv[] = {g_appName, nullptr};
gui_customWindowManager* g_wm = nullptr;


// The third argument replaces any existing value, so an option given on the command line wins over
// the inherited environment for this process and its children.
void exportVar(const char* name, const std::string& value) {
    setenv(name, value.c_str(), 1);
}

// The option is given and followed by another argument.
bool optionWithValue(int argc, char** argv, const char* option) {
    // Only the first occurrence of the option counts. For argv {"zrconsole","-port"}, i is 1 and 2
    // < 2 is false, so the option counts as absent.
    for (int i = 1; i < argc; i++)
        if (argv[i] && strcmp(argv[i], option) == 0) return i + 1 < argc;
    return false;
}

// A decimal number in [lo, hi]; false for anything else.
bool parseNumber(const std::string& text, long lo, long hi, int* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // errno is reset so that an error left from earlier cannot reject a good number. The *end
    // check rejects trailing text such as "80x". On any failure *out is left untouched: "70000"
    // for a port range of 1 to 65535 changes nothing.
    errno = 0;
    long v = strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    *out = int(v);
    return true;
}

// The main window and the event log as the shell reaches them.
class ConsoleWindows : public GUI_ConsoleWindows_i {
public:
    tk_Window* MainWindow() override { return mainConsoleP; }
    void MainWindowConnected() override {
        if (mainConsoleP) mainConsoleP->Post(20034);
    }
    void EventLogTimerNotify() override {
        if (gui_event_log_windowP) gui_event_log_windowP->TimerNotify();
    }
    // Each global is cleared before its window is hidden and scheduled for deletion, so nothing
    // reaching through the global meets a window being torn down. deleteLater destroys the window
    // only when DeferredDelete events are processed, as GUI_ShutDown does.
    void DeleteWindows() override {
        if (gui_event_log_windowP) {
            gui_eventLogConsole_c* log = gui_event_log_windowP;
            gui_event_log_windowP = nullptr;
            log->Hide();
            log->deleteLater();
        }
        if (mainConsoleP) {
            gui_rgConsole_c* main = mainConsoleP;
            mainConsoleP = nullptr;
            if (auto* wm = tk_WindowManager::Instance()) wm->Remove(main);
            main->deleteLater();
        }
    }
};
// Handed to the shell on every start-up by GUI_StartUp.
ConsoleWindows g_consoleWindows;

void traceWriter(const char* text) {
    // Passing the text as an argument to "%s" keeps any percent signs in it from being read as
    // format directives.
    dprintf("%s", text);
}

// Event and rule-trace notices go to the event log window while it exists.
void toEventLog(int severity, const char* text) {
    // Notices that arrive while no event log window exists are dropped.
    if (gui_event_log_windowP) gui_event_log_windowP->AddNewEvent(severity, text);
}

// Waits while windows keep painting and agent traffic keeps flowing.
void holdWithEvents(int ms) {
    if (ms <= 0) return;
    // A nested event loop is used instead of sleeping, so paint events and socket input go on
    // being handled until the timer ends the loop.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Ends a start-up that failed after the connection or the windows were set up.
void undoStartup() {
    // Reached both from a failed start-up and from GUI_ShutDown, so after a failure it runs twice.
    // The disconnect happens only while a proxy is connected.
    gui_init_flag = 0;
    GUI_UnregisterProxyInput();
    if (UPM_isProxyConnected()) UPM_disconnectProxy(0);
    gui_splashBox_c::ExternalClose();
    gui_connectStatusBox_c::ExternalClose();
}

// Always returns false, so a step can end start-up with "return initFailed(...)" after the error
// is shown and the start-up undone.
bool initFailed(const char* call) {
    GUI_ShowStartupError(std::string("zrconsole initialization (") + call + ") failed");
    undoStartup();
    return false;
}

void initDone(const char* call) {
    std::string line = std::string("TRACE: ") + call + " done successfully\n";
    GUI_StartupTrace("%s", line.c_str());
}

// Every step depends on the ones before it. The toolkit is started only after the console-only
// options, the connection only after the resource files, and the windows only after the managers.
// A false return with *status still 0 covers informational exits such as -help.
bool startupSteps(int argc, char** argv, int* status) {
    auto has = [&](const char* o) { return GUI_SYSDEP_ParseCmdArgsForOption(argc, argv, o); };
    auto value = [&](const char* o) { return GUI_SYSDEP_ParseCmdArgsForOptionNValue(o, argc, argv); };
    *status = 0;

    // 1. Brand.
    set_vendor_names(argc > 0 ? argv[0] : "");

    // 2. Early options.
    if (has("-znc_version")) {
        // Answered before the out-of-memory handler or anything else is set up.
        printf("znc version = %d\n", GUI_ZNC_VERSION);
        fflush(stdout);
        return false;
    }
    if (has("-trace_mem")) MemDbg_EnableTracing();
    if (has("-trace")) trace_startup_flag = 1;
    if (has("-trace_font")) trace_font_flag = 1;
    if (has("-debug")) debug_output_to_stdout_flag = 1;
    if (has("-nodebug")) debug_output_to_stdout_flag = 0;
    if (trace_startup_flag) {
        dprintf("TRACE: entered ZafApplication::Main\n");
        dprintf("Management Console, Release %s\n", GUI_VERSION_TEXT);
        dprintf("Copyright (c) %s. All rights reserved.\n", company_name);
    }

    // 3. Out of memory.
    GUI_InstallOutOfMemoryHandler();

    // 4. Options. -help and -version answer before the toolkit starts (no display needed).
    if (has("-help") || has("--help")) {
        fputs(GUI_USAGE_TEXT, stdout);
        fflush(stdout);
        return false;
    }
    if (has("-version") || has("--version")) {
        printf("Veltra Management Console, Release %s\n", GUI_VERSION_TEXT);
        fflush(stdout);
        return false;
    }
    // Every message from here on is a window.
    if (!QCoreApplication::instance()) g_app = std::make_unique<QApplication>(g_appArgc, g_appArgv);
    QGuiApplication::setQuitOnLastWindowClosed(false); // only the exit confirmation ends the console

    if (has("-no_agent")) gui_no_agent_mode_flag = 1;
    if (has("-no_info")) gui_info_box_flag = 0;
    if (has("-devo") || has("-quiet")) {
        gui_info_box_flag = 0;
        gui_devo_flag = 1;
    }
    if (has("-advanced")) gui_advanced_flag = 1;
    if (optionWithValue(argc, argv, "-test")) {
        gui_test_mode_flag = 1;
        GUI_CopyText(gui_test_case_string, sizeof gui_test_case_string, value("-test").c_str());
    }
    delete commandOption_proxyListStringette;
    // Any list from an earlier start-up is deleted and replaced by an empty one.
    commandOption_proxyListStringette = new HC_Stringette("", 512, 256);
    if (optionWithValue(argc, argv, "-connect"))
        commandOption_proxyListStringette->strcat(value("-connect").c_str());
    if (optionWithValue(argc, argv, "-port")) {
        // The port is written only when the option's value lies in range. A value that is still
        // negative at step 5 therefore means "-port" did not set it.
        if (!parseNumber(value("-port"), 1, 65535, &commandOption_UPMport)) {
            GUI_ShowStartupError(
                GUI_UnableToStart("The \"-port\" option requires a port number from 1 to 65535."));
            return false;
        }
    }
    if (optionWithValue(argc, argv, "-timeout")) {
        if (!parseNumber(value("-timeout"), 1, 3600000, &connect_timeoutMS)) {
            GUI_ShowStartupError(GUI_UnableToStart(
                "The \"-timeout\" option requires a time in milliseconds from 1 to 3600000."));
            return false;
        }
    }

    // 5.
    if (commandOption_proxyListStringette->GetString()[0] && commandOption_UPMport < 0) {
        GUI_ShowStartupError("The \"-connect\" option requires that \"-port\" option be specified also.");
        return false;
    }

    // 6. Cells, brand registration, cleared settings, features.
    int cellWidth = 10, cellHeight = 33, n = 0;
    if (parseNumber(value("-ch"), 1, 1000, &n)) cellHeight = n;
    if (parseNumber(value("-cw"), 1, 1000, &n)) cellWidth = n;
    GUI_SetStartCellSize(cellWidth, cellHeight);
    rc_SetProduct(nullptr, company_type);
    // Cleared so that values from an earlier start-up cannot linger if this one stops early.
    setup_ZR_DIR[0] = setup_ZR_CONSOLE_DIR[0] = DomainName[0] = '\0';
    GUI_CopyText(connect_currentConnectedNodeName, sizeof connect_currentConnectedNodeName, "<None>");
    if (optionWithValue(argc, argv, "-noRules")) feature_ShowRuleConsole = 0;
    if (optionWithValue(argc, argv, "-noRuleEditing")) feature_AllowRuleEditing = 0;

    // 7. Domain.
    std::string domain = value("-domain");
    // Order of precedence: "-domain", then "-d", then the environment variable. The environment
    // getter is called a second time to read its value.
    if (domain.empty()) domain = value("-d");
    if (domain.empty() && GUI_SYSDEP_GetZR_DOMAIN()) domain = GUI_SYSDEP_GetZR_DOMAIN();
    if (domain.empty()) {
        GUI_ShowStartupError(
            GUI_UnableToStart(std::string("Either \"-domain <domain>\" command option, or\n") +
                              GUI_DomainVarName() + " environment variable must be set."));
        return false;
    }
    // Exported so that child processes see the chosen domain.
    exportVar("ZR_DOMAIN", domain);
    GUI_CopyText(DomainName, sizeof DomainName, domain.c_str());
    GUI_ZEM_SetDomainName(DomainName);
    GUI_StartupTrace("   Domain:         %s\n", DomainName);

    // 8. Agent directory and sites file.
    if (!gui_no_agent_mode_flag) {
        // Exported before GUI_SYSDEP_GetZR_DIR runs, so the option overrides the inherited ZR_DIR.
        // The command expander used by rc_ChangeDirectory is also run from $ZR_DIR.
        if (std::string d = value("-zr_dir"); !d.empty()) {
            exportVar("ZR_DIR", GUI_WithSlash(d.c_str()));
            if (company_type == 1) exportVar(GUI_DirVarName(), GUI_WithSlash(d.c_str()));
        }
        std::string dir = GUI_SYSDEP_GetZR_DIR();
        if (dir.empty()) return false;
        GUI_CopyText(setup_ZR_DIR, sizeof setup_ZR_DIR, dir.c_str());
        GUI_StartupTrace("   ZR_DIR:         %s\n", setup_ZR_DIR);
        // The sites file is checked only when "-connect" supplied no proxy list.
        if (!commandOption_proxyListStringette->GetString()[0]) {
            if (!GUI_SYSDEP_ValidateSitesFile(setup_ZR_DIR)) return false;
            GUI_StartupTrace("TRACE: Sites file validated\n");
        }
    }
    GUI_StartupTrace("TRACE: Command line parsed\n");

    // 9. Console directory, resource file, help and tips.
    if (std::string d = value("-zr_console_dir"); !d.empty()) {
        exportVar("ZR_CONSOLE_DIR", GUI_WithSlash(d.c_str()));
        if (company_type == 1) exportVar(GUI_ConsoleDirVarName(), GUI_WithSlash(d.c_str()));
    }
    std::string cdir = GUI_SYSDEP_GetCONSOLE_DIR();
    if (cdir.empty()) return false;
    GUI_CopyText(setup_ZR_CONSOLE_DIR, sizeof setup_ZR_CONSOLE_DIR, cdir.c_str());
    GUI_StartupTrace("   ZR_CONSOLE_DIR: %s\n", setup_ZR_CONSOLE_DIR);
    std::string dat = GUI_SYSDEP_GetNValidate_DATFilespec(setup_ZR_CONSOLE_DIR);
    if (dat.empty()) return false;
    GUI_CopyText(setup_DAT_filespec, sizeof setup_DAT_filespec, dat.c_str());
    GUI_CopyText(setup_native_help_filespec, sizeof setup_native_help_filespec,
             GUI_SYSDEP_ValidateHelpInstall(setup_ZR_CONSOLE_DIR).c_str());
    GUI_CopyText(setup_tips_filespec, sizeof setup_tips_filespec,
             GUI_SYSDEP_ValidateTipsInstall(setup_ZR_CONSOLE_DIR).c_str());
    GUI_StartupTrace("TRACE: CONSOLE DIRECTORY is validated\n");

    // 10. Toolkit.
    UIConv_SetTraceWriter(traceWriter);
    UIConv_InstallErrorHooks();
    GUI_AsyncEntry_SetTraceFlag(&trace_startup_flag);
    // The static_cast picks the GUI_InterceptSpecialZEMErrors overload whose type matches the
    // interceptor's parameter.
    GUI_SetSpecialErrorInterceptor(
        static_cast<int (*)(const zemError*, UIConv_ErrorLine_c*)>(GUI_InterceptSpecialZEMErrors));
    // A window manager is created only when none exists. GUI_ShutDown deletes it and nulls the
    // pointer, so each start-up after a shut-down builds a new one.
    if (!g_wm) g_wm = new gui_customWindowManager();
    g_wm->SetCellSize(GUI_StartCellWidth(), GUI_StartCellHeight());
    g_wm->SetPlacesFile(tk_WindowManager::DefaultPlacesFile()); // windows where they were last time
    GUI_SYSDEP_LoadExtraFonts(argc, argv);
    GUI_StartupTrace("TRACE: GUI_SYSDEP_LoadExtraFonts called\n");
    QString why;
    if (!tk_OpenResourceFile(QString::fromLocal8Bit(setup_DAT_filespec), &why)) {
        fprintf(stderr, "zrconsole.znc could not be found. (%s)\n", qPrintable(why));
        GUI_ShowStartupError(std::string("ERROR: Unable to open or find the ZNC file \" ") +
                             setup_DAT_filespec + " \"");
        return false;
    }
    if (company_type == 1) {
        // The name is the directory followed directly by the company name, so it relies on
        // setup_ZR_CONSOLE_DIR ending in a slash. For example, "/opt/zr/console/" and "brand" give
        // "/opt/zr/console/brand.znc". The help root at the next step makes the same assumption.
        std::string brandFile = std::string(setup_ZR_CONSOLE_DIR) + company_name + ".znc";
        if (!tk_OpenResourceFile(QString::fromLocal8Bit(brandFile.c_str()), &why)) {
            fprintf(stderr, "%s could not be found\n", brandFile.c_str());
            GUI_ShowStartupError(std::string("ERROR: Unable to open or find the ZNC file \" ") + brandFile +
                                 " \"");
            return false;
        }
    }
    UIConv_StaticBitmap_InitAll(rg_console_bitmap_name, splash_bitmap_name);
    tk_HelpSetRoot(QString::fromLocal8Bit(setup_ZR_CONSOLE_DIR) + QStringLiteral("help"));
    GUI_StartupTrace("TRACE: ZafWindowObject::defaultStorage /*Use zafObjectPersistence*/ set successfully "
                     "from DAT file\n");
    // The application title ("Management Console Version 4.7") is not given to Qt as the
    // application's display name: Qt would append it to every window's title.
    if (has("-check_wm")) GUI_SYSDEP_CheckWinMgr();

    // 11. Operating system.
    zemError err;
    // err starts uninitialized. rc_CheckOSVer clears it, so the later calls append to an empty
    // record.
    if (rc_CheckOSVer(&err) != 0) {
        GUI_ShowStartupError("ERROR: Bad OS version");
        return false;
    }

    // 12. Client library and the first connection.
    if (!gui_no_agent_mode_flag) {
        if (UPM_init(DomainName, "zrconsole", &err) != 0) return initFailed("UPM_init");
        GUI_StartupTrace("TRACE: UPM_init done successfully\n");
        // An agent that stops half-way through a message is given up after the connection
        // time-out, and the console reconnects.
        UPM_setStallLimit(connect_timeoutMS);
        UPM_setProxyDisconnectHandler(GUI_proxyDisconnectCallback);
        if (setup_sites() != 0) return false;
        GUI_StartupTrace("TRACE: Calling GUI_firstConnectToDomain...\n");
        gui_domainConnection_c& connection = gui_domainConnection_c::Instance();
        // On failure the start-up is undone directly, without showing a message from here.
        if (!GUI_firstConnectToDomain(connection.ProxyArray(), connection.ProxyCount(), connect_timeoutMS)) {
            undoStartup();
            return false;
        }
        GUI_StartupTrace("TRACE: GUI_firstConnectToDomain done successfully\n");

        // 13. Manager proxies.
        rc_procID identity{};
        GUI_CopyText(identity.procClass.name, sizeof identity.procClass.name, GUI_EM_IDENTITY_CLASS);
        GUI_CopyText(identity.procName, sizeof identity.procName, GUI_EM_IDENTITY_PROCESS);
        if (em_UPMGuiInit(&identity, GUI_AsyncEntry_EventLogCB) != 0) return initFailed("em_GuiInit");
        initDone("em_GuiInit");
        struct Init {
            const char* name;
            int (*fn)(zemError*);
        };
        const Init inits[] = {{"nm_GuiInit", nm_GuiInit},
                              {"apm_GuiInit", apm_GuiInit},
                              {"rum_GuiInit", rum_GuiInit},
                              {"dm_GuiInit", dm_GuiInit},
                              {"ipm_GuiInit", ipm_GuiInit}};
        // The proxies are process-wide and refuse a second initialisation: a later start-up in the
        // same process (tests) finds them ready.
        static bool managersReady = false;
        // Once every manager has been initialized, later start-ups skip the init calls but still
        // write each "done" trace. A failure leaves managersReady false, so the next start-up
        // tries all five again.
        for (const Init& i : inits) {
            if (!managersReady && i.fn(&err) != 0) return initFailed(i.name);
            initDone(i.name);
        }
        managersReady = true;
        const std::string testCase = gui_test_mode_flag ? gui_test_case_string : "";
        if (testCase == "domain_nt" || testCase == "domain_unix" || testCase == "domain_mixed" ||
            testCase == "domain_ipads") {
            // Test cases set the platform flags without asking the agent: "domain_mixed" sets
            // both, "domain_ipads" sets neither.
            domain_hasNTNodes = testCase == "domain_nt" || testCase == "domain_mixed";
            domain_hasUnixNodes = testCase == "domain_unix" || testCase == "domain_mixed";
        } else {
            nm_domainInfo* info = nullptr;
            if (nm_GetDomainInfo(&info, &err) != 0) return initFailed("nm_GetDomainInfo");
            initDone("nm_GetDomainInfo");
            // Bit 0 of platformMask marks NT nodes and bit 1 marks Unix nodes. A null info leaves
            // both flags 0. The info is released with rc_free.
            domain_hasNTNodes = info && (info->platformMask & 1) ? 1 : 0;
            domain_hasUnixNodes = info && (info->platformMask & 2) ? 1 : 0;
            if (info) rc_free(info);
        }

        // 14. Asynchronous callbacks.
        if (nm_SetNodeStateCB(GUI_AsyncEntry_NodeChangeCB, &err) != 0) return initFailed("nm_SetNodeStateCB");
        initDone("nm_SetNodeStateCB");
        if (apm_SetProcStateCB(GUI_AsyncEntry_ProcChangeCB, &err) != 0)
            return initFailed("apm_SetProcStateCB");
        initDone("apm_SetProcStateCB");
        if (rum_SetRuleStateCB(GUI_AsyncEntry_RuleChangeCB, &err) != 0)
            return initFailed("rum_SetRuleStateCB");
        initDone("rum_SetRuleStateCB");
        if (rum_SetTraceMsgCB(GUI_AsyncEntry_RuleTraceCB, &err) != 0) return initFailed("rum_SetTraceMsgCB");
        initDone("rum_SetTraceMsgCB");
        if (dm_SetNodeStateCB(GUI_AsyncEntry_DataSourceChangeCB, &err) != 0)
            return initFailed("dm_SetNodeStateCB");
        initDone("dm_SetNodeStateCB");
        if (cam_SetNodeAliasStateCB(GUI_AsyncEntry_AliasChangeCB, &err) != 0)
            return initFailed("cam_SetNodeAliasStateCB");
        initDone("cam_SetNodeAliasStateCB");
        if (ipm_SetAddrStateCB(GUI_AsyncEntry_IPAddrChangeCB, &err) != 0)
            return initFailed("ipm_SetAddrStateCB");
        initDone("ipm_SetAddrStateCB");
        if (ipm_SetNicStateCB(GUI_AsyncEntry_NICChangeCB, &err) != 0) return initFailed("ipm_SetNicStateCB");
        initDone("ipm_SetNicStateCB");
    }

    // 15. Main window and event log; the windows that the main window opens register first.
    GUI_RegisterRuleWindows();
    GUI_RegisterNodeWindowOpeners();
    GUI_RegisterStorageWindowOpeners();
    GUI_RegisterNetworkWindowOpeners();
    GUI_RegisterProcessWindows();
    gui_AvailTracking_Console_c::RegisterOpener();
    gui_defModRule_AvailWiz_c::RegisterOpeners();
    gui_secMgr_c::RegisterOpener();
    gui_relocationPreview_c::RegisterOpener();
    gui_commandLog_c::RegisterOpener();
    // Every domain-changing request from here on is recorded, with the node of the agent in use.
    GUI_CommandLog::Instance().SetAgentSource([] {
        return std::string(
            connect_currentConnectedNodeName,
            strnlen(connect_currentConnectedNodeName, sizeof connect_currentConnectedNodeName));
    });
    GUI_CommandLog::Instance().Start();
    mainConsoleP = new gui_rgConsole_c();
    // Checked right after the main window is built. The exit status then comes from the exit
    // request rather than staying 0.
    if (GUI_ExitRequested()) { // the resource file is of another version
        *status = GUI_ExitStatus();
        undoStartup();
        return false;
    }
    GUI_StartupTrace("TRACE: gui_rgConsole_c created\n");
    // An explicit option overrides the detected screen type, and "-display_large" is tested first.
    if (has("-display_large"))
        gui_displayScreenSize = 1;
    else if (has("-display_small"))
        gui_displayScreenSize = 0;
    else
        gui_displayScreenSize = GUI_SYSDEP_DisplayScreenType();
    GUI_ZEM_SetDisplayScreenSize(gui_displayScreenSize);
    gui_event_log_windowP = new gui_eventLogConsole_c();
    // The log hook is installed only once the log window exists.
    GUI_AsyncEntry_SetEventLog(toEventLog);
    gui_event_log_windowP->AddNewEvent(3, "Console session opened");

    // 16. Open the gate, show the main window.
    GUI_AsyncEntry_Enable();
    gui_init_flag = 1;
    g_wm->SetExitFunction(myExitFunction);
    g_wm->StartTimer(GUI_TIMER_PERIOD_MS);
    // The splash stays up for gui_splash_hold_ms while events keep running. The main window is
    // shown only after the splash closes.
    holdWithEvents(gui_splash_hold_ms);
    gui_splashBox_c::ExternalClose();
    mainConsoleP->Show();
    if (gui_test_mode_flag && strcmp(gui_test_case_string, "int_err") == 0)
        UiConv_INTERNAL_ERROR_Pvt_Func("-TEST INT_ERR: testing internal error box", __FILE__, __LINE__);
    GUI_StartupTrace("TRACE: Entering main GUI event loop\n");
    return true;
}

} // namespace

bool GUI_StartUp(int argc, char** argv, int* status) {
    int local = 0;
    // A null status is replaced by a local value, so the steps can always write through st.
    int* st = status ? status : &local;
    // Clears any exit request left from an earlier run, so that it cannot end this start-up.
    GUI_ClearExitRequest();
    GUI_SetConsoleWindows(&g_consoleWindows);
    bool ok = startupSteps(argc, argv, st);
    // A pending exit request overrides whatever status the steps left.
    if (!ok && GUI_ExitRequested()) *st = GUI_ExitStatus();
    return ok;
}

void GUI_ShutDown() {
    undoStartup();
    // The windows are deleted before the window manager, and the first DeferredDelete flush
    // destroys them while the manager and connection state still exist. The second flush runs
    // after GUI_ResetConnectState, so any deletions it posts are carried out before the manager is
    // deleted.
    if (mainConsoleP || gui_event_log_windowP) GUI_DeleteConsoleWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GUI_ResetConnectState();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete g_wm;
    g_wm = nullptr;
    tk_CloseResourceFiles();
    GUI_CloseTraceOutput();
}

int GUI_Main(int argc, char** argv) {
    // setpgid(0, 0) makes the process the leader of a new group whose id is its own pid.
    setpgid(0, 0); // the console leads its own process group
    int status = 0;
    if (GUI_StartUp(argc, argv, &status)) {
        // QApplication::exec returns when the event loop ends. An exit request then replaces its
        // value with the requested status.
        status = QApplication::exec();
        if (GUI_ExitRequested()) status = GUI_ExitStatus();
    }
    // Shut-down runs whether or not start-up succeeded. The application object is destroyed last,
    // after every window and toolkit object has gone.
    GUI_ShutDown();
    g_app.reset();
    return status;
}

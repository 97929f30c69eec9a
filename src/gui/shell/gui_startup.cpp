/*
 * Holds the console's start-up settings as globals, together with the helpers that fill and check
 * them. These cover command-line scans, branding chosen from the program name, environment and
 * installation checks that report failures in a message box, an out-of-memory handler with a
 * memory reserve, the fonts file reader and the cell-to-pixel conversions. set_vendor_names sets
 * company_type, which picks the environment variable names the checks read, so it must run before
 * them. The cell size comes from g_cellWidth and g_cellHeight until a window manager exists, which
 * then supplies its own.
 */
#include "gui_startup.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gui_trace.h"
#include "gui_zem_conven.h"
#include "hc_memdeb.h"
#include "hc_stringette.h"
#include "tk_resources.h"
#include "tk_services.h"
#include "tk_window.h"
#include "tk_wm.h"

// ---------------------------------------------------------------------------------------------
// Settings

int gui_no_agent_mode_flag = 0;
int gui_info_box_flag = 1;
int gui_devo_flag = 0;
int gui_advanced_flag = 0;
int gui_test_mode_flag = 0;
char gui_test_case_string[64] = "";
HC_Stringette* commandOption_proxyListStringette = nullptr;
int commandOption_UPMport = -1;
// In milliseconds; GUI_ResetStartupSettings restores this same default.
int connect_timeoutMS = 10000;
int feature_ShowRuleConsole = 1;
int feature_AllowRuleEditing = 1;
char DomainName[32] = "";
char setup_ZR_DIR[256] = "";
char setup_ZR_CONSOLE_DIR[256] = "";
char setup_native_help_filespec[256] = "";
char setup_tips_filespec[256] = "";
char setup_DAT_filespec[256] = "";
int gui_displayScreenSize = 1;
int company_type = 0;
// set_vendor_names fills this buffer and the four below through GUI_CopyText, which cuts a longer
// name to 63 characters and terminates it.
char minimize_icon_name[64] = "";
char rg_console_bitmap_name[64] = "";
char splash_bitmap_name[64] = "";
char company_name[64] = "";
char product_name[64] = "";
// Set to 1 by the window manager's Dispatch when the main window is closed, and cleared by
// confirm_exit when the user refuses.
int user_exited = 0;
// Until this is non-zero, the window manager's timer does none of its periodic work.
int gui_init_flag = 0;
int domain_hasNTNodes = 0;
int domain_hasUnixNodes = 0;
int gui_splash_hold_ms = 3000;

const char* const GUI_USAGE_TEXT =
    "usage: zrconsole [options]\n"
    "The domain comes from -domain, or the ZR_DOMAIN environment variable; the agent directory\n"
    "from ZR_DIR and the console directory from ZR_CONSOLE_DIR (ZLM_ variables for zlmconsole).\n"
    "\n"
    "  -domain NAME, -d NAME   the domain to manage\n"
    "  -zr_dir DIR             the agent directory (its config/DOMAIN-sites file lists the nodes)\n"
    "  -zr_console_dir DIR     the console directory (zrconsole.znc, help, tips)\n"
    "  -connect N1,N2,...      the agents to try instead of the sites file (needs -port);\n"
    "                          an entry is a node name or NAME:ADDRESS\n"
    "  -port N                 the agents' TCP port (overrides the sites file)\n"
    "  -timeout MS             connection time-out in milliseconds (default 10000); also the\n"
    "                          longest wait for the rest of a message an agent has begun\n"
    "  -noRules X              hide the rule console\n"
    "  -noRuleEditing X        forbid rule editing\n"
    "  -advanced               advanced mode\n"
    "  -no_agent               start without connecting to any agent\n"
    "  -no_info                no information box\n"
    "  -devo, -quiet           no information box and no exit confirmation\n"
    "  -display_large, -display_small   window placement\n"
    "  -ch N, -cw N            cell height and width in pixels (default 33 and 10)\n"
    "  -whf                    load the fonts file ZR_CONSOLE_DIR/whf\n"
    "  -check_wm               say whether a Motif-compatible window manager runs\n"
    "  -trace, -trace_font, -trace_mem   start-up, font and memory trace\n"
    "  -debug, -nodebug        trace to standard output / to rere_am_debug.txt\n"
    "  -test CASE              test mode\n"
    "  -version, --version     print the release and exit\n"
    "  -znc_version            print the resource file version and exit\n"
    "  -help, --help           print this text and exit\n";

namespace {

// One row per program: the executable name it is matched against, the company_type it sets, and
// the five names copied into the branding buffers.
struct Brand {
    const char* program;
    int companyType;
    const char* icon;
    const char* mainBitmap;
    const char* splashBitmap;
    const char* company;
    const char* product;
};

// Row 1 is chosen only when its program name matches exactly; any other name, including an empty
// one, gets row 0.
const Brand kBrands[2] = {
    {"zrconsole", 0, "PENDROHA", "KORVEL", "SPLASH", "Veltra Systems, Inc", "Veltra Cluster Enterprise"},
    {"zlmconsole", 1, "brand_symbol_red", "brand_logotype_blk", "brand_signature_horiz_blk", "Ostrand",
     "Tessaly Cluster Management"},
};

// Start-up cell size in pixels. The conversions below use it until a window manager exists, and
// the first two lines of the fonts file can replace it.
int g_cellWidth = 10;
int g_cellHeight = 33;
// Released by the out-of-memory handler so that it can still say what happened.
char* g_memoryReserve = nullptr;


// Only checks that the file opens for reading; the handle is closed at once.
bool canOpen(const std::string& path) {
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return false;
    fclose(f);
    return true;
}

// The final argument 1 overwrites any value the variable already has.
void exportVar(const char* name, const std::string& value) {
    setenv(name, value.c_str(), 1);
}

} // namespace

// Puts the start-up settings back to their start values and the branding back to the default row,
// so that start-up parsing can run again from a known state.
void GUI_ResetStartupSettings() {
    gui_no_agent_mode_flag = 0;
    gui_info_box_flag = 1;
    gui_devo_flag = 0;
    gui_advanced_flag = 0;
    gui_test_mode_flag = 0;
    gui_test_case_string[0] = '\0';
    // The proxy list is owned here and is deleted before the pointer is cleared; deleting a null
    // pointer does nothing.
    delete commandOption_proxyListStringette;
    commandOption_proxyListStringette = nullptr;
    commandOption_UPMport = -1;
    connect_timeoutMS = 10000;
    feature_ShowRuleConsole = 1;
    feature_AllowRuleEditing = 1;
    DomainName[0] = setup_ZR_DIR[0] = setup_ZR_CONSOLE_DIR[0] = '\0';
    setup_native_help_filespec[0] = setup_tips_filespec[0] = setup_DAT_filespec[0] = '\0';
    gui_displayScreenSize = 1;
    user_exited = 0;
    gui_init_flag = 0;
    domain_hasNTNodes = domain_hasUnixNodes = 0;
    trace_startup_flag = 0;
    trace_font_flag = 0;
    debug_output_to_stdout_flag = 1;
    g_cellWidth = 10;
    g_cellHeight = 33;
    // This name matches row 0, so the default branding is restored.
    set_vendor_names("zrconsole");
}

void GUI_SetSmallMenuTexts(tk_Window* window,
                           std::initializer_list<std::pair<const char*, const char*>> headers) {
    // Menu titles are shortened only at the small display size (gui_displayScreenSize 0). A field
    // that is not found, or is not a QMenu, is skipped.
    if (gui_displayScreenSize != 0 || !window) return;
    for (const auto& [field, text] : headers)
        if (auto* menu = qobject_cast<QMenu*>(window->FindField(QString::fromLatin1(field))))
            menu->setTitle(QString::fromLatin1(text));
}

// ---------------------------------------------------------------------------------------------
// Branding

void set_vendor_names(const char* programName) {
    // For "/opt/bin/zlmconsole" the base is "zlmconsole" and row 1 is used. A name with no slash
    // is its own base, and a null name compares as empty and gets row 0.
    const char* base = programName ? strrchr(programName, '/') : nullptr;
    base = base ? base + 1 : (programName ? programName : "");
    const Brand& b = strcmp(base, kBrands[1].program) == 0 ? kBrands[1] : kBrands[0];
    company_type = b.companyType;
    GUI_CopyText(minimize_icon_name, sizeof minimize_icon_name, b.icon);
    GUI_CopyText(rg_console_bitmap_name, sizeof rg_console_bitmap_name, b.mainBitmap);
    GUI_CopyText(splash_bitmap_name, sizeof splash_bitmap_name, b.splashBitmap);
    GUI_CopyText(company_name, sizeof company_name, b.company);
    GUI_CopyText(product_name, sizeof product_name, b.product);
}

// Copies the branding icon name. A null buffer, or a size of 0 or less, leaves the buffer
// untouched.
void set_icon_name(char* buffer, int size) {
    if (buffer && size > 0) GUI_CopyText(buffer, size_t(size), minimize_icon_name);
}

// company_type 1 selects the ZLM_ names and any other value the ZR_ names, so these three
// functions follow the branding only after set_vendor_names has run.
const char* GUI_DirVarName() {
    return company_type == 1 ? "ZLM_DIR" : "ZR_DIR";
}
const char* GUI_DomainVarName() {
    return company_type == 1 ? "ZLM_DOMAIN" : "ZR_DOMAIN";
}
const char* GUI_ConsoleDirVarName() {
    return company_type == 1 ? "ZLM_CONSOLE_DIR" : "ZR_CONSOLE_DIR";
}

// ---------------------------------------------------------------------------------------------
// Command line

bool GUI_SYSDEP_ParseCmdArgsForOption(int argc, char** argv, const char* option) {
    // argv[0] is never matched, and a match must be the whole argument.
    for (int i = 1; i < argc; i++)
        if (argv[i] && strcmp(argv[i], option) == 0) return true;
    return false;
}

std::string GUI_SYSDEP_ParseCmdArgsForOptionNValue(const char* option, int argc, char** argv) {
    for (int i = 1; i < argc; i++)
        if (argv[i] && strcmp(argv[i], option) == 0) return i + 1 < argc && argv[i + 1] ? argv[i + 1] : "";
    return "";
}

// ---------------------------------------------------------------------------------------------
// Messages

std::string GUI_UnableToStart(const std::string& text) {
    return std::string("Unable to start the Management Console.\n\n") + text;
}

void GUI_ShowStartupError(const std::string& text) {
    tk_Beep();
    tk_Ask(nullptr, QString::fromLatin1(GUI_ERROR_TITLE), QString::fromStdString(text), tk_BTN_OK,
           tk_MsgKind::Error);
}

void GUI_OutOfMemory() {
    // Give back the reserve so that the message below can still be formatted and shown.
    delete[] g_memoryReserve;
    g_memoryReserve = nullptr;
    // Set before the box is shown, so an allocation that fails while showing it skips a second box
    // and goes straight to the exit.
    static bool inside = false;
    GUI_MemAllocFailed();
    fputs("zrconsole: memory allocation failed; the Management Console ends.\n", stderr);
    if (!inside) {
        inside = true;
        // The box needs an application object; before one exists, only the line on standard error
        // is written.
        if (QCoreApplication::instance())
            GUI_ShowStartupError("Memory allocation failed.\nThe Management Console must exit.");
    }
    // A new-handler that returns makes the allocation retry for ever: end here.
    std::_Exit(1);
}

void GUI_InstallOutOfMemoryHandler() {
    // Holds back 256 KiB for GUI_OutOfMemory; calling this again does not allocate a second
    // reserve.
    if (!g_memoryReserve) g_memoryReserve = new char[256 * 1024];
    std::set_new_handler(GUI_OutOfMemory);
}

// ---------------------------------------------------------------------------------------------
// Installation checks

std::string GUI_SYSDEP_GetZR_DIR() {
    const char* v = getenv(GUI_DirVarName());
    // An unset or empty variable counts as missing: the error box is shown and an empty string is
    // returned for the caller to test.
    if (!v || !*v) {
        GUI_ShowStartupError(
            GUI_UnableToStart(std::string(GUI_DirVarName()) + " environment variable must be defined."));
        return "";
    }
    // The directory is returned ending in a slash, so file names can be appended directly.
    return GUI_WithSlash(v);
}

bool GUI_SYSDEP_ValidateSitesFile(const char* zrDir) {
    // zrDir is expected to end in a slash, as GUI_SYSDEP_GetZR_DIR returns it. With "/opt/zr/" and
    // domain "east", the file tried is "/opt/zr/config/east-sites".
    std::string config = std::string(zrDir ? zrDir : "") + "config";
    const char* domain = getenv("ZR_DOMAIN");
    if (canOpen(config + "/" + (domain ? domain : "") + "-sites")) return true;
    GUI_ShowStartupError(
        GUI_UnableToStart(std::string(GUI_DirVarName()) + " sub-directory [" + config + "]\n" +
                          "does not contain \"sites\" file, or \"sites\" file could not be opened."));
    return false;
}

const char* GUI_SYSDEP_GetZR_DOMAIN() {
    const char* v = getenv(GUI_DomainVarName());
    // Returns null for an unset or empty variable; otherwise it returns the environment's own
    // string.
    return v && *v ? v : nullptr;
}

std::string GUI_SYSDEP_GetCONSOLE_DIR() {
    const char* v = getenv(GUI_ConsoleDirVarName());
    if (!v || !*v) {
        GUI_ShowStartupError(
            GUI_UnableToStart(std::string("Could not find Management Console installation directory.\n") +
                              "Define environment variable " + GUI_ConsoleDirVarName() +
                              " to point to\nthe Console installation directory."));
        return "";
    }
    return GUI_WithSlash(v);
}

std::string GUI_SYSDEP_GetNValidate_DATFilespec(const char* consoleDir) {
    // consoleDir must end in a slash. An empty result means the file could not be opened and the
    // error box has already been shown.
    std::string path = std::string(consoleDir ? consoleDir : "") + "zrconsole.znc";
    if (canOpen(path)) return path;
    GUI_ShowStartupError(GUI_UnableToStart(std::string(GUI_ConsoleDirVarName()) + " directory [" +
                                           (consoleDir ? consoleDir : "") + "]\n" +
                                           "does not contain \"zrconsole.znc\" file, or \"zrconsole.znc\"\n"
                                           "file could not be opened."));
    return "";
}

std::string GUI_SYSDEP_ValidateHelpInstall(const char* consoleDir) {
    std::string dir = consoleDir ? consoleDir : "";
    std::string help = dir + "help/zrconsole_motif.hlp";
    // Help counts as installed only when both the help file and the viewer program open; HHHOME
    // then points the viewer at the help directory. An empty result means no help and shows no
    // message.
    if (!canOpen(help) || !canOpen(dir + "help/bin/hyperhelp")) return "";
    exportVar("HHHOME", dir + "help");
    return help;
}

std::string GUI_SYSDEP_ValidateTipsInstall(const char* consoleDir) {
    std::string tips = std::string(consoleDir ? consoleDir : "") + "zrconsole.tip";
    // Missing tips are not an error: an empty string comes back without any message.
    return canOpen(tips) ? tips : "";
}

const char* GUI_SYSDEP_INTERNALErrorFilespec() {
    return "zr_error.log";
}
const char* GUI_SYSDEP_ZEMErrorFilespec() {
    return "zr_agent_error.log";
}
int GUI_SYSDEP_DisplayScreenType() {
    return 1;
}

void GUI_SYSDEP_CheckWinMgr() {
    // A window manager announces itself on the root window (_NET_SUPPORTING_WM_CHECK).
    bool running = false;
    // The check runs only on the xcb platform; on any other platform the notice says no window
    // manager is running.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QProcess p;
        p.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        // Waits at most three seconds for xprop. A time-out, a non-zero exit code or output
        // without a window id all count as not running.
        if (p.waitForFinished(3000))
            running = p.exitCode() == 0 &&
                      QString::fromLocal8Bit(p.readAllStandardOutput()).contains(QLatin1String("window id"));
    }
    tk_Ask(nullptr, QStringLiteral("Management Console Notice"),
           running ? QStringLiteral("Display system is running Motif-compatible\nWindow Manager.")
                   : QStringLiteral("Display system is NOT running\nMotif-compatible Window Manager."),
           tk_BTN_OK, tk_MsgKind::Info);
}

int GUI_ApplyFontsFileText(const std::string& text) {
    int lineNo = 0, applied = 0;
    size_t pos = 0;
    // After the last line, pos goes one past the end, so a final line without a newline is still
    // read and the loop then stops.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
        // Lines ending in CR LF are read the same way as lines ending in LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lineNo++;
        int n = 0;
        if (lineNo == 1) {
            if (sscanf(line.c_str(), "%d", &n) == 1 && n > 0) g_cellWidth = n;
            continue;
        }
        if (lineNo == 2) {
            if (sscanf(line.c_str(), "%d", &n) == 1 && n > 0) g_cellHeight = n;
            continue;
        }
        if (line.empty() || line.size() > 80) continue;
        int slot = 0, size = 0, bold = 0, italic = 0;
        char family[81] = "";
        // %80s fits the family into its 81 bytes with the terminating null; a line with fewer than
        // five readable fields is ignored.
        if (sscanf(line.c_str(), "%d %80s %d %d %d", &slot, family, &size, &bold, &italic) != 5) continue;
        // A slot that tk_Fonts::Set rejects is neither traced nor counted.
        if (!tk_Fonts::Set(slot, QString::fromLocal8Bit(family), size, bold != 0, italic != 0)) continue;
        if (trace_font_flag) {
            std::string t = "TRACE: font " + std::to_string(slot) + " " + family + " " +
                            std::to_string(size) + " " + std::to_string(bold) + " " + std::to_string(italic) +
                            "\n";
            dprintf("%s", t.c_str());
        }
        applied++;
    }
    // The cell size is passed to the window manager even when no font line was applied.
    if (auto* wm = tk_WindowManager::Instance()) wm->SetCellSize(g_cellWidth, g_cellHeight);
    return applied;
}

// The whf file is read only when -whf is given. If no font was set (no option, an unreadable file,
// or no valid line), the toolkit's default fonts are restored.
void GUI_SYSDEP_LoadExtraFonts(int argc, char** argv) {
    int applied = 0;
    if (GUI_SYSDEP_ParseCmdArgsForOption(argc, argv, "-whf")) {
        const char* dir = getenv(GUI_ConsoleDirVarName());
        std::string path = std::string(dir ? dir : "") + "/whf";
        QFile f(QString::fromLocal8Bit(path.c_str()));
        if (f.open(QIODevice::ReadOnly)) {
            applied = GUI_ApplyFontsFileText(f.readAll().toStdString());
        } else {
            printf("unable to open whf file %s\n", path.c_str());
            printf("will use generic whf\n");
            fflush(stdout);
        }
    }
    if (applied == 0) tk_Fonts::Reset(); // slot 3 courier 16 bold, 4 courier 14, 5 courier 16, 7 helvetica 24
}

namespace {
// Once a window manager exists, its cell size takes over and the start values no longer matter.
int cellW() {
    return tk_WindowManager::Instance() ? tk_WindowManager::Instance()->CellWidth() : g_cellWidth;
}
int cellH() {
    return tk_WindowManager::Instance() ? tk_WindowManager::Instance()->CellHeight() : g_cellHeight;
}
} // namespace

int GUI_ConvertX_CellToPixel(int cells) {
    return cells * cellW();
}
int GUI_ConvertY_CellToPixel(int cells) {
    return cells * cellH();
}
int GUI_ConvertX_PixelToCell(int pixels) {
    // Division truncates: 25 pixels at a width of 10 give 2 cells.
    return pixels / cellW();
}
int GUI_ConvertY_PixelToCell(int pixels) {
    return pixels / cellH();
}
int GUI_ConvertX_MiniCellToPixel(int miniCells) {
    // A mini cell is a tenth of a cell, and multiplying first keeps the tenths: 15 mini cells at a
    // height of 33 would be 495 / 10 = 49 pixels.
    return miniCells * cellW() / 10;
}
int GUI_ConvertY_MiniCellToPixel(int miniCells) {
    return miniCells * cellH() / 10;
}
int GUI_ConvertX_PixelToMiniCell(int pixels) {
    return pixels * 10 / cellW();
}
int GUI_ConvertY_PixelToMiniCell(int pixels) {
    // For example, 49 pixels at a height of 33 give 490 / 33 = 14 mini cells.
    return pixels * 10 / cellH();
}

// Changes only the start values; a window manager that already exists keeps its own cell size.
void GUI_SetStartCellSize(int width, int height) {
    g_cellWidth = width;
    g_cellHeight = height;
}
int GUI_StartCellWidth() {
    return g_cellWidth;
}
int GUI_StartCellHeight() {
    return g_cellHeight;
}

void GUI_CopyText(char* dst, size_t size, const char* src) {
    // With a size of at least 1, snprintf terminates dst and cuts a longer source. A null source
    // gives an empty string.
    snprintf(dst, size, "%s", src ? src : "");
}

std::string GUI_WithSlash(const char* dir) {
    std::string d = dir ? dir : "";
    // A null or empty dir becomes "/", and a directory that already ends in a slash is left as it
    // is.
    if (d.empty() || d.back() != '/') d += '/';
    return d;
}

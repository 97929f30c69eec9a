// What the console's start-up sets and checks: branding by program name, the command line, the
// installation checks, the process-wide settings read everywhere and the fonts file. The start-up
// sequence itself, which ends in the main window and the event loop, is the application's
// (app/gui_app.h).
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

class HC_Stringette;
class tk_Window;

inline constexpr const char* GUI_VERSION_TEXT = "Version 4.7";
inline constexpr int GUI_ZNC_VERSION = 133;
inline constexpr const char* GUI_ERROR_TITLE = "Management Console Error";
// The identity the console gives the event manager proxy.
inline constexpr const char* GUI_EM_IDENTITY_CLASS = "dummyClass";
inline constexpr const char* GUI_EM_IDENTITY_PROCESS = "dummyProcess";
// Printed by -help / --help.
extern const char* const GUI_USAGE_TEXT;

// ---------------------------------------------------------------------------------------------
// Process-wide settings (set during start-up, read everywhere)

extern int gui_no_agent_mode_flag;
extern int gui_info_box_flag;
extern int gui_devo_flag;
extern int gui_advanced_flag;
extern int gui_test_mode_flag;
extern char gui_test_case_string[64];
extern HC_Stringette* commandOption_proxyListStringette;
extern int commandOption_UPMport;
extern int connect_timeoutMS;
extern int feature_ShowRuleConsole;
extern int feature_AllowRuleEditing;
extern char DomainName[32];
extern char setup_ZR_DIR[256];
extern char setup_ZR_CONSOLE_DIR[256];
extern char setup_native_help_filespec[256];
extern char setup_tips_filespec[256];
extern char setup_DAT_filespec[256];
extern int gui_displayScreenSize; // 1 large, 0 small
extern int company_type;
extern char minimize_icon_name[64];
extern char rg_console_bitmap_name[64];
extern char splash_bitmap_name[64];
extern char company_name[64];
extern char product_name[64];
extern int user_exited;
extern int gui_init_flag;
extern int domain_hasNTNodes;
extern int domain_hasUnixNodes;
// How long the splash window stays after start-up (3 seconds).
extern int gui_splash_hold_ms;

// Puts every setting above back to its start value (a later start-up in the same process).
void GUI_ResetStartupSettings();

// On the small display (gui_displayScreenSize 0) gives each named menu header of the window its
// short text; on the large display the window keeps the texts of its layout.
void GUI_SetSmallMenuTexts(tk_Window* window,
                           std::initializer_list<std::pair<const char*, const char*>> headers);

// ---------------------------------------------------------------------------------------------
// Branding

// Selects brand 1 when the last component of programName is "zlmconsole", brand 0 otherwise.
void set_vendor_names(const char* programName);
void set_icon_name(char* buffer, int size);
// The names of the brand's variables: "ZR_DIR" or "ZLM_DIR" and so on.
const char* GUI_DirVarName();
const char* GUI_DomainVarName();
const char* GUI_ConsoleDirVarName();

// ---------------------------------------------------------------------------------------------
// Command line: every option is matched exactly anywhere after the program name; nothing is
// consumed.

bool GUI_SYSDEP_ParseCmdArgsForOption(int argc, char** argv, const char* option);
// A copy of the argument after the first occurrence; empty when absent or when the option is the
// last argument.
std::string GUI_SYSDEP_ParseCmdArgsForOptionNValue(const char* option, int argc, char** argv);

// ---------------------------------------------------------------------------------------------
// Installation checks. Each shows its message (after a beep) in a modal window titled
// "Management Console Error" and returns false / an empty name on failure.

// src copied into dst of size bytes, cut and terminated (null src: empty).
void GUI_CopyText(char* dst, size_t size, const char* src);
// dir with one trailing "/" (an empty or null dir gives "/").
std::string GUI_WithSlash(const char* dir);
std::string GUI_SYSDEP_GetZR_DIR();                   // with a trailing "/"
bool GUI_SYSDEP_ValidateSitesFile(const char* zrDir); // <dir>config/<domain>-sites opens
const char* GUI_SYSDEP_GetZR_DOMAIN();                // null when unset
std::string GUI_SYSDEP_GetCONSOLE_DIR();              // with a trailing "/"
std::string GUI_SYSDEP_GetNValidate_DATFilespec(const char* consoleDir);
std::string GUI_SYSDEP_ValidateHelpInstall(const char* consoleDir); // no message
std::string GUI_SYSDEP_ValidateTipsInstall(const char* consoleDir); // no message
const char* GUI_SYSDEP_INTERNALErrorFilespec();                     // "zr_error.log"
const char* GUI_SYSDEP_ZEMErrorFilespec();                          // "zr_agent_error.log"
int GUI_SYSDEP_DisplayScreenType();                                 // always 1 (large)
void GUI_SYSDEP_CheckWinMgr();
// With -whf: reads "<ZR_CONSOLE_DIR>/whf" (cell width, cell height, then font lines).
void GUI_SYSDEP_LoadExtraFonts(int argc, char** argv);
// Applies the fonts file text; returns the number of font lines applied.
int GUI_ApplyFontsFileText(const std::string& text);

// The cell size in pixels until the window manager exists (-cw and -ch, then the fonts file).
void GUI_SetStartCellSize(int width, int height);
int GUI_StartCellWidth();
int GUI_StartCellHeight();

// Cell conversions (cell width and height of the window manager).
int GUI_ConvertX_CellToPixel(int cells);
int GUI_ConvertY_CellToPixel(int cells);
int GUI_ConvertX_PixelToCell(int pixels);
int GUI_ConvertY_PixelToCell(int pixels);
int GUI_ConvertX_MiniCellToPixel(int miniCells);
int GUI_ConvertY_MiniCellToPixel(int miniCells);
int GUI_ConvertX_PixelToMiniCell(int pixels);
int GUI_ConvertY_PixelToMiniCell(int pixels);

// ---------------------------------------------------------------------------------------------
// Messages

// Beep and a modal OK window titled "Management Console Error".
void GUI_ShowStartupError(const std::string& text);
// "Unable to start the Management Console." + empty line + text.
std::string GUI_UnableToStart(const std::string& text);

// The out-of-memory handler installed with std::set_new_handler: GUI_MemAllocFailed's trace line,
// then a message and the end of the program (a handler that returned would retry for ever).
[[noreturn]] void GUI_OutOfMemory();
// Keeps the memory reserve that handler gives back and installs it.
void GUI_InstallOutOfMemoryHandler();

// Pieces the process, service, configuration and utility process definition windows share: text
// fields of records, the start and stop operations as records, the execution environment rules
// (Unix user and group, or a Windows NT Domain\Username with its password), and pages that are
// windows of their own placed into a notebook tab.
#pragma once

#include <QString>

#include <string>

#include "apm_records.h"
#include "rc_records.h"
#include "zem_error.h"

class QWidget;
class tk_Window;
class UIConv_ErrorLine_c;

// Fixed-width text fields: cut to the width minus one, NUL-padded.
void GUI_PD_SetText(char* dst, size_t size, const QString& s);
QString GUI_PD_Text(const char* s, size_t size);

// "class/name" of a process and back.
QString GUI_PD_ProcKey(const rc_procID& id);
rc_procID GUI_PD_ProcIdOf(const QString& key);

// Check boxes and visibility of a window's fields by name (silent when the field is missing).
bool GUI_PD_Checked(const tk_Window* w, const char* name);
void GUI_PD_SetChecked(tk_Window* w, const char* name, bool on);
void GUI_PD_SetVisible(tk_Window* w, const char* name, bool on);

// The account password of a definition: cleared without a Windows NT user, replaced by the
// encoded form of password when one was typed, kept as stored otherwise.
void GUI_PD_StorePassword(char* dst, size_t size, bool nt, const QString& user, const QString& password);

// Places a window's layout into a notebook page (the page's own fields keep routing their events
// to that window).
void GUI_PD_EmbedPage(QWidget* container, tk_Window* page);

// A start or stop operation as the definitions carry it. Kind None: nothing (a stop operation
// that is not given); Command: a path with its parameters (target type 1); Script: the script
// text, its kind ("perl", "shell" or "batch") in the target's text. Targets written by other
// clients as a command line (type 2) read as a command whose path is the whole line.
struct gui_ProcOperation {
    enum Kind { None = 0, Command = 1, Script = 2 };
    Kind kind = None;
    QString path;       // Command
    QString parameters; // Command
    QString script;     // Script, newlines as the console edits them
    QString scriptKind; // Script: "perl", "shell" or "batch"

    static gui_ProcOperation FromTarget(const rc_target& t);
    // Fills t; string storage (the script in canonical newline form) lives in storage.
    void ToTarget(rc_target* t, std::string& storage) const;
};
inline constexpr int32_t GUI_TARGET_PATH = 1;
inline constexpr int32_t GUI_TARGET_CMDLINE = 2;
inline constexpr int32_t GUI_TARGET_SCRIPT = 3;
inline constexpr int32_t GUI_TARGET_NTSERVICE = 4;

// The execution environment checks of a configuration or utility process, in order, each
// stopping with its message on the line. Unix: the user name and the group name are required.
// Windows NT: a user name, when given, has the form Domain\Username (a backslash that is neither
// its first nor its last character) and needs a password; storedPassword says an encoded password
// is already kept, so that an empty password field means "unchanged".
bool GUI_ValidateExecEnv(UIConv_ErrorLine_c* line, bool nt, const QString& user, const QString& group,
                         const QString& password, bool storedPassword);

// Field conventions every window follows: the one-line message field, the class check of a field
// found by name, text and bitmap setters, window placement by display type and the busy pointer.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class tk_Window;
class UIConv_StaticBitmap_c;

// Codes below 10000 and 16000..16099 are the toolkit's own events; a window clears its message
// line before handling any other event.
bool UIConv_IsSystemEvent(int code);

// Looks a field up by name on the window; when present, checks its Qt class (qobject_cast to any
// of the accepted classes). A missing field was reported by the lookup ("Bad GetField for %s");
// a field of the wrong class is reported as
// "ERROR: <wrapper>::Pvt_CheckObjectClassType: Field \"<name>\" base class not set correctly."
// Both give null, and the wrapper then skips every operation.
template <class... Accepted>
QObject* UIConv_GetCheckedField(tk_Window* window, const char* name, const char* wrapperClass,
                                const char* file, unsigned line);
void UIConv_ReportBadFieldClass(const char* wrapperClass, const char* name, const char* file, unsigned line);

// The message line of a window (a line edit or a label). Display operations set the shown flag;
// Clear blanks the line only when a message is shown.
class UIConv_ErrorLine_c {
public:
    UIConv_ErrorLine_c() = default;
    explicit UIConv_ErrorLine_c(QObject* field);
    // Looks the field up by name and checks its class.
    UIConv_ErrorLine_c(tk_Window* window, const char* fieldName, const char* file = __builtin_FILE(),
                       unsigned line = __builtin_LINE());

    QObject* Field() const { return field_; }
    void SetField(QObject* field) { field_ = field; }

    // Beeps and shows "ERROR: <text>".
    void DisplayError(const char* text);
    void DisplayError(const char* format, const char* arg);
    void DisplayError(const char* format, int arg);
    void DisplayError(const char* format, const char* arg1, const char* arg2);
    // Shows "INFO: <text>".
    void DisplayInfo(const char* text);
    void DisplayInfo(const char* format, const char* arg);
    void DisplayInfo(const char* format, int arg);
    void DisplayInfo(const char* format, const char* arg1, const char* arg2);
    // Shows "NOTICE: <text>", beeping only when asked.
    void DisplayNotice(const char* text, bool beep = false);
    void Clear();

    bool MessageShown() const { return shown_; }
    QString Text() const;

    // What a window calls at the start of its event handler.
    void ClearOnEvent(int code) {
        if (!UIConv_IsSystemEvent(code)) Clear();
    }

private:
    void Show(const char* prefix, const char* text);
    QPointer<QObject> field_;
    bool shown_ = false;
};

// Text setters of string fields, labels, buttons and prompts; false for a null or textless field.
bool UIConv_SetText(QObject* field, const char* text);
bool UIConv_SetText(QObject* field, int value);
bool UIConv_SetText(QObject* field, long value);
// Shows a loaded static bitmap on a label, button or action; reports a bitmap that was not loaded
// ("SetBitmap: UIConv_StaticBitmap_InitAll not done for new_bitmapP").
bool UIConv_SetBitmap(QObject* field, const UIConv_StaticBitmap_c* bitmap);
// Takes a field off its window.
bool UIConv_DeleteField(tk_Window* window, const char* fieldName);
// Prepares a long text for a message window: lines longer than 100 characters are broken at the
// last blank before that width (or at the width when there is none).
QString UIConv_CheckZAF_MESSAGEString(const char* text);

// Adds the window to the window manager and brings it to the front.
void UIConv_ShowWindow(tk_Window* window);

// Where a single-instance console stood and its size when it was last deleted: the next one of its
// class opens there. The window manager keeps the places by resource name (between sessions too,
// see tk_WindowManager::SetPlacesFile); this is the consoles' way to them.
struct UIConv_RememberedPlace {
    void Restore(tk_Window* window) const; // nothing before the first Save
    void Save(const tk_Window* window);
};
// Places / sizes the window by display type: (x0, y0) on the small display (0), (x1, y1) on the
// large one (1); any other type is an internal error and nothing moves.
void UIConv_SetCondWindowPosition(int displayType, tk_Window* window, int x0, int y0, int x1, int y1);
void UIConv_SetCondWindowSize(int displayType, tk_Window* window, int w0, int h0, int w1, int h1);

// The busy pointer around a synchronous request the user started; calls nest.
void UIConv_WaitCursor_Set(tk_Window* window);
void UIConv_WaitCursor_Clear(tk_Window* window);

// ---------------------------------------------------------------------------------------------

#include "tk_window.h"

template <class... Accepted>
QObject* UIConv_GetCheckedField(tk_Window* window, const char* name, const char* wrapperClass,
                                const char* file, unsigned line) {
    if (!window) return nullptr;
    QObject* o = window->GetField(name, file, line);
    if (!o) return nullptr;
    if ((... || (qobject_cast<Accepted*>(o) != nullptr))) return o;
    UIConv_ReportBadFieldClass(wrapperClass, name, file, line);
    return nullptr;
}

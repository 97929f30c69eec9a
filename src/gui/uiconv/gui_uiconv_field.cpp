/*
 * Implements the field conventions declared alongside: the message line that prefixes and shows
 * error, info and notice texts, text and bitmap setters that refuse null fields, line wrapping for
 * message windows, and window placement by display type. The message line keeps a shown flag, set
 * by every display call, so that Clear touches the field only after something was shown. A lookup
 * that fails the class check leaves a null field, and every operation on it then returns early.
 * Placement goes through the window manager when one exists and otherwise moves the root widget
 * directly.
 */
#include "gui_uiconv_field.h"

#include "gui_uiconv_bitmap.h"
#include "gui_uiconv_error.h"
#include "tk_resources.h"
#include "tk_services.h"
#include <QComboBox> // tk_widgets.h needs the complete type
#include "tk_widgets.h"
#include "tk_wm.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <cstdio>
#include <string>

static const char* const zem_unit = "gui_ui_conven";

bool UIConv_IsSystemEvent(int code) {
    // e.g. 9999 and 16050 are toolkit events, while 10000 and 16100 are not.
    return code < 10000 || (code >= 16000 && code <= 16099);
}

void UIConv_ReportBadFieldClass(const char* wrapperClass, const char* name, const char* file, unsigned line) {
    // snprintf cuts the message to 255 characters plus the terminator when the name is long; a
    // null name prints as an empty name.
    char msg[256];
    snprintf(msg, sizeof msg,
             "ERROR: %s::Pvt_CheckObjectClassType: Field \"%s\" base class not set correctly.", wrapperClass,
             name ? name : "");
    UiConv_INTERNAL_ERROR_Pvt_Func(msg, file, line);
}

// ---------------------------------------------------------------------------------------------
// Message line

UIConv_ErrorLine_c::UIConv_ErrorLine_c(QObject* field) : field_(field) {}

UIConv_ErrorLine_c::UIConv_ErrorLine_c(tk_Window* window, const char* fieldName, const char* file,
                                       unsigned line) {
    QObject* o = window ? window->GetField(fieldName, file, line) : nullptr;
    // Only a line edit or a label is accepted; any other class is reported and dropped, so every
    // later display call finds a null field and returns right after setting the shown flag.
    if (o && !qobject_cast<QLineEdit*>(o) && !qobject_cast<QLabel*>(o)) {
        UIConv_ReportBadFieldClass("UIConv_ErrorLine_c", fieldName, "gui_ui_conven", 1590);
        o = nullptr;
    }
    field_ = o;
    // Runs after the check, so a rejected widget is never passed in.
    tk_MakeMessageArea(field_);
}

void UIConv_ErrorLine_c::Show(const char* prefix, const char* text) {
    // The flag is set before the null check, so MessageShown reports true even with no field;
    // Clear then resets it without touching any widget.
    shown_ = true;
    if (!field_) return;
    // The kind comes from the prefix's first letter: "ERROR: " gives Error, "NOTICE: " gives
    // Notice, and "INFO: " or anything else gives Info.
    const tk_MessageKind kind = prefix[0] == 'E'   ? tk_MessageKind::Error
                                : prefix[0] == 'N' ? tk_MessageKind::Notice
                                                   : tk_MessageKind::Info;
    tk_ShowMessage(field_, QString::fromUtf8(prefix) + QString::fromUtf8(text ? text : ""), kind);
}

namespace {
// Formats into a fixed 1024-byte buffer, so snprintf cuts longer results; a null format or
// argument becomes an empty string. For formats with one placeholder the second argument is
// ignored.
std::string Fmt(const char* format, const char* a, const char* b = nullptr) {
    char buf[1024];
    snprintf(buf, sizeof buf, format ? format : "", a ? a : "", b ? b : "");
    return buf;
}
std::string FmtInt(const char* format, int v) {
    char buf[1024];
    snprintf(buf, sizeof buf, format ? format : "", v);
    return buf;
}
} // namespace

// Every DisplayError overload formats its text and ends here, so each of them beeps exactly once.
void UIConv_ErrorLine_c::DisplayError(const char* text) {
    tk_Beep();
    Show("ERROR: ", text);
}
void UIConv_ErrorLine_c::DisplayError(const char* format, const char* arg) {
    DisplayError(Fmt(format, arg).c_str());
}
void UIConv_ErrorLine_c::DisplayError(const char* format, int arg) {
    DisplayError(FmtInt(format, arg).c_str());
}
void UIConv_ErrorLine_c::DisplayError(const char* format, const char* arg1, const char* arg2) {
    DisplayError(Fmt(format, arg1, arg2).c_str());
}

void UIConv_ErrorLine_c::DisplayInfo(const char* text) {
    Show("INFO: ", text);
}
void UIConv_ErrorLine_c::DisplayInfo(const char* format, const char* arg) {
    DisplayInfo(Fmt(format, arg).c_str());
}
void UIConv_ErrorLine_c::DisplayInfo(const char* format, int arg) {
    DisplayInfo(FmtInt(format, arg).c_str());
}
void UIConv_ErrorLine_c::DisplayInfo(const char* format, const char* arg1, const char* arg2) {
    DisplayInfo(Fmt(format, arg1, arg2).c_str());
}

// Notices beep only on request, and info never beeps.
void UIConv_ErrorLine_c::DisplayNotice(const char* text, bool beep) {
    if (beep) tk_Beep();
    Show("NOTICE: ", text);
}

void UIConv_ErrorLine_c::Clear() {
    // Nothing is written when no message has been shown since the last Clear, so calling
    // ClearOnEvent for every event does not rewrite the field each time.
    if (!shown_) return;
    shown_ = false;
    if (field_) tk_ShowMessage(field_, QString(), tk_MessageKind::None);
}

QString UIConv_ErrorLine_c::Text() const {
    return tk_Text(field_);
}

// ---------------------------------------------------------------------------------------------
// Texts, bitmaps, fields

bool UIConv_SetText(QObject* field, const char* text) {
    return field && tk_SetText(field, QString::fromUtf8(text ? text : ""));
}
bool UIConv_SetText(QObject* field, int value) {
    return field && tk_SetText(field, QString::number(value));
}
bool UIConv_SetText(QObject* field, long value) {
    return field && tk_SetText(field, QString::number(value));
}

bool UIConv_SetBitmap(QObject* field, const UIConv_StaticBitmap_c* bitmap) {
    // A null or uninitialised bitmap is an internal error whatever the field is; a bitmap that is
    // initialised but not loaded only gives false, with no report.
    if (!bitmap || !bitmap->InitDone()) {
        UICONV_INTERNAL_ERROR("SetBitmap: UIConv_StaticBitmap_InitAll not done for new_bitmapP");
        return false;
    }
    return field && bitmap->Loaded() && tk_SetBitmap(field, bitmap->ResourceName());
}

bool UIConv_DeleteField(tk_Window* window, const char* fieldName) {
    return window && fieldName && window->RemoveField(QString::fromUtf8(fieldName));
}

QString UIConv_CheckZAF_MESSAGEString(const char* text) {
    constexpr int kWidth = 100;
    // Each newline-separated line is wrapped on its own, so existing breaks are kept.
    const QStringList lines = QString::fromUtf8(text ? text : "").split('\n');
    QStringList out;
    for (QString line : lines) {
        while (line.size() > kWidth) {
            // Searches backward from index 100 for a blank. e.g. a 130-character line with blanks
            // at 40 and 95 is cut at 95: characters 0..94 are output, and the rest from 95 is
            // trimmed of its leading blank to 34 characters.
            int cut = line.lastIndexOf(' ', kWidth);
            // A cut at 0 would emit an empty piece, so when there is no blank, or only one at the
            // start, the line is cut hard at exactly 100 characters.
            if (cut <= 0) cut = kWidth;
            out << line.left(cut);
            line = line.mid(cut).trimmed();
        }
        out << line;
    }
    return out.join('\n');
}

// ---------------------------------------------------------------------------------------------
// Windows

void UIConv_ShowWindow(tk_Window* window) {
    if (window) window->Show();
}

void UIConv_RememberedPlace::Restore(tk_Window* window) const {
    // Places are kept by the window manager; with no instance, Restore and Save do nothing.
    if (auto* wm = tk_WindowManager::Instance()) wm->RestorePlace(window);
}

void UIConv_RememberedPlace::Save(const tk_Window* window) {
    if (auto* wm = tk_WindowManager::Instance()) wm->RememberPlace(window);
}

namespace {
// Copies the pair for display type 0 or 1 into *a and *b; any other type reports what and returns
// false, leaving both outputs untouched.
bool Pick(int displayType, int a0, int b0, int a1, int b1, int* a, int* b, const char* what) {
    if (displayType == 0)
        *a = a0, *b = b0;
    else if (displayType == 1)
        *a = a1, *b = b1;
    else {
        UICONV_INTERNAL_ERROR(what);
        return false;
    }
    return true;
}
} // namespace

void UIConv_SetCondWindowPosition(int displayType, tk_Window* window, int x0, int y0, int x1, int y1) {
    int x = 0, y = 0;
    // The display type is checked before the null window, so a bad type is reported even when
    // there is no window.
    if (!Pick(displayType, x0, y0, x1, y1, &x, &y, "UIConv_SetCondWindowPosition: bad displayScreenSize") ||
        !window)
        return;
    // The window manager is preferred; only without one is the root widget moved directly, and a
    // window with no root stays where it is.
    if (tk_WindowManager* wm = tk_WindowManager::Instance())
        wm->SetPosition(window, x, y);
    else if (window->Root())
        window->Root()->move(x, y);
}

void UIConv_SetCondWindowSize(int displayType, tk_Window* window, int w0, int h0, int w1, int h1) {
    int w = 0, h = 0;
    if (!Pick(displayType, w0, h0, w1, h1, &w, &h, "UIConv_SetCondWindowSize: bad displayScreenSize") ||
        !window)
        return;
    if (tk_WindowManager* wm = tk_WindowManager::Instance())
        wm->SetSize(window, w, h);
    else if (window->Root())
        window->Root()->resize(w, h);
}

// The window is ignored; Set and Clear nest, so every Set needs its own matching Clear.
void UIConv_WaitCursor_Set(tk_Window*) {
    tk_BusyPush();
}

void UIConv_WaitCursor_Clear(tk_Window*) {
    tk_BusyPop();
}

/*
 * Handles programming-error reports. Each one is appended with a timestamp to the log file, passed
 * to the observer, and shown in a new internal-error window. A guard makes an error raised while
 * that window is being built only logged and observed. UIConv_InstallErrorHooks feeds foundation
 * and toolkit reports into the same path. Also holds the trace writer and the open-window counter,
 * which the error window itself raises and lowers over its lifetime.
 */
#include "gui_uiconv_error.h"

#include "hc_core.h"
#include "hc_string.h"
#include "rc_util.h"
#include "tk_services.h"
#include <QComboBox> // tk_widgets.h needs the complete type
#include "tk_widgets.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

const char* const kLogFile = "zr_error.log";
const char* const kBox = "BID_GUI_INTERNAL_ERROR_BOX";
const char* const kText = "FID_TEXTWIN_GUI_INT_ERROR_BOX";
// Event code of the window's OK button.
enum { kEventOk = 10005 };

UIConv_TraceWriter g_traceWriter = nullptr;
int g_openWindows = 0;
bool g_reporting = false; // an internal error raised while showing one is only logged
UIConv_InternalErrorObserver g_observer;

void WriteLog(const std::string& text) {
    FILE* f = rc_OpenLogFile(kLogFile);
    // If the log cannot be opened, the log entry is skipped; the observer and the window still get
    // the text.
    if (!f) return;
    fprintf(f, "Timestamp: %s\n", HC_String_GetTimeString(nullptr));
    fprintf(f, "%s\n", text.c_str());
    fclose(f);
}

void ShowText(const std::string& text) {
    WriteLog(text);
    if (g_observer) g_observer(text);
    // Re-entry guard: when showing an error raises another, the inner one stops here after
    // logging.
    if (g_reporting) return;
    g_reporting = true;
    auto* box = new UIConv_INTERNAL_ERROR_DISPLAY_c();
    tk_Beep();
    auto* edit = qobject_cast<QPlainTextEdit*>(box->FindField(kText));
    if (!edit) {
        UIConv_Trace("ERROR: Unable to display Internal Error in window: %s\n", text.c_str());
        // Destruction, and with it the open-window count decrement, happens later through
        // deleteLater.
        box->deleteLater();
    } else {
        edit->setReadOnly(true);
        edit->setPlainText(QString::fromStdString(text));
        edit->moveCursor(QTextCursor::Start);
        edit->ensureCursorVisible();
        // The window stays open after this returns; its OK event closes it.
        box->Show();
    }
    // Reset once the window is shown, so a later, separate error opens a window of its own.
    g_reporting = false;
}

} // namespace

void UiConv_INTERNAL_ERROR_Pvt_Func(const char* message, const char* sourceFile, unsigned line) {
    char head[512];
    // snprintf cuts the header at 511 characters, for example for a very long path.
    snprintf(head, sizeof head, "File \"%s\", line %u:", sourceFile ? sourceFile : "", line);
    ShowText(std::string(head) + "\n   " + (message ? message : ""));
}

void UiConv_INTERNAL_ERROR_Text(const char* text) {
    ShowText(text ? text : "");
}

UIConv_InternalErrorObserver UIConv_SetInternalErrorObserver(UIConv_InternalErrorObserver observer) {
    // The previous observer is handed back so that the caller can restore it.
    UIConv_InternalErrorObserver old = std::move(g_observer);
    g_observer = std::move(observer);
    return old;
}

void UIConv_InstallErrorHooks() {
    HC_g_RegisterProgramErrorCB([](const char* text) { UiConv_INTERNAL_ERROR_Text(text); });
    tk_SetFieldErrorHook([](const tk_FieldError& e) {
        std::string msg = e.message;
        // Only a wrong-class error gets a rebuilt message; other kinds keep e.message as given.
        if (e.kind == tk_FieldError::WrongClass)
            msg = "Field \"" + e.field.toStdString() + "\" is a " + e.actualClass.toStdString() + ", not a " +
                  e.expectedClass.toStdString();
        UiConv_INTERNAL_ERROR_Pvt_Func(msg.c_str(), e.file, e.line);
    });
}

UIConv_INTERNAL_ERROR_DISPLAY_c::UIConv_INTERNAL_ERROR_DISPLAY_c() : tk_Window(kBox) {
    UIConv_OpenWindowCountInc();
}

UIConv_INTERNAL_ERROR_DISPLAY_c::~UIConv_INTERNAL_ERROR_DISPLAY_c() {
    UIConv_OpenWindowCountDec();
}

int UIConv_INTERNAL_ERROR_DISPLAY_c::Event(const tk_Event& ev) {
    if (ev.code == kEventOk) {
        PostClose();
        return 0;
    }
    return tk_Window::Event(ev);
}

QString UIConv_INTERNAL_ERROR_DISPLAY_c::Text() const {
    return tk_Text(FindField(kText));
}

void UIConv_SetTraceWriter(UIConv_TraceWriter writer) {
    g_traceWriter = writer;
}

void UIConv_Trace(const char* format, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, format);
    // vsnprintf truncates the formatted text to 2047 characters plus the terminator.
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (g_traceWriter)
        g_traceWriter(buf);
    else {
        fputs(buf, stdout);
        fflush(stdout);
    }
}

void UIConv_OpenWindowCountInc() {
    ++g_openWindows;
}

void UIConv_OpenWindowCountDec() {
    // An unmatched decrement is ignored, so the count never goes below zero.
    if (g_openWindows > 0) --g_openWindows;
}

int UIConv_OpenWindowCount() {
    return g_openWindows;
}

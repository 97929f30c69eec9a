// Programming errors of the console (bad enum values, lock misuse, missing fields): each goes to
// "zr_error.log" in the current directory and to the internal error window, and the caller goes on
// with its documented fallback. Also the shell's trace writer and the count of open windows.
#pragma once

#include "tk_window.h"

#include <functional>
#include <string>

// Reports a programming error: "File \"<file>\", line <line>:\n   <message>".
void UiConv_INTERNAL_ERROR_Pvt_Func(const char* message, const char* sourceFile, unsigned line);
// The same for a text that already names its place (foundation and toolkit reports).
void UiConv_INTERNAL_ERROR_Text(const char* text);

#define UICONV_INTERNAL_ERROR(msg) UiConv_INTERNAL_ERROR_Pvt_Func((msg), zem_unit, __LINE__)

// Sees the text of every internal error before it is shown (the gallery and its test collect
// them); returns the previous observer.
using UIConv_InternalErrorObserver = std::function<void(const std::string& text)>;
UIConv_InternalErrorObserver UIConv_SetInternalErrorObserver(UIConv_InternalErrorObserver observer);

// Routes the foundation's program-error hook and the toolkit's field-error hook ("Bad GetField for
// %s", wrong field classes) into the internal error window. Start-up calls it once.
void UIConv_InstallErrorHooks();

// The window of one internal error; OK (10005) closes it. Counts itself among the open windows.
class UIConv_INTERNAL_ERROR_DISPLAY_c : public tk_Window {
public:
    UIConv_INTERNAL_ERROR_DISPLAY_c();
    ~UIConv_INTERNAL_ERROR_DISPLAY_c() override;
    int Event(const tk_Event& ev) override;
    QString Text() const;
};

// Trace output of the shell. Start-up installs its writer (standard output or the trace file);
// without one, texts go to standard output. The text is written as given (callers end lines).
using UIConv_TraceWriter = void (*)(const char* text);
void UIConv_SetTraceWriter(UIConv_TraceWriter writer);
void UIConv_Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Definition dialogs, manager windows, property boxes and error boxes count themselves while open
// (the domain can only be changed when the count is 0).
void UIConv_OpenWindowCountInc();
void UIConv_OpenWindowCountDec();
int UIConv_OpenWindowCount();

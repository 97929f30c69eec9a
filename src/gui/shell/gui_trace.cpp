/*
 * Keeps one trace stream for the console. The first write opens it through init_debug_file, and
 * each dprintf overload formats through vout and flushes. GUI_StartupTrace writes only while
 * trace_startup_flag is set. GUI_CloseTraceOutput closes an opened file and resets the state, so
 * the next write opens the stream again.
 */
#include "gui_trace.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "rc_util.h"

int trace_startup_flag = 0;
int trace_font_flag = 0;
int debug_output_to_stdout_flag = 1;

namespace {

// Null until the first write.
FILE* g_stream = nullptr;
// True only when the trace file was opened here, so standard output and standard error are never
// closed.
bool g_ownsStream = false;

void vout(const char* format, ...) {
    init_debug_file();
    va_list ap;
    va_start(ap, format);
    vfprintf(g_stream, format, ap);
    va_end(ap);
    fflush(g_stream);
}

} // namespace

void init_debug_file() {
    if (g_stream) return;
    if (debug_output_to_stdout_flag) {
        g_stream = stdout;
        return;
    }
    FILE* f = rc_OpenLogFile(GUI_TRACE_FILE);
    if (!f) {
        // The trace must not be lost: say why and keep tracing on standard error.
        fprintf(stderr, "zrconsole: cannot create %s; trace goes to standard error\n", GUI_TRACE_FILE);
        g_stream = stderr;
        return;
    }
    g_stream = f;
    g_ownsStream = true;
    time_t now = time(nullptr);
    char stamp[32] = "";
    struct tm tmv;
    // If localtime_r fails, stamp stays empty and only "Timestamp: " is written. The asctime_r
    // text ends in a newline, so the format adds none.
    if (localtime_r(&now, &tmv)) asctime_r(&tmv, stamp);
    fprintf(g_stream, "Timestamp: %s", stamp);
    fflush(g_stream);
}

void dprintf(const char* format) {
    vout(format);
}
void dprintf(const char* format, const char* text) {
    // A null text prints as an empty string rather than reaching %s as null.
    vout(format, text ? text : "");
}
void dprintf(const char* format, int number) {
    vout(format, number);
}
void dprintf(const char* format, int a, int b) {
    vout(format, a, b);
}

void GUI_StartupTrace(const char* format) {
    if (trace_startup_flag) dprintf(format);
}
void GUI_StartupTrace(const char* format, const char* text) {
    if (trace_startup_flag) dprintf(format, text);
}
void GUI_StartupTrace(const char* format, int number) {
    if (trace_startup_flag) dprintf(format, number);
}

void GUI_CloseTraceOutput() {
    if (g_stream && g_ownsStream) fclose(g_stream);
    g_stream = nullptr;
    g_ownsStream = false;
}

// Trace output of the console: "TRACE: " lines written to standard output or, with -nodebug, to
// the file "rere_am_debug.txt" in the current directory. Every line is flushed at once.
#pragma once

extern int trace_startup_flag;          // -trace: start-up and connection trace lines
extern int trace_font_flag;             // -trace_font
extern int debug_output_to_stdout_flag; // 1 standard output (-debug), 0 the trace file (-nodebug)

// Opens the trace stream on first use: standard output, or the trace file (truncated) whose first
// line is "Timestamp: " and the local time in ctime form.
void init_debug_file();

// printf-style formatting into the trace stream.
void dprintf(const char* format);
void dprintf(const char* format, const char* text);
void dprintf(const char* format, int number);
void dprintf(const char* format, int a, int b);

// Start-up and connection trace: written only with -trace.
void GUI_StartupTrace(const char* format);
void GUI_StartupTrace(const char* format, const char* text);
void GUI_StartupTrace(const char* format, int number);

// Closes the trace file (if one is open) so that the next line opens the stream again.
void GUI_CloseTraceOutput();

inline constexpr const char* GUI_TRACE_FILE = "rere_am_debug.txt";

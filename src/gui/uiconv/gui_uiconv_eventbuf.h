// The event text of the event log: lines kept newest first up to a maximum count, shown through a
// filter in a read-only multi-line field.
#pragma once

#include <QPointer>

#include <deque>
#include <string>
#include <vector>

class QPlainTextEdit;
class tk_Window;

class UIConv_eventLine_c {
public:
    UIConv_eventLine_c(const char* text, int severity); // stored with exactly one trailing newline
    const std::string& Text() const { return text_; }
    int Length() const { return int(text_.size()); }
    int Severity() const { return severity_; }

private:
    std::string text_;
    int severity_;
};

// Filters of RefreshBuffer (any filter other than 1 passes every line).
inline constexpr int UICONV_EVENT_FILTER_ALL = 5;    // every line
inline constexpr int UICONV_EVENT_FILTER_ERRORS = 1; // severities 0, 1, 2 (fatal, error, warning)

class UIConv_eventBuffer_c {
public:
    explicit UIConv_eventBuffer_c(QPlainTextEdit* field = nullptr);
    UIConv_eventBuffer_c(tk_Window* window, const char* fieldName, const char* file = __builtin_FILE(),
                         unsigned line = __builtin_LINE());

    void Init(int bufferSize, int maxLines); // the event log: 100000 bytes, 500 lines
    void AddLine(const char* text, int severity);
    // Rebuilds the shown text from newest to oldest through the filter and scrolls to the top.
    void RefreshBuffer(int filter);
    // Deletes every line and refreshes with filter 5.
    void Clear();

    int LineCount() const { return int(lines_.size()); }
    int TotalLength() const { return total_; }
    int Capacity() const { return int(buffer_.size()); }
    const UIConv_eventLine_c& Line(int i) const { return lines_[size_t(i)]; } // 0 = newest
    // The text of the last refresh.
    const char* Text() const { return buffer_.empty() ? "" : buffer_.data(); }

private:
    QPointer<QPlainTextEdit> field_;
    std::deque<UIConv_eventLine_c> lines_; // newest first
    int total_ = 0;
    int maxLines_ = 500;
    std::vector<char> buffer_;
};

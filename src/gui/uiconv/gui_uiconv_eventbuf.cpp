#include "gui_uiconv_eventbuf.h"

#include "gui_uiconv_field.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <cstring>

UIConv_eventLine_c::UIConv_eventLine_c(const char* text, int severity)
    : text_(text ? text : ""), severity_(severity) {
    if (!text_.empty() && text_.back() == '\n') text_.pop_back();
    text_ += '\n';
}

UIConv_eventBuffer_c::UIConv_eventBuffer_c(QPlainTextEdit* field) : field_(field) {}

UIConv_eventBuffer_c::UIConv_eventBuffer_c(tk_Window* window, const char* fieldName, const char* file,
                                           unsigned line)
    : field_(qobject_cast<QPlainTextEdit*>(
          UIConv_GetCheckedField<QPlainTextEdit>(window, fieldName, "UIConv_eventBuffer_c", file, line))) {
    if (field_) field_->setReadOnly(true);
}

void UIConv_eventBuffer_c::Init(int bufferSize, int maxLines) {
    buffer_.assign(size_t(bufferSize > 0 ? bufferSize : 1), '\0');
    maxLines_ = maxLines > 0 ? maxLines : 1;
    while (int(lines_.size()) > maxLines_) {
        total_ -= lines_.back().Length();
        lines_.pop_back();
    }
}

void UIConv_eventBuffer_c::AddLine(const char* text, int severity) {
    if (int(lines_.size()) >= maxLines_) {
        total_ -= lines_.back().Length();
        lines_.pop_back();
    }
    lines_.emplace_front(text, severity);
    total_ += lines_.front().Length();
}

void UIConv_eventBuffer_c::RefreshBuffer(int filter) {
    if (total_ + 1 > int(buffer_.size())) buffer_.assign(size_t((total_ + 1) * 3 / 2), '\0');
    size_t at = 0;
    for (const UIConv_eventLine_c& l : lines_) {
        if (filter == UICONV_EVENT_FILTER_ERRORS && (l.Severity() < 0 || l.Severity() > 2)) continue;
        memcpy(buffer_.data() + at, l.Text().data(), l.Text().size());
        at += l.Text().size();
    }
    buffer_[at] = '\0';
    if (field_) {
        field_->setPlainText(QString::fromUtf8(buffer_.data(), qsizetype(at)));
        field_->moveCursor(QTextCursor::Start);
        field_->ensureCursorVisible();
    }
}

void UIConv_eventBuffer_c::Clear() {
    lines_.clear();
    total_ = 0;
    RefreshBuffer(UICONV_EVENT_FILTER_ALL);
}

/*
 * Wraps a QPlainTextEdit for the console's editors. field_ is a QPointer, so every method becomes
 * a no-op or returns an empty, false or zero result once the field is missing or destroyed. Both
 * constructors run Init, which installs the cursor-line watcher. The watcher forwards to whatever
 * callback SetLineChangedCallback holds at that moment, so the callback may be set after
 * construction.
 */
#include "gui_uiconv_edit.h"

#include "gui_uiconv_field.h"
#include <QComboBox> // tk_widgets.h needs the complete type
#include "tk_widgets.h"

#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

UIConv_EditTextBuff_c::UIConv_EditTextBuff_c(QPlainTextEdit* field) : field_(field) {
    Init();
}

UIConv_EditTextBuff_c::UIConv_EditTextBuff_c(tk_Window* window, const char* fieldName, const char* file,
                                             unsigned line)
    : field_(qobject_cast<QPlainTextEdit*>(
          UIConv_GetCheckedField<QPlainTextEdit>(window, fieldName, "UIConv_EditTextBuff_c", file, line))) {
    Init();
}

void UIConv_EditTextBuff_c::Init() {
    if (!field_) return;
    // Ctrl+Return does nothing in these editors (it must not insert a line).
    auto* sc = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), field_);
    // Scoped to the editor itself, so Ctrl+Return is swallowed only while this field has focus.
    sc->setContext(Qt::WidgetShortcut);
    tk_WatchCursorLine(field_, [this](int line) {
        if (lineChanged_) lineChanged_(line);
    });
}

QString UIConv_EditTextBuff_c::Text() const {
    return field_ ? field_->toPlainText() : QString();
}

void UIConv_EditTextBuff_c::SetText(const QString& text) {
    if (field_) field_->setPlainText(text);
}

int UIConv_EditTextBuff_c::GetCurrLineNum() const {
    // blockNumber is 0-based, so a cursor in the third line gives 2 + 1 = 3.
    return field_ ? field_->textCursor().blockNumber() + 1 : 0;
}

bool UIConv_EditTextBuff_c::GotoLineNum(int lineNum) {
    if (!field_ || lineNum < 1) return false;
    QTextBlock b = field_->document()->findBlockByNumber(lineNum - 1);
    if (!b.isValid()) return false;
    QTextCursor c(b);
    field_->setTextCursor(c);
    field_->ensureCursorVisible();
    return true;
}

QString UIConv_EditTextBuff_c::GetSelection() const {
    if (!field_) return {};
    // The document's paragraph separators are newlines to the callers.
    return field_->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

void UIConv_EditTextBuff_c::CopyText() {
    if (field_) field_->copy();
}
void UIConv_EditTextBuff_c::CutText() {
    // A read-only field refuses cut and paste, but CopyText still works on it.
    if (field_ && !field_->isReadOnly()) field_->cut();
}
void UIConv_EditTextBuff_c::PasteText() {
    if (field_ && !field_->isReadOnly()) field_->paste();
}
void UIConv_EditTextBuff_c::ClearText() {
    if (field_) field_->clear();
}

bool UIConv_EditTextBuff_c::FindString(const QString& text, bool caseSensitive, bool backwards) {
    if (!field_ || text.isEmpty()) return false;
    QTextDocument::FindFlags flags;
    if (caseSensitive) flags |= QTextDocument::FindCaseSensitively;
    if (backwards) flags |= QTextDocument::FindBackward;
    // The first search starts at the cursor and, on success, selects the match there.
    if (field_->find(text, flags)) return true;
    // Once more from the other end; a text that is nowhere leaves the cursor where it was.
    QTextCursor c(field_->document());
    // The wrap starts at End when searching backwards. For example, a forward search for "x" whose
    // only match lies before the cursor fails above and is found here from Start.
    c.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
    const QTextCursor found = field_->document()->find(text, c, flags);
    if (found.isNull()) return false;
    field_->setTextCursor(found);
    return true;
}

void UIConv_EditTextBuff_c::SetLineChangedCallback(std::function<void(int)> callback) {
    lineChanged_ = std::move(callback);
}

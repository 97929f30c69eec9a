// The multi-line editor of scripts and rule texts: line numbers, selection, clipboard, search and
// a notification of every change of the cursor line (the editors' line counters).
#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class QPlainTextEdit;
class tk_Window;

class UIConv_EditTextBuff_c {
public:
    explicit UIConv_EditTextBuff_c(QPlainTextEdit* field);
    UIConv_EditTextBuff_c(tk_Window* window, const char* fieldName, const char* file = __builtin_FILE(),
                          unsigned line = __builtin_LINE());

    QPlainTextEdit* Field() const { return field_; }
    QString Text() const;
    void SetText(const QString& text);

    int GetCurrLineNum() const;    // 1-based; 0 without a field
    bool GotoLineNum(int lineNum); // false when the text has no such line
    QString GetSelection() const;  // empty when nothing is selected
    void CopyText();
    void CutText();
    void PasteText();
    void ClearText();
    // Searches from the cursor (wrapping to the start once); selects the match.
    bool FindString(const QString& text, bool caseSensitive = false, bool backwards = false);
    // Called with the new 1-based line number whenever the cursor moves to another line.
    void SetLineChangedCallback(std::function<void(int)> callback);

private:
    void Init();
    QPointer<QPlainTextEdit> field_;
    std::function<void(int)> lineChanged_;
};

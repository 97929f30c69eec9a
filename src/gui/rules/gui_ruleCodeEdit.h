// The text field of the rule and script editors: a plain-text editor with a line-number gutter,
// the cursor's line shown, a monospace font, undo and redo, and the rule language (Perl with the
// product's "zr'" functions) highlighted.
#pragma once

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <vector>

class tk_Window;

class gui_ruleHighlighter_c : public QSyntaxHighlighter {
public:
    // The colours read on `base`, the editor's background (light or dark); Recolour follows a
    // changed background.
    explicit gui_ruleHighlighter_c(QTextDocument* doc, const QColor& base = Qt::white);
    void Recolour(const QColor& base);

protected:
    void highlightBlock(const QString& text) override;

private:
    struct Rule {
        QRegularExpression re;
        QTextCharFormat fmt;
    };
    std::vector<Rule> rules_; // keywords, zr' functions, built-ins, variables, numbers
    QTextCharFormat comment_, string_, pod_;
    QColor base_;
};

class gui_ruleCodeEdit_c : public QPlainTextEdit {
public:
    explicit gui_ruleCodeEdit_c(QWidget* parent = nullptr);

    int GutterWidth() const;
    void PaintGutter(QPaintEvent* e);
    gui_ruleHighlighter_c* Highlighter() const { return highlighter_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void UpdateGutter(const QRect& rect, int dy);
    void ShowCurrentLine();
    QWidget* gutter_;
    gui_ruleHighlighter_c* highlighter_;
};

// Replaces the window's plain-text field of that name by a code editor in the same place, with the
// same name and settings; returns it (null when the field is missing).
gui_ruleCodeEdit_c* GUI_InstallCodeEditor(tk_Window* window, const char* fieldName);

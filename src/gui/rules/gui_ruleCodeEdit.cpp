/*
 * Supplies the rule editor widget: a QPlainTextEdit with a child Gutter that asks the editor for
 * its width and painting, a band on the cursor's line, and a highlighter that colours Perl-style
 * rule text block by block. The editor resets its viewport margin to GutterWidth as the line count
 * changes, scrolls or repaints the gutter on each updateRequest, and on palette changes calls
 * Recolour and redraws the band, so colours follow a light or dark background.
 * GUI_InstallCodeEditor puts one in place of an existing plain-text field of a window.
 */
#include "gui_ruleCodeEdit.h"

#include <QFontDatabase>
#include <QLayout>
#include <QPainter>
#include <QTextBlock>

#include <algorithm>

#include "tk_widgets.h"
#include "tk_window.h"

namespace {

QTextCharFormat charFormat(const QColor& c, bool bold = false, bool italic = false) {
    QTextCharFormat f;
    f.setForeground(c);
    if (bold) f.setFontWeight(QFont::Bold);
    f.setFontItalic(italic);
    return f;
}

// Only draws; its width and contents come from the editor's GutterWidth and PaintGutter, and the
// editor places it in resizeEvent.
class Gutter : public QWidget {
public:
    explicit Gutter(gui_ruleCodeEdit_c* edit) : QWidget(edit), edit_(edit) {}
    QSize sizeHint() const override { return {edit_->GutterWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* e) override { edit_->PaintGutter(e); }

private:
    gui_ruleCodeEdit_c* edit_;
};

// Block states: 0 normal, 1 inside POD documentation (=pod ... =cut).
enum { kNormal = 0, kPod = 1 };

} // namespace

gui_ruleHighlighter_c::gui_ruleHighlighter_c(QTextDocument* doc, const QColor& base)
    : QSyntaxHighlighter(doc) {
    static const char* const keywords[] = {
        "if",      "elsif", "else",   "unless", "while",   "until", "for",   "foreach", "do", "last",
        "next",    "redo",  "return", "sub",    "my",      "our",   "local", "use",     "no", "require",
        "package", "and",   "or",     "not",    "eq",      "ne",    "lt",    "gt",      "le", "ge",
        "cmp",     "die",   "eval",   "exit",   "defined", "undef", "BEGIN", "END"};
    QStringList words;
    for (const char* k : keywords)
        words << QString::fromLatin1(k);
    // rules_ order is fixed: Recolour sets formats by index 0 to 4, and in highlightBlock later
    // rules overwrite earlier ones where matches overlap.
    rules_.push_back({QRegularExpression(QStringLiteral("\\b(%1)\\b").arg(words.join('|'))), {}});
    // The product's rule functions.
    rules_.push_back({QRegularExpression(QStringLiteral("\\bzr'\\w+")), {}});
    // Built-in functions people use in rules.
    rules_.push_back(
        {QRegularExpression(QStringLiteral(
             "\\b(print|printf|sprintf|push|pop|shift|unshift|split|join|keys|values|each|exists|"
             "delete|length|substr|index|lc|uc|chomp|scalar|sort|time|localtime|sleep|open|close)\\b")),
         {}});
    // Variables: $x, @list, %hash, $x{...}, $#list, and the special ones ($_, $@, $0...).
    rules_.push_back({QRegularExpression(QStringLiteral(
                          "[$@%]#?(\\{\\^?\\w+\\}|\\^\\w|[A-Za-z_]\\w*(::\\w+)*|[0-9]+|[_@!&;,./\\\\])")),
                      {}});
    // Whole numbers and decimals such as 3 or 2.5; as the last regex rule it recolours digits an
    // earlier rule matched, so in $1 the digit takes the number colour.
    rules_.push_back({QRegularExpression(QStringLiteral("\\b[0-9]+(\\.[0-9]+)?\\b")), {}});
    // Until Recolour runs, every format is empty.
    Recolour(base);
}

void gui_ruleHighlighter_c::Recolour(const QColor& base) {
    // string_ is empty only before the first call, so the constructor always colours and later
    // calls with an unchanged background do nothing.
    if (base == base_ && !string_.isEmpty()) return;
    base_ = base;
    // One colour for a light and one for a dark background per kind of word, each made to read on
    // the actual background (a text colour's contrast at least).
    const bool dark = tk_IsDark(base);
    auto colour = [&](QRgb light, QRgb darkBg) { return tk_LegibleOn(QColor(dark ? darkBg : light), base); };
    rules_[0].fmt = charFormat(colour(0x003399, 0x82aaff), true); // keywords
    rules_[1].fmt = charFormat(colour(0x7a008c, 0xd7a0f5), true); // zr' functions
    rules_[2].fmt = charFormat(colour(0x006680, 0x5fc9e0));       // built-ins
    rules_[3].fmt = charFormat(colour(0x9c4a00, 0xf0a860));       // variables
    rules_[4].fmt = charFormat(colour(0x1a7f37, 0x8fd694));       // numbers
    string_ = charFormat(colour(0xb31d28, 0xff8c8c));
    comment_ = charFormat(colour(0x5f6b77, 0xa0aab4), false, true);
    pod_ = comment_;
    rehighlight();
}

void gui_ruleHighlighter_c::highlightBlock(const QString& text) {
    // A block is POD when the previous one left kPod or it starts with '=' and a letter; the state
    // stays kPod until a line starting with =cut, itself coloured as POD, returns to kNormal.
    // Example: =head1, a text line and =cut are all POD; the line after =cut is code.
    if (previousBlockState() == kPod || (text.startsWith('=') && text.size() > 1 && text[1].isLetter())) {
        setFormat(0, int(text.size()), pod_);
        setCurrentBlockState(text.startsWith(QLatin1String("=cut")) ? kNormal : kPod);
        return;
    }
    // Set explicitly so a block that used to be POD passes kNormal on to the next block.
    setCurrentBlockState(kNormal);
    for (const Rule& r : rules_) {
        auto it = r.re.globalMatch(text);
        while (it.hasNext()) {
            auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), r.fmt);
        }
    }
    // Strings and comments last, scanning left to right so that a '#' inside a string is text and a
    // quote inside a comment is comment.
    for (int i = 0; i < text.size(); i++) {
        const QChar c = text[i];
        // A '#' right after '$' is the $# array form, not a comment; any other '#' outside a
        // string colours the rest of the line and ends the scan.
        if (c == '#' && (i == 0 || text[i - 1] != '$')) {
            setFormat(i, int(text.size()) - i, comment_);
            return;
        }
        if (c == '"' || c == '\'') {
            // A quote right after "zr" is the package separator of zr'function, not a string.
            if (c == '\'' && i > 0 && (text[i - 1].isLetterOrNumber() || text[i - 1] == '_')) continue;
            int j = i + 1;
            // A backslash skips the next character, so an escaped quote does not close the string;
            // with no closing quote the string runs to the line's end.
            while (j < text.size() && text[j] != c)
                j += text[j] == '\\' ? 2 : 1;
            const int end = std::min<int>(j + 1, int(text.size()));
            setFormat(i, end - i, string_);
            // Resumes after the closing quote once the loop's i++ runs.
            i = end - 1;
        }
    }
}

gui_ruleCodeEdit_c::gui_ruleCodeEdit_c(QWidget* parent)
    : QPlainTextEdit(parent), gutter_(new Gutter(this)),
      highlighter_(new gui_ruleHighlighter_c(document(), palette().color(QPalette::Base))) {
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setStyleHint(QFont::Monospace);
    setFont(mono);
    // No wrapping keeps each block on one visual line, so each gutter number stands beside one
    // line.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tabs are four space widths of the chosen font.
    setTabStopDistance(QFontMetricsF(mono).horizontalAdvance(QLatin1Char(' ')) * 4);
    setUndoRedoEnabled(true);
    // The margin tracks the line count because GutterWidth grows with the number of digits.
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            [this] { setViewportMargins(GutterWidth(), 0, 0, 0); });
    connect(this, &QPlainTextEdit::updateRequest, this, &gui_ruleCodeEdit_c::UpdateGutter);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &gui_ruleCodeEdit_c::ShowCurrentLine);
    setViewportMargins(GutterWidth(), 0, 0, 0);
    ShowCurrentLine();
}

// Leaves room for at least three digits plus 12 pixels: 50 lines reserve three '9' widths, 1234
// lines four.
int gui_ruleCodeEdit_c::GutterWidth() const {
    int digits = 1;
    for (int n = std::max(1, blockCount()); n >= 10; n /= 10)
        digits++;
    return 12 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(3, digits);
}

void gui_ruleCodeEdit_c::resizeEvent(QResizeEvent* e) {
    QPlainTextEdit::resizeEvent(e);
    const QRect cr = contentsRect();
    // The gutter covers the left margin reserved by setViewportMargins, at full content height.
    gutter_->setGeometry(QRect(cr.left(), cr.top(), GutterWidth(), cr.height()));
}

void gui_ruleCodeEdit_c::changeEvent(QEvent* e) {
    QPlainTextEdit::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::ApplicationPaletteChange) {
        highlighter_->Recolour(palette().color(QPalette::Base));
        ShowCurrentLine();
    }
}

void gui_ruleCodeEdit_c::UpdateGutter(const QRect& rect, int dy) {
    // A scroll moves the gutter's pixels along with the text; other updates repaint only the strip
    // that changed.
    if (dy)
        gutter_->scroll(0, dy);
    else
        gutter_->update(0, rect.y(), gutter_->width(), rect.height());
}

void gui_ruleCodeEdit_c::ShowCurrentLine() {
    QList<QTextEdit::ExtraSelection> extra;
    QTextEdit::ExtraSelection sel;
    // The cursor's line on a faint band: a shade darker than the background, or lighter on a dark one.
    const QColor band = palette().color(QPalette::AlternateBase);
    // darker(100) leaves the colour as it is, so on a light background a read-only editor's band
    // is AlternateBase itself and an editable one's slightly darker; dark backgrounds use lighter
    // by 106 or 110.
    const int shade = isReadOnly() ? 100 : 104;
    sel.format.setBackground(tk_IsDark(palette().color(QPalette::Base)) ? band.lighter(shade + 6)
                                                                        : band.darker(shade));
    sel.format.setProperty(QTextFormat::FullWidthSelection, true);
    sel.cursor = textCursor();
    sel.cursor.clearSelection();
    extra.append(sel);
    setExtraSelections(extra);
    // Repainted so the bold current-line number follows the cursor.
    gutter_->update();
}

void gui_ruleCodeEdit_c::PaintGutter(QPaintEvent* e) {
    QPainter p(gutter_);
    p.fillRect(e->rect(), palette().color(QPalette::Window));
    const int current = textCursor().blockNumber();
    QTextBlock block = firstVisibleBlock();
    // top and bottom are the block's edges in viewport coordinates, advanced block by block until
    // past the area being repainted.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    while (block.isValid() && top <= e->rect().bottom()) {
        if (block.isVisible() && bottom >= e->rect().top()) {
            QFont f = font();
            // The cursor's line number is bold in the text colour, others in the placeholder
            // colour; numbers count from 1 and sit right-aligned 6 pixels from the edge.
            f.setBold(block.blockNumber() == current);
            p.setFont(f);
            p.setPen(block.blockNumber() == current ? palette().color(QPalette::Text)
                                                    : palette().color(QPalette::PlaceholderText));
            p.drawText(0, top, gutter_->width() - 6, fontMetrics().height(), Qt::AlignRight,
                       QString::number(block.blockNumber() + 1));
        }
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
    }
}

gui_ruleCodeEdit_c* GUI_InstallCodeEditor(tk_Window* window, const char* fieldName) {
    auto* old = window ? window->Field<QPlainTextEdit>(fieldName) : nullptr;
    if (!old) return nullptr;
    // A field already replaced is returned as is, so repeat calls add no second editor.
    if (auto* done = dynamic_cast<gui_ruleCodeEdit_c*>(old)) return done;
    auto* edit = new gui_ruleCodeEdit_c(old->parentWidget());
    edit->setObjectName(old->objectName());
    edit->setAccessibleName(old->accessibleName());
    edit->setAccessibleDescription(old->accessibleDescription());
    edit->setReadOnly(old->isReadOnly());
    edit->setSizePolicy(old->sizePolicy());
    edit->setMinimumSize(old->minimumSize());
    if (QWidget* parent = old->parentWidget(); parent && parent->layout()) {
        // replaceWidget returns the layout item that held the old field, which the caller owns and
        // deletes.
        delete parent->layout()->replaceWidget(old, edit);
    }
    // The old field gives up its name so only the new editor carries it, and is deleted once
    // control returns to the event loop.
    old->setObjectName(QString());
    old->hide();
    old->deleteLater();
    return edit;
}

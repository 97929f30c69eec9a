#include "gui_uiconv_eventbuf.h"

#include "gui_uiconv_field.h"

#include <QApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cstring>

#include "tk_widgets.h"

namespace {

constexpr int kMarkGap = 4;    // between a line's severity icon and its text
constexpr int kContinued = -2; // block state of an event's second and later lines

void RecolourLines(QPlainTextEdit* e);

// Paints each event's severity icon in the left margin of its first line, over the text field's
// viewport (the text itself stays exactly the event lines).
class SeverityMarks : public QWidget {
public:
    explicit SeverityMarks(QPlainTextEdit* edit) : QWidget(edit->viewport()), edit_(edit) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        edit->viewport()->installEventFilter(this);
        connect(edit, &QPlainTextEdit::updateRequest, this, [this] { update(); });
        resize(edit->viewport()->size());
        show();
    }
    static int IconSize(const QPlainTextEdit* e) { return e->fontMetrics().height() - 2; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == parent() && e->type() == QEvent::Resize) resize(static_cast<QWidget*>(o)->size());
        return false;
    }
    void changeEvent(QEvent* e) override {
        // The palette reaches this child after its field: the lines take the new colours.
        if (e->type() == QEvent::PaletteChange) RecolourLines(edit_);
        QWidget::changeEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int size = IconSize(edit_);
        for (QTextBlock b = edit_->cursorForPosition(QPoint(0, 0)).block(); b.isValid(); b = b.next()) {
            const QRect r = edit_->cursorRect(QTextCursor(b));
            if (r.top() > height()) break;
            const int severity = b.userState();
            if (severity < 0) continue;
            QStyle::StandardPixmap sp = QStyle::SP_MessageBoxInformation;
            if (severity <= 1) sp = QStyle::SP_MessageBoxCritical;
            if (severity == 2) sp = QStyle::SP_MessageBoxWarning;
            if (severity >= 4) sp = QStyle::SP_FileDialogDetailedView; // trace lines
            const int x = r.left() - size - kMarkGap;
            style()
                ->standardIcon(sp, nullptr, edit_)
                .paint(&p, QRect(x, r.top() + (r.height() - size) / 2, size, size));
        }
    }

private:
    QPlainTextEdit* edit_;
};

// Severity colours: fatal and error in the error colour, warnings in amber, information in the
// text colour, trace lines grey on a faint band of their own; each made to read on the field's
// background, light or dark. Each event's first line carries its severity as the block's state
// (its continuation lines kContinued), so the colours can be set again from the text alone.
void RecolourLines(QPlainTextEdit* e) {
    QTextDocument* doc = e->document();
    const QColor base = e->palette().color(QPalette::Base);
    const bool dark = tk_IsDark(base);
    const QColor text = e->palette().color(QPalette::Text);
    const QColor error = tk_LegibleOn(tk_ErrorColor(e), base);
    const QColor warn = tk_LegibleOn(dark ? QColor(0xff, 0xc0, 0x50) : QColor(0x9a, 0x5b, 0x00), base);
    const QColor traceBand = dark ? base.lighter(130) : base.darker(106);
    // Grey: half way between the text and its background, as legible as text on the band.
    const QColor grey =
        tk_LegibleOn(QColor::fromRgbF((text.redF() + base.redF()) / 2, (text.greenF() + base.greenF()) / 2,
                                      (text.blueF() + base.blueF()) / 2),
                     traceBand);
    QTextCursor c(doc);
    c.beginEditBlock();
    int severity = -1;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.userState() != kContinued) severity = b.userState();
        if (severity < 0) continue; // no event's line
        const bool trace = severity >= 4;
        QTextBlockFormat bf;
        if (trace) bf.setBackground(traceBand); // trace lines set apart on a band of their own
        QTextCharFormat cf;
        cf.setForeground(severity <= 1 ? error : severity == 2 ? warn : trace ? grey : text);
        if (severity == 0) cf.setFontWeight(QFont::Bold);
        if (trace) cf.setFontItalic(true);
        c.setPosition(b.position());
        c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
        c.setBlockFormat(bf);
        c.setCharFormat(cf);
    }
    c.endEditBlock();
}

void FormatLines(QPlainTextEdit* e, const std::deque<UIConv_eventLine_c>& lines, int filter) {
    QTextDocument* doc = e->document();
    const int mark = SeverityMarks::IconSize(e) + kMarkGap + 2;
    // Room on the left for the severity icons (the plain text layout has no block margins).
    doc->setDocumentMargin(mark + 2);
    QTextBlock b = doc->begin();
    for (const UIConv_eventLine_c& l : lines) {
        if (filter == UICONV_EVENT_FILTER_ERRORS && (l.Severity() < 0 || l.Severity() > 2)) continue;
        const int blocks = int(std::count(l.Text().begin(), l.Text().end(), '\n'));
        for (int i = 0; i < blocks && b.isValid(); ++i, b = b.next())
            b.setUserState(i == 0 ? l.Severity() : kContinued);
    }
    RecolourLines(e);
}

} // namespace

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
    if (field_) {
        field_->setReadOnly(true);
        // Long lines wrap (under their message text) instead of running off the window.
        field_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        new SeverityMarks(field_);
        field_->setProperty("uiconvSeverityMarks", true);
    }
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
        if (field_->property("uiconvSeverityMarks").toBool()) FormatLines(field_, lines_, filter);
        field_->moveCursor(QTextCursor::Start);
        field_->ensureCursorVisible();
    }
}

void UIConv_eventBuffer_c::Clear() {
    lines_.clear();
    total_ = 0;
    RefreshBuffer(UICONV_EVENT_FILTER_ALL);
}

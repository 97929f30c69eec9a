/*
 * Shows each row's single text string as fixed character columns under a header: the columns come
 * from a "columns" property parsed by tk_ParseListColumns or from SetColumns, and ApplyColumns
 * fills and shows the header and sizes its sections with FitHeader. The delegate paints every row
 * across the header's sections, taking each column's slice of the text from CellText and its width
 * from CellRoom. updateGeometries keeps the header above the viewport and scrolled with the rows.
 * Tooltips show cells that are cut off, Copy copies the current row's whole text, and repaints for
 * changed rows are gathered into one delayed viewport update.
 */
#include "tk_listview.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kCellPad = 6; // pixels left and right of a cell's text
constexpr int kIconGap = 6; // between the state bitmap and the first column's text
} // namespace

// Parts are separated by '|', each "title:start:width" with optional flags, start and width in
// characters of the row text. For example "Name:0:20|Size:20:8:rt" gives Name over characters 0 to
// 19 and a right-aligned Size in figures from 20. Blank text gives no columns and no error; one
// bad part sets the error and returns no columns at all.
QVector<tk_ListColumn> tk_ParseListColumns(const QString& text, QString* error) {
    QVector<tk_ListColumn> out;
    if (text.trimmed().isEmpty()) return out;
    const QStringList parts = text.split('|');
    for (const QString& part : parts) {
        const QStringList f = part.split(':');
        bool okStart = false, okWidth = false;
        tk_ListColumn c;
        if (f.size() >= 3) {
            c.title = f[0].trimmed();
            c.start = f[1].trimmed().toInt(&okStart);
            c.width = f[2].trimmed().toInt(&okWidth);
        }
        // Columns must not overlap and must come in order: after 0:20, a next start of 15 fails
        // because 15 < 20, while 20 or more is accepted (gaps are allowed).
        if (f.size() < 3 || f.size() > 4 || !okStart || !okWidth || c.start < 0 || c.width <= 0 ||
            (!out.isEmpty() && c.start < out.back().start + out.back().width)) {
            if (error) *error = QStringLiteral("bad list column \"%1\"").arg(part);
            return {};
        }
        // l, c and r set the alignment, the last one winning; t selects the figure font. Any other
        // character, including one outside Latin-1, is an error.
        if (f.size() == 4) {
            for (QChar ch : f[3].trimmed()) {
                switch (ch.toLatin1()) {
                case 'l':
                    c.align = Qt::AlignLeft;
                    break;
                case 'c':
                    c.align = Qt::AlignHCenter;
                    break;
                case 'r':
                    c.align = Qt::AlignRight;
                    break;
                case 't':
                    c.figures = true;
                    break;
                default:
                    if (error) *error = QStringLiteral("bad list column flag \"%1\"").arg(ch);
                    return {};
                }
            }
        }
        out.push_back(c);
    }
    return out;
}

// Paints a row as its columns: the style's background and selection over the whole row, the
// state bitmap at the start of the first column, each column's slice of the text elided to its
// section.
class tk_ListView::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(tk_ListView* view) : QStyledItemDelegate(view), view_(view) {}

    // The row is as wide as all header sections together, so wide columns scroll sideways with the
    // header; its height fits the taller of the two fonts and the icon, plus 6 pixels.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!view_->HasColumns()) return QStyledItemDelegate::sizeHint(option, index);
        const int h = std::max(view_->TextHeight(), view_->RowIconSize().height()) + 6;
        return {std::max(view_->header_->length(), 1), h};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!view_->HasColumns()) {
            // A row's bitmap is drawn at most as tall as the row, whatever size the view asks for.
            QStyleOptionViewItem opt = option;
            const int room = std::max(opt.rect.height() - 2, 0);
            if (opt.decorationSize.height() > room)
                opt.decorationSize.scale(opt.decorationSize.width(), room, Qt::KeepAspectRatio);
            QStyledItemDelegate::paint(p, opt, index);
            return;
        }
        // The style draws only the background, selection and focus, with text and icon removed;
        // both are painted below, column by column.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        const QIcon icon = opt.icon;
        opt.text.clear();
        opt.icon = QIcon();
        opt.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);

        const bool selected = opt.state & QStyle::State_Selected;
        // Text colour follows the row's state: disabled, active window, or inactive window.
        const QPalette::ColorGroup cg = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                        : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                             : QPalette::Inactive;
        p->save();
        p->setPen(opt.palette.color(cg, selected ? QPalette::HighlightedText : QPalette::Text));
        const QFont word = view_->WordFont(), figures = view_->FigureFont();
        const QHeaderView* h = view_->header_;
        for (int i = 0; i < view_->columns_.size(); ++i) {
            if (h->isSectionHidden(i)) continue;
            // The section's position from the header, added to the row's left edge.
            QRect cell(opt.rect.x() + h->sectionPosition(i), opt.rect.y(), h->sectionSize(i),
                       opt.rect.height());
            cell.adjust(kCellPad, 0, -kCellPad, 0);
            // The icon goes only into the first column, scaled down to the cell height and centred
            // vertically. The text then starts after it: with a 100 px section, 6 px padding and a
            // 16 px icon, CellRoom(0, true) is 100 - 12 - 16 - 6 = 66, so the text begins 28 px
            // into the section.
            if (i == 0 && !icon.isNull()) {
                QSize is = view_->RowIconSize();
                if (is.height() > cell.height() - 2)
                    is.scale(is.width(), std::max(cell.height() - 2, 0), Qt::KeepAspectRatio);
                if (!is.isEmpty()) {
                    const QRect ir(cell.x(), cell.y() + (cell.height() - is.height()) / 2, is.width(),
                                   is.height());
                    icon.paint(p, ir, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);
                }
                cell.setLeft(cell.right() + 1 - view_->CellRoom(0, true));
            }
            // A section narrower than its padding (and icon) has no room for text.
            if (cell.width() <= 0) continue;
            const tk_ListColumn& c = view_->columns_[i];
            const QFont& f = c.figures ? figures : word;
            p->setFont(f);
            const QString s = view_->CellText(text, i);
            p->drawText(cell, int(c.align | Qt::AlignVCenter),
                        QFontMetrics(f).elidedText(s, Qt::ElideRight, cell.width()));
        }
        p->restore();
    }

private:
    tk_ListView* view_;
};

// The header is a child of the view, hidden until columns are set; its model carries only the
// titles. A resized section lays the rows out again, and the horizontal scroll bar moves the
// header with the rows.
tk_ListView::tk_ListView(QWidget* parent) : QListView(parent) {
    header_ = new QHeaderView(Qt::Horizontal, this);
    headerModel_ = new QStandardItemModel(this);
    header_->setModel(headerModel_);
    header_->setSectionsClickable(false);
    header_->setSectionsMovable(false);
    header_->setHighlightSections(false);
    header_->setStretchLastSection(true);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setTextElideMode(Qt::ElideRight);
    header_->hide();
    delegate_ = new Delegate(this);
    setItemDelegate(delegate_);
    connect(header_, &QHeaderView::sectionResized, this, [this] { SectionsChanged(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, header_, &QHeaderView::setOffset);
}

tk_ListView::~tk_ListView() = default;

QFont tk_ListView::WordFont() const {
    // Every property counts as set, so that the list's own font (the console's row font) does
    // not fill in its weight or family when the painter resolves it.
    QFont f = QApplication::font();
    f.setResolveMask(QFont::AllPropertiesResolved);
    return f;
}

// The system's fixed-pitch font at the word font's size (in pixels when that font is sized in
// pixels, else in points), upright and of normal weight, so that figures line up the same way in
// every list.
QFont tk_ListView::FigureFont() const {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont w = WordFont();
    if (w.pixelSize() > 0)
        f.setPixelSize(w.pixelSize());
    else
        f.setPointSizeF(w.pointSizeF());
    f.setWeight(QFont::Normal);
    f.setItalic(false);
    f.setResolveMask(QFont::AllPropertiesResolved);
    return f;
}

QFont tk_ListView::CellFont(int column) const {
    return column >= 0 && column < columns_.size() && columns_[column].figures ? FigureFont() : WordFont();
}

// Rows must fit either font, so the taller one counts.
int tk_ListView::TextHeight() const {
    return std::max(QFontMetrics(WordFont()).height(), QFontMetrics(FigureFont()).height());
}

// The view's icon size when one is set, else a square as tall as the text.
QSize tk_ListView::RowIconSize() const {
    const QSize s = iconSize();
    if (s.isValid()) return s;
    const int text = TextHeight();
    return {text, text};
}

// Text width left in a column: the section less padding on both sides and, for the first column of
// a row with an icon, less the icon and its gap. Never negative; 0 for an unknown column.
int tk_ListView::CellRoom(int column, bool withIcon) const {
    if (column < 0 || column >= columns_.size()) return 0;
    int room = header_->sectionSize(column) - 2 * kCellPad;
    if (column == 0 && withIcon && !RowIconSize().isEmpty()) room -= RowIconSize().width() + kIconGap;
    return std::max(room, 0);
}

bool tk_ListView::SetColumnWords(int column, const QStringList& words) {
    if (column < 0 || column >= columns_.size()) return false;
    columns_[column].words = words;
    FitHeader();
    return true;
}

void tk_ListView::SetColumns(const QVector<tk_ListColumn>& columns) {
    columns_ = columns;
    ApplyColumns();
}

// A column's slice of the row, trimmed of blanks; the last column takes everything to the end.
// With Name 0:10 and Size 10:2, "abc       12" gives "abc" and "12". Without columns the whole row
// is one cell.
QString tk_ListView::CellText(const QString& rowText, int column) const {
    if (columns_.isEmpty()) return rowText;
    if (column < 0 || column >= columns_.size()) return {};
    const tk_ListColumn& c = columns_[column];
    const bool last = column == columns_.size() - 1;
    return rowText.mid(c.start, last ? -1 : c.width).trimmed();
}

int tk_ListView::ColumnAt(int x) const {
    if (columns_.isEmpty()) return -1;
    return header_->logicalIndexAt(x);
}

// Without columns the header is hidden and the view scrolls sideways per item; with columns, per
// pixel, since rows are as wide as the header. updateGeometries then gives or takes back the
// header's space above the rows.
void tk_ListView::ApplyColumns() {
    headerModel_->clear();
    if (columns_.isEmpty()) {
        header_->hide();
        setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    } else {
        headerModel_->setColumnCount(int(columns_.size()));
        for (int i = 0; i < columns_.size(); ++i) {
            auto* item = new QStandardItem(columns_[i].title);
            item->setTextAlignment(columns_[i].align | Qt::AlignVCenter);
            headerModel_->setHorizontalHeaderItem(i, item);
        }
        // The header keeps the UI font whatever font the list itself is given.
        header_->setFont(WordFont());
        header_->show();
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setTextElideMode(Qt::ElideRight);
        FitHeader();
    }
    updateGeometries();
    scheduleDelayedItemsLayout();
    viewport()->update();
}

// Each column's section fits width characters: figure columns exactly that many zeros in the
// figure font, other columns the word font's average character width times width. It is widened to
// the widest word of its vocabulary and to the title, then padded. For example width 8 at 7 px
// gives 56; a 40 px title gives 40 + 12 = 52; the section becomes 56 + 12 = 68, plus the icon and
// gap in the first column.
void tk_ListView::FitHeader() {
    if (columns_.isEmpty()) return;
    const QFontMetrics word(WordFont()), title(header_->font());
    for (int i = 0; i < columns_.size(); ++i) {
        const tk_ListColumn& c = columns_[i];
        // Names and words: their width in average characters; figures: exactly the digits.
        const int chars =
            c.figures
                ? int(std::ceil(
                      QFontMetricsF(FigureFont()).horizontalAdvance(QString(c.width, QLatin1Char('0')))))
                : word.averageCharWidth() * c.width;
        int text = chars;
        const QFontMetricsF cellMetrics(CellFont(i));
        for (const QString& w : c.words) // a state word or type is never cut, not by a fraction either
            text = std::max(text, int(std::ceil(cellMetrics.horizontalAdvance(w))));
        int px = std::max(text, title.horizontalAdvance(c.title) + 2 * kCellPad) + 2 * kCellPad;
        if (i == 0 && !RowIconSize().isEmpty()) px += RowIconSize().width() + kIconGap;
        header_->resizeSection(i, px);
    }
}

// Also reached by FitHeader's resizeSection through the sectionResized connection.
void tk_ListView::SectionsChanged() {
    if (columns_.isEmpty()) return;
    // Row widths follow the sections: lay the rows out again (once, later) and repaint.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

// Setting the "columns" property reparses it; a bad value is reported and leaves the list without
// columns. Style and font changes refit the sections, since their widths come from the fonts.
bool tk_ListView::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::DynamicPropertyChange:
        if (static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "columns") {
            QString error;
            const QVector<tk_ListColumn> cols = tk_ParseListColumns(property("columns").toString(), &error);
            if (!error.isEmpty()) qWarning("%s: %s", qPrintable(objectName()), qPrintable(error));
            SetColumns(cols);
        }
        break;
    case QEvent::StyleChange:
    case QEvent::ApplicationFontChange:
        if (HasColumns()) {
            header_->setFont(WordFont());
            FitHeader();
        }
        break;
    default:
        break;
    }
    return QListView::event(e);
}

// With columns, a tooltip shows a cell's whole text only when that text is wider than its room in
// the cell's font. Otherwise any tooltip is hidden and the event is still consumed, so the base
// view shows none.
bool tk_ListView::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip && HasColumns()) {
        auto* he = static_cast<QHelpEvent*>(e);
        const QModelIndex index = indexAt(he->pos());
        const int col = ColumnAt(he->pos().x());
        if (index.isValid() && col >= 0) {
            const QString cell = CellText(index.data(Qt::DisplayRole).toString(), col);
            const int room = CellRoom(col, !index.data(Qt::DecorationRole).isNull());
            const QFontMetrics fm(CellFont(col));
            if (!cell.isEmpty() && fm.horizontalAdvance(cell) > room) {
                QToolTip::showText(he->globalPos(), cell, viewport());
                return true;
            }
        }
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    return QListView::viewportEvent(e);
}

// applying_ stops the reentry that setViewportMargins can cause. The header, between its minimum
// and maximum height, sits just above the viewport, and its offset follows the horizontal scroll
// bar.
void tk_ListView::updateGeometries() {
    if (applying_) return;
    applying_ = true;
    int height = 0;
    if (!header_->isHidden())
        height = std::min(std::max(header_->minimumHeight(), header_->sizeHint().height()),
                          header_->maximumHeight());
    setViewportMargins(0, height, 0, 0);
    const QRect vg = viewport()->geometry();
    header_->setGeometry(vg.left(), vg.top() - height, vg.width(), height);
    header_->setOffset(horizontalScrollBar()->value());
    applying_ = false;
    QListView::updateGeometries();
}

void tk_ListView::keyPressEvent(QKeyEvent* e) {
    // Copy gives the selected row's text as laid out, columns and all.
    if (e == QKeySequence::Copy && currentIndex().isValid()) {
        QApplication::clipboard()->setText(currentIndex().data(Qt::DisplayRole).toString());
        e->accept();
        return;
    }
    QListView::keyPressEvent(e);
}

// Changes to rows off screen repaint nothing; otherwise one viewport update is scheduled after
// kRepaintMs, and later changes before it fires are covered by it.
void tk_ListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>&) {
    if (repaintPending_ || !isVisible() || !topLeft.isValid()) return;
    // Only rows on screen matter; the lists' rows are all of one height.
    const QModelIndex top = indexAt(QPoint(1, 1));
    const QModelIndex bottom = indexAt(QPoint(1, viewport()->height() - 2));
    const int first = top.isValid() ? top.row() : 0;
    const int last = bottom.isValid() ? bottom.row() : model()->rowCount() - 1;
    if (bottomRight.row() < first || topLeft.row() > last) return;
    repaintPending_ = true;
    QTimer::singleShot(kRepaintMs, this, [this] {
        repaintPending_ = false;
        viewport()->update();
    });
}

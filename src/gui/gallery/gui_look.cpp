/*
 * Holds a shown window's widget tree to six look rules in turn and returns each finding as one
 * "<rule>: <object>: <what>" line, in the order the checks run. Every check walks only what Shown
 * collects: the window and the widgets that belong to it and show with it, so a dialog it owns is
 * judged on its own pass. The font, icon, header and words checks go over item views and read at
 * most the first kRowsChecked rows of each model. The icon check swaps a probe delegate into a
 * view for one grab and then puts the view's own delegate back.
 */
#include "gui_look.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <cmath>

#include "tk_listview.h"

// Object names that CheckFonts skips entirely, so neither their rows nor the title above them is
// reported; the list is built once, on first call.
const QStringList& GUI_LookFixedPitchLists() {
    // The error box's details: the agent's lines as it laid them out.
    static const QStringList names{QStringLiteral("FID_VTLIST_GUI_ZEM_ERROR_BOX")};
    return names;
}

namespace {

// A finding that only rows past the fortieth would show goes unreported by the font, header and
// words checks.
constexpr int kRowsChecked = 40; // rows of a list looked at (the first ones)

// Messages name an object by its object name, or by its class name when it has none.
QString Name(const QObject* o) {
    const QString n = o->objectName();
    return n.isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : n;
}

// QFontInfo reports the font actually resolved on this system, not the one asked for, so the text
// reads e.g. "Sans 9pt bold".
QString Describe(const QFont& f) {
    const QFontInfo i(f);
    return QStringLiteral("%1 %2pt%3").arg(i.family()).arg(i.pointSizeF()).arg(i.bold() ? " bold" : "");
}

// Compares resolved family, fixed pitch and size with a half-point tolerance: 9 and 9.4 pt match,
// 9 and 9.5 pt do not. Weight and slant are ignored, which is what lets a title above a list be
// bold.
bool SameFamilyAndSize(const QFont& a, const QFont& b) {
    const QFontInfo ia(a), ib(b);
    return ia.family() == ib.family() && ia.fixedPitch() == ib.fixedPitch() &&
           std::abs(ia.pointSizeF() - ib.pointSizeF()) < 0.5;
}

// The full match the rows of a list are held to: family, pitch, size, bold and italic.
bool SameFont(const QFont& a, const QFont& b) {
    const QFontInfo ia(a), ib(b);
    return SameFamilyAndSize(a, b) && ia.bold() == ib.bold() && ia.italic() == ib.italic();
}

// Widgets of this window (not of windows it owns), shown with it.
template <class W> QList<W*> Shown(QWidget* window) {
    // isVisibleTo(window) keeps widgets that show once the window shows, whatever the window's own
    // state, and drops widgets hidden explicitly, such as those on tab pages not shown.
    QList<W*> out;
    if (auto* self = qobject_cast<W*>(window)) out << self;
    for (W* w : window->findChildren<W*>())
        if (w->window() == window && w->isVisibleTo(window)) out << w;
    return out;
}

// ---- font

// The label right above a widget in its layout (a box or a grid), if any.
QLabel* TitleAbove(QWidget* w) {
    // Searches the parent's layout tree breadth-first: nested layouts are appended to the list
    // while it is walked by index, so each is visited after the layouts before it. The first
    // layout that holds w directly decides the answer.
    QWidget* parent = w->parentWidget();
    if (!parent || !parent->layout()) return nullptr;
    QList<QLayout*> layouts{parent->layout()};
    for (int k = 0; k < layouts.size(); ++k) {
        QLayout* l = layouts[k];
        const int at = l->indexOf(w);
        if (at < 0) {
            for (int i = 0; i < l->count(); ++i)
                if (QLayout* sub = l->itemAt(i)->layout()) layouts << sub;
            continue;
        }
        // In a grid the title is the item one row up in the same column: a list at row 2, column 1
        // looks at row 1, column 1; row 0 has nothing above.
        if (auto* grid = qobject_cast<QGridLayout*>(l)) {
            int row = 0, col = 0, rs = 0, cs = 0;
            grid->getItemPosition(at, &row, &col, &rs, &cs);
            QLayoutItem* above = row > 0 ? grid->itemAtPosition(row - 1, col) : nullptr;
            return above ? qobject_cast<QLabel*>(above->widget()) : nullptr;
        }
        auto* box = qobject_cast<QBoxLayout*>(l);
        // A box only has an "above" when it runs top to bottom and w is not its first item; a
        // preceding item that is not a label, such as a spacer, gives nullptr.
        if (!box || at == 0 || (box->direction() != QBoxLayout::TopToBottom)) return nullptr;
        return qobject_cast<QLabel*>(box->itemAt(at - 1)->widget());
    }
    return nullptr;
}

void CheckFonts(QWidget* window, QStringList& out) {
    const QFont app = QApplication::font();
    for (QAbstractItemView* v : Shown<QAbstractItemView>(window)) {
        // The fixed-pitch lists are skipped before the title check as well.
        if (GUI_LookFixedPitchLists().contains(v->objectName())) continue;
        // The title only needs the application's family and size; it is checked whichever branch
        // the view then takes.
        if (QLabel* title = TitleAbove(v);
            title && !title->text().isEmpty() && !SameFamilyAndSize(title->font(), app))
            out << QStringLiteral(
                       "font: %1: the title \"%2\" above the list is in %3, not the application's %4")
                       .arg(Name(title), title->text(), Describe(title->font()), Describe(app));
        auto* lv = dynamic_cast<tk_ListView*>(v);
        if (lv && lv->HasColumns()) { // the columns paint in the UI font whatever the view's
            if (!SameFont(lv->WordFont(), app))
                out << QStringLiteral("font: %1: rows in %2").arg(Name(v), Describe(lv->WordFont()));
            continue;
        }
        // Rows start in the view's font; the first of the checked rows whose model gives a
        // FontRole replaces it, resolved against the view's font so unset attributes come from the
        // view. Only that one row's font is compared.
        QFont rows = v->font();
        if (QAbstractItemModel* m = v->model()) {
            for (int r = 0; r < std::min(m->rowCount(v->rootIndex()), kRowsChecked); ++r) {
                const QVariant f = m->index(r, 0, v->rootIndex()).data(Qt::FontRole);
                if (f.isValid()) {
                    rows = f.value<QFont>().resolve(v->font());
                    break;
                }
            }
        }
        if (!SameFont(rows, app))
            out << QStringLiteral("font: %1: rows in %2, not the application's %3")
                       .arg(Name(v), Describe(rows), Describe(app));
    }
}

// ---- icon

// Stands in for a view's delegate while the view paints: every row with a bitmap is painted a
// second time alone, into a picture three rows tall, where nothing may land outside the row.
class IconProbe : public QAbstractItemDelegate {
public:
    // The probe does not own inner_; CheckIcons puts inner_ back as the view's delegate before the
    // probe is destroyed.
    IconProbe(QAbstractItemDelegate* inner, QString view) : inner_(inner), view_(std::move(view)) {}
    // Mutable because paint is const; CheckIcons reads it after the grab.
    mutable QStringList problems; // found while the view paints

    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
        inner_->paint(p, o, index);
        // The row is painted normally first so the grab stays true to the view. Only rows with a
        // decoration are probed, and none after the first report.
        if (reported_ || index.data(Qt::DecorationRole).isNull() || o.rect.isEmpty()) return;
        const int h = o.rect.height(), w = o.rect.width();
        const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        // The picture is w by 3h logical pixels at the painter device's pixel ratio, transparent;
        // the row is painted into the middle band (y from h to 2h), so anything drawn above or
        // below the row lands in the outer bands.
        QImage img(QSize(w, 3 * h) * dpr, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(dpr);
        img.fill(Qt::transparent);
        {
            QPainter q(&img);
            QStyleOptionViewItem opt = o;
            opt.rect = QRect(0, h, w, h);
            inner_->paint(&q, opt, index);
        }
        // top and bottom end up as the first and last scan lines with any non-transparent pixel,
        // in device pixels; both stay -1 when nothing was painted.
        int top = -1, bottom = -1;
        for (int y = 0; y < img.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            if (std::any_of(line, line + img.width(), [](QRgb c) { return qAlpha(c) != 0; })) {
                if (top < 0) top = y;
                bottom = y;
            }
        }
        const int band0 = int(h * dpr), band1 = int(2 * h * dpr);
        if (top >= 0 && (top < band0 - 1 || bottom > band1)) { // a pixel of antialiasing allowed
            reported_ = true;
            problems << QStringLiteral("icon: %1: row %2 paints %3 px tall in a row of %4 px")
                            .arg(view_)
                            .arg(index.row())
                            .arg(int((bottom - top + 1) / dpr))
                            .arg(h);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& index) const override {
        return inner_->sizeHint(o, index);
    }

private:
    QAbstractItemDelegate* inner_;
    QString view_;
    // Limits the probe to one problem per view.
    mutable bool reported_ = false;
};

void CheckIcons(QWidget* window, QStringList& out) {
    for (QAbstractItemView* v : Shown<QAbstractItemView>(window)) {
        QAbstractItemDelegate* inner = v->itemDelegate();
        // Views without a delegate, a model or rows at the root are skipped.
        if (!inner || !v->model() || v->model()->rowCount(v->rootIndex()) == 0) continue;
        IconProbe probe(inner, Name(v));
        // The grab paints the viewport through the probe, which calls the real delegate for every
        // row it paints.
        v->setItemDelegate(&probe);
        (void)v->viewport()->grab();
        v->setItemDelegate(inner);
        out << probe.problems;
    }
}

// ---- header

void CheckHeaders(QWidget* window, QStringList& out) {
    // Rows laid out in character columns: words apart by a run of spaces.
    static const QRegularExpression columns(QStringLiteral("\\S {2,}\\S"));
    // Tables and trees are judged by their own header: more than one model column under a hidden
    // header is reported. A tk_ListView with columns is judged by its declared columns and its own
    // header. Other views fall through to the row text test below.
    for (QAbstractItemView* v : Shown<QAbstractItemView>(window)) {
        QAbstractItemModel* m = v->model();
        if (!m) continue;
        QHeaderView* header = nullptr;
        if (auto* t = qobject_cast<QTableView*>(v)) header = t->horizontalHeader();
        if (auto* t = qobject_cast<QTreeView*>(v)) header = t->header();
        if (header) {
            if (m->columnCount(v->rootIndex()) > 1 && header->isHidden())
                out << QStringLiteral("header: %1: %2 columns without a header")
                           .arg(Name(v))
                           .arg(m->columnCount(v->rootIndex()));
            continue;
        }
        if (auto* lv = dynamic_cast<tk_ListView*>(v); lv && lv->HasColumns()) {
            if (lv->Columns().size() > 1 && lv->Header()->isHidden())
                out << QStringLiteral("header: %1: columns without a header").arg(Name(v));
            continue;
        }
        // A plain list whose row text, trimmed, holds two non-space characters with two or more
        // spaces between, as in "web  online" and not "web online", counts as laid out in columns;
        // one report per view.
        for (int r = 0; r < std::min(m->rowCount(v->rootIndex()), kRowsChecked); ++r) {
            const QString text = m->index(r, 0, v->rootIndex()).data(Qt::DisplayRole).toString().trimmed();
            if (columns.match(text).hasMatch()) {
                out << QStringLiteral("header: %1: rows laid out in columns without a header (\"%2\")")
                           .arg(Name(v), text);
                break;
            }
        }
    }
}

// ---- words

void CheckWords(QWidget* window, QStringList& out) {
    // Only a tk_ListView with columns and a model is checked; each column that its header does not
    // hide is checked on its own and reported at most once.
    for (QAbstractItemView* v : Shown<QAbstractItemView>(window)) {
        auto* lv = dynamic_cast<tk_ListView*>(v);
        if (!lv || !lv->HasColumns() || !v->model()) continue;
        const auto& cols = lv->Columns();
        for (int c = 0; c < cols.size(); ++c) {
            if (lv->Header()->isSectionHidden(c)) continue;
            // Fractions count: the painter elides a word a fraction of a pixel too wide.
            const QFontMetricsF fm(lv->CellFont(c));
            QStringList words = cols[c].words;
            // Declared words are measured against the room a cell has with an icon.
            QList<bool> withIcon(words.size(), true);
            if (c < cols.size() - 1) { // the last column runs on with free text
                // A shown cell of a word or two (a state, a type, a name) is a word of the
                // column's vocabulary; longer texts are free text, elided with a tool tip.
                QAbstractItemModel* m = v->model();
                for (int r = 0; r < std::min(m->rowCount(v->rootIndex()), kRowsChecked); ++r) {
                    const QModelIndex i = m->index(r, 0, v->rootIndex());
                    // CellText picks column c's part out of the row's display text, which the
                    // model keeps in column 0.
                    const QString cell = lv->CellText(i.data(Qt::DisplayRole).toString(), c);
                    // Cells with two or more spaces are free text and not measured: "on line" is
                    // kept, "failed on bravo" is not.
                    if (cell.count(QLatin1Char(' ')) > 1) continue;
                    words << cell;
                    withIcon << !i.data(Qt::DecorationRole).isNull();
                }
            }
            for (int k = 0; k < words.size(); ++k) {
                // A word read from a row is measured with or without icon room as its row has a
                // decoration.
                const int room = lv->CellRoom(c, withIcon[k]);
                if (fm.horizontalAdvance(words[k]) > room) {
                    out << QStringLiteral("words: %1: column \"%2\" (%3 px) cuts \"%4\" (%5 px)")
                               .arg(Name(v), cols[c].title)
                               .arg(room)
                               .arg(words[k])
                               .arg(fm.horizontalAdvance(words[k]), 0, 'f', 1);
                    break;
                }
            }
        }
    }
}

// ---- mnemonic

QString Mnemonic(const QString& text) {
    // The mnemonic is the key after the & marker, written portably, e.g. "Alt+F" for "&File"; text
    // without a marker gives an empty string, which Scope ignores.
    const QKeySequence k = QKeySequence::mnemonic(text);
    return k.isEmpty() ? QString() : k.toString(QKeySequence::PortableText);
}

// Reports two texts of one scope with the same mnemonic.
class Scope {
public:
    explicit Scope(QString name) : name_(std::move(name)) {}
    // The first text keeps its mnemonic; every later one with the same key is reported against
    // that first text, e.g. "&File" then "&Find" gives "Alt+F for both "&File" and "&Find"".
    void Add(const QString& text, QStringList& out) {
        const QString m = Mnemonic(text);
        if (m.isEmpty()) return;
        if (seen_.contains(m))
            out << QStringLiteral("mnemonic: %1: %2 for both \"%3\" and \"%4\"")
                       .arg(name_, m, seen_[m], text);
        else
            seen_.insert(m, text);
    }

private:
    QString name_;
    QHash<QString, QString> seen_;
};

// One scope per menu; hidden actions and separators are skipped. A submenu's title is an action of
// this menu, and its own items get their own scope when CheckMnemonics reaches that submenu.
void CheckMenu(QMenu* menu, QStringList& out) {
    Scope scope(QStringLiteral("menu \"%1\"").arg(menu->title()));
    for (QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator()) scope.Add(a->text(), out);
}

// The window a menu belongs to: that of the menu bar or widget it drops from.
QWidget* MenuOwner(QMenu* m) {
    // A submenu's parent is a menu, so the walk climbs past menus to the menu bar or widget the
    // menu drops from; a menu without a parent widget gives nullptr and is checked with no window.
    QWidget* w = m->parentWidget();
    while (qobject_cast<QMenu*>(w))
        w = w->parentWidget();
    return w ? w->window() : nullptr;
}

// Menu bar titles, buttons, labels with a buddy, group box titles and visible tabs share the
// window's one scope; labels without a buddy take no focus and are left out.
void CheckMnemonics(QWidget* window, QStringList& out) {
    Scope scope(QStringLiteral("window %1").arg(Name(window)));
    for (QMenuBar* bar : Shown<QMenuBar>(window))
        for (QAction* a : bar->actions())
            if (a->isVisible() && !a->isSeparator()) scope.Add(a->text(), out);
    for (QAbstractButton* b : Shown<QAbstractButton>(window))
        scope.Add(b->text(), out);
    for (QLabel* l : Shown<QLabel>(window))
        if (l->buddy()) scope.Add(l->text(), out);
    for (QGroupBox* g : Shown<QGroupBox>(window))
        scope.Add(g->title(), out);
    for (QTabBar* t : Shown<QTabBar>(window))
        for (int i = 0; i < t->count(); ++i)
            if (t->isTabVisible(i)) scope.Add(t->tabText(i), out);
    // Every menu of the window: the menu bar's, their submenus, context menus.
    for (QMenu* m : window->findChildren<QMenu*>())
        if (MenuOwner(m) == window) CheckMenu(m, out);
}

// ---- size

void CheckSize(QWidget* window, QStringList& out) {
    // Only a size over 1024 wide or 768 high is reported; exactly 1024x768 fits.
    const QSize s = window->size();
    if (s.width() > 1024 || s.height() > 768)
        out << QStringLiteral("size: %1: %2x%3 does not fit 1024x768")
                   .arg(Name(window))
                   .arg(s.width())
                   .arg(s.height());
}

} // namespace

QStringList GUI_LookProblems(QWidget* window) {
    QStringList out;
    // A null window has no problems.
    if (!window) return out;
    CheckFonts(window, out);
    CheckIcons(window, out);
    CheckHeaders(window, out);
    CheckWords(window, out);
    CheckMnemonics(window, out);
    CheckSize(window, out);
    return out;
}

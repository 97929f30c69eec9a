#include "tk_access.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace {

// A label's words as a name: plain text, without mnemonic ampersands or a closing colon.
QString Spoken(QString t) {
    if (Qt::mightBeRichText(t)) t = QTextDocumentFragment::fromHtml(t).toPlainText();
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('&')) {
            if (i + 1 < t.size() && t[i + 1] == QLatin1Char('&')) out += QLatin1Char('&'), ++i;
            continue;
        }
        out += t[i];
    }
    out = out.simplified();
    while (out.endsWith(QLatin1Char(':')))
        out.chop(1);
    return out.trimmed();
}

// Controls that take input and need a name of their own.
bool IsControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

// Widgets whose children are parts of the one control (not visited on their own).
bool IsCompound(const QWidget* w) {
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w)) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QAbstractButton*>(w);
}

// What can stand for a control in its layout: a label with words, or the option (a radio button
// or check box) whose value the control holds.
const QWidget* AsLabel(QLayoutItem* item) {
    QWidget* w = item ? item->widget() : nullptr;
    if (!w || w->isHidden()) return nullptr;
    if (auto* l = qobject_cast<const QLabel*>(w)) return Spoken(l->text()).isEmpty() ? nullptr : l;
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isCheckable())
        return Spoken(b->text()).isEmpty() ? nullptr : b;
    return nullptr;
}

QString WordsOf(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return Spoken(l->text());
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return Spoken(b->text());
    return {};
}

bool IsSpacer(QLayoutItem* item) {
    return item && item->spacerItem();
}

// The path from a layout down to the item holding target (a widget or a layout): pairs of layout
// and index. Empty when the layout does not hold it.
bool PathTo(QLayout* l, const QObject* target, std::vector<std::pair<QLayout*, int>>& path) {
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* item = l->itemAt(i);
        if (!item) continue;
        if (item->widget() == target || item->layout() == target) {
            path.emplace_back(l, i);
            return true;
        }
        if (QLayout* sub = item->layout()) {
            path.emplace_back(l, i);
            if (PathTo(sub, target, path)) return true;
            path.pop_back();
        }
    }
    return false;
}

// The label standing for the item at index in layout l: before it in its row or right above it.
// `ended` is set when something other than a spacer stands before it (no label further out).
const QWidget* LabelInLayout(QLayout* l, int index, bool& ended) {
    ended = false;
    if (auto* form = qobject_cast<QFormLayout*>(l)) {
        int row = -1;
        QFormLayout::ItemRole role;
        form->getItemPosition(index, &row, &role);
        if (row >= 0 && role == QFormLayout::FieldRole) {
            ended = true;
            return AsLabel(form->itemAt(row, QFormLayout::LabelRole));
        }
    }
    if (auto* grid = qobject_cast<QGridLayout*>(l)) {
        int row, col, rs, cs;
        grid->getItemPosition(index, &row, &col, &rs, &cs);
        for (int c = col - 1; c >= 0; --c) {
            QLayoutItem* item = grid->itemAtPosition(row, c);
            if (!item || IsSpacer(item)) continue;
            ended = true;
            if (const QWidget* label = AsLabel(item)) return label;
            break; // another control stands between
        }
        if (row > 0) {
            QLayoutItem* above = grid->itemAtPosition(row - 1, col);
            if (const QWidget* label = AsLabel(above)) {
                ended = true;
                return label;
            }
        }
        if (col > 0 || row > 0) ended = true;
        return nullptr;
    }
    if (auto* box = qobject_cast<QBoxLayout*>(l)) {
        for (int j = index - 1; j >= 0; --j) {
            QLayoutItem* item = l->itemAt(j);
            if (!item || IsSpacer(item)) continue;
            ended = true;
            if (const QWidget* label = AsLabel(item)) return label;
            // Above it a row led by its title (the title, then say a find field).
            auto* row = qobject_cast<QBoxLayout*>(item->layout());
            const bool vertical =
                box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop;
            if (vertical && row && (row->direction() == QBoxLayout::LeftToRight))
                for (int k = 0; k < row->count(); ++k)
                    if (!IsSpacer(row->itemAt(k))) return AsLabel(row->itemAt(k));
            return nullptr;
        }
    }
    return nullptr;
}

// The label before or above w in the layouts of its parent, looking out through the boxes w is
// the first item of.
const QWidget* LabelBefore(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    if (!parent || !parent->layout()) return nullptr;
    std::vector<std::pair<QLayout*, int>> path;
    if (!PathTo(parent->layout(), w, path)) return nullptr;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        bool ended = false;
        if (const QWidget* label = LabelInLayout(it->first, it->second, ended)) return label;
        if (ended) return nullptr;
    }
    return nullptr;
}

// Controls in a container that need a label (buttons have their words).
int UnlabelledControlsIn(const QWidget* box) {
    int n = 0;
    for (const QWidget* w : box->findChildren<QWidget*>()) {
        if (!IsControl(w) || qobject_cast<const QAbstractButton*>(w) || w->isHidden()) continue;
        bool part = false; // a view's header, a combo box's editor
        for (const QWidget* p = w->parentWidget(); p && p != box && !part; p = p->parentWidget())
            part = IsCompound(p);
        if (!part) ++n;
    }
    return n;
}

QString ButtonName(const QAbstractButton* b) {
    if (!Spoken(b->text()).isEmpty()) return {}; // its words are its name
    if (auto* tb = qobject_cast<const QToolButton*>(b); tb && tb->defaultAction()) {
        const QString t = Spoken(tb->defaultAction()->text());
        if (!t.isEmpty()) return t;
    }
    for (const QString& t : {b->toolTip(), b->statusTip(), b->whatsThis()})
        if (!Spoken(t).isEmpty()) return Spoken(t);
    return {};
}

// ---- reading order

class Reader {
public:
    QList<QWidget*> order;

    void Children(QWidget* w) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            Emit(tabs->tabBar());
            for (int i = 0; i < tabs->count(); ++i)
                Emit(tabs->widget(i));
        } else if (auto* area = qobject_cast<QScrollArea*>(w)) {
            if (area->widget()) Emit(area->widget());
        } else if (auto* main = qobject_cast<QMainWindow*>(w)) {
            if (main->menuWidget()) Emit(main->menuWidget());
            for (QToolBar* bar : main->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
                Emit(bar);
            if (main->centralWidget()) Emit(main->centralWidget());
        } else if (auto* split = qobject_cast<QSplitter*>(w)) {
            for (int i = 0; i < split->count(); ++i)
                Emit(split->widget(i));
        } else if (w->layout()) {
            Layout(w->layout());
        }
        // Widgets outside the layouts, by position.
        QList<QWidget*> rest;
        for (QWidget* c : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!c->isWindow() && !seen_.contains(c)) rest << c;
        std::stable_sort(rest.begin(), rest.end(), [](const QWidget* a, const QWidget* b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        for (QWidget* c : rest)
            Emit(c);
    }

private:
    void Emit(QWidget* w) {
        if (!w || w->isWindow() || seen_.contains(w)) return;
        seen_.insert(w);
        order << w;
        if (!IsCompound(w)) Children(w);
    }

    void Layout(QLayout* l) {
        std::vector<QLayoutItem*> items;
        if (auto* grid = qobject_cast<QGridLayout*>(l)) {
            std::vector<std::tuple<int, int, QLayoutItem*>> cells;
            for (int i = 0; i < grid->count(); ++i) {
                int r, c, rs, cs;
                grid->getItemPosition(i, &r, &c, &rs, &cs);
                cells.emplace_back(r, c, grid->itemAt(i));
            }
            std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
                return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b)
                                                        : std::get<1>(a) < std::get<1>(b);
            });
            for (const auto& cell : cells)
                items.push_back(std::get<2>(cell));
        } else if (auto* form = qobject_cast<QFormLayout*>(l)) {
            for (int r = 0; r < form->rowCount(); ++r)
                for (auto role : {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole})
                    if (QLayoutItem* item = form->itemAt(r, role)) items.push_back(item);
        } else {
            for (int i = 0; i < l->count(); ++i)
                items.push_back(l->itemAt(i));
            auto* box = qobject_cast<QBoxLayout*>(l);
            if (box &&
                (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop))
                std::reverse(items.begin(), items.end());
        }
        for (QLayoutItem* item : items) {
            if (!item) continue;
            if (item->widget())
                Emit(item->widget());
            else if (item->layout())
                Layout(item->layout());
        }
    }

    QSet<QWidget*> seen_;
};

} // namespace

namespace {

// The label (or option) standing for a control, null when none does.
const QWidget* LabelWidget(const QWidget* control) {
    if (const QWidget* window = control->window())
        for (const QLabel* l : window->findChildren<QLabel*>())
            if (l->buddy() == control && !Spoken(l->text()).isEmpty()) return l;
    // The control itself, else a container it is the only field of (a frame around a list).
    const QWidget* w = control;
    for (int level = 0; w && level < 3; ++level, w = w->parentWidget()) {
        if (const QWidget* l = LabelBefore(w)) return l;
        const QWidget* parent = w->parentWidget();
        if (!parent || parent->isWindow() || qobject_cast<const QGroupBox*>(parent)) break;
        if (UnlabelledControlsIn(parent) != 1) break;
    }
    return nullptr;
}

// The group box a control is the only field of.
const QGroupBox* OnlyFieldOf(const QWidget* control) {
    for (const QWidget* p = control->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (UnlabelledControlsIn(p) != 1) return nullptr;
        if (auto* box = qobject_cast<const QGroupBox*>(p))
            return Spoken(box->title()).isEmpty() ? nullptr : box;
    }
    return nullptr;
}

} // namespace

QString tk_LabelFor(const QWidget* control) {
    if (!control) return {};
    if (auto* b = qobject_cast<const QAbstractButton*>(control)) return ButtonName(b);
    if (const QWidget* l = LabelWidget(control)) return WordsOf(l);
    if (auto* e = qobject_cast<const QLineEdit*>(control); e && !Spoken(e->placeholderText()).isEmpty())
        return Spoken(e->placeholderText());
    if (const QGroupBox* box = OnlyFieldOf(control)) return Spoken(box->title());
    return {};
}

void tk_NameControls(QWidget* root) {
    if (!root) return;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!IsControl(w) || !w->accessibleName().isEmpty()) continue;
        // Parts of a compound control (a combo box's editor, a spin box's field) speak through it.
        bool part = false;
        for (QWidget* p = w->parentWidget(); p && p != root && !part; p = p->parentWidget())
            part = IsCompound(p) && !qobject_cast<QAbstractButton*>(p);
        if (part) continue;
        const QString name = tk_LabelFor(w);
        if (name.isEmpty()) continue;
        w->setAccessibleName(name);
        // A label beside the control also becomes its buddy, so that assistive technology sees
        // which label goes with it (a combo box is named after its value and labelled by that
        // relation). Not a label with a mnemonic of its own: that would start to act.
        auto* label = const_cast<QLabel*>(qobject_cast<const QLabel*>(LabelWidget(w)));
        if (label && !label->buddy() && label->parentWidget() == w->parentWidget() &&
            !label->text().contains(QLatin1Char('&')))
            label->setBuddy(w);
    }
}

QList<QWidget*> tk_ReadingOrder(QWidget* root) {
    if (!root) return {};
    Reader r;
    r.Children(root);
    return r.order;
}

void tk_OrderTabs(QWidget* root) {
    if (!root) return;
    // The focus chain is a ring through the window: the window itself, taking Tab for the while,
    // anchors it, so that the first control in reading order is also the first one after the
    // window (where the focus starts).
    const Qt::FocusPolicy own = root->focusPolicy();
    root->setFocusPolicy(Qt::TabFocus);
    QWidget* previous = root;
    for (QWidget* w : tk_ReadingOrder(root)) {
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
    root->setFocusPolicy(own);
}

#include "gui_access.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QWidget>
#include <QWidgetAction>

#include <algorithm>

namespace {

constexpr int kRowsChecked = 40; // rows of a list looked at (the first ones)

QString Name(const QObject* o) {
    const QString n = o->objectName();
    return n.isEmpty() ? QStringLiteral("(unnamed)") : n;
}

QString Describe(const QWidget* w) {
    return QStringLiteral("%1 %2").arg(QLatin1String(w->metaObject()->className()), Name(w));
}

// A widget that is a part of another control (a combo box's editor, a spin box's field, a tab
// bar's scroll buttons, a line edit's clear button, a view's header and scroll bars): the control
// speaks for it.
bool IsPart(const QWidget* w, const QWidget* window) {
    if (qobject_cast<const QScrollBar*>(w) || qobject_cast<const QHeaderView*>(w)) return true;
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QTabBar*>(p) || qobject_cast<const QLineEdit*>(p) ||
            qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

bool IsControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

// The window's own widgets (not those of windows it owns) shown with it and enabled.
QList<QWidget*> Live(QWidget* window) {
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->isVisibleTo(window) && w->isEnabled()) out << w;
    return out;
}

QString AccessibleText(QWidget* w, QAccessible::Text t) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(t).trimmed() : QString();
}

// The control's name. A combo box answers with its value where the desktop's assistive technology
// takes its name from the label related to it: it needs that label, or a name of its own.
QString AccessibleName(QWidget* w) {
    if (!qobject_cast<QComboBox*>(w)) return AccessibleText(w, QAccessible::Name);
    if (!w->accessibleName().trimmed().isEmpty()) return w->accessibleName().trimmed();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    if (!a) return {};
    for (const auto& [label, relation] : a->relations(QAccessible::Label))
        if (label && !label->text(QAccessible::Name).trimmed().isEmpty())
            return label->text(QAccessible::Name).trimmed();
    return {};
}

// ---- name, state

void CheckNames(QWidget* window, QStringList& out) {
    const QString win = Name(window);
    for (QWidget* w : Live(window)) {
        if (!IsControl(w) || IsPart(w, window)) continue;
        if (AccessibleName(w).isEmpty())
            out << QStringLiteral("name: %1: %2: no accessible name").arg(win, Describe(w));
        if (qobject_cast<QTabBar*>(w)) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            for (int i = 0; a && i < a->childCount(); ++i)
                if (QAccessibleInterface* tab = a->child(i); tab && tab->role() == QAccessible::PageTab &&
                                                             tab->text(QAccessible::Name).trimmed().isEmpty())
                    out << QStringLiteral("name: %1: %2: tab %3 without a name").arg(win, Describe(w)).arg(i);
        }
        auto* view = qobject_cast<QAbstractItemView*>(w);
        QAbstractItemModel* m = view ? view->model() : nullptr;
        if (!m) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        QAccessibleTableInterface* table = a ? a->tableInterface() : nullptr;
        if (!table) continue;
        for (int r = 0; r < std::min(m->rowCount(view->rootIndex()), kRowsChecked); ++r) {
            if (m->index(r, 0, view->rootIndex()).data(Qt::DecorationRole).isNull()) continue;
            QAccessibleInterface* cell = table->cellAt(r, 0);
            if (!cell) continue;
            if (cell->text(QAccessible::Name).trimmed().isEmpty())
                out << QStringLiteral("state: %1: %2: row %3 has no accessible text")
                           .arg(win, Describe(w))
                           .arg(r);
            else if (cell->text(QAccessible::Description).trimmed().isEmpty())
                out << QStringLiteral(
                           "state: %1: %2: row %3 (\"%4\") shows a bitmap but gives no state as text")
                           .arg(win, Describe(w))
                           .arg(r)
                           .arg(cell->text(QAccessible::Name).simplified());
            break; // one row tells how the list speaks
        }
    }
}

// ---- tab

QRect InWindow(const QWidget* w, const QWidget* window) {
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

void CheckTabOrder(QWidget* window, QStringList& out) {
    const QString win = Name(window);
    const QList<QWidget*> live = Live(window);
    QList<QWidget*> chain;
    int guard = int(window->findChildren<QWidget*>().size()) + 2;
    for (QWidget* w = window->nextInFocusChain(); w && w != window && guard-- > 0;
         w = w->nextInFocusChain()) {
        if (!live.contains(w) || IsPart(w, window) || w->focusProxy()) continue;
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        chain << w;
    }
    for (int i = 1; i < chain.size(); ++i) {
        const QRect a = InWindow(chain[i - 1], window), b = InWindow(chain[i], window);
        const int aTop = a.y(), aBottom = a.y() + a.height(), aLeft = a.x(), aRight = a.x() + a.width();
        const int bTop = b.y(), bBottom = b.y() + b.height(), bLeft = b.x(), bRight = b.x() + b.width();
        QString how;
        if (bBottom <= aTop && bLeft < aRight)
            how = QStringLiteral("jumps back up");
        else if (bTop < aBottom && bBottom > aTop && bRight <= aLeft)
            how = QStringLiteral("jumps back left");
        if (!how.isEmpty())
            out << QStringLiteral("tab: %1: %2 -> %3: %4")
                       .arg(win, Describe(chain[i - 1]), Describe(chain[i]), how);
    }
}

// A tool bar's buttons take no focus: each of its commands needs a shortcut, or the same command
// (its event code) in one of the window's menus, which the keyboard reaches by their mnemonics.
void CheckKeys(QWidget* window, QStringList& out) {
    QSet<int> inMenus;
    for (const QMenu* m : window->findChildren<QMenu*>())
        for (const QAction* a : m->actions())
            if (const int code = a->property("eventCode").toInt()) inMenus.insert(code);
    for (const QToolBar* bar : window->findChildren<QToolBar*>()) {
        if (bar->window() != window || !bar->isVisibleTo(window)) continue;
        for (const QAction* a : bar->actions()) {
            // A widget on the tool bar is a control of its own (the rules above look at it).
            if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || !a->shortcut().isEmpty() ||
                qobject_cast<const QWidgetAction*>(a))
                continue;
            const int code = a->property("eventCode").toInt();
            if (code && inMenus.contains(code)) continue;
            out << QStringLiteral("keys: %1: QAction %2: no shortcut and in no menu")
                       .arg(Name(window), Name(a));
        }
    }
}

} // namespace

QStringList GUI_AccessProblems(QWidget* window) {
    QStringList out;
    if (!window) return out;
    CheckNames(window, out);
    CheckTabOrder(window, out);
    CheckKeys(window, out);
    return out;
}

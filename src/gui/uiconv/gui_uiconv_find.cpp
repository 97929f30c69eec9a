#include "gui_uiconv_find.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QLayout>
#include <QWidget>

#include "tk_list.h"
#include "tk_widgets.h"
#include "tk_window.h"

namespace {

// The box layout that holds w directly (searched from its parent's layout down), or null.
QBoxLayout* boxHolding(QLayout* layout, const QWidget* w) {
    if (!layout) return nullptr;
    if (layout->indexOf(w) >= 0) return qobject_cast<QBoxLayout*>(layout);
    for (int i = 0; i < layout->count(); i++)
        if (QBoxLayout* found = boxHolding(layout->itemAt(i)->layout(), w)) return found;
    return nullptr;
}

// Puts a row in w's place in its box layout and w at the row's start; null (w left alone) when
// w is not in a box layout.
QHBoxLayout* rowInPlaceOf(QWidget* w) {
    QBoxLayout* box = w && w->parentWidget() ? boxHolding(w->parentWidget()->layout(), w) : nullptr;
    if (!box) return nullptr;
    const int at = box->indexOf(w);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    box->removeWidget(w);
    box->insertLayout(at, row);
    row->addWidget(w);
    return row;
}

} // namespace

void UIConv_ListFind::Construct(tk_Window* window, tk_VtList* list, const char* titleField) {
    QAbstractItemView* view = list ? list->View() : nullptr;
    if (!window || !view) return;
    label_ = titleField ? window->Field<QLabel>(titleField) : nullptr;
    QHBoxLayout* row = nullptr;
    if (label_) {
        title_ = label_->text();
        row = rowInPlaceOf(label_);
    }
    if (!row) {
        // No title: a row of its own above the list, the count at its start.
        QBoxLayout* box = view->parentWidget() ? boxHolding(view->parentWidget()->layout(), view) : nullptr;
        if (!box) return;
        row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        box->insertLayout(box->indexOf(view), row);
        label_ = new QLabel(view->parentWidget());
        label_->setObjectName(QStringLiteral("FIND_COUNT_LABEL"));
        row->addWidget(label_);
        ownLabel_ = true;
        title_.clear();
    }
    row->addStretch(1);
    field_ = tk_AddFindField(window, list, view, [this](const QString& count) {
        ShowCount(count);
        if (shownChanged_) shownChanged_();
    });
    if (!field_) return;
    // The toolkit puts the field above the list; it belongs at the end of the title's row.
    if (QBoxLayout* put = boxHolding(view->parentWidget()->layout(), field_)) put->removeWidget(field_);
    row->addWidget(field_);
    // In the tab order the field comes just before its list, as it reads.
    if (QWidget* before = view->previousInFocusChain(); before && before != field_)
        QWidget::setTabOrder(before, field_);
}

void UIConv_ListFind::SetTitle(const QString& title) {
    title_ = title;
    ShowCount(count_);
}

void UIConv_ListFind::ShowCount(const QString& count) {
    count_ = count;
    if (!label_) return;
    if (ownLabel_)
        label_->setText(count_);
    else if (count_.isEmpty())
        label_->setText(title_);
    else if (title_.endsWith(QLatin1Char(':'))) // "Triggers of the domain (2 of 5 shown):"
        label_->setText(QStringLiteral("%1 (%2):").arg(title_.chopped(1), count_));
    else
        label_->setText(QStringLiteral("%1 (%2)").arg(title_, count_));
}

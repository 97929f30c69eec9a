/*
 * Looks up each key of the "LanguageStrings" table as a field of the window and sets that field's
 * text, counting the fields that accept it. It then does the same with "QuickTipStrings" for tool
 * tips. Tips on actions and line edits are applied again through change signals, and the
 * destructor removes those connections.
 */
#include "gui_intl.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "tk_resources.h"
#include "tk_widgets.h"
#include "tk_window.h"

gui_intl_c::gui_intl_c(tk_Window* window) {
    if (!window) return;
    if (const tk_StringTable* lang = tk_StringTable::Get(QStringLiteral("LanguageStrings"))) {
        // A key with no matching field, or a field that tk_SetText refuses, is skipped and not
        // counted.
        for (auto it = lang->Entries().cbegin(); it != lang->Entries().cend(); ++it)
            if (QObject* f = window->FindField(it.key()); f && tk_SetText(f, it.value())) texts_++;
    }
    if (const tk_StringTable* tips = tk_StringTable::Get(QStringLiteral("QuickTipStrings"))) {
        for (auto it = tips->Entries().cbegin(); it != tips->Entries().cend(); ++it) {
            QObject* f = window->FindField(it.key());
            if (!f) continue;
            const QString tip = it.value();
            UpdateQuickTips(f, tip);
            // A field whose text changes keeps its tip.
            if (auto* a = qobject_cast<QAction*>(f))
                links_.push_back(
                    QObject::connect(a, &QAction::changed, a, [this, a, tip] { UpdateQuickTips(a, tip); }));
            else if (auto* e = qobject_cast<QLineEdit*>(f))
                links_.push_back(QObject::connect(e, &QLineEdit::textChanged, e,
                                                  [this, e, tip] { UpdateQuickTips(e, tip); }));
            else
                links_.push_back({});
        }
    }
}

gui_intl_c::~gui_intl_c() {
    for (auto& c : links_)
        if (c) QObject::disconnect(c);
}

void gui_intl_c::UpdateQuickTips(QObject* field, const QString& tip) {
    if (auto* a = qobject_cast<QAction*>(field)) {
        // A field that is neither an action nor a widget is left without a tip.
        if (a->toolTip() != tip) a->setToolTip(tip);
    } else if (auto* w = qobject_cast<QWidget*>(field)) {
        if (w->toolTip() != tip) w->setToolTip(tip);
    }
}

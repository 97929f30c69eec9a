// Localisation of a window: field texts from the "LanguageStrings" table and tool tips from the
// "QuickTipStrings" table of the resource file, re-applied when a tip's field changes its text.
#pragma once

#include <QMetaObject>
#include <QString>

#include <vector>

class tk_Window;

class gui_intl_c {
public:
    explicit gui_intl_c(tk_Window* window);
    ~gui_intl_c(); // removes the tip notifications
    gui_intl_c(const gui_intl_c&) = delete;
    gui_intl_c& operator=(const gui_intl_c&) = delete;

    int TextsApplied() const { return texts_; }
    int TipsLinked() const { return int(links_.size()); }

private:
    void UpdateQuickTips(QObject* field, const QString& tip);
    int texts_ = 0;
    std::vector<QMetaObject::Connection> links_;
};

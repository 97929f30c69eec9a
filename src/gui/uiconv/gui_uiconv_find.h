// The find field of a console's list. It stands at the right end of the row of the list's title
// (in a row of its own just above the list when the list has no title); while a find is active
// the title says how many rows it shows ("Available Nodes (2 of 3 shown)"), and it says the
// console's own title again when the find ends.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>

#include <functional>

class tk_FindField;
class tk_VtList;
class tk_Window;

class UIConv_ListFind {
public:
    UIConv_ListFind() = default;
    UIConv_ListFind(const UIConv_ListFind&) = delete;
    UIConv_ListFind& operator=(const UIConv_ListFind&) = delete;

    // titleField names the label above the list (null: the list has none). Without a list view
    // there is no field.
    void Construct(tk_Window* window, tk_VtList* list, const char* titleField);

    // The console's title of the list (it changes with the console's filter); the count is added
    // while a find is active.
    void SetTitle(const QString& title);
    const QString& Title() const { return title_; }
    // The count text shown ("2 of 3 shown"), empty when no find is active.
    const QString& Count() const { return count_; }

    // Called after the rows shown changed while a find is active or as it ended: a console whose
    // other lists follow the selected row checks whether the find took that row away.
    void OnShownChanged(std::function<void()> callback) { shownChanged_ = std::move(callback); }

    tk_FindField* Field() const { return field_; }

private:
    void ShowCount(const QString& count);

    QPointer<QLabel> label_;
    QString title_;
    QString count_;
    bool ownLabel_ = false; // the count stands in a label of its own (the list has no title)
    QPointer<tk_FindField> field_;
    std::function<void()> shownChanged_;
};

// Dynamic vertical lists of button rows over a QListView. Rows are objects (the console derives
// typed rows that carry a copy of a record); the list owns them. Rows can be kept sorted by a
// compare function, are found by key through an index, and know their position lazily, so status
// updates of single rows stay cheap in lists of many thousand rows.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include <QAbstractItemView> // QPointer<QAbstractItemView> members need the complete type

#include "tk_listview.h"
class tk_Window;
class tk_VtList;

class tk_ListRow {
public:
    explicit tk_ListRow(QString text = {}, QString key = {});
    virtual ~tk_ListRow(); // a row deleted while in a list leaves it first
    tk_ListRow(const tk_ListRow&) = delete;
    tk_ListRow& operator=(const tk_ListRow&) = delete;

    const QString& Text() const { return text_; }
    const QString& Key() const { return key_; }
    const QString& BitmapName() const { return bitmapName_; }
    const QIcon& Bitmap() const { return bitmap_; }
    int FontSlot() const { return fontSlot_; }
    int SelectCode() const { return selectCode_; }
    int DoubleClickCode() const { return doubleClickCode_; }
    tk_VtList* List() const { return list_; }

    // Setters redisplay the row when it is in a list (and keep a sorted list sorted).
    void SetText(const QString& text);
    void SetKey(const QString& key);
    void SetBitmap(const QString& name); // a named bitmap of the bundle; empty: none
    // The same with the icon already at hand (no lookup by name); a null icon for an empty name.
    void SetBitmap(const QString& name, const QIcon& icon);
    // Text and bitmap together: one redisplay (and one re-sort) when either changed, none when
    // neither did.
    void SetTextAndBitmap(const QString& text, const QString& bitmapName, const QIcon& icon);
    void SetFontSlot(int slot); // tk_Fonts slot; -1: the view's font
    void SetCodes(int selectCode, int doubleClickCode);

private:
    friend class tk_VtList;
    QString text_, key_, bitmapName_;
    QIcon bitmap_;
    int fontSlot_ = -1;
    int selectCode_ = 0, doubleClickCode_ = 0;
    tk_VtList* list_ = nullptr;
    int pos_ = -1;
    // The rows of the list's index with the same key hash, a chain so that leaving it is O(1).
    tk_ListRow* sameHashPrev_ = nullptr;
    tk_ListRow* sameHashNext_ = nullptr;
};

class tk_VtList : public QAbstractListModel {
public:
    // Returns <0, 0, >0 as a sorts before, equal to, after b.
    using Compare = std::function<int(const tk_ListRow& a, const tk_ListRow& b)>;

    // view may be null (a missing field): the list then keeps its rows without showing them.
    // owner receives the rows' selection and double-click codes as events.
    tk_VtList(QAbstractItemView* view, tk_Window* owner);
    ~tk_VtList() override;

    QAbstractItemView* View() const { return view_; }
    // The columns the view shows the rows' text in (the layout's "columns" property, or these).
    // Lists whose view is not the toolkit's list view show whole rows and ignore them.
    void SetColumns(const QVector<tk_ListColumn>& columns);
    QVector<tk_ListColumn> Columns() const;
    // The fixed vocabulary of a column (state words, types): the column is never narrower than
    // the widest of them.
    void SetColumnWords(int column, const QStringList& words);
    void SetCompare(Compare cmp); // re-sorts the rows present
    bool Sorted() const { return bool(cmp_); }

    // Inserts before `before` when given, else at the compare function's place (after equal
    // rows), else at the end. Returns the row.
    tk_ListRow* Add(std::unique_ptr<tk_ListRow> row, const tk_ListRow* before = nullptr);
    std::unique_ptr<tk_ListRow> Take(tk_ListRow* row); // removes, caller owns; null if not here
    bool Remove(tk_ListRow* row);                      // removes and deletes
    void Clear();
    // Moves a row to a new position (0 .. Count()-1); false when out of range.
    bool Move(tk_ListRow* row, int newPos);

    // Rebuilds without per-row signals: BeginRebuild clears selection and rows, EndRebuild shows.
    void BeginRebuild();
    void EndRebuild();
    bool Rebuilding() const { return rebuilding_; }

    int Count() const { return int(rows_.size()); }
    tk_ListRow* At(int pos) const;
    int IndexOf(const tk_ListRow* row) const;          // -1 when not in this list
    tk_ListRow* FindByKey(const QString& key) const;   // first in list order
    tk_ListRow* FindByText(const QString& text) const; // first in list order

    // Redisplays the row and, in a sorted list, moves it if its order changed.
    void RowChanged(tk_ListRow* row);

    // Selection (single). Programmatic selection posts no event.
    tk_ListRow* Selected() const { return selected_; }
    bool Select(tk_ListRow* row, bool scroll = true);
    void ClearSelection();
    void ScrollTo(tk_ListRow* row);

    // Several rows selected at once (shift and control clicks); off by default. The selected row
    // above is then the current one.
    void SetMultiSelection(bool on);
    bool MultiSelection() const { return multi_; }
    // The selected rows in list order (in a single-selection list the selected row, if any).
    std::vector<tk_ListRow*> SelectedRows() const;
    // Adds a row to the selection of a multi-selection list; programmatic, posts no event.
    bool AddToSelection(tk_ListRow* row);

    // Model.
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    friend class tk_ListRow;
    void Renumber() const;
    void Invalidate(int from);
    int SortedPlace(const tk_ListRow& row) const;
    void Index(tk_ListRow* row);
    void Unindex(tk_ListRow* row);
    void SyncViewSelection();
    void OnViewCurrentChanged(const QModelIndex& current);
    void OnViewDoubleClicked(const QModelIndex& index);

    QPointer<QAbstractItemView> view_; // the window may delete its view before the list
    QPointer<tk_Window> owner_;
    Compare cmp_;
    std::vector<tk_ListRow*> rows_; // owned; plain pointers so insertion is one memmove
    mutable int validUpTo_ = 0;     // rows_[i]->pos_ == i for every i < validUpTo_
    // Rows by the hash of their key, each entry the head of a chain through the rows' sameHash links:
    // probing compares integers, and only the rows of that hash have their key compared.
    QHash<size_t, tk_ListRow*> byKey_;
    tk_ListRow* selected_ = nullptr;
    bool rebuilding_ = false;
    bool syncing_ = false; // selection set by code: the view's change is not the user's
    bool multi_ = false;
};

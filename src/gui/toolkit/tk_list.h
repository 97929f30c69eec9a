// Dynamic vertical lists of button rows over a QListView. Rows are objects (the console derives
// typed rows that carry a copy of a record); the list owns them. Rows can be kept sorted by a
// compare function, are found by key through an index, and know their position lazily, so status
// updates of single rows stay cheap in lists of many thousand rows.
//
// A find narrows what the view shows to the rows whose find text contains it; the list's own
// positions (Count, At, IndexOf) always count every row. The view follows rows that are added,
// removed, moved, or start or stop matching the find together, at most every kViewMs (within
// kQuietMs when nothing on screen changes): a storm of rows entering and leaving a list costs no
// relayout per row, and none at all for a row that comes and goes between two of them.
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
    // What the list's find matches against; by default the row's text (every column).
    virtual QString FindText() const;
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
    // The state the row's bitmap shows, in words, for assistive technology when the list has no
    // state column (a "State" or "Status" column's word is used first).
    void SetStateWord(const QString& word);
    virtual QString StateWord() const { return stateWord_; }
    void SetCodes(int selectCode, int doubleClickCode);

private:
    friend class tk_VtList;
    QString text_, key_, bitmapName_, stateWord_;
    QIcon bitmap_;
    int fontSlot_ = -1;
    int selectCode_ = 0, doubleClickCode_ = 0;
    tk_VtList* list_ = nullptr;
    int pos_ = -1;
    int viewPos_ = -1;    // the row's place in what the view shows, -1 when not (yet) there
    bool matches_ = true; // matches the list's find (every row when there is none)
    // The rows of the list's index with the same key hash, a chain so that leaving it is O(1).
    tk_ListRow* sameHashPrev_ = nullptr;
    tk_ListRow* sameHashNext_ = nullptr;
};

class tk_VtList : public QAbstractListModel {
public:
    static constexpr int kViewMs = 50;    // rows added or removed on screen: at most this late
    static constexpr int kQuietMs = 1000; // only off screen (the scroll bar's length): this late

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

    // Find as you type: the view shows only the rows whose FindText() contains text, in any case;
    // empty shows every row. Rows added, changed or removed later follow it. The selected row
    // stays selected while it matches; one that stops matching is unselected (no event).
    void SetFind(const QString& text);
    const QString& Find() const { return find_; }
    bool FindActive() const { return !find_.isEmpty(); }
    bool Matches(const tk_ListRow* row) const { return row && row->list_ == this && row->matches_; }
    int ShownCount() const { return FindActive() ? matching_ : Count(); } // rows the find lets through
    // Called with (ShownCount(), Count()) once per event-loop turn at most, when either changed
    // while a find is active or when the find has just ended.
    using ShownChanged = std::function<void(int shown, int total)>;
    void SetShownChanged(ShownChanged cb);

    // The view's rows: what the model shows it now, which may lag the rows by up to kQuietMs
    // (above); ViewRow is null for a row removed since, ViewRowOf -1 for a row not there yet.
    // SyncView applies what is pending now (selection and scrolling by code do so themselves).
    tk_ListRow* ViewRow(int viewRow) const;
    int ViewRowOf(const tk_ListRow* row) const;
    void SyncView();
    bool ViewPending() const;

    // Model. Besides its text, bitmap and font a row tells assistive technology its text cell by
    // cell under the column titles (AccessibleTextRole) and, when it shows a bitmap, the state
    // the bitmap shows in words (AccessibleDescriptionRole).
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class tk_ListRow;
    struct Ghost { // a removed row the view still shows until the next sync
        QString text;
        QIcon icon;
        int fontSlot = -1;
    };
    bool MatchText(const tk_ListRow& row) const;
    void SetMatches(tk_ListRow* row, bool matches);
    void Dirty(int delta); // structural changes pending for the view
    void ScheduleSync();
    void SyncTick();
    bool OnScreenChanged() const;
    void RebuildView(bool signal);
    void EnsureView() const;
    void NoteShownChanged();
    QModelIndex ViewIndex(const tk_ListRow* row) const;
    QString SpokenText(const QString& text) const;
    QString StateWord(const QString& text, const tk_ListRow* row) const;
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

    QString find_;
    int matching_ = 0; // rows matching the find
    // What the view shows: the shown rows as of the last sync, null where one has left since.
    std::vector<tk_ListRow*> viewRows_;
    QHash<int, Ghost> ghosts_;
    int pendingRows_ = 0; // shown rows not in viewRows_, and rows there no longer shown
    bool pendingOrder_ = false;
    bool viewSignals_ = true; // false while a read with no view brings viewRows_ up to date
    QTimer* syncTimer_ = nullptr;
    qint64 lastSync_ = 0; // ms, monotonic
    ShownChanged shownChanged_;
    bool shownNotePosted_ = false;
    bool findWasActive_ = false;
};

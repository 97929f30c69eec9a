/*
 * Keeps a list of tk_ListRow objects owned by a tk_VtList and serves them to a Qt item view as a
 * one-column model. rows_ holds every row in list order. Each row knows its list, its position
 * (renumbered lazily from validUpTo_) and its place in viewRows_, the rows the view currently
 * shows. Rows are also reachable by key through byKey_, a hash of chains linked through the rows
 * themselves. A find text hides rows that do not contain it. Changes are counted as pending
 * (pendingRows_, pendingOrder_, ghosts_) and applied to viewRows_ by a single-shot timer, on show,
 * or before a selection, so bursts of updates cost one layout. Selecting or double-clicking a row
 * posts its codes to the owner window as tk_Events.
 */
#include "tk_list.h"

#include "tk_event.h"
#include "tk_resources.h"
#include "tk_window.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QElapsedTimer>
#include <QEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {
// Monotonic milliseconds since the first call. The clock is started once, inside the static's
// initialiser.
qint64 nowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
} // namespace

tk_ListRow::tk_ListRow(QString text, QString key) : text_(std::move(text)), key_(std::move(key)) {}

QString tk_ListRow::FindText() const {
    return text_;
}

// When the row is deleted while still in a list, Take unlinks it. The returned pointer is released
// because this object is already being destroyed.
tk_ListRow::~tk_ListRow() {
    if (list_) (void)list_->Take(this).release(); // being deleted already: only leave the list
}

void tk_ListRow::SetText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    if (list_) list_->RowChanged(this);
}

// The row must leave its key chain before key_ changes, because the chain is found through the
// hash of the old key.
void tk_ListRow::SetKey(const QString& key) {
    if (key == key_) return;
    if (list_) list_->Unindex(this);
    key_ = key;
    if (list_) {
        list_->Index(this);
        list_->RowChanged(this);
    }
}

// Only the name is compared. The same name with a different icon is no change, and an empty name
// clears the icon.
void tk_ListRow::SetBitmap(const QString& name) {
    if (name == bitmapName_) return;
    bitmapName_ = name;
    bitmap_ = name.isEmpty() ? QIcon() : tk_Bitmap(name);
    if (list_) list_->RowChanged(this);
}

void tk_ListRow::SetBitmap(const QString& name, const QIcon& icon) {
    if (name == bitmapName_) return;
    bitmapName_ = name;
    bitmap_ = name.isEmpty() ? QIcon() : icon;
    if (list_) list_->RowChanged(this);
}

// Both changes lead to a single RowChanged, so a sorted row is placed and repainted once.
void tk_ListRow::SetTextAndBitmap(const QString& text, const QString& bitmapName, const QIcon& icon) {
    bool changed = false;
    if (text != text_) {
        text_ = text;
        changed = true;
    }
    if (bitmapName != bitmapName_) {
        bitmapName_ = bitmapName;
        bitmap_ = bitmapName.isEmpty() ? QIcon() : icon;
        changed = true;
    }
    if (changed && list_) list_->RowChanged(this);
}

void tk_ListRow::SetStateWord(const QString& word) {
    if (word == stateWord_) return;
    stateWord_ = word;
    if (list_) list_->RowChanged(this);
}

void tk_ListRow::SetFontSlot(int slot) {
    if (slot == fontSlot_) return;
    fontSlot_ = slot;
    if (list_) list_->RowChanged(this);
}

// A code of 0 means no event: the view handlers below post nothing for it.
void tk_ListRow::SetCodes(int selectCode, int doubleClickCode) {
    selectCode_ = selectCode;
    doubleClickCode_ = doubleClickCode;
}

// lastSync_ starts a quiet spell in the past, so the first change is shown on the next turn of the
// event loop. The model installs itself in the view. Without a view, EnsureView brings viewRows_
// up to date when it is read.
tk_VtList::tk_VtList(QAbstractItemView* view, tk_Window* owner) : view_(view), owner_(owner) {
    lastSync_ = nowMs() - kQuietMs;
    syncTimer_ = new QTimer(this);
    syncTimer_->setSingleShot(true);
    connect(syncTimer_, &QTimer::timeout, this, [this] { SyncTick(); });
    if (!view_) return;
    view_->installEventFilter(this); // shown: the rows as they are now
    if (auto* lv = qobject_cast<QListView*>(view_)) {
        lv->setUniformItemSizes(true); // keeps layout O(1) per row for long lists
        lv->setLayoutMode(QListView::Batched);
    }
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setModel(this);
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& cur) { OnViewCurrentChanged(cur); });
    connect(view_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { OnViewDoubleClicked(i); });
}

tk_VtList::~tk_VtList() {
    // Each row's list_ is cleared before deletion, so its destructor does not call back into Take
    // on a list being destroyed.
    if (view_ && view_->model() == this) view_->setModel(nullptr);
    for (tk_ListRow* r : rows_) {
        r->list_ = nullptr;
        delete r;
    }
}

void tk_VtList::SetColumns(const QVector<tk_ListColumn>& columns) {
    if (auto* v = dynamic_cast<tk_ListView*>(view_.data())) v->SetColumns(columns);
}

void tk_VtList::SetColumnWords(int column, const QStringList& words) {
    if (auto* v = dynamic_cast<tk_ListView*>(view_.data())) v->SetColumnWords(column, words);
}

QVector<tk_ListColumn> tk_VtList::Columns() const {
    auto* v = dynamic_cast<tk_ListView*>(view_.data());
    return v ? v->Columns() : QVector<tk_ListColumn>();
}

// A null compare keeps the current order and leaves later insertions at the end. The stable sort
// keeps rows that compare equal in their previous order, and the model is reset as a whole.
void tk_VtList::SetCompare(Compare cmp) {
    cmp_ = std::move(cmp);
    if (!cmp_ || rows_.empty()) return;
    beginResetModel();
    std::stable_sort(rows_.begin(), rows_.end(),
                     [this](const auto& a, const auto& b) { return cmp_(*a, *b) < 0; });
    Invalidate(0);
    RebuildView(false);
    endResetModel();
    SyncViewSelection();
}

// Positions below validUpTo_ are known to be right. An insertion, removal or move can only lower
// the mark.
void tk_VtList::Invalidate(int from) {
    validUpTo_ = std::min(validUpTo_, from);
}

// Writes pos_ only for rows from validUpTo_ onwards, so repeated lookups after one insertion cost
// one pass in total.
void tk_VtList::Renumber() const {
    for (int i = validUpTo_; i < int(rows_.size()); ++i)
        rows_[i]->pos_ = i;
    validUpTo_ = int(rows_.size());
}

// For example, with 1000 rows and an insertion at 10, validUpTo_ is 10. A row at 500 in a sorted
// list with more than 64 unnumbered rows is found by binary search and a walk over the rows equal
// to it. Otherwise rows 10 to 999 are renumbered.
int tk_VtList::IndexOf(const tk_ListRow* row) const {
    if (!row || row->list_ != this) return -1;
    if (row->pos_ >= 0 && row->pos_ < validUpTo_) return row->pos_;
    if (cmp_ && int(rows_.size()) - validUpTo_ > 64) {
        // A sorted list finds the row by its order rather than numbering every row after the
        // last insertion; a row not at its place (changed, not yet moved) is found by numbering.
        auto it =
            std::lower_bound(rows_.begin(), rows_.end(), row,
                             [this](const tk_ListRow* e, const tk_ListRow* r) { return cmp_(*e, *r) < 0; });
        for (; it != rows_.end() && cmp_(**it, *row) == 0; ++it)
            if (*it == row) return int(it - rows_.begin());
    }
    Renumber();
    return row->pos_;
}

tk_ListRow* tk_VtList::At(int pos) const {
    return pos >= 0 && pos < int(rows_.size()) ? rows_[pos] : nullptr;
}

// Upper bound, so a new row goes after the rows equal to it: with compare keys 1, 2, 2, 3 a new 2
// is placed at 3.
int tk_VtList::SortedPlace(const tk_ListRow& row) const {
    auto it = std::upper_bound(rows_.begin(), rows_.end(), &row,
                               [this](const tk_ListRow* r, const auto& e) { return cmp_(*r, *e) < 0; });
    return int(it - rows_.begin());
}

namespace {
// A fixed seed, so a key hashes the same way on every call, as the bucket lookups need.
size_t keyHash(const QString& key) {
    return qHash(key, size_t(0));
}
} // namespace

// Pushes the row at the head of its hash bucket's chain. Rows with the same key, or keys of the
// same hash, share one chain.
void tk_VtList::Index(tk_ListRow* row) {
    tk_ListRow*& head = byKey_[keyHash(row->key_)];
    row->sameHashPrev_ = nullptr;
    row->sameHashNext_ = head;
    if (head) head->sameHashPrev_ = row;
    head = row;
}

// When the row is the head, the bucket moves on to the next row, or is removed when the chain
// empties.
void tk_VtList::Unindex(tk_ListRow* row) {
    tk_ListRow* next = row->sameHashNext_;
    if (row->sameHashPrev_) {
        row->sameHashPrev_->sameHashNext_ = next;
    } else if (next) {
        byKey_[keyHash(row->key_)] = next;
    } else {
        byKey_.remove(keyHash(row->key_));
    }
    if (next) next->sameHashPrev_ = row->sameHashPrev_;
    row->sameHashPrev_ = row->sameHashNext_ = nullptr;
}

// Placement: before a given row of this list (taking its place), else at the sorted place when a
// compare is set, else at the end. A before row from another list is ignored.
tk_ListRow* tk_VtList::Add(std::unique_ptr<tk_ListRow> row, const tk_ListRow* before) {
    if (!row) return nullptr;
    if (row->list_) {
        // A row lives in one list at a time: refuse it and leave it to the list that owns it.
        (void)row.release();
        return nullptr;
    }
    int pos = int(rows_.size());
    if (before && before->list_ == this)
        pos = IndexOf(before);
    else if (cmp_)
        pos = SortedPlace(*row);
    tk_ListRow* r = row.release();
    r->list_ = this;
    r->pos_ = pos;
    r->viewPos_ = -1;
    // Matched against the current find. Only a matching row is pending for the view, and a hidden
    // one never touches it.
    r->matches_ = MatchText(*r);
    rows_.insert(rows_.begin() + pos, r);
    Invalidate(pos);
    Index(r);
    if (r->matches_) {
        ++matching_;
        Dirty(1);
    }
    NoteShownChanged();
    return r;
}

// pendingRows_ counts rows whose matches_ differs from being in view. A shown row that stopped
// matching was pending and no longer is. A shown matching row leaves a ghost, so its view row
// still paints until the next sync. A matching row never shown was pending too.
std::unique_ptr<tk_ListRow> tk_VtList::Take(tk_ListRow* row) {
    const int pos = IndexOf(row);
    if (pos < 0) return nullptr;
    if (selected_ == row) ClearSelection();
    std::unique_ptr<tk_ListRow> out(rows_[pos]);
    rows_.erase(rows_.begin() + pos);
    Invalidate(pos);
    Unindex(row);
    if (row->matches_) --matching_;
    if (row->viewPos_ >= 0) {
        // The view shows the row until the next sync: as it looked when it left.
        if (!row->matches_) --pendingRows_;
        ghosts_.insert(row->viewPos_, Ghost{row->text_, row->bitmap_, row->fontSlot_});
        viewRows_[size_t(row->viewPos_)] = nullptr;
    } else if (row->matches_) {
        --pendingRows_; // came and went between two syncs: the view never knew it
    }
    // Reset so the row can be added to a list again, starting unfiltered.
    row->list_ = nullptr;
    row->pos_ = -1;
    row->viewPos_ = -1;
    row->matches_ = true;
    Dirty(0);
    NoteShownChanged();
    return out;
}

bool tk_VtList::Remove(tk_ListRow* row) {
    return Take(row) != nullptr;
}

// Inside BeginRebuild the model reset is already open, so no second begin and end is issued.
void tk_VtList::Clear() {
    const bool own = !rebuilding_;
    if (own) beginResetModel();
    selected_ = nullptr;
    for (tk_ListRow* r : rows_) {
        r->list_ = nullptr;
        delete r;
    }
    rows_.clear();
    byKey_.clear();
    validUpTo_ = 0;
    matching_ = 0;
    RebuildView(false);
    if (own) endResetModel();
    NoteShownChanged();
}

// newPos is the final index: for rows A B C D, Move(A, 2) gives B C A D. Only a row the view shows
// marks the order pending.
bool tk_VtList::Move(tk_ListRow* row, int newPos) {
    const int from = IndexOf(row);
    if (from < 0 || newPos < 0 || newPos >= int(rows_.size())) return false;
    if (from == newPos) return true;
    tk_ListRow* r = rows_[from];
    rows_.erase(rows_.begin() + from);
    rows_.insert(rows_.begin() + newPos, r);
    Invalidate(std::min(from, newPos));
    if (r->viewPos_ >= 0 && !rebuilding_) {
        pendingOrder_ = true;
        Dirty(0);
    }
    return true;
}

// Opens a model reset that stays open until EndRebuild. In between, RowChanged, selection sync and
// timed syncs do nothing, so every call here must be paired with EndRebuild.
void tk_VtList::BeginRebuild() {
    if (rebuilding_) return;
    beginResetModel();
    rebuilding_ = true;
    Clear();
}

void tk_VtList::EndRebuild() {
    if (!rebuilding_) return;
    rebuilding_ = false;
    RebuildView(false);
    endResetModel();
    SyncViewSelection();
    NoteShownChanged();
}

// Walks the bucket chain, skipping other keys of the same hash. Positions are looked up only once
// a second row of the key turns up, and the lowest position wins.
tk_ListRow* tk_VtList::FindByKey(const QString& key) const {
    tk_ListRow* best = nullptr;
    int bestPos = -1;
    for (tk_ListRow* r = byKey_.value(keyHash(key)); r; r = r->sameHashNext_) {
        if (r->key_ != key) continue; // another key of the same hash
        if (!best) {
            best = r;
            continue;
        }
        // Several rows of this key: the first in list order.
        if (bestPos < 0) bestPos = IndexOf(best);
        const int p = IndexOf(r);
        if (p < bestPos) best = r, bestPos = p;
    }
    return best;
}

tk_ListRow* tk_VtList::FindByText(const QString& text) const {
    for (tk_ListRow* r : rows_)
        if (r->text_ == text) return r;
    return nullptr;
}

// For example, with sorted keys 1, 3, 5, 7, the row at 1 changes to 6. It is still after 1 but no
// longer before 5. The first row greater than 6 is 7 at index 3, and one less for the row's own
// removal gives 2. So Move makes the order 1, 5, 6, 7.
void tk_VtList::RowChanged(tk_ListRow* row) {
    int pos = IndexOf(row);
    if (pos < 0 || rebuilding_) return;
    if (cmp_) {
        const bool afterPrev = pos == 0 || cmp_(*rows_[pos - 1], *row) <= 0;
        const bool beforeNext = pos + 1 == int(rows_.size()) || cmp_(*row, *rows_[pos + 1]) <= 0;
        if (!afterPrev || !beforeNext) {
            // Place among the others as an insertion would (after equal rows).
            auto less = [this, row](const auto& e) { return cmp_(*row, *e) < 0; };
            int place = 0;
            if (!afterPrev)
                place = int(std::find_if(rows_.begin(), rows_.begin() + pos, less) - rows_.begin());
            else
                place = int(std::find_if(rows_.begin() + pos + 1, rows_.end(), less) - rows_.begin()) - 1;
            Move(row, place);
            pos = place;
        }
    }
    // With a find set, a change of text can show or hide the row.
    if (FindActive()) {
        const bool m = MatchText(*row);
        if (!m && selected_ == row) ClearSelection(); // stops matching: unselected, no event
        SetMatches(row, m);
    }
    // dataChanged is sent only for a row the view shows, at its view position.
    EnsureView();
    if (row->viewPos_ >= 0) {
        const QModelIndex i = index(row->viewPos_);
        emit dataChanged(i, i);
    }
}

// Any pending change is applied first, so the row has a view position to select.
bool tk_VtList::Select(tk_ListRow* row, bool scroll) {
    if (IndexOf(row) < 0 || !row->matches_) return false; // a row the find hides is not selected
    if (ViewPending()) SyncView();
    selected_ = row;
    SyncViewSelection();
    if (scroll) ScrollTo(row);
    return true;
}

void tk_VtList::ClearSelection() {
    selected_ = nullptr;
    SyncViewSelection();
}

void tk_VtList::ScrollTo(tk_ListRow* row) {
    if (!view_ || IndexOf(row) < 0 || !row->matches_) return;
    if (ViewPending()) SyncView();
    if (row->viewPos_ >= 0) view_->scrollTo(index(row->viewPos_));
}

void tk_VtList::SetMultiSelection(bool on) {
    multi_ = on;
    if (view_)
        view_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::SingleSelection);
}

// With multi-selection the view's selection is read: column 0 only, in view order. Otherwise the
// result is selected_ alone, or nothing.
std::vector<tk_ListRow*> tk_VtList::SelectedRows() const {
    std::vector<tk_ListRow*> out;
    if (!multi_ || !view_) {
        if (selected_) out.push_back(selected_);
        return out;
    }
    std::vector<int> pos;
    for (const QModelIndex& i : view_->selectionModel()->selectedIndexes())
        if (i.column() == 0) pos.push_back(i.row());
    std::sort(pos.begin(), pos.end());
    for (int p : pos)
        if (tk_ListRow* r = ViewRow(p)) out.push_back(r);
    return out;
}

// syncing_ keeps the view's current-change handler from treating this as a user's choice.
bool tk_VtList::AddToSelection(tk_ListRow* row) {
    if (!multi_ || !view_ || IndexOf(row) < 0 || !row->matches_) return false;
    if (row->viewPos_ < 0) SyncView();
    syncing_ = true;
    view_->selectionModel()->select(index(row->viewPos_), QItemSelectionModel::Select);
    syncing_ = false;
    return true;
}

// Pushes selected_ into the view. syncing_ keeps OnViewCurrentChanged from posting a select event
// for it. A selected matching row not yet in view forces a sync first.
void tk_VtList::SyncViewSelection() {
    if (!view_ || rebuilding_) return;
    if (selected_ && selected_->viewPos_ < 0 && selected_->matches_) SyncView();
    syncing_ = true;
    QItemSelectionModel* sm = view_->selectionModel();
    const int pos = selected_ ? selected_->viewPos_ : -1;
    if (pos >= 0)
        sm->setCurrentIndex(index(pos), QItemSelectionModel::ClearAndSelect);
    else {
        sm->clearSelection();
        sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    syncing_ = false;
}

// A user's move in the view sets selected_ and posts the row's select code. The event carries the
// row's text, its position among all rows (not its view row) and the view's object name.
void tk_VtList::OnViewCurrentChanged(const QModelIndex& current) {
    if (syncing_ || rebuilding_) return;
    tk_ListRow* row = current.isValid() ? ViewRow(current.row()) : nullptr;
    selected_ = row;
    if (row && row->selectCode_ && owner_) {
        tk_Event ev;
        ev.code = row->selectCode_;
        ev.target = owner_;
        ev.targeted = true;
        ev.text = row->text_;
        ev.value = IndexOf(row);
        if (view_) ev.source = view_->objectName();
        tk_PostEvent(std::move(ev));
    }
}

// A row without a double-click code posts nothing and leaves the selection as it was.
void tk_VtList::OnViewDoubleClicked(const QModelIndex& index) {
    tk_ListRow* row = index.isValid() ? ViewRow(index.row()) : nullptr;
    if (!row || !row->doubleClickCode_ || !owner_) return;
    selected_ = row;
    tk_Event ev;
    ev.code = row->doubleClickCode_;
    ev.target = owner_;
    ev.targeted = true;
    ev.text = row->text_;
    ev.value = IndexOf(row);
    if (view_) ev.source = view_->objectName();
    tk_PostEvent(std::move(ev));
}

// The count of rows in view, ghosts included, not of all rows.
int tk_VtList::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    EnsureView();
    return int(viewRows_.size());
}

// A null slot in viewRows_ is a removed row still on screen, and its text, icon and font are read
// from its ghost.
QVariant tk_VtList::data(const QModelIndex& index, int role) const {
    EnsureView();
    const int i = index.row();
    if (i < 0 || i >= int(viewRows_.size())) return {};
    const tk_ListRow* r = viewRows_[size_t(i)];
    const Ghost* g = r ? nullptr : &*ghosts_.constFind(i);
    const QString& text = r ? r->text_ : g->text;
    const QIcon& icon = r ? r->bitmap_ : g->icon;
    const int font = r ? r->fontSlot_ : g->fontSlot;
    switch (role) {
    case Qt::DisplayRole:
        return text;
    case Qt::DecorationRole:
        return icon.isNull() ? QVariant() : QVariant(icon);
    case Qt::FontRole:
        // A negative slot means the view's default font.
        return font >= 0 ? QVariant(tk_Fonts::Get(font)) : QVariant();
    case Qt::AccessibleTextRole:
        return SpokenText(text);
    case Qt::AccessibleDescriptionRole:
        // Only rows with a bitmap are given a state description.
        return icon.isNull() ? QVariant() : QVariant(StateWord(text, r));
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------------
// Find, and the view following the rows

bool tk_VtList::MatchText(const tk_ListRow& row) const {
    // An empty find matches every row. Otherwise the row matches when its find text contains the
    // find, ignoring case.
    return find_.isEmpty() || row.FindText().contains(find_, Qt::CaseInsensitive);
}

// For example, a shown row stops matching: it was not pending, so Dirty(1). If it matches again
// before the sync, it was pending, so Dirty(-1), and the count is back to 0.
void tk_VtList::SetMatches(tk_ListRow* row, bool matches) {
    if (row->matches_ == matches) return;
    const bool inView = row->viewPos_ >= 0;
    const bool wasPending = inView != row->matches_;
    row->matches_ = matches;
    matching_ += matches ? 1 : -1;
    Dirty(int(inView != matches) - int(wasPending));
    NoteShownChanged();
}

// All rows are matched again and the view is rebuilt at once, not on the timer. A selected row
// that is now hidden is unselected.
void tk_VtList::SetFind(const QString& text) {
    if (text == find_) return;
    find_ = text;
    for (tk_ListRow* r : rows_) {
        const bool m = MatchText(*r);
        if (m != r->matches_) matching_ += m ? 1 : -1;
        r->matches_ = m;
    }
    if (selected_ && !selected_->matches_) ClearSelection();
    if (!rebuilding_) RebuildView(viewSignals_);
    if (view_ && !rebuilding_) {
        if (selected_)
            view_->scrollTo(index(selected_->viewPos_));
        else
            view_->scrollToTop();
    }
    NoteShownChanged();
}

void tk_VtList::SetShownChanged(ShownChanged cb) {
    shownChanged_ = std::move(cb);
}

// Coalesces into one queued call per turn of the event loop. findWasActive_ allows one last call
// after the find is cleared, so the receiver also hears when every row is shown again.
void tk_VtList::NoteShownChanged() {
    if (!shownChanged_ || shownNotePosted_ || (!FindActive() && !findWasActive_)) return;
    shownNotePosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            shownNotePosted_ = false;
            const bool active = FindActive();
            if ((active || findWasActive_) && shownChanged_) shownChanged_(ShownCount(), Count());
            findWasActive_ = active;
        },
        Qt::QueuedConnection);
}

tk_ListRow* tk_VtList::ViewRow(int viewRow) const {
    EnsureView();
    return viewRow >= 0 && viewRow < int(viewRows_.size()) ? viewRows_[size_t(viewRow)] : nullptr;
}

int tk_VtList::ViewRowOf(const tk_ListRow* row) const {
    EnsureView();
    return row && row->list_ == this ? row->viewPos_ : -1;
}

QModelIndex tk_VtList::ViewIndex(const tk_ListRow* row) const {
    const int i = ViewRowOf(row);
    return i >= 0 ? index(i) : QModelIndex();
}

// Something is waiting for the view: rows to add or hide, a new order, or ghosts to drop.
bool tk_VtList::ViewPending() const {
    return pendingRows_ > 0 || pendingOrder_ || !ghosts_.isEmpty();
}

void tk_VtList::Dirty(int delta) {
    pendingRows_ += delta;
    if (ViewPending() && !rebuilding_) ScheduleSync();
}

// The delay is lastSync_ + kViewMs - now, kept between 0 and kViewMs. Long after the last sync it
// is 0, and right after one it is kViewMs.
void tk_VtList::ScheduleSync() {
    if (!view_ || syncTimer_->isActive()) return;
    // The first change after a quiet spell is shown at once (the next turn of the event loop),
    // later ones with the repaints, at most every kViewMs.
    syncTimer_->start(int(std::clamp<qint64>(lastSync_ + kViewMs - nowMs(), 0, kViewMs)));
}

// After a quiet spell the sync always happens. Otherwise it happens only when the visible view
// would show different rows, and is tried again kViewMs later if not.
void tk_VtList::SyncTick() {
    if (!view_ || !ViewPending() || rebuilding_) return;
    if (nowMs() - lastSync_ >= kQuietMs || (view_->isVisible() && OnScreenChanged()))
        SyncView();
    else
        syncTimer_->start(kViewMs); // nothing on screen changed yet: look again with the repaints
}

// Compares the matching rows in list order with viewRows_ up to the last visible row. An invalid
// bottom index, for a list shorter than the viewport, means every row is compared.
bool tk_VtList::OnScreenChanged() const {
    // The rows from the top of the list to the last one on screen, as the view has them and as
    // they are now: rows added, removed or moved further down change only the scroll bar.
    const QModelIndex bottom = view_->indexAt(QPoint(1, view_->viewport()->height() - 1));
    const size_t last = bottom.isValid() ? size_t(bottom.row()) : SIZE_MAX;
    size_t k = 0;
    for (const tk_ListRow* r : rows_) {
        if (!r->matches_) continue;
        if (k > last) return false;
        if (k >= viewRows_.size() || viewRows_[k] != r) return true;
        ++k;
    }
    return k < viewRows_.size() && k <= last; // rows gone from the end of the list
}

void tk_VtList::SyncView() {
    syncTimer_->stop();
    if (!ViewPending() || rebuilding_) return;
    RebuildView(viewSignals_);
}

void tk_VtList::EnsureView() const {
    // Without a view nothing waits for the repaints: the model is brought up to date when read.
    if (view_ || !ViewPending() || rebuilding_) return;
    // The const reads (rowCount, data) need fresh view rows when there is no view, hence the cast.
    auto* self = const_cast<tk_VtList*>(this);
    self->RebuildView(false);
}

// With signal set, the persistent indexes are carried over through their rows: a row gone or
// hidden maps to an invalid index. Without it, the caller is inside a model reset.
void tk_VtList::RebuildView(bool signal) {
    lastSync_ = nowMs();
    QModelIndexList before;
    std::vector<tk_ListRow*> beforeRows;
    if (signal) {
        emit layoutAboutToBeChanged();
        before = persistentIndexList();
        beforeRows.reserve(size_t(before.size()));
        for (const QModelIndex& i : before)
            beforeRows.push_back(i.row() >= 0 && i.row() < int(viewRows_.size()) ? viewRows_[size_t(i.row())]
                                                                                 : nullptr);
    }
    viewRows_.clear();
    viewRows_.reserve(size_t(matching_));
    for (tk_ListRow* r : rows_) {
        if (r->matches_) {
            r->viewPos_ = int(viewRows_.size());
            viewRows_.push_back(r);
        } else {
            r->viewPos_ = -1;
        }
    }
    ghosts_.clear();
    pendingRows_ = 0;
    pendingOrder_ = false;
    if (signal) {
        QModelIndexList after;
        after.reserve(before.size());
        for (tk_ListRow* r : beforeRows)
            after.push_back(r && r->list_ == this && r->viewPos_ >= 0 ? index(r->viewPos_) : QModelIndex());
        changePersistentIndexList(before, after);
        emit layoutChanged();
        // Without assistive technology running the view tells no one: its accessible cells, kept
        // by row, would go on showing the rows that were there.
        if (view_ && !QAccessible::isActive())
            if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(view_.data()))
                if (QAccessibleTableInterface* t = a->tableInterface()) {
                    QAccessibleTableModelChangeEvent e(view_.data(),
                                                       QAccessibleTableModelChangeEvent::ModelReset);
                    t->modelChange(&e);
                }
    }
}

bool tk_VtList::eventFilter(QObject* watched, QEvent* event) {
    // The type first: a view being deleted sends events while it is only a QWidget any more, and
    // comparing with view_ would look at it as a view.
    if (event->type() == QEvent::Show && watched == view_) SyncView();
    return QAbstractListModel::eventFilter(watched, event);
}

// For example, with columns Name and State and cells disk1 and online, the spoken text is "Name:
// disk1, State: online". Empty cells are left out.
QString tk_VtList::SpokenText(const QString& text) const {
    auto* v = dynamic_cast<tk_ListView*>(view_.data());
    if (!v || !v->HasColumns()) return text.simplified();
    QStringList cells;
    const QVector<tk_ListColumn>& cols = v->Columns();
    for (int c = 0; c < cols.size(); ++c) {
        const QString cell = v->CellText(text, c).simplified();
        if (cell.isEmpty()) continue;
        cells << (cols[c].title.isEmpty() ? cell : cols[c].title + QStringLiteral(": ") + cell);
    }
    return cells.join(QStringLiteral(", "));
}

// The first non-empty cell of a column titled State or Status, ignoring case and surrounding
// spaces, wins.
QString tk_VtList::StateWord(const QString& text, const tk_ListRow* row) const {
    // The word the row's state column shows, else the word that goes with its bitmap.
    if (auto* v = dynamic_cast<tk_ListView*>(view_.data())) {
        const QVector<tk_ListColumn>& cols = v->Columns();
        for (int c = 0; c < cols.size(); ++c) {
            const QString t = cols[c].title.trimmed();
            if (t.compare(QLatin1String("State"), Qt::CaseInsensitive) != 0 &&
                t.compare(QLatin1String("Status"), Qt::CaseInsensitive) != 0)
                continue;
            const QString cell = v->CellText(text, c).simplified();
            if (!cell.isEmpty()) return cell;
        }
    }
    return row ? row->StateWord() : QString(); // a removed row still shown: its column only
}

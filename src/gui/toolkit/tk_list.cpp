#include "tk_list.h"

#include "tk_event.h"
#include "tk_resources.h"
#include "tk_window.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QListView>

#include <algorithm>

tk_ListRow::tk_ListRow(QString text, QString key) : text_(std::move(text)), key_(std::move(key)) {}

tk_ListRow::~tk_ListRow() {
    if (list_) (void)list_->Take(this).release(); // being deleted already: only leave the list
}

void tk_ListRow::SetText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    if (list_) list_->RowChanged(this);
}

void tk_ListRow::SetKey(const QString& key) {
    if (key == key_) return;
    if (list_) list_->Unindex(this);
    key_ = key;
    if (list_) {
        list_->Index(this);
        list_->RowChanged(this);
    }
}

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

void tk_ListRow::SetFontSlot(int slot) {
    if (slot == fontSlot_) return;
    fontSlot_ = slot;
    if (list_) list_->RowChanged(this);
}

void tk_ListRow::SetCodes(int selectCode, int doubleClickCode) {
    selectCode_ = selectCode;
    doubleClickCode_ = doubleClickCode;
}

tk_VtList::tk_VtList(QAbstractItemView* view, tk_Window* owner) : view_(view), owner_(owner) {
    if (!view_) return;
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

void tk_VtList::SetCompare(Compare cmp) {
    cmp_ = std::move(cmp);
    if (!cmp_ || rows_.empty()) return;
    beginResetModel();
    std::stable_sort(rows_.begin(), rows_.end(),
                     [this](const auto& a, const auto& b) { return cmp_(*a, *b) < 0; });
    Invalidate(0);
    endResetModel();
    SyncViewSelection();
}

void tk_VtList::Invalidate(int from) {
    validUpTo_ = std::min(validUpTo_, from);
}

void tk_VtList::Renumber() const {
    for (int i = validUpTo_; i < int(rows_.size()); ++i)
        rows_[i]->pos_ = i;
    validUpTo_ = int(rows_.size());
}

int tk_VtList::IndexOf(const tk_ListRow* row) const {
    if (!row || row->list_ != this) return -1;
    if (row->pos_ < 0 || row->pos_ >= validUpTo_) Renumber();
    return row->pos_;
}

tk_ListRow* tk_VtList::At(int pos) const {
    return pos >= 0 && pos < int(rows_.size()) ? rows_[pos] : nullptr;
}

int tk_VtList::SortedPlace(const tk_ListRow& row) const {
    auto it = std::upper_bound(rows_.begin(), rows_.end(), &row,
                               [this](const tk_ListRow* r, const auto& e) { return cmp_(*r, *e) < 0; });
    return int(it - rows_.begin());
}

namespace {
size_t keyHash(const QString& key) {
    return qHash(key, size_t(0));
}
} // namespace

void tk_VtList::Index(tk_ListRow* row) {
    tk_ListRow*& head = byKey_[keyHash(row->key_)];
    row->sameHashPrev_ = nullptr;
    row->sameHashNext_ = head;
    if (head) head->sameHashPrev_ = row;
    head = row;
}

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
    if (!rebuilding_) beginInsertRows(QModelIndex(), pos, pos);
    rows_.insert(rows_.begin() + pos, r);
    Invalidate(pos);
    Index(r);
    if (!rebuilding_) endInsertRows();
    return r;
}

std::unique_ptr<tk_ListRow> tk_VtList::Take(tk_ListRow* row) {
    const int pos = IndexOf(row);
    if (pos < 0) return nullptr;
    if (selected_ == row) ClearSelection();
    if (!rebuilding_) beginRemoveRows(QModelIndex(), pos, pos);
    std::unique_ptr<tk_ListRow> out(rows_[pos]);
    rows_.erase(rows_.begin() + pos);
    Invalidate(pos);
    Unindex(row);
    row->list_ = nullptr;
    row->pos_ = -1;
    if (!rebuilding_) endRemoveRows();
    return out;
}

bool tk_VtList::Remove(tk_ListRow* row) {
    return Take(row) != nullptr;
}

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
    if (own) endResetModel();
}

bool tk_VtList::Move(tk_ListRow* row, int newPos) {
    const int from = IndexOf(row);
    if (from < 0 || newPos < 0 || newPos >= int(rows_.size())) return false;
    if (from == newPos) return true;
    // Qt counts the destination in the list before the move.
    const int dest = newPos > from ? newPos + 1 : newPos;
    if (!rebuilding_) beginMoveRows(QModelIndex(), from, from, QModelIndex(), dest);
    tk_ListRow* r = rows_[from];
    rows_.erase(rows_.begin() + from);
    rows_.insert(rows_.begin() + newPos, r);
    Invalidate(std::min(from, newPos));
    if (!rebuilding_) endMoveRows();
    return true;
}

void tk_VtList::BeginRebuild() {
    if (rebuilding_) return;
    beginResetModel();
    rebuilding_ = true;
    Clear();
}

void tk_VtList::EndRebuild() {
    if (!rebuilding_) return;
    rebuilding_ = false;
    endResetModel();
    SyncViewSelection();
}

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
    const QModelIndex i = index(pos);
    emit dataChanged(i, i);
}

bool tk_VtList::Select(tk_ListRow* row, bool scroll) {
    if (IndexOf(row) < 0) return false;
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
    const int pos = IndexOf(row);
    if (view_ && pos >= 0) view_->scrollTo(index(pos));
}

void tk_VtList::SetMultiSelection(bool on) {
    multi_ = on;
    if (view_)
        view_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::SingleSelection);
}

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
        if (tk_ListRow* r = At(p)) out.push_back(r);
    return out;
}

bool tk_VtList::AddToSelection(tk_ListRow* row) {
    const int pos = IndexOf(row);
    if (!multi_ || !view_ || pos < 0) return false;
    syncing_ = true;
    view_->selectionModel()->select(index(pos), QItemSelectionModel::Select);
    syncing_ = false;
    return true;
}

void tk_VtList::SyncViewSelection() {
    if (!view_ || rebuilding_) return;
    syncing_ = true;
    QItemSelectionModel* sm = view_->selectionModel();
    const int pos = IndexOf(selected_);
    if (pos >= 0)
        sm->setCurrentIndex(index(pos), QItemSelectionModel::ClearAndSelect);
    else {
        sm->clearSelection();
        sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    syncing_ = false;
}

void tk_VtList::OnViewCurrentChanged(const QModelIndex& current) {
    if (syncing_ || rebuilding_) return;
    tk_ListRow* row = current.isValid() ? At(current.row()) : nullptr;
    selected_ = row;
    if (row && row->selectCode_ && owner_) {
        tk_Event ev;
        ev.code = row->selectCode_;
        ev.target = owner_;
        ev.targeted = true;
        ev.text = row->text_;
        ev.value = current.row();
        if (view_) ev.source = view_->objectName();
        tk_PostEvent(std::move(ev));
    }
}

void tk_VtList::OnViewDoubleClicked(const QModelIndex& index) {
    tk_ListRow* row = index.isValid() ? At(index.row()) : nullptr;
    if (!row || !row->doubleClickCode_ || !owner_) return;
    selected_ = row;
    tk_Event ev;
    ev.code = row->doubleClickCode_;
    ev.target = owner_;
    ev.targeted = true;
    ev.text = row->text_;
    ev.value = index.row();
    if (view_) ev.source = view_->objectName();
    tk_PostEvent(std::move(ev));
}

int tk_VtList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant tk_VtList::data(const QModelIndex& index, int role) const {
    const tk_ListRow* r = At(index.row());
    if (!r) return {};
    switch (role) {
    case Qt::DisplayRole:
        return r->text_;
    case Qt::DecorationRole:
        return r->bitmap_.isNull() ? QVariant() : QVariant(r->bitmap_);
    case Qt::FontRole:
        return r->fontSlot_ >= 0 ? QVariant(tk_Fonts::Get(r->fontSlot_)) : QVariant();
    default:
        return {};
    }
}

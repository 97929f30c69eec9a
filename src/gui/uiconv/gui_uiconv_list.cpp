/*
 * Wraps the toolkit's list and row types with the consoles' list conventions. Rows carry select
 * and double-click codes, a font slot and a static bitmap whose icon is handed over directly, with
 * no lookup by name. Across a rebuild, the list keeps the selected row's text and at the end
 * selects the row with that text again. It moves rows within a list or between lists, drops the
 * oldest row on an optimized add once a cap is reached, and offers a lock with a pending flag that
 * records a request made while locked. The holder looks up the view by name, checks its class, and
 * applies the font and alternating row colours.
 */
#include "gui_uiconv_list.h"

#include "gui_uiconv_bitmap.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_field.h"
#include "tk_resources.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QStyle>
#include <QWidget>

#include <algorithm>

static const char* const zem_unit = "gui_uiconv_list";

namespace {
bool ValidFontIndex(int i) {
    // Font slots run from 0 to 5; the callers deal with -1 before or around this check.
    return i >= 0 && i <= 5;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Rows

UIConv_dynVtList_Button_c::UIConv_dynVtList_Button_c(const QString& text, int selCode, int dblCode,
                                                     int fontIndex, const UIConv_StaticBitmap_c* bitmap,
                                                     const QString& key)
    : tk_ListRow(text, key) {
    SetCodes(selCode, dblCode);
    // -1 keeps the row's default font; any other value goes through SetFontIndex's check.
    if (fontIndex != -1) SetFontIndex(fontIndex);
    if (bitmap) SetBitmap(bitmap);
}

void UIConv_dynVtList_Button_c::SetBitmap(const UIConv_StaticBitmap_c* bitmap) {
    // A null or uninitialised bitmap leaves both the row's picture and bitmap_ unchanged.
    if (!bitmap || !bitmap->InitDone()) {
        UICONV_INTERNAL_ERROR("UIConv_StaticBitmap_InitAll not done for new_bitmapP");
        return;
    }
    bitmap_ = bitmap;
    // The static bitmap holds its icon already: no lookup by name.
    if (bitmap->Loaded())
        tk_ListRow::SetBitmap(bitmap->ResourceName(), bitmap->Icon());
    else
        tk_ListRow::SetBitmap(QString(), QIcon());
}

void UIConv_dynVtList_Button_c::SetTextAndBitmap(const QString& text, const UIConv_StaticBitmap_c* bitmap) {
    if (!bitmap || !bitmap->InitDone()) {
        UICONV_INTERNAL_ERROR("UIConv_StaticBitmap_InitAll not done for new_bitmapP");
        // The text is still applied when the bitmap is rejected, so only the picture stays as it
        // was.
        SetText(text);
        return;
    }
    bitmap_ = bitmap;
    if (bitmap->Loaded())
        tk_ListRow::SetTextAndBitmap(text, bitmap->ResourceName(), bitmap->Icon());
    else
        tk_ListRow::SetTextAndBitmap(text, QString(), QIcon());
}

QString UIConv_dynVtList_Button_c::StateWord() const {
    const QString word = tk_ListRow::StateWord();
    // A row with no word of its own falls back to its bitmap's word, when it has a bitmap.
    return word.isEmpty() && bitmap_ ? bitmap_->Word() : word;
}

void UIConv_dynVtList_Button_c::SetFontIndex(int fontIndex) {
    // -1 passes the check and goes to SetFontSlot unchanged.
    if (fontIndex != -1 && !ValidFontIndex(fontIndex)) {
        UICONV_INTERNAL_ERROR("ERROR: Bad font_table_idx");
        return;
    }
    SetFontSlot(fontIndex);
}

// ---------------------------------------------------------------------------------------------
// List

UIConv_dynVtList_c::UIConv_dynVtList_c(QAbstractItemView* view, tk_Window* owner) : tk_VtList(view, owner) {}

void UIConv_dynVtList_c::StartRebuild() {
    tk_ListRow* sel = Selected();
    // Only the first 255 characters are kept for the lookup in EndRebuild.
    remembered_ = sel ? sel->Text().left(255) : QString();
    ClearSelection();
    BeginRebuild();
}

UIConv_dynVtList_Button_c* UIConv_dynVtList_c::AddDynButton(std::unique_ptr<UIConv_dynVtList_Button_c> row,
                                                            const UIConv_dynVtList_Button_c* before) {
    if (row && row->List()) {
        // Already a row of some list, which owns it: refuse without deleting it.
        UICONV_INTERNAL_ERROR("AddDynButton: row is already in a list");
        (void)row.release();
        return nullptr;
    }
    return static_cast<UIConv_dynVtList_Button_c*>(Add(std::move(row), before));
}

UIConv_dynVtList_Button_c* UIConv_dynVtList_c::AddDynButton(UIConv_dynVtList_Button_c* row,
                                                            const UIConv_dynVtList_Button_c* before) {
    return AddDynButton(std::unique_ptr<UIConv_dynVtList_Button_c>(row), before);
}

void UIConv_dynVtList_c::EndRebuild() {
    // A call with no rebuild under way does nothing, so an extra EndRebuild leaves the selection
    // alone.
    if (!Rebuilding()) return;
    tk_VtList::EndRebuild();
    // The row is found again by text rather than by pointer, because the rebuild may have replaced
    // the rows. If no row has that text, the selection is cleared; with duplicate texts, whichever
    // row FindByText returns is selected.
    tk_ListRow* again = remembered_.isEmpty() ? nullptr : FindByText(remembered_);
    remembered_.clear();
    if (again)
        Select(again, true);
    else
        ClearSelection();
    RedisplayIfShown();
}

std::unique_ptr<UIConv_dynVtList_Button_c>
UIConv_dynVtList_c::SubtractDynButton(UIConv_dynVtList_Button_c* row) {
    std::unique_ptr<tk_ListRow> r = Take(row);
    // Dropping the remembered text means a rebuild under way ends with no selection instead of
    // selecting by that text.
    remembered_.clear();
    RedisplayIfShown();
    return std::unique_ptr<UIConv_dynVtList_Button_c>(static_cast<UIConv_dynVtList_Button_c*>(r.release()));
}

bool UIConv_dynVtList_c::MoveDynButtonWithinList(UIConv_dynVtList_Button_c* row, bool down) {
    const int pos = IndexOf(row);
    if (pos < 0) return false;
    // e.g. moving the top row (0) up gives -1, and moving the last row down gives Count(); both
    // are refused without a move.
    const int to = down ? pos + 1 : pos - 1;
    if (to < 0 || to >= Count()) return false;
    const bool ok = Move(row, to);
    RedisplayIfShown();
    return ok;
}

bool UIConv_dynVtList_c::MoveDynButtonToNewList(UIConv_dynVtList_c* other, int selCode, int dblCode,
                                                UIConv_dynVtList_Button_c* row) {
    // Refuses a null list, this same list, or a row that is not in this list, so the subtraction
    // below has a row to take.
    if (!other || other == this || IndexOf(row) < 0) return false;
    std::unique_ptr<UIConv_dynVtList_Button_c> moved = SubtractDynButton(row);
    moved->SetCodes(selCode, dblCode);
    ClearSelection();
    other->ClearSelection();
    UIConv_dynVtList_Button_c* there = other->AddDynButton(std::move(moved));
    other->Select(there, true);
    // The moved row ends up selected in the other list, and this list selects its first row if it
    // has one.
    if (Count() > 0) Select(At(0), true);
    return true;
}

bool UIConv_dynVtList_c::SetMaxItems(int maxItems) {
    // The cap can be set only while the list is empty; a negative value is stored as 0, meaning no
    // cap.
    if (Count() != 0) {
        UICONV_INTERNAL_ERROR("SetMaxItems: List must be empty");
        return false;
    }
    maxItems_ = maxItems < 0 ? 0 : maxItems;
    return true;
}

UIConv_dynVtList_Button_c*
UIConv_dynVtList_c::Optimized_AddDynButtonToEnd(std::unique_ptr<UIConv_dynVtList_Button_c> row) {
    if (!row) return nullptr;
    // With a cap, the top row is dropped first; e.g. a cap of 3 with three rows removes row 0 and
    // then appends, leaving three. AddDynButton itself does not look at the cap.
    if (maxItems_ > 0 && Count() >= maxItems_) Remove(At(0));
    return AddDynButton(std::move(row));
}

void UIConv_dynVtList_c::ScrollToBottom() {
    // Scrolls by selecting the last row, so the selection moves as well.
    if (Count() > 0) Select(At(Count() - 1), true);
}

UIConv_dynVtList_Button_c* UIConv_dynVtList_c::FindButtonInListByPos(int pos) const {
    return static_cast<UIConv_dynVtList_Button_c*>(At(pos));
}

int UIConv_dynVtList_c::FindStringPosInList(const QString& text) const {
    return IndexOf(FindByText(text));
}

UIConv_dynVtList_Button_c* UIConv_dynVtList_c::FindButtonByKey(const QString& key) const {
    return static_cast<UIConv_dynVtList_Button_c*>(FindByKey(key));
}

bool UIConv_dynVtList_c::SetSelectedButton(const QString& text) {
    tk_ListRow* r = FindByText(text);
    return r && Select(r, true);
}

bool UIConv_dynVtList_c::SetSelectedButton(UIConv_dynVtList_Button_c* row, bool scroll) {
    return Select(row, scroll);
}

UIConv_dynVtList_Button_c* UIConv_dynVtList_c::GetSelectedButton() const {
    return static_cast<UIConv_dynVtList_Button_c*>(Selected());
}

void UIConv_dynVtList_c::ClearSelectedButton() {
    ClearSelection();
}

void UIConv_dynVtList_c::KeepSelectedButtonVisible() {
    if (Selected()) ScrollTo(Selected());
}

int UIConv_dynVtList_c::PreAction_OnDeletingItem() {
    // Records the selected position before a delete (negative when nothing is selected), to be
    // handed to PostAction_OnDeletingItem.
    return IndexOf(Selected());
}

void UIConv_dynVtList_c::PostAction_OnDeletingItem(int pos) {
    if (pos < 0) return;
    if (Count() == 0) {
        ClearSelection();
        return;
    }
    // Selects the row that took the deleted row's place, or the new last row; e.g. deleting row 4
    // of 5 leaves 4 rows and selects row 3.
    Select(At(pos < Count() ? pos : Count() - 1), true);
}

void UIConv_dynVtList_c::RedisplayIfShown() {
    // Only a visible view is repainted.
    if (View() && View()->isVisible()) View()->viewport()->update();
}

bool UIConv_dynVtList_c::TakeLock() {
    // A second TakeLock while the list is locked fails and marks the request pending, so it can be
    // picked up later through LockDoPending.
    if (locked_) {
        pending_ = true;
        return false;
    }
    if (pending_) {
        // Left over from a rebuild that ended without draining it: report and recover, so that
        // the list is not refused for good.
        UICONV_INTERNAL_ERROR("rebuild_pending_flag_ set incorrectly");
        pending_ = false;
        return false;
    }
    locked_ = true;
    return true;
}

bool UIConv_dynVtList_c::LockDoPending() {
    if (!locked_) {
        UICONV_INTERNAL_ERROR("LockDoPending not called when lock taken.");
        return false;
    }
    // Reports each pending request once, since the flag is cleared as it is reported.
    if (!pending_) return false;
    pending_ = false;
    return true;
}

bool UIConv_dynVtList_c::ValidateLock() {
    if (!locked_) UICONV_INTERNAL_ERROR("ValidateLock: Not locked.");
    return locked_;
}

void UIConv_dynVtList_c::ReleaseLock() {
    if (!locked_) UICONV_INTERNAL_ERROR("ReleaseLock: not called when lock taken.");
    // The lock is released even after the report, so an unmatched call cannot leave the list
    // locked.
    locked_ = false;
}

QStringList UIConv_MappedWords(const char* (*map)(int32_t), int32_t from, int32_t to) {
    QStringList out;
    for (int32_t code = from; code <= to; ++code) {
        const char* w = map(code);
        // Codes that map to null, to an empty word or to a word already listed are skipped, so the
        // words keep first-seen order with no duplicates; e.g. codes 1..3 mapping to A, B, A give
        // A, B.
        if (w && *w && !out.contains(QLatin1String(w))) out << QString::fromLatin1(w);
    }
    return out;
}

int UIConv_ListWidth(const tk_VtList* list) {
    const auto* v = list ? dynamic_cast<const tk_ListView*>(list->View()) : nullptr;
    if (!v || !v->HasColumns()) return 0;
    // Adds up the width of all header sections, a frame on each side and a vertical scroll bar; a
    // null list, a view that is not a tk_ListView or one without columns gives 0.
    return v->Header()->length() + 2 * v->frameWidth() +
           v->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, v);
}

int UIConv_WindowWidthForLists(std::initializer_list<const tk_VtList*> lists, int margin, int minWidth) {
    int width = margin;
    for (const tk_VtList* l : lists)
        width += UIConv_ListWidth(l);
    // e.g. a margin of 20 with lists of 300 and 400 gives 720, while adding a third list of 500
    // reaches 1220 and is held at 1024.
    return std::clamp(width, minWidth, 1024);
}

// ---------------------------------------------------------------------------------------------
// Holder

UIConv_dynVtList_c* UIConv_dynVtList_RunTime_c::Handle_Parent_Construct(tk_Window* window,
                                                                        const char* fieldName, int fontIndex,
                                                                        int flag, const char* file,
                                                                        unsigned line) {
    // A missing field or one of the wrong class gives a null view; the list is still built around
    // it, so callers always get a list.
    auto* view = qobject_cast<QAbstractItemView*>(
        UIConv_GetCheckedField<QAbstractItemView>(window, fieldName, "UIConv_dynVtList_c", file, line));
    list_ = std::make_unique<UIConv_dynVtList_c>(view, window);
    // -1 means the default slot 3, and an invalid slot is reported and also replaced by 3.
    if (fontIndex == -1) fontIndex = 3;
    if (!ValidFontIndex(fontIndex)) {
        UICONV_INTERNAL_ERROR("ERROR: Bad font_table_idx");
        fontIndex = 3;
    }
    if (view) {
        view->setFont(tk_Fonts::Get(fontIndex));
        // Any nonzero flag turns on alternating row colours.
        if (flag) view->setAlternatingRowColors(true);
    }
    return list_.get();
}

void UIConv_dynVtList_RunTime_c::Handle_Parent_S_CREATE() {
    // Scrolls the selected row into view; with no list yet there is nothing to do.
    if (list_) list_->KeepSelectedButtonVisible();
}

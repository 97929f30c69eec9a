// The shapes every live window follows when a notice arrives: the row update on a run-time status
// notice, the list rebuild on a list-changed notice, and the guarded rebuild for lists that can be
// rebuilt again from a nested event loop. Windows supply their filter, row text and bitmap.
#pragma once

#include "gui_uiconv_bitmap.h"
#include "gui_uiconv_list.h"
#include "gui_uiconv_rows.h"

#include <functional>
#include <memory>

template <class R> struct gui_RowShape {
    std::function<bool(const R&)> passes;                         // the window's current filter
    std::function<QString(const R&)> text;                        // the row's display string
    std::function<const UIConv_StaticBitmap_c*(const R&)> bitmap; // null: no bitmap
    int selCode = 0;
    int dblCode = 0;
};

// Row update: finds the row by the record's key (through the list's index, no walk) and updates,
// removes or adds it according to the filter. Returns the row now showing the record, or null.
template <class R>
UIConv_dynVtList_Button_With<R>* GUI_UpdateRowForRecord(UIConv_dynVtList_c* list, const R& record,
                                                        const gui_RowShape<R>& shape) {
    if (!list) return nullptr;
    auto* row =
        static_cast<UIConv_dynVtList_Button_With<R>*>(list->FindButtonByKey(UIConv_RecordKey(record)));
    const bool passes = !shape.passes || shape.passes(record);
    if (row && passes) {
        row->SetText(shape.text(record));
        if (shape.bitmap)
            if (const UIConv_StaticBitmap_c* b = shape.bitmap(record)) row->SetBitmap(b);
        row->SetRecord(record);
    } else if (row) {
        std::unique_ptr<UIConv_dynVtList_Button_c> gone = list->SubtractDynButton(row);
        row = nullptr;
    } else if (passes) {
        const UIConv_StaticBitmap_c* b = shape.bitmap ? shape.bitmap(record) : nullptr;
        row = static_cast<UIConv_dynVtList_Button_With<R>*>(
            list->AddDynButton(std::make_unique<UIConv_dynVtList_Button_With<R>>(
                shape.text(record), shape.selCode, shape.dblCode, record, b)));
    }
    list->RedisplayIfShown();
    return row;
}

// List rebuild: remembers the selected row's key, rebuilds from the records that next() hands out
// (null ends), and reselects the row with that key. Returns the number of rows.
template <class R>
int GUI_RebuildListFromRecords(UIConv_dynVtList_c* list, const std::function<const R*()>& next,
                               const gui_RowShape<R>& shape) {
    if (!list) return 0;
    QString key;
    if (const UIConv_dynVtList_Button_c* sel = list->GetSelectedButton()) key = sel->Key();
    list->ClearSelectedButton();
    list->StartRebuild();
    for (const R* r = next(); r; r = next()) {
        if (shape.passes && !shape.passes(*r)) continue;
        const UIConv_StaticBitmap_c* b = shape.bitmap ? shape.bitmap(*r) : nullptr;
        list->AddDynButton(std::make_unique<UIConv_dynVtList_Button_With<R>>(shape.text(*r), shape.selCode,
                                                                             shape.dblCode, *r, b));
    }
    list->EndRebuild();
    if (!key.isEmpty())
        if (UIConv_dynVtList_Button_c* again = list->FindButtonByKey(key))
            list->SetSelectedButton(again, true);
    return list->Count();
}

// Guarded rebuild: runs rebuildLocked under the list's rebuild lock, once more for every burst of
// notices that arrived while it ran; a notice that finds the lock taken only sets the pending flag.
// rebuildLocked should begin with `if (!list->ValidateLock()) return;`.
inline void GUI_GuardedRebuild(UIConv_dynVtList_c* list, const std::function<void()>& rebuildLocked) {
    if (!list || !list->TakeLock()) return;
    do
        rebuildLocked();
    while (list->LockDoPending());
    list->ReleaseLock();
}

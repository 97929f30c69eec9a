// The shapes every live window follows when a notice arrives: the row update on a run-time status
// notice, the list rebuild on a list-changed notice, and the guarded rebuild for lists that can be
// rebuilt again from a nested event loop. Windows supply their filter, row text and bitmap.
#pragma once

#include "gui_uiconv_bitmap.h"
#include "gui_uiconv_combo.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_list.h"
#include "gui_uiconv_rows.h"
#include "gui_zem_lists.h"

#include <functional>
#include <memory>

template <class R> struct gui_RowShape {
    std::function<bool(const R&)> passes;                         // the window's current filter
    std::function<QString(const R&)> text;                        // the row's display string
    std::function<const UIConv_StaticBitmap_c*(const R&)> bitmap; // null: no bitmap
    int selCode = 0;
    int dblCode = 0;
    int fontIndex = -1;
};

// A new row showing the record.
template <class R>
std::unique_ptr<UIConv_dynVtList_Button_With<R>> GUI_NewRow(const gui_RowShape<R>& shape, const R& record) {
    const UIConv_StaticBitmap_c* b = shape.bitmap ? shape.bitmap(record) : nullptr;
    return std::make_unique<UIConv_dynVtList_Button_With<R>>(shape.text(record), shape.selCode, shape.dblCode,
                                                             record, b, shape.fontIndex);
}

// Row update: finds the row by the record's key (through the list's index, no walk) and updates,
// removes or adds it according to the filter. Returns the row now showing the record, or null.
template <class R>
UIConv_dynVtList_Button_With<R>* GUI_UpdateRowForRecord(UIConv_dynVtList_c* list, const R& record,
                                                        const gui_RowShape<R>& shape) {
    if (!list) return nullptr;
    const QString key = UIConv_RecordKey(record);
    auto* row = static_cast<UIConv_dynVtList_Button_With<R>*>(list->FindButtonByKey(key));
    const bool passes = !shape.passes || shape.passes(record);
    if (row && passes) {
        if (shape.bitmap)
            row->SetTextAndBitmap(shape.text(record), shape.bitmap(record));
        else
            row->SetText(shape.text(record));
        row->SetRecord(record, key);
        return row;
    }
    if (row) {
        list->Remove(row);
        row = nullptr;
    } else if (passes) {
        row = static_cast<UIConv_dynVtList_Button_With<R>*>(list->AddDynButton(GUI_NewRow(shape, record)));
    }
    list->RedisplayIfShown();
    return row;
}

// List rebuild keeping the selection: remembers the selected row's key, empties the list, lets
// fill() add the rows again and reselects the row with that key (by key: a rebuild may change its
// text).
template <class Fill> void GUI_RebuildKeepingSelection(UIConv_dynVtList_c* list, Fill&& fill) {
    if (!list) return;
    QString key;
    if (const UIConv_dynVtList_Button_c* sel = list->GetSelectedButton()) key = sel->Key();
    list->ClearSelectedButton();
    list->StartRebuild();
    fill();
    list->EndRebuild();
    if (!key.isEmpty())
        if (UIConv_dynVtList_Button_c* again = list->FindButtonByKey(key))
            list->SetSelectedButton(again, true);
}

// List rebuild from the records that next() hands out (null ends), keeping the selection. Returns
// the number of rows.
template <class R>
int GUI_RebuildListFromRecords(UIConv_dynVtList_c* list, const std::function<const R*()>& next,
                               const gui_RowShape<R>& shape) {
    if (!list) return 0;
    GUI_RebuildKeepingSelection(list, [&] {
        for (const R* r = next(); r; r = next())
            if (!shape.passes || shape.passes(*r)) list->AddDynButton(GUI_NewRow(shape, *r));
    });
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

// Adds a row for every node of the domain (its name, with the node's id) to a combo being rebuilt.
inline void GUI_AddDomainNodeRows(UIConv_dynCombo_c* combo, const char* file = __builtin_FILE(),
                                  unsigned line = __builtin_LINE()) {
    gui_ZEM_nodeSummaryList nodes(file, line);
    for (nm_nodeSummary* n = nodes.GetFirstNode(); n; n = nodes.GetNextNode())
        combo->AddDynButton(
            std::make_unique<dynCombo_Button_WithNodeID_c>(UIConv_RecordKey(n->node), n->node));
}

// The record of the selected row, or null when no row (or a row of another kind) is selected.
template <class R> const R* GUI_SelectedRecord(const UIConv_dynVtList_c* list) {
    auto* row =
        list ? dynamic_cast<const UIConv_dynVtList_Button_With<R>*>(list->GetSelectedButton()) : nullptr;
    return row ? &row->Record() : nullptr;
}

// Shows the one window of a live console, creating it when none is open; a new one stands where
// the last one stood when its class remembers that (place).
template <class W> W* GUI_OpenLiveConsole(W*& instance, const UIConv_RememberedPlace* place = nullptr) {
    if (!instance) {
        instance = new W();
        if (place) place->Restore(instance);
    }
    UIConv_ShowWindow(instance);
    return instance;
}

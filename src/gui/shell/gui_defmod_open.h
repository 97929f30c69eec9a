// Opening a definition dialog of which at most one define and one modify dialog are open
// (gui_DefModBoxInstPair_c).
#pragma once

#include "gui_uiconv_field.h"
#include "gui_zem_conven.h"
#include "mm.h"

// The open define dialog is shown again. A modify dialog reads its object first through
// read(&def), which reports a failure itself and returns false (nothing opens then); the open
// modify dialog then gives way to the new one. make(def) builds the dialog (def is null when
// defining); the definition's memory scope is released after it.
template <class Box, class Def, class Read, class Make>
Box* GUI_OpenDefModBox(gui_DefModBoxInstPair_c& pair, int defModType, Read read, Make make) {
    auto* open = static_cast<Box*>(pair.GetPointer(defModType));
    if (open && defModType == DefModType_Define) {
        UIConv_ShowWindow(open);
        return open;
    }
    Def* def = nullptr;
    if (defModType == DefModType_Modify) {
        if (!read(&def)) return nullptr;
        if (open) {
            pair.ClearPointer(defModType, open);
            open->Close();
        }
    }
    Box* box = make(def);
    if (def) rc_free(def);
    UIConv_ShowWindow(box);
    return box;
}

/*
 * Builds the agent error window around a dynamic list that wraps the item view found in its
 * layout. The constructor raises the open-window count and the destructor lowers it, so the count
 * follows the window's lifetime. AddLine appends one button per text line and Lines reads their
 * texts back in order. The OK event (20500) posts a close, and any other event goes to tk_Window.
 */
#include "gui_uiconv_zemerr.h"

#include "gui_uiconv_error.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_list.h"

#include <QAbstractItemView>

namespace {
const char* const kList = "FID_VTLIST_GUI_ZEM_ERROR_BOX";
enum { kEventOk = 20500 };
} // namespace

UIConv_ZEM_ERROR_DISPLAY_c::UIConv_ZEM_ERROR_DISPLAY_c() : tk_Window("BID_GUI_ZEM_ERROR_BOX") {
    UIConv_OpenWindowCountInc();
    auto* view = qobject_cast<QAbstractItemView*>(
        UIConv_GetCheckedField<QAbstractItemView>(this, kList, "UIConv_dynVtList_c", __FILE__, __LINE__));
    list_ = std::make_unique<UIConv_dynVtList_c>(view, this);
}

UIConv_ZEM_ERROR_DISPLAY_c::~UIConv_ZEM_ERROR_DISPLAY_c() {
    // The list, built with this window, is destroyed explicitly before the open-window count
    // drops.
    list_.reset();
    UIConv_OpenWindowCountDec();
}

int UIConv_ZEM_ERROR_DISPLAY_c::Event(const tk_Event& ev) {
    if (ev.code == kEventOk) {
        PostClose();
        return 0;
    }
    return tk_Window::Event(ev);
}

void UIConv_ZEM_ERROR_DISPLAY_c::AddLine(const QString& text) {
    list_->AddDynButton(std::make_unique<UIConv_dynVtList_Button_c>(text));
}

QStringList UIConv_ZEM_ERROR_DISPLAY_c::Lines() const {
    QStringList out;
    for (int i = 0; i < list_->Count(); ++i)
        out << list_->At(i)->Text();
    return out;
}

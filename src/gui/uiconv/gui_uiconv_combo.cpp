/*
 * Binds console-side selection helpers to toolkit widgets. UIConv_dynCombo_c is a tk_Combo over a
 * checked QComboBox field, with a rebuild protocol that keeps the user's choice across a refill.
 * UIConv_Radio_c drives a tk_RadioGroup over a container of radio buttons. StartRebuild must
 * precede the AddDynButton calls and EndRebuild follow them, because remembered_ is set and
 * cleared only by that pair.
 */
#include "gui_uiconv_combo.h"

#include "gui_uiconv_error.h"
#include "gui_uiconv_field.h"

#include <QComboBox>
#include <QWidget>

// The file name that UICONV_INTERNAL_ERROR reports in this file's internal errors.
static const char* const zem_unit = "gui_uiconv_combo";

UIConv_dynCombo_c::UIConv_dynCombo_c(tk_Window* window, const char* fieldName, const char* file,
                                     unsigned line)
    : tk_Combo(qobject_cast<QComboBox*>(
          UIConv_GetCheckedField<QComboBox>(window, fieldName, "UIConv_dynCombo_c", file, line))) {}

void UIConv_dynCombo_c::StartRebuild() {
    tk_ComboRow* sel = Selected();
    // Truncated to 256 characters. With nothing selected an empty text is kept, which EndRebuild
    // treats as no remembered choice.
    remembered_ = sel ? sel->Text().left(256) : QString();
    StartReplace();
}

UIConv_dynCombo_Button_c* UIConv_dynCombo_c::AddDynButton(std::unique_ptr<UIConv_dynCombo_Button_c> row,
                                                          const UIConv_dynCombo_Button_c* before) {
    return static_cast<UIConv_dynCombo_Button_c*>(Add(std::move(row), before));
}

UIConv_dynCombo_Button_c* UIConv_dynCombo_c::AddDynButton(UIConv_dynCombo_Button_c* row,
                                                          const UIConv_dynCombo_Button_c* before) {
    // The combo takes ownership, so the row must be heap-allocated and owned by nothing else.
    return AddDynButton(std::unique_ptr<UIConv_dynCombo_Button_c>(row), before);
}

void UIConv_dynCombo_c::EndRebuild() {
    // The batch is ended before reselecting, so SelectText searches the finished list. For
    // example, if the remembered "node2" is gone and three rows remain, the first row is selected;
    // with zero rows the selection is cleared.
    EndBatch();
    if (remembered_.isEmpty() || !SelectText(remembered_)) {
        if (Count() > 0)
            Select(At(0));
        else
            ClearSelection();
    }
    // Cleared so that an EndRebuild without a matching StartRebuild cannot restore a stale choice.
    remembered_.clear();
}

bool UIConv_dynCombo_c::SubtractDynButton(UIConv_dynCombo_Button_c* row) {
    return Remove(row);
}

bool UIConv_dynCombo_c::SetSelectedButton(const QString& text) {
    return SelectText(text);
}

bool UIConv_dynCombo_c::SetSelectedButton(int value) {
    return SelectValue(value);
}

bool UIConv_dynCombo_c::SetSelectedButton(const UIConv_dynCombo_Button_c* row) {
    return Select(row);
}

UIConv_dynCombo_Button_c* UIConv_dynCombo_c::GetSelectedButton() const {
    return static_cast<UIConv_dynCombo_Button_c*>(Selected());
}

qint64 UIConv_dynCombo_c::GetSelectedButtonID() const {
    const tk_ComboRow* r = Selected();
    // A row whose value is itself -1 is indistinguishable from no selection.
    return r ? r->Value() : -1;
}

// ---------------------------------------------------------------------------------------------

UIConv_Radio_c::UIConv_Radio_c(tk_Window* window, const char* fieldName, const char* file, unsigned line) {
    Init(qobject_cast<QWidget*>(
        UIConv_GetCheckedField<QWidget>(window, fieldName, "UIConv_Radio_c", file, line)));
}

UIConv_Radio_c::UIConv_Radio_c(QWidget* container) {
    Init(container);
}

void UIConv_Radio_c::Init(QWidget* container) {
    container_ = container;
    // group_ is created even for a null container (a missing field), so the select and get methods
    // always have a group to call.
    group_ = std::make_unique<tk_RadioGroup>(container);
}

bool UIConv_Radio_c::SetSelectedButton(int value) {
    // Only traced; the selection goes ahead as usual.
    if (container_ && container_->property("autoSelect").toBool()) UIConv_Trace("Radio AUTO_SELECT is set\n");
    if (!group_->Select(value)) {
        UICONV_INTERNAL_ERROR("ERROR: UIConv_Radio_c::SetSelectedButton: No match for button_id found");
        return false;
    }
    return true;
}

int UIConv_Radio_c::GetSelectedButton() const {
    const std::optional<int> v = group_->Selected();
    // With no button selected, UICONV_RADIO_NONE_SELECTED (10003) is returned.
    return v ? *v : UICONV_RADIO_NONE_SELECTED;
}

// Drop-down lists whose rows carry a value, with the same rebuild protocol as the vertical lists,
// and radio groups whose buttons carry numeric values.
#pragma once

#include <QComboBox> // tk_widgets.h needs the complete type
#include "tk_widgets.h"

#include <memory>

class tk_Window;

class UIConv_dynCombo_Button_c : public tk_ComboRow {
public:
    explicit UIConv_dynCombo_Button_c(const QString& text, qint64 value = 0) : tk_ComboRow(text, value) {}
};

class UIConv_dynCombo_c : public tk_Combo {
public:
    explicit UIConv_dynCombo_c(QComboBox* box) : tk_Combo(box) {}
    // Finds the field (a QComboBox); a missing or wrong field gives a combo without a box.
    UIConv_dynCombo_c(tk_Window* window, const char* fieldName, const char* file = __builtin_FILE(),
                      unsigned line = __builtin_LINE());

    // StartRebuild remembers the selected text and empties the combo; EndRebuild reselects that
    // text, or the first row when there is none or it is gone.
    void StartRebuild();
    UIConv_dynCombo_Button_c* AddDynButton(std::unique_ptr<UIConv_dynCombo_Button_c> row,
                                           const UIConv_dynCombo_Button_c* before = nullptr);
    UIConv_dynCombo_Button_c* AddDynButton(UIConv_dynCombo_Button_c* row,
                                           const UIConv_dynCombo_Button_c* before = nullptr);
    void EndRebuild();
    bool SubtractDynButton(UIConv_dynCombo_Button_c* row); // removes and deletes

    bool SetSelectedButton(const QString& text);
    bool SetSelectedButton(int value);
    bool SetSelectedButton(const UIConv_dynCombo_Button_c* row);
    UIConv_dynCombo_Button_c* GetSelectedButton() const;
    // The selected row's value; -1 when nothing is selected.
    qint64 GetSelectedButtonID() const;

private:
    QString remembered_;
};

// Value that GetSelectedButton returns when no button is selected (windows take it as their
// default filter).
inline constexpr int UICONV_RADIO_NONE_SELECTED = 10003;

class UIConv_Radio_c {
public:
    // Finds the group (a container widget of radio buttons whose "value" or "eventCode" property
    // is the button's value).
    UIConv_Radio_c(tk_Window* window, const char* fieldName, const char* file = __builtin_FILE(),
                   unsigned line = __builtin_LINE());
    explicit UIConv_Radio_c(QWidget* container);

    // Selects the button with that value and deselects the others; no match is an internal error
    // ("ERROR: UIConv_Radio_c::SetSelectedButton: No match for button_id found").
    bool SetSelectedButton(int value);
    int GetSelectedButton() const;
    QWidget* Field() const { return container_; }

private:
    void Init(QWidget* container);
    QPointer<QWidget> container_;
    std::unique_ptr<tk_RadioGroup> group_;
};

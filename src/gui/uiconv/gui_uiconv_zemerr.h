// The agent error window: a list of the lines that describe one failed agent request. OK (20500)
// closes it; it counts itself among the open windows.
#pragma once

#include "tk_window.h"

#include <QStringList>

#include <memory>

class UIConv_dynVtList_c;

class UIConv_ZEM_ERROR_DISPLAY_c : public tk_Window {
public:
    UIConv_ZEM_ERROR_DISPLAY_c();
    ~UIConv_ZEM_ERROR_DISPLAY_c() override;
    int Event(const tk_Event& ev) override;

    void AddLine(const QString& text);
    QStringList Lines() const;

private:
    std::unique_ptr<UIConv_dynVtList_c> list_;
};

// The tips window: shows one frame of the tips text file. A frame starts with a line
// "FRAME <frameID>" and ends with a line "END_FRAME"; lines outside frames are ignored.
#pragma once

#include "tk_window.h"

#include <QString>

class UIConv_TipsBox_c : public tk_Window {
public:
    // Shows the frame in the one tips window (created on first use, else brought forward). Errors
    // go to a modal box titled "Management Console Error" and give null.
    static UIConv_TipsBox_c* OpenBox(const QString& tipsFile, const QString& frameID);
    static bool BoxIsOpen();
    static UIConv_TipsBox_c* Box();

    // The frame's text; on failure the error message (and false).
    static bool ReadFrame(const QString& tipsFile, const QString& frameID, QString* text);

    QString Text() const;
    void CopySelectedText();

private:
    UIConv_TipsBox_c();
};

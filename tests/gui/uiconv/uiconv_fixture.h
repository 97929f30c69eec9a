// One QApplication with the built resource bundle for the whole test program, and a view of what
// the internal error reporting wrote ("zr_error.log" in the working directory, the trace output).
#pragma once

#include "uiconv_test_app.h"
#include "gui_uiconv_error.h"
#include "tk_resources.h"
#include "tk_window.h"
#include "tk_wm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>


class UiconvTest : public ::testing::Test {
protected:
    void SetUp() override {
        UiconvTestApp();
        std::remove("zr_error.log");
        TraceText().clear();
        UIConv_SetTraceWriter([](const char* t) { TraceText() += t; });
    }
    void TearDown() override {
        // Internal error windows opened by the test close like the operator's OK would.
        for (tk_Window* w : std::vector<tk_Window*>(wm.Windows()))
            if (w->ResourceName() == "BID_GUI_INTERNAL_ERROR_BOX") w->Close();
        Pump();
        UIConv_SetTraceWriter(nullptr);
    }
    // The error log's text after its timestamp line; empty when nothing was reported.
    static std::string LoggedError() {
        QFile f("zr_error.log");
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QString all = QString::fromUtf8(f.readAll());
        const int nl = all.indexOf('\n');
        return nl < 0 ? std::string() : all.mid(nl + 1).toStdString();
    }
    tk_WindowManager wm;
};

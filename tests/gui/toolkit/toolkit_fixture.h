// One QApplication for the whole test program and the built resource bundle opened once.
#pragma once

#include "tk_resources.h"
#include "tk_window.h"
#include "tk_wm.h"

#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

// Creates the QApplication once on first call and opens the test bundle then, stopping the program
// if it fails; argc and argv are static because QApplication keeps references to them.
inline QApplication* TestApp() {
    static int argc = 1;
    static char name[] = "test_toolkit";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Falls back to the offscreen platform only when neither a platform nor a display is set.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        QString error;
        if (!tk_OpenResourceFile(ZR_TEST_BUNDLE, &error)) qFatal("bundle: %s", qPrintable(error));
        return a;
    }();
    return app;
}

// Delivers every posted event, deferred deletions included.
inline void Pump() {
    // Several rounds, so events posted while earlier ones are delivered also arrive.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A window that records the logical events it receives.
class RecordingWindow : public tk_Window {
public:
    using tk_Window::tk_Window;
    std::vector<tk_Event> got;
    // Keeps a copy before the base window handles it, and returns the base's result.
    int Event(const tk_Event& ev) override {
        got.push_back(ev);
        return tk_Window::Event(ev);
    }
    std::vector<int> Codes() const {
        std::vector<int> c;
        for (const auto& e : got)
            c.push_back(e.code);
        return c;
    }
};

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override { TestApp(); }
    // Pumping here runs the deferred deletions a test leaves before the next test starts.
    void TearDown() override { Pump(); }
    tk_WindowManager wm;
};

// The one QApplication of a test program that uses the UI conventions: offscreen unless a platform
// is set, the built resource bundle registered, the error hooks installed. Also an event pump and
// the text the trace writer received.
#pragma once

#include "gui_uiconv_error.h"
#include "tk_resources.h"

#include <QApplication>
#include <QCoreApplication>

#include <string>

inline QApplication* UiconvTestApp() {
    static int argc = 1;
    static char name[] = "zrconsole_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        QString error;
        if (!tk_OpenResourceFile(ZR_TEST_BUNDLE, &error)) qFatal("bundle: %s", qPrintable(error));
        UIConv_InstallErrorHooks();
        return a;
    }();
    return app;
}

// Delivers posted events and deferred deletions, a few rounds deep.
inline void Pump() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Everything the trace writer received since the last reset.
inline std::string& TraceText() {
    static std::string text;
    return text;
}

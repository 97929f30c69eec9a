// Shared pieces of the console's GUI tests: the application (offscreen), the resource bundle, a
// window manager, scripted answers to modal windows, clicks on fields, and waiting with the event
// loop running.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>

#include <functional>
#include <memory>

#include "gui_mainloop.h"
#include "gui_startup.h"
#include "tk_resources.h"
#include "tk_services.h"
#include "tk_window.h"

#ifndef ZR_TEST_BUNDLE
#error ZR_TEST_BUNDLE must name the built resource bundle
#endif

namespace consoletest {

// A list of lists for a scenario, e.g. lists({{"PROCESS", "web", "httpd"}}). Written out because
// compilers disagree on QJsonArray{QJsonArray{...}} with one element: clang takes it for a copy of
// the inner list, g++ for a list holding it.
inline QJsonArray lists(std::initializer_list<QJsonArray> items) {
    QJsonArray a;
    for (const QJsonArray& i : items)
        a.append(i);
    return a;
}

inline QApplication* app() {
    static int argc = 1;
    static char name[] = "console_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = qobject_cast<QApplication*>(QCoreApplication::instance())
                                 ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                 : new QApplication(argc, argv);
    return a;
}

// Runs the event loop until pred holds or ms have passed.
inline bool waitFor(const std::function<bool()>& pred, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (pred()) return true;
        QThread::msleep(5);
    }
    return pred();
}

// Delivers the queued logical events.
inline void deliver() {
    for (int i = 0; i < 3; i++)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Activates a button, check box or action of the window as the user would.
inline void click(tk_Window* w, const char* field) {
    QObject* o = w->FindField(QString::fromLatin1(field));
    ASSERT_NE(o, nullptr) << field;
    if (auto* b = qobject_cast<QAbstractButton*>(o))
        b->click();
    else if (auto* a = qobject_cast<QAction*>(o))
        a->trigger();
    else
        FAIL() << field << " is not clickable";
    deliver();
}

struct DevoScope {
    int saved = gui_devo_flag;
    DevoScope() { gui_devo_flag = 1; }
    ~DevoScope() { gui_devo_flag = saved; }
};

// The bundle is open, a window manager exists and modal windows are answered from a script.
class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        GUI_ResetStartupSettings();
        ASSERT_TRUE(tk_OpenResourceFile(QStringLiteral(ZR_TEST_BUNDLE)));
        wm_ = std::make_unique<gui_customWindowManager>();
        previous_ = tk_SetResponder(&answers);
    }
    void TearDown() override {
        tk_SetResponder(previous_);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        wm_.reset();
        tk_CloseResourceFiles();
    }

    tk_ScriptedResponder answers;
    std::unique_ptr<gui_customWindowManager> wm_;

private:
    tk_Responder* previous_ = nullptr;
};

} // namespace consoletest

// Shared pieces of the console's GUI tests: the application (offscreen), the resource bundle, a
// window manager, scripted answers to modal windows, clicks on fields, and waiting with the event
// loop running.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <functional>
#include <memory>

#include "gui_app.h"
#include "gui_connect.h"
#include "gui_mainloop.h"
#include "gui_startup.h"
#include "tk_resources.h"
#include "tk_services.h"
#include "tk_window.h"
#include "tk_wm.h"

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

// Before a console starts on a simulator's directory: a clean start-up and connection state, no
// splash delay, dir as the agent and console directory with the resource bundle in it, and modal
// windows answered by answers. Returns the responder that answered before.
inline tk_Responder* prepareConsoleStart(const QString& dir, tk_ScriptedResponder* answers) {
    for (const char* v : {"ZR_DIR", "ZR_DOMAIN", "ZR_CONSOLE_DIR"})
        unsetenv(v);
    GUI_ResetStartupSettings();
    GUI_ResetConnectState();
    gui_splash_hold_ms = 0;
    tk_Responder* previous = tk_SetResponder(answers);
    setenv("ZR_DIR", (dir + "/").toLocal8Bit().constData(), 1);
    setenv("ZR_CONSOLE_DIR", (dir + "/").toLocal8Bit().constData(), 1);
    QFile::copy(QStringLiteral(ZR_TEST_BUNDLE), dir + QStringLiteral("/zrconsole.znc"));
    return previous;
}

// Closes every window the window manager holds but those kept (a session's main window and event
// log, which the shell deletes when it shuts down), and lets the deletions happen.
inline void closeWindowsBut(std::initializer_list<const tk_Window*> keep) {
    if (auto* wm = tk_WindowManager::Instance()) {
        std::vector<tk_Window*> open = wm->Windows();
        for (tk_Window* w : open)
            if (std::find(keep.begin(), keep.end(), w) == keep.end()) w->Close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

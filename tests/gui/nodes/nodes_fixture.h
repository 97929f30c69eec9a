// A console started against zrsimd on a scenario of the test's own (three nodes by default), with
// scripted answers to modal windows.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QShortcut>
#include <QKeyEvent>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdlib>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "gui_connect.h"
#include "gui_rgConsole.h"
#include "gui_startup.h"
#include "gui_uiconv_find.h"
#include "rc_env.h"
#include "sim_harness.h"
#include "tk_services.h"

namespace nodestest {

using consoletest::deliver;
using consoletest::waitFor;

inline QJsonObject obj(std::initializer_list<std::pair<const char*, QJsonValue>> f) {
    QJsonObject o;
    for (const auto& [k, v] : f)
        o.insert(QLatin1String(k), v);
    return o;
}

inline QJsonObject node(const char* name, int index, int type, int state) {
    return obj({{"name", name},
                {"index", index},
                {"type", type},
                {"state", state},
                {"os", "Linux"},
                {"osVersion", "6.1"},
                {"arch", "x86_64"},
                {"mem", 4096},
                {"vmem", -1},
                {"addrs", QJsonArray{QStringLiteral("10.0.0.%1").arg(index)}}});
}

// n1, n2 primaries, n3 secondary, all running; a rule "web" with one variable; two aliases.
inline QJsonObject baseScenario() {
    QJsonObject s;
    s.insert("domain", "ntest");
    s.insert("nodes", QJsonArray{node("n1", 1, 0, 2), node("n2", 2, 0, 2), node("n3", 3, 1, 2)});
    s.insert(
        "users",
        QJsonArray{obj({{"name", QString::fromLocal8Bit(rc_GetUserName())}, {"node", "*"}, {"rights", 15}})});
    s.insert("rules",
             QJsonArray{
                 obj({{"name", "web"}, {"type", 1}, {"folder", "main"}, {"flags", 0}, {"text", "# web\n"}})});
    QJsonArray entries;
    entries.append(QJsonArray{"zr_Trace", "off"});
    entries.append(QJsonArray{"zr_RetryTime", "5"});
    s.insert("attrs", QJsonArray{obj({{"okind", 3}, {"id", "web"}, {"entries", entries}})});
    s.insert("aliases", QJsonArray{obj({{"name", "dbhost"}, {"state", 4}}),
                                   obj({{"name", "webhost"}, {"state", 2}, {"node", "n1"}})});
    return s;
}

class Console : public ::testing::Test {
protected:
    void SetUp() override { consoletest::app(); }
    void TearDown() override {
        GUI_ShutDown();
        tk_SetResponder(previous_);
        sim.stop();
    }

    void startConsole(const QJsonObject& scenario = baseScenario()) {
        sim.start(scenario);
        previous_ = consoletest::prepareConsoleStart(sim.dir(), &answers);
        args_ = {"zrconsole",
                 "-domain",
                 scenario.value("domain").toString().toStdString(),
                 "-connect",
                 "n1:127.0.0.1,n2:127.0.0.2,n3:127.0.0.3",
                 "-port",
                 std::to_string(sim.port()),
                 "-timeout",
                 "2000"};
        std::vector<char*> argv;
        for (auto& a : args_)
            argv.push_back(a.data());
        int status = -1;
        ASSERT_TRUE(GUI_StartUp(int(argv.size()), argv.data(), &status))
            << (answers.asked.empty() ? std::string("no message") : answers.asked.back().text.toStdString());
        ASSERT_NE(mainConsoleP, nullptr);
        // The main window's group list is in (its rows are made from the event loop).
        ASSERT_TRUE(consoletest::waitFor([] { return !mainConsoleP->Filling(); }));
    }

    // Sets a text field of a window.
    static void type(tk_Window* w, const char* field, const QString& text) {
        QObject* f = w->FindField(QString::fromLatin1(field));
        ASSERT_NE(f, nullptr) << field;
        tk_SetText(f, text);
    }
    static void command(tk_Window* w, int code) {
        w->Post(code);
        deliver();
    }
    static std::vector<std::string> rows(const UIConv_dynVtList_c* list) {
        std::vector<std::string> v;
        for (int i = 0; list && i < list->Count(); i++)
            v.push_back(list->At(i)->Text().toStdString());
        return v;
    }
    static void selectKey(UIConv_dynVtList_c* list, const char* key) {
        auto* row = list->FindButtonByKey(QString::fromLatin1(key));
        ASSERT_NE(row, nullptr) << key;
        list->SetSelectedButton(row, true);
    }
    // The first column of each row the list's view shows, in order (a find leaves the rows out
    // that do not match).
    static std::vector<std::string> shown(tk_VtList* list) {
        std::vector<std::string> v;
        list->SyncView();
        for (int i = 0; i < list->rowCount(); i++) {
            const QString text = list->data(list->index(i), Qt::DisplayRole).toString();
            v.push_back(text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toStdString());
        }
        return v;
    }
    // Ctrl+F in the window (offscreen windows are not active: the window's shortcut is fired).
    static void pressFind(tk_Window* w) {
        QShortcut* found = nullptr;
        for (QShortcut* s : w->Root()->findChildren<QShortcut*>())
            if (s->key() == QKeySequence(QKeySequence::Find)) found = s;
        ASSERT_NE(found, nullptr);
        emit found->activated();
        deliver();
    }
    // A key pressed in a widget (text: what it types).
    static void key(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = {}) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(w, &release);
    }
    // Replaces what the window's find field holds by text, typed key by key.
    static void find(UIConv_ListFind* f, const QString& text) {
        ASSERT_NE(f->Field(), nullptr);
        f->Field()->clear();
        for (QChar ch : text)
            key(f->Field(), ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - 'A') : 0, QString(ch));
        deliver();
    }
    // The attributes of an object as the simulator keeps them (from its dump).
    std::vector<std::string> simAttrs(int okind, const char* id) {
        std::vector<std::string> v;
        const std::string dump = sim.ctl(QStringLiteral("dump"));
        QJsonObject all = QJsonDocument::fromJson(QByteArray::fromStdString(dump)).object();
        for (const QJsonValue& a : all.value("attrs").toArray()) {
            QJsonObject o = a.toObject();
            if (o.value("okind").toInt() != okind || o.value("id").toString() != QLatin1String(id)) continue;
            for (const QJsonValue& e : o.value("entries").toArray())
                v.push_back((e.toArray()[0].toString() + "=" + e.toArray()[1].toString()).toStdString());
        }
        return v;
    }

    simtest::SimProcess sim;
    tk_ScriptedResponder answers;

private:
    std::vector<std::string> args_;
    tk_Responder* previous_ = nullptr;
};

} // namespace nodestest

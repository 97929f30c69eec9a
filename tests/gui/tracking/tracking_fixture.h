// A console started against zrsimd on a small domain with a known downtime history, for the
// availability tracking and security manager windows. Times are UTC.
#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "../../support/downtime_event.h"
#include "console_fixture.h"
#include "gui_connect.h"
#include "gui_rgConsole.h"
#include "gui_startup.h"
#include "gui_uiconv_rows.h"
#include "rc_env.h"
#include "sim_harness.h"

namespace trackingtest {

using consoletest::deliver;
using consoletest::waitFor;

// Days of January 2025, 00:00 UTC.
constexpr int64_t kJan(int day) {
    return 1735689600 + int64_t(day - 1) * 86400;
}

inline QJsonObject obj(std::initializer_list<std::pair<const char*, QJsonValue>> f) {
    QJsonObject o;
    for (const auto& [k, v] : f)
        o.insert(QLatin1String(k), v);
    return o;
}

// A stored downtime event (see downtime_event.h).
inline QJsonArray stored(int type, int64_t start, int64_t end, int cause, const char* node,
                         const char* group) {
    return zr::test::storedDowntimeEvent(type, start, end, cause, node, group);
}

// "web": a node failure (600 s, HW Failure), a shutdown (3600 s, Software Upgrade), a resource
// failure (90 s) and a relocation (59 s) in January 2025, each followed by its on-line marker;
// "app": one node failure still in progress; "db": no tracking data; "api": on-line since 30 days
// ago (its marker), then a resource failure of 60 s an hour ago. The console's user has the given
// rights; "alice" reads only.
inline QJsonObject scenario(int32_t rights) {
    auto group = [](const char* name, const char* node) {
        return obj({{"name", name},
                    {"type", 2},
                    {"folder", "Availability Rules"},
                    {"flags", 1},
                    {"state", 2},
                    {"node", node},
                    {"monitoring", 1},
                    {"plan", obj({{"nodes", QJsonArray{"n1", "n2"}}, {"startup", QJsonArray{}}})}});
    };
    QJsonArray web;
    const struct {
        int type;
        int64_t start, len;
        int cause;
        const char* node;
    } evs[] = {{8, kJan(2), 600, 3, "n1"},
               {3, kJan(5), 3600, 6, ""},
               {2, kJan(10), 90, 0, "n2"},
               {4, kJan(20), 59, 0, "n2"}};
    for (const auto& e : evs) {
        web.append(stored(e.type, e.start, e.start + e.len, e.cause, e.node, "web"));
        web.append(stored(1, e.start + e.len, e.start + e.len, 0, e.node, "web"));
    }
    QJsonObject s;
    s.insert("domain", "ttest");
    s.insert("nodes",
             QJsonArray{obj({{"name", "n1"}, {"index", 1}, {"type", 0}, {"state", 2}, {"os", "Linux"}}),
                        obj({{"name", "n2"}, {"index", 2}, {"type", 0}, {"state", 2}, {"os", "Linux"}})});
    s.insert(
        "users",
        QJsonArray{obj({{"name", QString::fromLocal8Bit(rc_GetUserName())},
                        {"node", "*"},
                        {"desc", "Console tests"},
                        {"rights", rights}}),
                   obj({{"name", "alice"}, {"node", "*"}, {"desc", "Read-only operator"}, {"rights", 1}})});
    s.insert("rules",
             QJsonArray{group("web", "n1"), group("app", "n1"), group("db", "n2"), group("api", "n2")});
    const int64_t now = time(nullptr), apiOnline = now - 30 * 86400;
    s.insert("downtime",
             QJsonArray{obj({{"group", "web"}, {"start", qint64(kJan(1))}, {"events", web}}),
                        obj({{"group", "app"},
                             {"start", qint64(kJan(1))},
                             {"events", QJsonArray{stored(8, kJan(25), 0, 3, "n1", "app")}}}),
                        obj({{"group", "api"},
                             {"start", qint64(apiOnline)},
                             {"events", QJsonArray{stored(1, apiOnline, apiOnline, 0, "n2", "api"),
                                                   stored(2, now - 3600, now - 3540, 0, "n2", "api"),
                                                   stored(1, now - 3540, now - 3540, 0, "n2", "api")}}})});
    return s;
}

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        consoletest::app();
        const char* tz = getenv("TZ");
        hadTz_ = tz != nullptr;
        if (tz) savedTz_ = tz;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        GUI_ShutDown();
        tk_SetResponder(previous_);
        sim.stop();
        if (hadTz_)
            setenv("TZ", savedTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    void startConsole(int32_t rights = 15) {
        sim.start(scenario(rights));
        previous_ = consoletest::prepareConsoleStart(sim.dir(), &answers);
        args_ = {"zrconsole",
                 "-domain",
                 "ttest",
                 "-connect",
                 "n1:127.0.0.1,n2:127.0.0.2",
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
        ASSERT_TRUE(consoletest::waitFor([] { return !mainConsoleP || !mainConsoleP->Filling(); }));
    }

    // Runs a command of the main window with the group selected.
    void mainCommand(int code, const char* group = nullptr) {
        if (group) {
            auto* row = mainConsoleP->GroupList()->FindButtonByKey(QString::fromLatin1(group));
            ASSERT_NE(row, nullptr) << group;
            mainConsoleP->GroupList()->SetSelectedButton(row, true);
        }
        mainConsoleP->Post(code);
        deliver();
    }

    // The last question asked, as "title: text".
    std::string lastAsked() const {
        return answers.asked.empty()
                   ? "<nothing asked>"
                   : (answers.asked.back().title + QStringLiteral(": ") + answers.asked.back().text)
                         .toStdString();
    }

    simtest::SimProcess sim;
    tk_ScriptedResponder answers;

private:
    std::vector<std::string> args_;
    tk_Responder* previous_ = nullptr;
    std::string savedTz_;
    bool hadTz_ = false;
};

} // namespace trackingtest

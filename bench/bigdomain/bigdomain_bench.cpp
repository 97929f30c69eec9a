// The whole console on a large domain, in this process (offscreen unless QT_QPA_PLATFORM says
// otherwise; under Xvfb: xvfb-run -a env QT_QPA_PLATFORM=xcb bench_bigdomain), against zrsimd playing
// a generated domain of 128 nodes and N groups with one process and one address each. For each
// group count it starts the console and measures, from the start of each step until the console
// and the simulator are idle again, the console's CPU time, the bytes it read from the agent and
// the longest stall of its main thread (the lateness of a 5 ms timer in its event loop), and the
// simulator's CPU meanwhile (a stall with little CPU on either side is a wait):
//   open       every window the main window's menus open, one at a time (the menu command itself,
//              with the group rg00001 selected; questions are answered by the scripted question
//              service), closed again after each
//   filter     a storm of group state changes with the main window listing every group, the change
//              to "On-line Groups", the same storm with that filter (groups leave and enter it),
//              three times each, alternated (the CPU of each is the median of its three runs),
//              and the other filter changes (radio buttons, the node chooser, and the find field
//              where the main window has one)
//   burst      1000 events in 0.2 s with the event log open
//   failover   two nodes fail and then recover with the event log open
//   reconnect  every menu window open, the simulator drops the connection, until the console is
//              connected again and idle
// Goals: no stall over 100 ms; a burst at most 0.1 s of CPU and no stall over 50 ms; the filtered
// storm at most 1.2 times the CPU of the unfiltered one. Rows over a goal are marked, and the exit
// status is 1 when there is one.
//
//   bench_bigdomain [--groups 10000,50000] [--only open,filter,burst,failover,reconnect]
//                   [--storm-rate N] [--storm-seconds T]
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench_console.h"
#include "em_records.h"
#include "gui_connect.h"
#include "gui_eventLogConsole.h"
#include "gui_rgConsole.h"
#include "tk_widgets.h"
#include "tk_window.h"
#include "tk_wm.h"

namespace {

using namespace zr_bench;

// Menu commands that do not open a window (or end the program or change the domain).
const std::set<int> kNotWindows = {
    10000, // Exit
    20016, // Hide Event Log
    20020, // Refresh
    20037, // Reset Window Places
    26002, // Delete Resource Group
    26003, // Bring On-line
    26004, // Take Off-line
    26005, // Monitor
    26006, // Stop Monitoring
};

constexpr double kStallGoalMs = 100;
constexpr double kBurstStallGoalMs = 50;
constexpr double kBurstCpuGoal = 0.1;
constexpr double kFilteredStormRatio = 1.2;

struct Row {
    std::string what;
    int groups = 0;
    double cpu = 0;
    double mb = 0;
    double stallMs = 0;
    double simCpu = 0;
    std::string over; // the goals missed, empty when none
    std::string note;
};

std::vector<Row> g_rows;

void printHeader() {
    printf("%-50s %7s %8s %8s %10s %8s  %s\n", "what", "groups", "CPU s", "MB read", "stall ms", "sim CPU",
           "over goal");
    fflush(stdout);
}

void printRow(const Row& r) {
    printf("%-50s %7d %8.3f %8.2f %10.1f %8.3f  %s%s%s\n", r.what.c_str(), r.groups, r.cpu, r.mb, r.stallMs,
           r.simCpu, r.over.empty() ? "" : ("** " + r.over).c_str(),
           r.over.empty() || r.note.empty() ? "" : "; ", r.note.c_str());
    fflush(stdout);
}

void addOver(Row& r, const std::string& what) {
    r.over += (r.over.empty() ? "" : ", ") + what;
}

Row record(const std::string& what, int groups, const Measure& m, bool stallGoal = true,
           double stallGoalMs = kStallGoalMs) {
    Row r;
    r.what = what;
    r.groups = groups;
    r.cpu = m.Cpu();
    r.mb = m.MegabytesRead();
    r.stallMs = m.StallMs();
    r.simCpu = m.SimCpu();
    if (stallGoal && r.stallMs > stallGoalMs) {
        std::ostringstream o;
        o << "stall > " << stallGoalMs << " ms";
        addOver(r, o.str());
    }
    return r;
}

void report(Row r, const std::string& note = {}) {
    if (!note.empty()) r.note = note;
    printRow(r);
    g_rows.push_back(std::move(r));
}

std::string plain(QString text) {
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1String("..."))) text.chop(3);
    return text.toStdString();
}

// The menu commands of the main window that open windows, in menu order.
std::vector<QPointer<QAction>> windowCommands() {
    std::vector<QPointer<QAction>> out;
    auto* bar = mainConsoleP->Root()->findChild<QMenuBar*>();
    if (!bar) return out;
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (!menu) continue;
        for (QAction* a : menu->actions()) {
            if (a->menu() || a->isSeparator()) continue; // Change Domain's list
            const QVariant code = a->property("eventCode");
            if (!code.isValid() || kNotWindows.count(code.toInt()) || !a->isEnabled()) continue;
            out.push_back(a);
        }
    }
    return out;
}

std::vector<tk_Window*> shownWindows() {
    return tk_WindowManager::Instance()->Windows();
}

void selectGroup(SimDomain& d, const char* name) {
    UIConv_dynVtList_c* list = mainConsoleP->GroupList();
    auto* row = list->FindButtonByKey(QString::fromLatin1(name));
    if (!row) d.Fail(std::string("the main window does not list ") + name);
    list->SetSelectedButton(row, true);
}

// Closes the windows that are not in before (the event log is hidden: the console keeps it).
void closeNewWindows(const std::vector<tk_Window*>& before) {
    for (tk_Window* w : shownWindows()) {
        if (std::find(before.begin(), before.end(), w) != before.end() || w == mainConsoleP) continue;
        if (w == gui_event_log_windowP)
            w->Hide();
        else
            w->Close();
    }
}

// Runs one menu command; returns the windows it opened (once the console and simulator are idle).
std::vector<tk_Window*> runCommand(SimDomain& d, QAction* a) {
    const std::vector<tk_Window*> before = shownWindows();
    selectGroup(d, "rg00001");
    a->trigger();
    // The command is posted: the window appears once the event loop delivers it.
    RunUntil([&] { return shownWindows().size() > before.size(); }, 5000);
    d.WaitIdle(500, 300000);
    std::vector<tk_Window*> opened;
    for (tk_Window* w : shownWindows())
        if (std::find(before.begin(), before.end(), w) == before.end()) opened.push_back(w);
    return opened;
}

void openWindows(SimDomain& d, StallProbe& probe, ConsoleApp& app) {
    for (const QPointer<QAction>& a : windowCommands()) {
        if (!a) continue;
        const std::string name = plain(a->text());
        const std::vector<tk_Window*> before = shownWindows();
        const size_t asked = app.Answers().asked.size();
        d.WaitIdle(300, 60000);
        Measure m(probe, &d);
        m.Start();
        const std::vector<tk_Window*> opened = runCommand(d, a);
        m.Stop();
        std::string note;
        if (opened.empty())
            note = "no window; the main window says: " + mainConsoleP->ErrorLine()->Text().toStdString();
        for (size_t i = asked; i < app.Answers().asked.size(); i++)
            note += (note.empty() ? "asked: " : "; asked: ") +
                    app.Answers().asked[i].text.left(60).simplified().toStdString();
        report(record("open " + name, d.Groups(), m), note);
        closeNewWindows(before);
        d.WaitIdle(300, 60000);
    }
}

// A storm of rate changes per second for seconds s, measured until everything is handled.
Row storm(SimDomain& d, StallProbe& probe, const std::string& what, int rate, int seconds) {
    d.WaitIdle(300, 60000);
    Measure m(probe, &d);
    m.Start();
    d.CtlOk("storm " + std::to_string(rate) + " " + std::to_string(seconds));
    RunFor(seconds * 1000);
    RunUntil([&] { return d.Ctl("status").find("storm=0") != std::string::npos; }, 60000);
    d.WaitIdle(300, 60000);
    m.Stop();
    return record(what, d.Groups(), m);
}

QAbstractButton* radio(SimDomain& d, const char* name) {
    auto* b = qobject_cast<QAbstractButton*>(mainConsoleP->FindField(QString::fromLatin1(name)));
    if (!b) d.Fail(std::string("the main window has no ") + name);
    return b;
}

// One filter change as the operator makes it, measured until the list is rebuilt and idle.
void filterChange(SimDomain& d, StallProbe& probe, const std::string& what,
                  const std::function<void()>& change) {
    d.WaitIdle(300, 60000);
    Measure m(probe, &d);
    m.Start();
    change();
    d.WaitIdle(300, 60000);
    m.Stop();
    report(record(what, d.Groups(), m));
}

void filters(SimDomain& d, StallProbe& probe, int rate, int seconds) {
    const std::string storming = "storm " + std::to_string(rate) + "/s " + std::to_string(seconds) + " s, ";
    // A storm's CPU varies by a quarter from one run to the next on a shared machine: the two are
    // compared by the medians of alternated runs.
    constexpr int kPairs = 3;
    std::vector<Row> all, online;
    for (int pair = 0; pair < kPairs; ++pair) {
        if (pair > 0) {
            radio(d, "RADIO_ALL_RG")->click();
            d.WaitIdle(300, 60000);
        }
        all.push_back(storm(d, probe, storming + "All Groups", rate, seconds));
        if (pair == 0)
            filterChange(d, probe, "filter All Groups -> On-line Groups",
                         [&] { radio(d, "RADIO_ONLINE_RG")->click(); });
        else
            radio(d, "RADIO_ONLINE_RG")->click();
        online.push_back(storm(d, probe, storming + "On-line Groups", rate, seconds));
    }
    // The run of median CPU, with the longest stall of them all.
    auto median = [](std::vector<Row> rows) {
        const Row worst = *std::max_element(rows.begin(), rows.end(),
                                            [](const Row& a, const Row& b) { return a.stallMs < b.stallMs; });
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.cpu < b.cpu; });
        Row r = rows[rows.size() / 2];
        r.stallMs = worst.stallMs;
        r.over = worst.over;
        return r;
    };
    const Row allMedian = median(all);
    Row onlineMedian = median(online);
    const double ratio = onlineMedian.cpu / std::max(allMedian.cpu, 1e-6);
    char note[96];
    snprintf(note, sizeof note, "%.2f x All Groups (CPU: medians of %d alternated runs)", ratio, kPairs);
    if (ratio > kFilteredStormRatio) addOver(onlineMedian, "CPU > 1.2 x All Groups");
    report(allMedian, "CPU: median of 3 runs; stall: the longest");
    report(onlineMedian, note);
    filterChange(d, probe, "filter On-line -> Groups Not On-line",
                 [&] { radio(d, "RADIO_NOTONLINE_RG")->click(); });
    filterChange(d, probe, "filter Groups Not On-line -> All Groups",
                 [&] { radio(d, "RADIO_ALL_RG")->click(); });
    auto* combo =
        qobject_cast<QComboBox*>(mainConsoleP->FindField(QStringLiteral("FID_NODE_COMBO_RG_CONSOLE")));
    if (!combo) d.Fail("the main window has no node chooser");
    auto choose = [combo](int index) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };
    const int node = combo->findText(QStringLiteral("node002"));
    if (node < 0) d.Fail("the node chooser does not offer node002");
    filterChange(d, probe, "node chooser All Nodes -> node002", [&] { choose(node); });
    filterChange(d, probe, "node chooser node002 -> All Nodes", [&] { choose(0); });
    // The find field over the group list, where the main window has one: typed a key at a time.
    if (auto* find = mainConsoleP->Root()->findChild<tk_FindField*>()) {
        auto key = [find](int k, const QString& text) {
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
            QCoreApplication::sendEvent(find, &press);
            QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
            QCoreApplication::sendEvent(find, &release);
        };
        find->setFocus();
        filterChange(d, probe, "find \"rg0123\" typed a key at a time", [&] {
            for (QChar c : QStringLiteral("rg0123")) {
                key(c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.unicode() - 'a'), QString(c));
                RunFor(150); // a typist's pace
            }
        });
        filterChange(d, probe, "find cleared (Escape)", [&] { key(Qt::Key_Escape, QString()); });
    }
}

void burst(SimDomain& d, StallProbe& probe) {
    gui_event_log_windowP->Show();
    d.WaitIdle(500, 60000);
    const std::string last = "bigburst 1000\n";
    Measure m(probe, &d);
    m.Start();
    d.CtlOk("events 1000 200 bigburst");
    const bool done = RunUntil(
        [&] {
            const auto& b = gui_event_log_windowP->Buffer();
            return b.LineCount() > 0 && b.Line(0).Text().ends_with(last) &&
                   std::string_view(b.Text()).find(last) != std::string_view::npos;
        },
        60000);
    d.WaitIdle(300, 60000);
    m.Stop();
    Row r = record("burst of 1000 events in 0.2 s, log open", d.Groups(), m, true, kBurstStallGoalMs);
    if (r.cpu > kBurstCpuGoal) addOver(r, "CPU > 0.1 s");
    report(r, done ? "" : "not every event shown");
    gui_event_log_windowP->Hide();
}

void failover(SimDomain& d, StallProbe& probe) {
    gui_event_log_windowP->Show();
    d.WaitIdle(500, 60000);
    for (const char* action : {"fail", "recover"}) {
        Measure m(probe, &d);
        m.Start();
        for (const char* node : {"node002", "node003"})
            d.CtlOk(std::string(action) + " " + node);
        // State changes and events come over a few of the simulator's steps; idle for 1 s is done.
        d.WaitIdle(1000, 300000);
        m.Stop();
        report(record(std::string(action) + " node002 and node003, log open", d.Groups(), m));
    }
    gui_event_log_windowP->Hide();
}

void reconnect(SimDomain& d, StallProbe& probe) {
    const std::vector<tk_Window*> before = shownWindows();
    for (const QPointer<QAction>& a : windowCommands())
        if (a) runCommand(d, a);
    const size_t open = shownWindows().size();
    d.WaitIdle(500, 60000);
    auto& c = gui_domainConnection_c::Instance();
    Measure m(probe, &d);
    m.Start();
    d.CtlOk("drop");
    RunUntil([&] { return c.Disconnected() || c.Reconnecting(); }, 10000);
    const bool back = RunUntil([&] { return !c.Disconnected() && !c.Reconnecting(); }, 60000);
    // A console that keeps losing the connection again never idles: a minute is the limit.
    const bool idle = d.WaitIdle(1000, 60000) && !c.Disconnected() && !c.Reconnecting();
    m.Stop();
    Row r = record("reconnection, " + std::to_string(open) + " windows open", d.Groups(), m);
    if (!back || !idle) addOver(r, "not connected and idle within a minute");
    report(r);
    closeNewWindows(before);
    d.WaitIdle(300, 60000);
}

// Tracking data for the group the windows are opened with (a shut-down and a failure in the last
// two weeks), so that Availability Tracking opens its window: [type, start, end, value, cause, value,
// unplanned s, planned s, node, group].
QJsonObject trackedGroup() {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    auto event = [](int type, qint64 start, qint64 end, int cause, bool planned) {
        return QJsonArray{type,
                          start,
                          end,
                          0,
                          cause,
                          0,
                          planned ? 0 : end - start,
                          planned ? end - start : 0,
                          QStringLiteral("node002"),
                          QStringLiteral("rg00001")};
    };
    const qint64 shut = now - 10 * 86400, failed = now - 2 * 86400;
    const QJsonArray events{event(EM_AT_EVENT_GROUP_SHUTDOWN, shut, shut + 3600, 6, true),
                            event(EM_AT_EVENT_GROUP_ONLINE, shut + 3600, shut + 3600, 0, false),
                            event(EM_AT_EVENT_RESOURCE_FAILED, failed, failed + 300, 2, false),
                            event(EM_AT_EVENT_GROUP_ONLINE, failed + 300, failed + 300, 0, false)};
    return QJsonObject{{QStringLiteral("downtime"),
                        QJsonArray{QJsonObject{{QStringLiteral("group"), QStringLiteral("rg00001")},
                                               {QStringLiteral("start"), now - 90 * 86400},
                                               {QStringLiteral("events"), events}}}}};
}

std::vector<int> numbers(const std::string& list) {
    std::vector<int> out;
    std::stringstream s(list);
    for (std::string item; std::getline(s, item, ',');)
        if (int n = atoi(item.c_str()); n > 0) out.push_back(n);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    std::string only = "open,filter,burst,failover,reconnect";
    std::vector<int> groups = {10000, 50000};
    int rate = 5000, seconds = 5;
    for (int i = 1; i < argc; i += 2) {
        const std::string k = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (k == "--only" && v)
            only = v;
        else if (k == "--groups" && v)
            groups = numbers(v);
        else if (k == "--storm-rate" && v)
            rate = atoi(v);
        else if (k == "--storm-seconds" && v)
            seconds = atoi(v);
        else {
            fprintf(stderr, "usage: bench_bigdomain [--groups 10000,50000] "
                            "[--only open,filter,burst,failover,reconnect] [--storm-rate N] "
                            "[--storm-seconds T]\n");
            return 2;
        }
    }
    if (groups.empty() || rate <= 0 || seconds <= 0) {
        fprintf(stderr, "bench_bigdomain: groups, rate and seconds must be positive\n");
        return 2;
    }
    auto wanted = [&](const char* s) { return only.find(s) != std::string::npos; };
    ConsoleApp app;
    printHeader();
    for (int n : groups) {
        SimDomain d("bench_bigdomain", n, trackedGroup());
        StallProbe probe;
        Measure start(probe, &d);
        start.Start();
        if (!d.StartConsole()) d.Fail("the console did not start or settle");
        start.Stop();
        report(record("start-up to an idle main window (no goal)", n, start, false));
        if (wanted("open")) openWindows(d, probe, app);
        if (wanted("filter")) filters(d, probe, rate, seconds);
        if (wanted("burst")) burst(d, probe);
        if (wanted("failover")) failover(d, probe);
        if (wanted("reconnect")) reconnect(d, probe);
        d.StopConsole();
    }
    int over = 0;
    for (const Row& r : g_rows)
        over += !r.over.empty();
    printf("goals (stall <= 100 ms; burst <= 50 ms and 0.1 s CPU; filtered storm <= 1.2 x): %s\n",
           over ? (std::to_string(over) + " rows over").c_str() : "met");
    fflush(stdout);
    return over ? 1 : 0;
}

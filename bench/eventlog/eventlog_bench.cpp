// The event log under bursts of events, with the console in this process and zrsimd playing a
// generated domain:
//   burst     N events (default 1000) pushed within T ms (default 200) on a domain of G groups
//             (default 10,000), with the event log open and again with it closed
//   failover  two nodes fail and then recover on a domain of G groups (default 50,000), with the
//             event log open (node002, node003) and again with it closed (node004, node005)
// For each: the console's CPU time from the first event until the console is idle again, and the
// longest stall of its main thread, seen from inside its event loop as the lateness of a 5 ms timer.
// Goals: a burst costs at most 0.1 s of CPU and stalls nothing over 50 ms; a failover stalls nothing
// over 100 ms.
//
//   bench_eventlog [--only burst,failover] [--groups-burst G] [--groups-failover G] [--events N]
//                  [--ms T]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "gui_app.h"
#include "gui_connect.h"
#include "gui_eventLogConsole.h"
#include "gui_startup.h"
#include "tk_services.h"

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One control command to the simulator, on a thread of its own so that the event loop runs on.
std::string ctlBlocking(const std::string& path, const std::string& cmd) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0) close(fd);
        return "ERROR no control socket";
    }
    const std::string line = cmd + "\n";
    if (write(fd, line.data(), line.size()) != ssize_t(line.size())) {
        close(fd);
        return "ERROR write";
    }
    std::string out;
    char buf[4096];
    for (ssize_t k; (k = read(fd, buf, sizeof buf)) > 0;)
        out.append(buf, size_t(k));
    close(fd);
    return out;
}

// Runs the event loop until pred holds (checked every 10 ms) or ms have passed.
bool runUntil(const std::function<bool()>& pred, int ms) {
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer poll;
    bool met = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (pred()) {
            met = true;
            loop.quit();
        } else if (t.elapsed() > ms) {
            loop.quit();
        }
    });
    poll.start(10);
    loop.exec();
    return met;
}

void runFor(int ms) {
    runUntil([] { return false; }, ms);
}

std::string ctl(const std::string& path, const std::string& cmd) {
    auto f = std::async(std::launch::async, ctlBlocking, path, cmd);
    runUntil([&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 120000);
    return f.get();
}

// The lateness of a 5 ms timer: the longest gap over its interval since the last reset.
class StallProbe {
public:
    StallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            worst_ = std::max(worst_, now - last_ - kIntervalNs);
            last_ = now;
        });
        clock_.start();
        last_ = clock_.nsecsElapsed();
        timer_.start(kIntervalMs);
    }
    void reset() {
        worst_ = 0;
        last_ = clock_.nsecsElapsed();
    }
    double worstMs() const {
        // A stall still going on counts too.
        return double(std::max(worst_, clock_.nsecsElapsed() - last_ - kIntervalNs)) / 1e6;
    }

private:
    static constexpr int kIntervalMs = 5;
    static constexpr qint64 kIntervalNs = kIntervalMs * 1000000LL;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 worst_ = 0;
};

// Waits until the console uses less than 10 ms of CPU in quietMs; returns when it started to.
bool waitIdle(int quietMs, int limitMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < limitMs) {
        const double c0 = cpuSeconds();
        runFor(quietMs);
        if (cpuSeconds() - c0 < 0.010) return true;
    }
    return false;
}

int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0) close(fd);
    return port;
}

class Domain {
public:
    explicit Domain(int groups) {
        if (!dir_.isValid()) fail("no scratch directory");
        port_ = freePort();
        ctlPath_ = dir_.filePath(QStringLiteral("ctl")).toStdString();
        sim_.setProcessChannelMode(QProcess::MergedChannels);
        sim_.setStandardOutputFile(dir_.filePath(QStringLiteral("zrsimd.log")));
        sim_.start(QStringLiteral(ZRSIMD_PATH),
                   {QStringLiteral("--state"), dir_.filePath(QStringLiteral("state.json")),
                    QStringLiteral("--generate"),
                    QStringLiteral("nodes=128,groups=%1,procs=1,ips=1,domain=bench").arg(groups),
                    QStringLiteral("--port"), QString::number(port_), QStringLiteral("--ctl"),
                    QString::fromStdString(ctlPath_), QStringLiteral("--any-user")});
        if (!sim_.waitForStarted(10000)) fail("zrsimd did not start");
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300000) {
            QFile log(dir_.filePath(QStringLiteral("zrsimd.log")));
            if (log.open(QIODevice::ReadOnly) && log.readAll().contains("zrsimd: domain")) return;
            if (sim_.state() == QProcess::NotRunning) break;
            usleep(200000);
        }
        fail("zrsimd did not report its domain");
    }
    ~Domain() {
        sim_.terminate();
        sim_.waitForFinished(30000);
    }
    [[noreturn]] void fail(const char* why) {
        fprintf(stderr, "bench_eventlog: %s (log in %s)\n", why, qPrintable(dir_.path()));
        dir_.setAutoRemove(false);
        exit(2);
    }
    int port() const { return port_; }
    const std::string& ctlPath() const { return ctlPath_; }
    QString dir() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QProcess sim_;
    int port_ = 0;
    std::string ctlPath_;
};

struct Figure {
    std::string what;
    double cpu = 0;
    double stallMs = 0;
    bool done = true;
};

// Starts the console in this process on the domain; true when its main window is up and idle.
bool startConsole(Domain& d, std::vector<std::string>& args) {
    const QString consoleDir = d.dir() + QStringLiteral("/console");
    QDir().mkpath(consoleDir + QStringLiteral("/help"));
    QFile::copy(QStringLiteral(ZR_BENCH_BUNDLE), consoleDir + QStringLiteral("/zrconsole.znc"));
    setenv("ZR_DIR", (d.dir() + "/").toLocal8Bit().constData(), 1);
    setenv("ZR_CONSOLE_DIR", (consoleDir + "/").toLocal8Bit().constData(), 1);
    setenv("ZR_DOMAIN", "bench", 1);
    GUI_ResetStartupSettings();
    GUI_ResetConnectState();
    gui_splash_hold_ms = 0; // the splash's pause is not what is measured
    args = {"zrconsole", "-devo",
            "-domain",   "bench",
            "-connect",  "node001:127.0.0.1",
            "-port",     std::to_string(d.port())};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int status = 0;
    if (!GUI_StartUp(int(args.size()), argv.data(), &status)) return false;
    return waitIdle(1000, 300000);
}

Figure burst(Domain& d, StallProbe& probe, int events, int ms, bool logOpen, int round) {
    Figure f;
    f.what = std::string("burst of ") + std::to_string(events) + " events in " + std::to_string(ms) +
             " ms, log " + (logOpen ? "open" : "closed");
    gui_eventLogConsole_c* log = gui_event_log_windowP;
    if (logOpen)
        log->Show();
    else
        log->Hide();
    waitIdle(500, 30000);
    const std::string text = "burst" + std::to_string(round);
    const std::string last = text + " " + std::to_string(events) + "\n";
    probe.reset();
    const double c0 = cpuSeconds();
    if (ctl(d.ctlPath(), "events " + std::to_string(events) + " " + std::to_string(ms) + " " + text)
            .rfind("OK", 0) != 0)
        d.fail("the simulator refused the burst");
    // Every event in the buffer, and on screen where the log is open.
    f.done = runUntil(
        [&] {
            const auto& b = log->Buffer();
            if (b.LineCount() == 0 || !b.Line(0).Text().ends_with(last)) return false;
            return !logOpen || std::string_view(b.Text()).find(last) != std::string_view::npos;
        },
        60000);
    waitIdle(300, 30000);
    f.cpu = cpuSeconds() - c0;
    f.stallMs = probe.worstMs();
    return f;
}

Figure failover(Domain& d, StallProbe& probe, bool logOpen, const char* action, const char* node1,
                const char* node2) {
    Figure f;
    f.what =
        std::string(action) + " of " + node1 + " and " + node2 + ", log " + (logOpen ? "open" : "closed");
    gui_eventLogConsole_c* log = gui_event_log_windowP;
    if (logOpen)
        log->Show();
    else
        log->Hide();
    waitIdle(500, 30000);
    probe.reset();
    const double c0 = cpuSeconds();
    for (const char* node : {node1, node2})
        if (ctl(d.ctlPath(), std::string(action) + " " + node).rfind("OK", 0) != 0)
            d.fail("the simulator refused a node command");
    // The agents' state changes and events arrive over a few seconds; idle for 1 s means done.
    f.done = waitIdle(1000, 300000);
    f.cpu = cpuSeconds() - c0; // the idle second at the end is nearly free, and counted
    f.stallMs = probe.worstMs();
    return f;
}

void print(const Figure& f) {
    printf("%-58s %8.3f %10.1f%s\n", f.what.c_str(), f.cpu, f.stallMs, f.done ? "" : "  (not finished)");
    fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::string only = "burst,failover";
    int gBurst = 10000, gFail = 50000, events = 1000, ms = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        if (k == "--only")
            only = argv[i + 1];
        else if (k == "--groups-burst")
            gBurst = atoi(argv[i + 1]);
        else if (k == "--groups-failover")
            gFail = atoi(argv[i + 1]);
        else if (k == "--events")
            events = atoi(argv[i + 1]);
        else if (k == "--ms")
            ms = atoi(argv[i + 1]);
        else {
            fprintf(stderr,
                    "usage: bench_eventlog [--only burst,failover] [--groups-burst G] [--groups-failover G] "
                    "[--events N] [--ms T]\n");
            return 2;
        }
    }
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int appArgc = 1;
    static char appName[] = "zrconsole";
    static char* appArgv[] = {appName, nullptr};
    QApplication app(appArgc, appArgv); // the console's start-up uses it
    tk_ScriptedResponder answers;       // a question the console asks is answered None and counted
    tk_SetResponder(&answers);
    bool ok = true;
    std::vector<Figure> figures;
    auto run = [&](int groups, const std::function<void(Domain&, StallProbe&)>& body) {
        Domain d(groups);
        std::vector<std::string> args;
        if (!startConsole(d, args)) d.fail("the console did not start or settle");
        printf("%d groups; %-47s %8s %10s\n", groups, "scenario", "CPU s", "stall ms");
        StallProbe probe;
        body(d, probe);
        GUI_ShutDown();
    };
    if (only.find("burst") != std::string::npos) {
        run(gBurst, [&](Domain& d, StallProbe& probe) {
            for (int round = 1; round <= 3; round++)
                for (bool open : {true, false}) {
                    Figure f = burst(d, probe, events, ms, open, round * 2 + int(open));
                    print(f);
                    if (open) {
                        ok = ok && f.done && f.cpu <= 0.1 && f.stallMs <= 50;
                        figures.push_back(f);
                    }
                }
        });
    }
    if (only.find("failover") != std::string::npos) {
        run(gFail, [&](Domain& d, StallProbe& probe) {
            for (bool open : {true, false})
                for (const char* action : {"fail", "recover"}) {
                    // Other nodes with the log closed: groups do not fail back when a node recovers.
                    Figure f = failover(d, probe, open, action, open ? "node002" : "node004",
                                        open ? "node003" : "node005");
                    print(f);
                    if (open) {
                        ok = ok && f.done && f.stallMs <= 100;
                        figures.push_back(f);
                    }
                }
        });
    }
    printf("goals (log open): burst at most 0.1 s CPU and 50 ms stall, failover at most 100 ms stall: %s\n",
           ok ? "met" : "NOT met");
    return ok ? 0 : 1;
}

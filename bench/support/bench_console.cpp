/*
 * Starts zrsimd on a generated domain in a scratch directory, runs the console in this process
 * against it, and takes measures from inside the Qt event loop. SimDomain starts the simulator and
 * waits until its log reports the domain. Ctl sends control commands on a worker thread while
 * RunUntil keeps the event loop turning, and StartConsole sets the environment, calls GUI_StartUp
 * and waits until both processes are idle. Measure brackets a span with Start and Stop, reading
 * this process's CPU, the library's byte counter, the StallProbe's worst lateness and, when it is
 * given a SimDomain, the simulator's CPU. A ConsoleApp has to exist first, because it creates the
 * QApplication that the event loops and the console's start-up use.
 */
#include "bench_console.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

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
#include <future>

#include "gui_app.h"
#include "gui_connect.h"
#include "gui_startup.h"
#include "upm_transport.h"

namespace zr_bench {

namespace {

// The handler that was installed before quietMessages, kept so that every other message still
// reaches it.
QtMessageHandler g_qtMessages = nullptr;

// The offscreen platform's notes that it cannot raise a window or pass size hints say nothing of
// what is measured; everything else goes on to the previous handler.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // A prefix match, so every variant of the platform's note is dropped.
    if (text.startsWith(QLatin1String("This plugin does not support"))) return;
    if (g_qtMessages)
        g_qtMessages(type, context, text);
    else
        fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

// The handler is installed before the QApplication exists, so messages from its construction pass
// through it too. QT_QPA_PLATFORM is set only when it is absent, so a caller's choice wins, and it
// has to be set before the QApplication is built. argc and argv are static because Qt requires
// them to stay valid for the application's lifetime.
ConsoleApp::ConsoleApp() {
    g_qtMessages = qInstallMessageHandler(quietMessages);
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "zrconsole";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv); // the console's start-up uses it
    // The destructor unregisters answers_ before the member is destroyed.
    tk_SetResponder(&answers_);
}

ConsoleApp::~ConsoleApp() {
    tk_SetResponder(nullptr);
}

// Seconds and microseconds are summed separately: 1 s 600000 µs of user time plus 0 s 500000 µs of
// system time gives 1 + 1.1 = 2.1 s.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

uint64_t AgentBytesRead() {
    return UPM_bytesReadFromAgent();
}

// A nested event loop driven by a 10 ms timer. pred is first checked after 10 ms, never at once,
// and a result can come up to one tick late. The timeout can likewise overshoot by one tick.
bool RunUntil(const std::function<bool()>& pred, int ms) {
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

// pred never holds, so this simply turns the event loop for ms (plus up to one tick).
void RunFor(int ms) {
    RunUntil([] { return false; }, ms);
}

namespace {
// CPU seconds under which a process is idle for quietMs: 10 ms, or 2 % of a core over longer
// spells (the stall probe's timer and the windows' own timers cost about 1.5 % with every window
// open).
double IdleCpu(int quietMs) {
    // With quietMs 1000 the threshold is max(0.010, 0.02) = 20 ms. With quietMs 250 it would be 5
    // ms, so the 10 ms floor applies.
    return std::max(0.010, 0.02 * quietMs / 1000.0);
}
} // namespace

// Each attempt runs a whole quietMs window, so the wait can run past limitMs by up to one window.
bool WaitIdle(int quietMs, int limitMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < limitMs) {
        const double c0 = CpuSeconds();
        RunFor(quietMs);
        if (CpuSeconds() - c0 < IdleCpu(quietMs)) return true;
    }
    return false;
}

// Lateness is the gap between ticks minus 5 ms: ticks at 0 and 17 ms record 12 ms.
// Qt::PreciseTimer keeps the timer's coarse rounding from reading as stalls.
StallProbe::StallProbe() {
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

// The gap restarts from now, so only the part of a stall that falls after the reset is counted.
void StallProbe::Reset() {
    worst_ = 0;
    last_ = clock_.nsecsElapsed();
}

// Includes the gap still open: with no tick for 40 ms, this reports 35 ms even if no late tick has
// fired yet.
double StallProbe::WorstMs() const {
    return double(std::max(worst_, clock_.nsecsElapsed() - last_ - kIntervalNs)) / 1e6;
}

// CPU is read last here and first in Stop, so the reading of the simulator's /proc files falls
// outside the measured span.
void Measure::Start() {
    probe_.Reset();
    bytes0_ = AgentBytesRead();
    simCpu0_ = sim_ ? sim_->SimCpuSeconds() : 0;
    cpu0_ = CpuSeconds();
}

void Measure::Stop() {
    cpu_ = CpuSeconds() - cpu0_;
    stallMs_ = probe_.WorstMs();
    bytes_ = AgentBytesRead() - bytes0_;
    simCpu_ = sim_ ? sim_->SimCpuSeconds() - simCpu0_ : 0;
}

namespace {

// One control command to the simulator, on a thread of its own so that the event loop runs on.
std::string ctlBlocking(const std::string& path, const std::string& cmd) {
    // The path is cut to fit sun_path. The answer is everything read until the simulator closes
    // the connection; a read error ends the loop with what has arrived so far.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0) close(fd);
        return "ERROR no control socket";
    }
    const std::string line = cmd + "\n";
    // A short write counts as a failure.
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

// Binds port 0 on loopback and reads back the port that was assigned. It returns 0 if any step
// fails, and the socket is closed so the simulator can bind the port.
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

} // namespace

// dir_ is initialised from this in the class, so the choice is made before the constructor body
// runs. QTemporaryDir fills in the XXXXXX.
QString SimDomain::ScratchTemplate() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return base + QStringLiteral("/zrbench-XXXXXX");
}

SimDomain::SimDomain(const char* program, int groups, const QJsonObject& sections)
    : program_(program), groups_(groups) {
    // Fail exits the process and keeps the directory, so no step below runs after a failure.
    if (!dir_.isValid()) Fail("no scratch directory");
    port_ = freePort();
    ctlPath_ = dir_.filePath(QStringLiteral("ctl")).toStdString();
    // For groups 10000 this gives "nodes=128,groups=10000,procs=1,ips=1,domain=bench", the same
    // spec in both branches.
    const QString generate = QStringLiteral("nodes=128,groups=%1,procs=1,ips=1,domain=bench").arg(groups);
    QStringList from = {QStringLiteral("--generate"), generate};
    if (!sections.isEmpty()) {
        // The generated scenario, its closing brace replaced by the sections (no need to parse the
        // whole of it).
        const QString path = dir_.filePath(QStringLiteral("scenario.json"));
        // A separate zrsimd run, waited for synchronously, writes the scenario to path.
        if (QProcess::execute(QStringLiteral(ZRSIMD_PATH),
                              {QStringLiteral("--generate"), generate, QStringLiteral("--out"), path}) != 0)
            Fail("zrsimd did not write the generated scenario");
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite)) Fail("the generated scenario cannot be opened");
        QByteArray text = f.readAll().trimmed();
        if (!text.endsWith('}')) Fail("the generated scenario is not a JSON object");
        text.chop(1);
        // Each section is appended as ,\n"key": followed by the compact array. A value that is not
        // an array becomes [].
        for (auto it = sections.begin(); it != sections.end(); ++it)
            text += ",\n\"" + it.key().toUtf8() +
                    "\": " + QJsonDocument(it.value().toArray()).toJson(QJsonDocument::Compact);
        text += "}\n";
        if (!f.resize(0) || f.write(text) != text.size()) Fail("the scenario cannot be written");
        f.close();
        from = {QStringLiteral("--scenario"), path};
    }
    // The merged output goes to zrsimd.log, which is both the readiness signal below and the log
    // kept on failure.
    sim_.setProcessChannelMode(QProcess::MergedChannels);
    sim_.setStandardOutputFile(dir_.filePath(QStringLiteral("zrsimd.log")));
    sim_.start(QStringLiteral(ZRSIMD_PATH),
               QStringList{QStringLiteral("--state"), dir_.filePath(QStringLiteral("state.json"))} + from +
                   QStringList{QStringLiteral("--port"), QString::number(port_), QStringLiteral("--ctl"),
                               QString::fromStdString(ctlPath_), QStringLiteral("--any-user")});
    if (!sim_.waitForStarted(10000)) Fail("zrsimd did not start");
    QElapsedTimer t;
    t.start();
    // Rereads the whole log every 200 ms for up to 5 minutes. It stops early if the simulator has
    // exited.
    while (t.elapsed() < 300000) {
        QFile log(dir_.filePath(QStringLiteral("zrsimd.log")));
        if (log.open(QIODevice::ReadOnly) && log.readAll().contains("zrsimd: domain")) return;
        if (sim_.state() == QProcess::NotRunning) break;
        usleep(200000);
    }
    Fail("zrsimd did not report its domain");
}

// The console is shut down before the simulator it is connected to is terminated.
SimDomain::~SimDomain() {
    StopConsole();
    sim_.terminate();
    sim_.waitForFinished(30000);
}

void SimDomain::Fail(const std::string& why) {
    fprintf(stderr, "%s: %s (logs in %s)\n", program_, why.c_str(), qPrintable(dir_.path()));
    dir_.setAutoRemove(false);
    exit(2);
}

// The blocking exchange runs on a std::async thread while RunUntil turns the event loop for up to
// 120 s. If the answer is still not ready then, f.get() blocks until it is.
std::string SimDomain::Ctl(const std::string& command) {
    auto f = std::async(std::launch::async, ctlBlocking, ctlPath_, command);
    RunUntil([&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 120000);
    return f.get();
}

void SimDomain::CtlOk(const std::string& command) {
    const std::string answer = Ctl(command);
    // rfind with position 0 is a prefix test.
    if (answer.rfind("OK", 0) != 0) Fail("the simulator refused \"" + command + "\": " + answer);
}

// Sums the first field of each live thread's schedstat, its time on the CPU in nanoseconds,
// converted to seconds.
double SimDomain::SimCpuSeconds() const {
    const qint64 pid = sim_.processId();
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (f.open(QIODevice::ReadOnly))
            total += QString::fromLatin1(f.readAll()).section(' ', 0, 0).toDouble() / 1e9;
    }
    return total;
}

bool SimDomain::WaitIdle(int quietMs, int limitMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < limitMs) {
        const double c0 = CpuSeconds(), s0 = SimCpuSeconds();
        RunFor(quietMs);
        if (CpuSeconds() - c0 < IdleCpu(quietMs) && SimCpuSeconds() - s0 < IdleCpu(quietMs)) return true;
    }
    return false;
}

// The console directory gets a help folder and the bundle, and the environment is set before
// start-up. consoleUp_ is set before GUI_StartUp, so StopConsole still shuts down a start that
// failed.
bool SimDomain::StartConsole() {
    const QString consoleDir = Dir() + QStringLiteral("/console");
    QDir().mkpath(consoleDir + QStringLiteral("/help"));
    QFile::copy(QStringLiteral(ZR_BENCH_BUNDLE), consoleDir + QStringLiteral("/zrconsole.znc"));
    setenv("ZR_DIR", (Dir() + "/").toLocal8Bit().constData(), 1);
    setenv("ZR_CONSOLE_DIR", (consoleDir + "/").toLocal8Bit().constData(), 1);
    setenv("ZR_DOMAIN", "bench", 1);
    // Window places are kept apart from the user's.
    setenv("XDG_CONFIG_HOME", (Dir() + "/config").toLocal8Bit().constData(), 1);
    GUI_ResetStartupSettings();
    GUI_ResetConnectState();
    gui_splash_hold_ms = 0; // the splash's pause is not what is measured
    // argv points into args_' strings, so they are a member that stays alive while the console
    // runs.
    args_ = {"zrconsole",          "-devo", "-domain", "bench", "-connect", "node001:127.0.0.1", "-port",
             std::to_string(port_)};
    std::vector<char*> argv;
    for (auto& a : args_)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int status = 0;
    consoleUp_ = true;
    if (!GUI_StartUp(int(args_.size()), argv.data(), &status)) return false;
    // Success also needs a quiet second, for both processes, within 5 minutes.
    return WaitIdle(1000, 300000);
}

// Safe to call twice: only the first call after a start shuts the console down, and the destructor
// calls it too.
void SimDomain::StopConsole() {
    if (!consoleUp_) return;
    consoleUp_ = false;
    GUI_ShutDown();
}

} // namespace zr_bench

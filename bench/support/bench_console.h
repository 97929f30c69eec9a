// What the benchmarks that run the console in their own process share: zrsimd playing a generated
// domain with its control socket, the console started against it (offscreen unless
// QT_QPA_PLATFORM says otherwise), and the measures taken from inside the event loop (CPU time, the
// bytes read from the agent, the longest stall of the main thread as a 5 ms timer's lateness).
#pragma once

#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include "tk_services.h"

class QApplication;

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zr_bench {

// The application the console runs in: offscreen unless QT_QPA_PLATFORM says otherwise, with the
// scripted question service the tests use (a question is answered None, and recorded).
class ConsoleApp {
public:
    ConsoleApp();
    ~ConsoleApp();
    tk_ScriptedResponder& Answers() { return answers_; }

private:
    std::unique_ptr<QApplication> app_;
    tk_ScriptedResponder answers_;
};

// CPU time of this process so far (every thread, user and system).
double CpuSeconds();

// Bytes the console has read from its agents so far (every connection, replies and pushed
// messages alike: the client library's counter).
uint64_t AgentBytesRead();

// Runs the event loop until pred holds (checked every 10 ms) or ms have passed; true when it held.
bool RunUntil(const std::function<bool()>& pred, int ms);
void RunFor(int ms);

// Runs the event loop until the console uses less than 10 ms of CPU in quietMs; false when that did
// not happen within limitMs.
bool WaitIdle(int quietMs, int limitMs);

// The lateness of a 5 ms timer: the longest gap over its interval since the last reset.
class StallProbe {
public:
    StallProbe();
    void Reset();
    double WorstMs() const; // a stall still going on counts too

private:
    static constexpr int kIntervalMs = 5;
    static constexpr qint64 kIntervalNs = kIntervalMs * 1000000LL;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 worst_ = 0;
};

class SimDomain;

// One measure: CPU, bytes read and the longest stall from Start to Stop, and the simulator's CPU
// when it is given (a stall with little CPU on either side is a wait for something else).
class Measure {
public:
    explicit Measure(StallProbe& probe, const SimDomain* sim = nullptr) : probe_(probe), sim_(sim) {}
    void Start();
    void Stop();
    double Cpu() const { return cpu_; }
    double MegabytesRead() const { return double(bytes_) / 1e6; }
    double StallMs() const { return stallMs_; }
    double SimCpu() const { return simCpu_; }

private:
    StallProbe& probe_;
    const SimDomain* sim_;
    double cpu0_ = 0, cpu_ = 0;
    double simCpu0_ = 0, simCpu_ = 0;
    uint64_t bytes0_ = 0, bytes_ = 0;
    double stallMs_ = 0;
};

// zrsimd playing a generated domain "bench" of 128 nodes with one process and one address per group,
// in a scratch directory that is removed afterwards (kept, and named, when the benchmark fails). The
// directory is in memory (/dev/shm) where there is one: the simulator flushes its journal to the
// disk before each reply, and a disk busy with something else would show as the console's stalls.
class SimDomain {
public:
    // program: the benchmark's name for its messages; sections: lists of objects added to the
    // generated scenario (e.g. "downtime"), each an array.
    SimDomain(const char* program, int groups, const QJsonObject& sections = {});
    ~SimDomain();
    SimDomain(const SimDomain&) = delete;
    SimDomain& operator=(const SimDomain&) = delete;

    [[noreturn]] void Fail(const std::string& why);
    int Port() const { return port_; }
    QString Dir() const { return dir_.path(); }
    int Groups() const { return groups_; }
    // One control command, answered while the event loop runs on ("OK ..." or "ERROR ...").
    std::string Ctl(const std::string& command);
    // The same, failing the benchmark unless the answer is OK.
    void CtlOk(const std::string& command);
    // CPU time of the simulator so far.
    double SimCpuSeconds() const;
    // As WaitIdle, with the simulator idle too in the same quietMs (so that a reply the console
    // waits for while the simulator forms it does not pass for idle).
    bool WaitIdle(int quietMs, int limitMs);

    // Starts the console in this process on the domain (the splash's pause left out); true when its
    // main window is up and the console idle. Stop undoes it.
    bool StartConsole();
    void StopConsole();

private:
    static QString ScratchTemplate();
    const char* program_;
    int groups_;
    QTemporaryDir dir_{ScratchTemplate()};
    QProcess sim_;
    int port_ = 0;
    std::string ctlPath_;
    std::vector<std::string> args_; // the console's command line, alive while it runs
    bool consoleUp_ = false;
};

} // namespace zr_bench

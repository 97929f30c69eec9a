// Scale of the simulator on a generated domain of 128 nodes and 10,000 resource groups:
// listing the availability folder over TCP, and a storm of rule state changes received by a
// client that pumps like the console does.
#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "rm.h"
#include "upm_transport.h"

namespace {

// Owns the simulator process and the library's single connection to it. Because domain() makes one
// instance, every benchmark here shares the same generated domain and sees the others' changes. ok
// stays false if the simulator or the connection failed, and each benchmark checks it first.
struct Domain {
    QTemporaryDir dir;
    QProcess proc;
    int port = 0;
    bool ok = false;

    QString ctlPath() const { return dir.filePath(QStringLiteral("ctl")); }

    // The port is whatever the OS assigned to a probe listener bound to port 0. The probe is
    // closed so the simulator can bind that port.
    Domain() {
        QTcpServer probe;
        probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        port = probe.serverPort();
        probe.close();
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // ZRSIMD_BENCH_BINARY: another build of the simulator, to compare with.
        proc.start(qEnvironmentVariable("ZRSIMD_BENCH_BINARY", QStringLiteral(ZRSIMD_PATH)),
                   {QStringLiteral("--state"), dir.filePath(QStringLiteral("state.json")), QStringLiteral("--generate"),
                    QStringLiteral("nodes=128,groups=10000,procs=1,ips=1,domain=bench"), QStringLiteral("--port"),
                    QString::number(port), QStringLiteral("--ctl"), ctlPath(), QStringLiteral("--any-user")});
        // Started counts only once the simulator writes its first output, allowing up to two
        // minutes for it to generate 10,000 groups. On failure the constructor returns with the
        // library untouched.
        ok = proc.waitForStarted(5000) && proc.waitForReadyRead(120000);
        if (!ok) return;
        zemError err{};
        // The port goes into the global UPM_port between init and connect, the same order
        // storm_client uses.
        UPM_init("bench", "zrconsole", &err);
        UPM_port = port;
        ok = UPM_connectToProxy("127.0.0.1", 10000, &err) == 0 && UPM_setAsyncInfo(463, 1000000, &err) == 0;
    }
    // Disconnects before terminating the simulator, then waits up to 30 s for it to exit.
    ~Domain() {
        UPM_disconnectProxy(0);
        proc.terminate();
        proc.waitForFinished(30000);
    }
    // Sends one line and collects output until the simulator closes the socket or 5 s pass with no
    // data. The final readAll picks up bytes that came with the close, and "ERROR" means no
    // connection.
    std::string ctl(const QString& cmd) {
        QLocalSocket s;
        s.connectToServer(ctlPath());
        if (!s.waitForConnected(5000)) return "ERROR";
        s.write(cmd.toUtf8() + '\n');
        QByteArray a;
        while (s.state() == QLocalSocket::ConnectedState && s.waitForReadyRead(5000)) a += s.readAll();
        return (a + s.readAll()).toStdString();
    }
};

// Function-local statics build the application before the Domain, so it is destroyed after the
// Domain at exit. The first benchmark to call this pays the simulator's start-up outside its timed
// loop.
Domain& domain() {
    static int argc = 1;
    static char name[] = "bench_sim_scale";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Domain d;
    return d;
}

void BM_ListRulesAvailabilityFolder(benchmark::State& state) {
    Domain& d = domain();
    if (!d.ok) {
        state.SkipWithError("zrsimd did not start");
        return;
    }
    rum_ruleFolderID folder{};
    strcpy(folder.name, "Availability Rules");
    int32_t count = 0;
    for (auto _ : state) {
        rum_ruleSummary* rules = nullptr;
        zemError err{};
        if (rum_ListRules(&folder, &count, &rules, &err) != 0) {
            state.SkipWithError(err.entries[0].text);
            return;
        }
        // Each listing allocates a new array, which is freed in every iteration.
        rc_free(rules);
    }
    state.counters["groups"] = count;
    // The count is multiplied by the iterations and divided by the time: 10,000 groups at 50 ms a
    // listing gives 200,000 groups per second.
    state.counters["groups_per_s"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ListRulesAvailabilityFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One acknowledged change of the model (a group's monitoring switched off or on), which must be
// durable before its reply: the cost of a change on the large domain.
void BM_ChangeAcknowledged(benchmark::State& state) {
    Domain& d = domain();
    if (!d.ok) {
        state.SkipWithError("zrsimd did not start");
        return;
    }
    rum_ruleFolderID folder{};
    strcpy(folder.name, "Availability Rules");
    int32_t count = 0;
    rum_ruleSummary* rules = nullptr;
    zemError err{};
    if (rum_ListRules(&folder, &count, &rules, &err) != 0 || count == 0) {
        state.SkipWithError("no groups");
        return;
    }
    rum_ruleID group{};
    // The middle group. A flag of 1 is taken to mean monitoring is on, so the first iteration
    // switches it off.
    strcpy(group.name, rules[count / 2].rule.name);
    bool on = rules[count / 2].flag == 1;
    rc_free(rules);
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // Each iteration flips the state, so after the 200 iterations (an even number) the group
        // is back where it started.
        int rc = on ? rum_DisableRuleMonitoring(&group, &err) : rum_EnableRuleMonitoring(&group, &err);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (rc != 0) {
            state.SkipWithError(err.entries[0].text);
            return;
        }
        on = !on;
    }
    std::sort(ms.begin(), ms.end());
    // For 200 sorted samples this is index 100, the 101st value.
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
}
BENCHMARK(BM_ChangeAcknowledged)->Unit(benchmark::kMillisecond)->Iterations(200);

// A global because the callback receives no context.
int g_received = 0;
int onRule(rum_ruleSummary*) {
    g_received++;
    return 0;
}

// 5,000 changes per second for 10 seconds; the client pumps as fast as it can and counts what
// arrives. The rate is what the client actually received.
void BM_Storm5000PerSecondFor10Seconds(benchmark::State& state) {
    Domain& d = domain();
    if (!d.ok) {
        state.SkipWithError("zrsimd did not start");
        return;
    }
    zemError err{};
    rum_SetRuleStateCB(onRule, &err);
    for (auto _ : state) {
        g_received = 0;
        auto t0 = std::chrono::steady_clock::now();
        // Asks the simulator for 5,000 changes a second for 10 s. Any answer that does not start
        // with OK ends the benchmark.
        if (d.ctl(QStringLiteral("storm 5000 10")).rfind("OK", 0) != 0) {
            state.SkipWithError("storm refused");
            return;
        }
        // Up to 30 s for the 50,000 changes (5,000 × 10) to arrive. The loop ends as soon as they
        // all have.
        auto deadline = t0 + std::chrono::seconds(30);
        while (g_received < 50000 && std::chrono::steady_clock::now() < deadline) {
            // Each pump hands whatever has arrived to onRule. The 200 µs sleep keeps the loop from
            // spinning.
            UPM_execute(&err);
            QThread::usleep(200);
        }
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The time includes the control command's round trip from t0: 50,000 changes received in
        // 10.2 s gives about 4,900 per second.
        state.SetIterationTime(secs);
        state.counters["received"] = g_received;
        state.counters["received_per_s"] = g_received / secs;
    }
    rum_SetRuleStateCB(nullptr, &err);
}
BENCHMARK(BM_Storm5000PerSecondFor10Seconds)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();

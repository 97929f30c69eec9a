// The main window under a stream of rule-state notices (offscreen):
//   BM_DecodeOnly/N       decoding the rule-state messages through the rule manager's dispatcher
//   BM_DecodeAndApply/N   the same messages delivered to a main window listing N groups
//   BM_FindKeystroke      one keystroke in the main window's find field over 10,000 groups: the
//                         CPU of the process from the key until the window is idle again (the
//                         rows matched, the list laid out and painted), typing "group00123" and
//                         erasing it again
// Goals: apply/decode at most 3 (the "ratio" counter of BM_DecodeAndApply, against the decode
// time measured in the same run), the cost per notice the same within 20% at 1,000 and 10,000
// rows (no walk over the rows), and a resident size of at most 150 MB with 10,000 groups listed
// (the "rss_MB" counter). A keystroke in the find field costs at most 30 ms of CPU ("max_ms").
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <string>
#include <unistd.h>
#include <vector>

#include "gui_app.h"
#include "gui_datachange.h"
#include "gui_rgConsole.h"
#include "gui_startup.h"
#include "rm.h"
#include "rm_records.h"
#include "tk_widgets.h"
#include "upm_records.h"

namespace {

constexpr int kNotices = 100000;

double residentMB() {
    long pages = 0, resident = 0;
    FILE* f = fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(f);
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

rum_ruleSummary summary(int i, int32_t state) {
    rum_ruleSummary s{};
    snprintf(s.rule.name, sizeof s.rule.name, "group%05d", i);
    snprintf(s.folder.name, sizeof s.folder.name, "Availability Rules");
    s.ruleType = 2;
    s.stateFlags = 1;
    s.resourceState = state;
    s.flag = 1;
    s.startTime = state == 2 ? 1700000000 + i : 0;
    snprintf(s.node, sizeof s.node, "node%03d", i % 128);
    return s;
}

// The encoded rule-state messages: notice k changes group k % rows between on-line and off-line.
std::vector<std::vector<char>> messages(int rows) {
    std::vector<std::vector<char>> m;
    m.reserve(kNotices);
    for (int k = 0; k < kNotices; k++) {
        rum_ruleSummary s = summary(k % rows, (k / rows) % 2 ? 4 : 2);
        std::vector<char> body(sz_rum_ruleSummary(&s));
        hton_rum_ruleSummary(&s, body.data());
        m.push_back(std::move(body));
    }
    return m;
}

void deliver(const std::vector<char>& body) {
    UPM_msgHdr hdr{};
    hdr.component = 3;
    hdr.request = RUM_MSG_RULE_STATE;
    hdr.length = int32_t(body.size());
    char* b = static_cast<char*>(malloc(body.size()));
    memcpy(b, body.data(), body.size());
    rum_usrdispatchMessage(&hdr, &b);
    free(b);
}

int noop(rum_ruleSummary*) {
    return 0;
}

// One console (-no_agent, offscreen) whose main window lists the groups added by notices.
struct Console {
    QTemporaryDir dir;
    bool ok = false;
    int rows = 0;

    Console() {
        static int argc = 1;
        static char name[] = "bench_console";
        static char* argv0[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QApplication(argc, argv0);
        QFile::copy(QStringLiteral(ZR_BENCH_BUNDLE), dir.filePath(QStringLiteral("zrconsole.znc")));
        setenv("ZR_CONSOLE_DIR", (dir.path() + "/").toLocal8Bit().constData(), 1);
        gui_splash_hold_ms = 0;
        std::vector<std::string> args = {"zrconsole", "-no_agent", "-domain", "bench", "-devo"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        int status = 0;
        ok = GUI_StartUp(int(argv.size()), argv.data(), &status) && mainConsoleP;
    }
    ~Console() { GUI_ShutDown(); }

    void fill(int n) {
        zemError err;
        rum_SetRuleStateCB(GUI_AsyncEntry_RuleChangeCB, &err);
        for (int i = rows; i < n; i++) {
            rum_ruleSummary s = summary(i, 4);
            GUI_AsyncEntry_RuleChangeCB(&s);
        }
        rows = n;
    }
};

Console& console() {
    static Console c;
    return c;
}

void BM_DecodeOnly(benchmark::State& st) {
    const int rows = int(st.range(0));
    auto m = messages(rows);
    zemError err;
    rum_SetRuleStateCB(noop, &err);
    for (auto _ : st) {
        for (const auto& body : m)
            deliver(body);
    }
    st.SetItemsProcessed(int64_t(st.iterations()) * kNotices);
}

void BM_DecodeAndApply(benchmark::State& st) {
    const int rows = int(st.range(0));
    Console& c = console();
    if (!c.ok) {
        st.SkipWithError("the console did not start");
        return;
    }
    c.fill(rows);
    if (mainConsoleP->GroupList()->Count() != rows) {
        st.SkipWithError("the main window does not list every group");
        return;
    }
    auto m = messages(rows);
    zemError err;

    // Decoding alone, same messages, same run: the reference of the ratio.
    rum_SetRuleStateCB(noop, &err);
    auto t0 = std::chrono::steady_clock::now();
    for (const auto& body : m)
        deliver(body);
    const double decodeNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();

    rum_SetRuleStateCB(GUI_AsyncEntry_RuleChangeCB, &err);
    double applyNs = 0;
    for (auto _ : st) {
        auto t1 = std::chrono::steady_clock::now();
        for (const auto& body : m)
            deliver(body);
        applyNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t1).count();
    }
    applyNs /= double(st.iterations());
    if (mainConsoleP->GroupList()->Count() != rows) st.SkipWithError("rows were lost");
    st.SetItemsProcessed(int64_t(st.iterations()) * kNotices);
    st.counters["ns_per_notice"] = applyNs / kNotices;
    st.counters["ratio"] = applyNs / decodeNs;
    st.counters["rss_MB"] = residentMB();
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Lets the event loop run (idle, without spinning) for ms.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_FindKeystroke(benchmark::State& st) {
    constexpr int kRows = 10000;
    Console& c = console();
    if (!c.ok || !mainConsoleP->GroupFind()) {
        st.SkipWithError("the console did not start");
        return;
    }
    c.fill(kRows);
    QWidget* window = mainConsoleP->Root();
    window->show();
    tk_FindField* find = mainConsoleP->GroupFind();
    find->clear();
    settle(300);
    const QString typed = QStringLiteral("group00123");
    std::vector<int> keys;
    for (QChar ch : typed)
        keys.push_back(ch.unicode());
    keys.insert(keys.end(), typed.size(), Qt::Key_Backspace);
    double total = 0, worst = 0;
    int strokes = 0, shownAfterTyping = -1;
    for (auto _ : st) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const int key = keys[k];
            const QString text = key == Qt::Key_Backspace ? QString() : QString(QChar(key));
            const double t0 = cpuSeconds();
            QKeyEvent press(QEvent::KeyPress, key == Qt::Key_Backspace ? key : QChar(key).toUpper().unicode(),
                            Qt::NoModifier, text);
            QCoreApplication::sendEvent(find, &press);
            settle(150); // the list lays out and paints
            const double spent = (cpuSeconds() - t0) * 1000;
            total += spent;
            worst = std::max(worst, spent);
            ++strokes;
            if (k + 1 == size_t(typed.size())) shownAfterTyping = mainConsoleP->GroupList()->ShownCount();
        }
    }
    if (!find->text().isEmpty() || shownAfterTyping != 1)
        st.SkipWithError("the find did not narrow to one group");
    st.counters["mean_ms"] = total / std::max(strokes, 1);
    st.counters["max_ms"] = worst;
}

} // namespace

BENCHMARK(BM_DecodeOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndApply)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindKeystroke)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();

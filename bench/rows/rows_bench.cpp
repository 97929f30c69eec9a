// The texts of list rows that carry a clock time: a process row's start time (as the process
// console and a reconnection build 50,000 of them) and the clock text alone.
#include "gui_proc_core.h"
#include "hc_string.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

std::vector<apm_procSummary> RunningProcesses(int n) {
    std::vector<apm_procSummary> v(size_t(n), apm_procSummary{});
    for (int i = 0; i < n; ++i) {
        apm_procSummary& s = v[size_t(i)];
        snprintf(s.proc.procClass.name, sizeof s.proc.procClass.name, "class%d", i % 50);
        snprintf(s.proc.procName, sizeof s.proc.procName, "proc%06d", i);
        snprintf(s.node.name, sizeof s.node.name, "n%d", i % 128 + 1);
        s.state = 1;
        s.procType = APM_TYPE_PROCESS;
        s.value1 = 1000 + i;
        s.value2 = int32_t(1700000000 + i * 37);
    }
    return v;
}

// Every row of a console of range(0) running processes.
void BM_ProcessRows(benchmark::State& state) {
    const auto procs = RunningProcesses(int(state.range(0)));
    for (auto _ : state)
        for (const apm_procSummary& s : procs)
            benchmark::DoNotOptimize(GUI_ProcRowText(s, "demo").size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProcessRows)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ClockText(benchmark::State& state) {
    time_t t = 1700000000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(HC_String_GetTimeString(&t));
        t += 37;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClockText);

} // namespace

BENCHMARK_MAIN();

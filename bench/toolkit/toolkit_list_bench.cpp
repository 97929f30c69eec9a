// Lists of many rows: building a sorted list, status updates that find their row by key, and a
// full rebuild, with and without a view attached (QT_QPA_PLATFORM=offscreen when no display).
#include "tk_list.h"
#include "tk_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

int ByKey(const tk_ListRow& a, const tk_ListRow& b) {
    return QString::compare(a.Key(), b.Key());
}

QString Key(int i) {
    return QString("group%1").arg(i, 6, 10, QChar('0'));
}

std::vector<int> Shuffled(int n) {
    std::vector<int> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = i;
    std::shuffle(v.begin(), v.end(), std::mt19937(42));
    return v;
}

void Fill(tk_VtList& list, const std::vector<int>& order) {
    for (int i : order)
        list.Add(std::make_unique<tk_ListRow>(Key(i) + "  Offline", Key(i)));
}

void BM_SortedInsert(benchmark::State& state) {
    const auto order = Shuffled(int(state.range(0)));
    const bool withView = state.range(1) != 0;
    for (auto _ : state) {
        QListView view;
        tk_VtList list(withView ? &view : nullptr, nullptr);
        list.SetCompare(ByKey);
        Fill(list, order);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortedInsert)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

// One status notice: find the row by key, change its text (its place in the list stays).
void BM_StatusUpdate(benchmark::State& state) {
    const int n = int(state.range(0));
    QListView view;
    tk_VtList list(state.range(1) ? &view : nullptr, nullptr);
    list.SetCompare(ByKey);
    Fill(list, Shuffled(n));
    const auto order = Shuffled(n);
    size_t k = 0;
    int flip = 0;
    for (auto _ : state) {
        const int i = order[k++ % order.size()];
        tk_ListRow* r = list.FindByKey(Key(i));
        r->SetText(Key(i) + ((++flip & 1) ? "  Online" : "  Offline"));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StatusUpdate)->Args({10000, 0})->Args({10000, 1});

// A list-changed notice: rebuild every row from scratch, in the agent's (unsorted) order.
void BM_Rebuild(benchmark::State& state) {
    const auto order = Shuffled(int(state.range(0)));
    QListView view;
    tk_VtList list(&view, nullptr);
    list.SetCompare(ByKey);
    Fill(list, order);
    for (auto _ : state) {
        list.BeginRebuild();
        Fill(list, order);
        list.EndRebuild();
        list.Select(list.At(int(order.size()) / 2));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Rebuild)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

// A drop-down list of every process of a large domain: filled, then sized for showing (what the
// window's layout asks of it before it appears).
void BM_ComboFillAndSize(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        QComboBox box;
        tk_Combo combo(&box);
        for (int i = 0; i < n; ++i)
            combo.Add(std::make_unique<tk_ComboRow>(QString("class%1/process%2").arg(i % 97).arg(i)));
        benchmark::DoNotOptimize(box.sizeHint());
        benchmark::DoNotOptimize(box.minimumSizeHint());
    }
}
BENCHMARK(BM_ComboFillAndSize)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

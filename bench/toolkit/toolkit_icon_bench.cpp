// State icons as list rows paint them: one icon drawn into its cell, at scale 1 and 2, normal and
// disabled, and the same icon asked for as a pixmap (QT_QPA_PLATFORM=offscreen when no display).
//   bench_toolkit_icons BUNDLE (default: the built zrconsole.znc)
#include "tk_resources.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const char* const kStateIcons[] = {"ROUND_DULL_GREEN_LIGHT", "ROUND_DULL_RED_LIGHT", "ROUND_YELLOW_LIGHT",
                                   "ROUND_STARTING_LIGHT",   "ROUND_OFF_LIGHT",      "RESOURCE_FAILED"};
constexpr int kIcons = int(sizeof kStateIcons / sizeof *kStateIcons);

// One row's icon painted into a 16x16 cell of a row image at the scale (range 0) and mode
// (range 1: 0 normal, 1 disabled).
void BM_PaintRowIcon(benchmark::State& state) {
    const qreal dpr = qreal(state.range(0));
    const QIcon::Mode mode = state.range(1) ? QIcon::Disabled : QIcon::Normal;
    QIcon icons[kIcons];
    for (int i = 0; i < kIcons; ++i)
        icons[i] = tk_Bitmap(kStateIcons[i]);
    QImage row(QSize(400, 20) * dpr, QImage::Format_ARGB32_Premultiplied);
    row.setDevicePixelRatio(dpr);
    row.fill(Qt::white);
    QPainter p(&row);
    int i = 0;
    for (auto _ : state) {
        icons[i].paint(&p, QRect(2, 2, 16, 16), Qt::AlignCenter, mode);
        i = (i + 1) % kIcons;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintRowIcon)->Args({1, 0})->Args({2, 0})->Args({1, 1})->Args({2, 1});

// The pixmap of an icon at a device size (what a style asks for a decoration).
void BM_IconPixmap(benchmark::State& state) {
    const int size = int(state.range(0));
    QIcon icons[kIcons];
    for (int i = 0; i < kIcons; ++i)
        icons[i] = tk_Bitmap(kStateIcons[i]);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(icons[i].pixmap(QSize(size, size)).cacheKey());
        i = (i + 1) % kIcons;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IconPixmap)->Arg(16)->Arg(32);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString bundle = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(ZR_BENCH_BUNDLE);
    QString why;
    if (!tk_OpenResourceFile(bundle, &why)) {
        fprintf(stderr, "bench_toolkit_icons: %s: %s\n", qPrintable(bundle), qPrintable(why));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Speed of a whole analysis run in the window's capture loop: the frames per
// second of sorvaneAnalysis fed by a 1080p H.264 file of the drawn slide
// (sorvane_bench's "drawn" frames) and shown in a 960x540 label. After the
// table it prints the frame rate. It needs the window's libraries, which
// sorvane_bench, the analysis's own benchmark, does without.
//
// Run it from the build folder:  ./bench/sorvane_bench_window
// (Google Benchmark options apply, e.g. --benchmark_repetitions=3.)

#include "BenchShared.h"
#include "RealisticSlide.h"
#include "SorvaneCore.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr int kRunRepeats = 8;
const cv::Size kRunSize(1920, 1080);
const cv::Size kLabelSize(960, 540);

// The frame rates of every run, for the line after the table.
double fpsSum = 0;
int fpsRuns = 0;

// One whole analysis run over the 1080p file, shown in the label; the time is
// that of sorvaneAnalysis alone (the source is opened beforehand).
void analysisRun(benchmark::State& state, const std::string* video)
{
    QLabel label;
    label.resize(kLabelSize.width, kLabelSize.height);
    label.show();
    QCustomPlot plot;
    // The opening reads one frame.
    const int analysed = benchshared::kSlideFrames * kRunRepeats - 1;
    double runFpsSum = 0;
    for (auto _ : state) {
        resetCoreForTesting();
        startCamera(QString::fromStdString(*video));
        setStato(1);
        const auto start = std::chrono::steady_clock::now();
        sorvaneAnalysis(label, plot);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        runFpsSum += analysed / elapsed.count();
    }
    const double fps = runFpsSum / static_cast<double>(state.iterations());
    state.counters["fps"] = fps;
    fpsSum += fps;
    ++fpsRuns;
    resetCoreForTesting();
}

} // namespace

int main(int argc, char** argv)
{
    // The run shows its frames in a label; no screen is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!benchshared::setUp(&argc, argv, dir))
        return 1;

    const std::string video = dir.filePath("run-1920x1080.mp4").toStdString();
    if (!fixtures::writeH264(video, benchshared::drawnSlide(kRunSize), kRunRepeats)) {
        std::fprintf(stderr, "Cannot write the H.264 video %s.\n", video.c_str());
        return 1;
    }
    benchmark::RegisterBenchmark("analysisRun/1920x1080", analysisRun, &video)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);

    benchmark::RunSpecifiedBenchmarks();
    if (fpsRuns > 0)
        std::printf("\nAnalysis run, 1080p H.264 shown at %dx%d: %.1f frames per second\n",
                    kLabelSize.width, kLabelSize.height, fpsSum / fpsRuns);
    benchmark::Shutdown();
    return 0;
}

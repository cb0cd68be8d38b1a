// sorvane-analyze against decoding alone: the tool's whole run over a 1080p
// H.264 clip of realistic slide frames, paired with a run that only decodes
// the same clip with cv::VideoCapture::read, the two in turn (decode, tool,
// decode, tool, ...), each a process of its own, so that a busy spell of a
// shared machine weighs on both sides of a pair. Per pair it takes the ratio
// of the wall times and of the processor times (user + system of the child);
// it prints the median of the pairs' ratios with their smallest and largest.
//
// Run it from the build folder:
//   ./bench/sorvane_bench_tool                 the row, on a 600-frame clip
//   ./bench/sorvane_bench_tool --benchmark_repetitions=3
// Its two halves also run alone, for timing them by hand:
//   ./bench/sorvane_bench_tool clip OUT.mp4 [FRAMES]   writes the clip
//   ./bench/sorvane_bench_tool decode CLIP             decodes it alone
// SORVANE_ANALYZE names another build of the tool to time instead (an older
// one, to compare).

#include "BenchShared.h"
#include "RealisticSlide.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

const cv::Size kClipSize(1920, 1080);
// The clip: distinct frames of one slide, repeated to 600 frames, as long as
// a slide of ten seconds at 60 fps.
constexpr int kClipFrames = 600;
constexpr int kDistinctFrames = 40;
constexpr int kPairs = 9;

bool writeClip(const std::string& path, int frames)
{
    const int distinct = std::min(frames, kDistinctFrames);
    const int repeats = std::max(1, frames / distinct);
    return fixtures::writeH264(path, fixtures::realisticSlideFrames(kClipSize, distinct), repeats);
}

// Decodes the clip with cv::VideoCapture::read and nothing else; prints the
// frames read. The yardstick that the tool is measured against.
int decodeAlone(const char* path)
{
    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    if (!capture.isOpened()) {
        std::fprintf(stderr, "Cannot open %s.\n", path);
        return 1;
    }
    cv::Mat frame;
    int frames = 0;
    while (capture.read(frame))
        ++frames;
    std::printf("%d frames decoded\n", frames);
    return frames > 0 ? 0 : 1;
}

double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Times
{
    double wall = -1.0; // negative: the run failed
    double cpu = 0.0;
};

// One run of program with arguments, to its end: its wall and processor time.
Times runChild(const QString& program, const QStringList& arguments)
{
    Times t;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setStandardOutputFile(QProcess::nullDevice());
    const double cpuBefore = childCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    child.start(program, arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return t;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    t.wall = elapsed.count();
    t.cpu = childCpuSeconds() - cpuBefore;
    return t;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

struct Clip
{
    std::string path;
    QString self; // this program, for its decode half
    QString tool;
};

// The row: the time is the tool's wall time; the counters the medians of the
// pairs' ratios (wall and processor time) with the smallest and largest wall
// ratio, and the mean times of each side.
void toolAgainstDecoding(benchmark::State& state, const Clip* clip)
{
    QTemporaryDir out;
    std::vector<double> wallRatios;
    std::vector<double> cpuRatios;
    double decodeWall = 0;
    double decodeCpu = 0;
    double toolCpu = 0;
    for (auto _ : state) {
        const Times decode =
            runChild(clip->self, {QStringLiteral("decode"), QString::fromStdString(clip->path)});
        const Times tool =
            runChild(clip->tool, {QStringLiteral("-q"), QStringLiteral("--csv"),
                                  out.filePath(QStringLiteral("tool.csv")),
                                  QString::fromStdString(clip->path)});
        if (decode.wall < 0 || tool.wall < 0) {
            state.SkipWithError(decode.wall < 0 ? "decoding failed" : "sorvane-analyze failed");
            return;
        }
        state.SetIterationTime(tool.wall);
        wallRatios.push_back(tool.wall / decode.wall);
        cpuRatios.push_back(tool.cpu / decode.cpu);
        decodeWall += decode.wall;
        decodeCpu += decode.cpu;
        toolCpu += tool.cpu;
    }
    const double n = static_cast<double>(wallRatios.size());
    state.counters["ratio"] = median(wallRatios);
    state.counters["ratioMin"] = *std::min_element(wallRatios.begin(), wallRatios.end());
    state.counters["ratioMax"] = *std::max_element(wallRatios.begin(), wallRatios.end());
    state.counters["cpuRatio"] = median(cpuRatios);
    state.counters["decodeS"] = decodeWall / n;
    state.counters["decodeCpuS"] = decodeCpu / n;
    state.counters["toolCpuS"] = toolCpu / n;
    // Processor time per frame that the tool adds to decoding.
    state.counters["addedCpuMsPerFrame"] = 1000.0 * (toolCpu - decodeCpu) / n / kClipFrames;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "decode") == 0)
        return decodeAlone(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "clip") == 0) {
        const int frames = argc >= 4 ? std::atoi(argv[3]) : kClipFrames;
        if (frames < 1 || !writeClip(argv[2], frames)) {
            std::fprintf(stderr, "Cannot write the H.264 clip %s.\n", argv[2]);
            return 1;
        }
        return 0;
    }

    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!benchshared::setUp(&argc, argv, dir))
        return 1;
    Clip clip;
    clip.path = dir.filePath(QStringLiteral("tool-1920x1080.mp4")).toStdString();
    clip.self = QCoreApplication::applicationFilePath();
    const QByteArray other = qgetenv("SORVANE_ANALYZE");
    clip.tool = other.isEmpty() ? QStringLiteral(SORVANE_ANALYZE_PATH) : QString::fromLocal8Bit(other);
    if (!writeClip(clip.path, kClipFrames)) {
        std::fprintf(stderr, "Cannot write the H.264 clip %s.\n", clip.path.c_str());
        return 1;
    }
    benchmark::RegisterBenchmark("tool/vsDecoding/1920x1080", toolAgainstDecoding, &clip)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kPairs);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

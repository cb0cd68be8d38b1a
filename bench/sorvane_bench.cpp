// Speed of the frame analysis: per-frame cost of frameProcessing (with
// OpenCV's threads and with one thread) and of the plain reference at
// 640x480, 1280x720 and 1920x1080 on two kinds of frames: "real", decoded
// H.264 of textured, blurred, noisy slides (RealisticSlide), and "drawn", the
// tests' flat slides with a little noise.
//
// The "asUsed" rows time the analysis as the window and the tool run it: each
// frame is read from the H.264 file and analysed at once, while the decoder's
// threads go on decoding the next frames on the cores; the reference then
// analyses the same frame, timed the same way. The reader prepares each frame
// as it does for the window's analysis of a file (FramePrep: its rows
// screened and copied as they are converted), and the time it takes for that
// counts as the analysis's. The "inMemory" rows time the
// analysis over frames held in memory, one after another, with nothing else
// running. Then the cost of decoding the frames from H.264 with
// cv::VideoCapture::read; then the motion fit of a slide of 2000 records,
// beside the analysis of the slide's 2000 frames. After the table it prints the
// ratios between them, all from this one run. It links the analysis, the
// files' reader and the tests' analysis helpers, not the window: the frames
// per second of a whole analysis run in the window's capture loop are
// sorvane_bench_window's, and sorvane-analyze against decoding alone is
// sorvane_bench_tool's.
//
// Run it from the build folder:  ./bench/sorvane_bench
// (Google Benchmark options apply, e.g. --benchmark_filter=1920x1080 or
// --benchmark_repetitions=3.)

#include "AnalysisParameters.h"
#include "BenchShared.h"
#include "FfmpegVideoFile.h"
#include "MotionSlide.h"
#include "RealisticSlide.h"
#include "ReferenceAnalysis.h"
#include "SlideMotion.h"
#include "SlideTracker.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

namespace {

using benchshared::kSlideFrames;
constexpr int kDecodeRepeats = 4;
// Frames analysed by each "asUsed" row: twice through its clip.
constexpr int kAsUsedFrames = 2 * kSlideFrames * kDecodeRepeats;

struct FrameSet
{
    std::string kind; // "real" or "drawn"
    cv::Size size;
    std::vector<cv::Mat> frames;
    std::string video; // the same frames, H.264
};

// The frames of a realistic slide as they come out of an H.264 file.
std::vector<cv::Mat> realSlide(cv::Size size, const std::string& video)
{
    return fixtures::writeAndDecodeH264(
        video,
        fixtures::realisticSlideFrames(size, kSlideFrames, static_cast<unsigned>(size.width)),
        kDecodeRepeats);
}

std::string sizeName(cv::Size size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Hands out the frames in turn, each time a fresh copy in the same buffer, as
// a capture's read does (the analysis draws on its frame).
class FrameFeed
{
public:
    explicit FrameFeed(const FrameSet& set) : set_(set) {}
    cv::Mat& next()
    {
        set_.frames[index_++ % set_.frames.size()].copyTo(work_);
        return work_;
    }

private:
    const FrameSet& set_;
    std::size_t index_ = 0;
    cv::Mat work_;
};

// The reference's run state; the trace starts again before it fills.
struct Trace
{
    std::vector<cv::KeyPoint> best;
    std::vector<PuntoTracciato> traccia = std::vector<PuntoTracciato>(2000);
    int idTraccia = 0;
    void makeRoom()
    {
        if (idTraccia >= 1999)
            idTraccia = 0;
    }
};

void referenceFrame(benchmark::State& state, const FrameSet* set)
{
    FrameFeed feed(*set);
    Trace trace;
    cv::Mat output;
    for (auto _ : state) {
        state.PauseTiming();
        cv::Mat& frame = feed.next();
        trace.makeRoom();
        state.ResumeTiming();
        referenceFrameProcessing(frame, set->size, output, 0, trace.best, trace.traccia,
                                 trace.idTraccia);
    }
}

// The frame analysis that frameProcessing runs, as a slide feeds it; the
// slide starts again before its trace first grows.
void programFrame(benchmark::State& state, const FrameSet* set)
{
    FrameFeed feed(*set);
    SlideTracker slide(set->size);
    cv::Mat output;
    for (auto _ : state) {
        state.PauseTiming();
        cv::Mat& frame = feed.next();
        if (slide.trace().size() + 1 >= static_cast<std::size_t>(analysis::kTraceStartRecords))
            slide = SlideTracker(set->size);
        state.ResumeTiming();
        slide.feed(frame, output);
    }
}

// The same with OpenCV held to one thread, as on a machine whose other core
// is busy.
void programFrameOneThread(benchmark::State& state, const FrameSet* set)
{
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    programFrame(state, set);
    cv::setNumThreads(threads);
}

// Seconds of processor time that the calling thread has used.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

// The analysis as users get it: each frame is read from the H.264 file with
// the reader that the window and the tool use (its decoder's threads go on
// decoding the next frames meanwhile) and fed to the slide at once, as the
// window's loop does; then the reference analyses a copy of an earlier
// conversion of the same decoded frame, timed the same way. The time is
// frameProcessing's with what the reader prepared of the frame; the counters
// are the reference's time and the processor time of the thread that fed the
// frame (below the time when the thread waited for a core or for helpers),
// seconds per frame. oneThread holds OpenCV to one thread for
// frameProcessing only.
void asUsedFrame(benchmark::State& state, const FrameSet* set, bool oneThread)
{
    FfmpegVideoFile capture;
    SlideTracker slide(set->size);
    capture.prepareFrames(slide.rowMargins(), true);
    Trace trace;
    cv::Mat frame;
    cv::Mat referenceInput;
    cv::Mat output;
    cv::Mat referenceOutput;
    double seconds = 0;
    double referenceSeconds = 0;
    double cpuSeconds = 0;
    const int threads = cv::getNumThreads();
    for (auto _ : state) {
        if (!capture.grab()) {
            if (!capture.open(set->video) || !capture.grab()) {
                state.SkipWithError("cannot read the H.264 video");
                return;
            }
        }
        // The reference's copy first, so that the frame analysed first is
        // the one just converted, as a read gives it.
        if (!capture.retrieve(frame)) {
            state.SkipWithError("cannot read the H.264 video");
            return;
        }
        frame.copyTo(referenceInput);
        capture.retrieve(frame);
        if (slide.trace().size() + 1 >= static_cast<std::size_t>(analysis::kTraceStartRecords))
            slide = SlideTracker(set->size);
        trace.makeRoom();
        if (oneThread)
            cv::setNumThreads(1);
        const double cpuStart = threadSeconds();
        const auto start = std::chrono::steady_clock::now();
        slide.feed(frame, output, &capture.prep());
        // What the reader prepared of the frame as it converted it (the row
        // screen and the copy) is part of the analysis.
        const double preparing = capture.prep().seconds();
        const double elapsed = secondsSince(start) + preparing;
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        cpuSeconds += threadSeconds() - cpuStart + preparing;
        if (oneThread)
            cv::setNumThreads(threads);
        const auto referenceStart = std::chrono::steady_clock::now();
        referenceFrameProcessing(referenceInput, set->size, referenceOutput, 0, trace.best,
                                 trace.traccia, trace.idTraccia);
        referenceSeconds += secondsSince(referenceStart);
    }
    using benchmark::Counter;
    state.counters["reference"] = Counter(referenceSeconds, Counter::kAvgIterations);
    state.counters["cpu"] = Counter(cpuSeconds, Counter::kAvgIterations);
    state.counters["ratio"] = seconds > 0 ? referenceSeconds / seconds : 0.0;
}

void decodeFrame(benchmark::State& state, const FrameSet* set)
{
    cv::VideoCapture capture(set->video);
    cv::Mat frame;
    for (auto _ : state) {
        if (!capture.read(frame)) {
            state.PauseTiming();
            capture.open(set->video);
            state.ResumeTiming();
            capture.read(frame);
        }
    }
}

// A slide of kMotionRecords frames at 640x480 whose every frame keeps a
// record: the stone creeps down the picture while the marker turns. The
// frames are drawn in batches (all of them would not fit in memory) and
// analysed as a slide; seconds holds the time of the analysis alone.
constexpr int kMotionRecords = 2000;
struct LongSlide
{
    cv::Size size{640, 480};
    std::vector<PuntoTracciato> records;
    std::vector<double> times;
    double seconds = 0.0;
};

LongSlide longSlide()
{
    LongSlide slide;
    fixtures::MotionSlideOptions options;
    options.frameSize = slide.size;
    options.fps = 30.0;
    options.speed = (slide.size.height - 190.0) / (kMotionRecords / options.fps);
    options.turnRate = 100.0;
    SlideTracker tracker(slide.size);
    constexpr int kBatch = 100;
    for (int first = 0; first < kMotionRecords; first += kBatch) {
        options.frameTimes.clear();
        for (int i = first; i < first + kBatch; ++i)
            options.frameTimes.push_back(i / options.fps);
        std::vector<cv::Mat> frames = fixtures::motionSlideFrames(options);
        const auto start = std::chrono::steady_clock::now();
        for (cv::Mat& frame : frames)
            tracker.feed(frame);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        slide.seconds += elapsed.count();
    }
    slide.records = tracker.finish();
    for (const PuntoTracciato& r : slide.records)
        slide.times.push_back(r.frameNum / options.fps);
    return slide;
}

// A draw as a coach films it: 2 m of ice along a 1080p picture at 60 fps, the
// stone at 2 m/s slowing with a friction of 0.012, its turn slowing from 64
// degrees a second, a shutter open for half the frame, noise and texture
// (the tests' slide). Its frames are analysed as a slide; seconds holds the
// time of that analysis alone.
LongSlide drawSlide()
{
    LongSlide slide;
    fixtures::MotionSlideOptions o;
    o.frameSize = slide.size = cv::Size(1920, 1080);
    o.fps = 60;
    const double pixelsPerMetre = 1080 / 2.0;
    o.stoneRadius = 0.291 / 2 * pixelsPerMetre;
    o.markerDistance = o.stoneRadius / 2;
    o.start = cv::Point2d(1920 * 0.57, -1);
    o.direction = -3;
    o.speed = 2.0 * pixelsPerMetre;
    o.deceleration = fixtures::frictionDeceleration(0.012, o);
    o.turnRate = 64;
    o.turnAcceleration = -4;
    o.realistic = true;
    o.shutter = 0.5;
    o.noise = 3;
    std::vector<cv::Mat> frames = fixtures::motionSlideFrames(o);
    SlideTracker tracker(slide.size);
    const auto start = std::chrono::steady_clock::now();
    for (cv::Mat& frame : frames)
        tracker.feed(frame);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    slide.seconds = elapsed.count();
    slide.records = tracker.finish();
    for (const PuntoTracciato& r : slide.records)
        slide.times.push_back(r.frameNum / o.fps);
    return slide;
}

// The motion fit of a slide's records; the counter "analysis" is the time of
// the analysis of its frames (seconds).
void motionFit(benchmark::State& state, const LongSlide* slide)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            analysis::fitSlideMotion(slide->records, slide->times, slide->size));
    state.counters["records"] = static_cast<double>(slide->records.size());
    state.counters["analysis"] = slide->seconds;
}

// The console table, keeping each benchmark's time per iteration and its
// counters for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        for (const Run& run : reports) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            Mean& t = times_[run.run_name.function_name];
            t.sum += run.GetAdjustedRealTime();
            ++t.count;
            for (const auto& counter : run.counters) {
                Mean& c = counters_[run.run_name.function_name + "/" + counter.first];
                c.sum += counter.second.value;
                ++c.count;
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }

    bool has(const std::string& name) const { return times_.count(name) != 0; }
    double time(const std::string& name) const { return times_.at(name).value(); }
    bool hasCounter(const std::string& name, const std::string& counter) const
    {
        return counters_.count(name + "/" + counter) != 0;
    }
    double counter(const std::string& name, const std::string& counter) const
    {
        return counters_.at(name + "/" + counter).value();
    }

private:
    struct Mean
    {
        double sum = 0;
        int count = 0;
        double value() const { return sum / count; }
    };
    std::map<std::string, Mean> times_;
    std::map<std::string, Mean> counters_;
};

void printRatios(const RatioReporter& r, const std::vector<FrameSet>& sets)
{
    std::printf("\nRatios (from this run):\n");
    for (const FrameSet& set : sets) {
        const std::string n = set.kind + "/" + sizeName(set.size);
        const std::string used = "asUsed/frameProcessing/" + n;
        const std::string usedOne = "asUsed/frameProcessing1thread/" + n;
        const std::string ref = "inMemory/reference/" + n;
        const std::string prog = "inMemory/frameProcessing/" + n;
        const std::string one = "inMemory/frameProcessing1thread/" + n;
        const std::string dec = "decode/" + n;
        if (r.hasCounter(used, "ratio"))
            std::printf("  %-15s  as used:   frameProcessing is %6.1f times faster than the "
                        "reference\n",
                        n.c_str(), r.counter(used, "ratio"));
        if (r.hasCounter(usedOne, "ratio"))
            std::printf("  %-15s  as used:   with one thread     %6.1f times faster than the "
                        "reference\n",
                        n.c_str(), r.counter(usedOne, "ratio"));
        if (r.has(ref) && r.has(prog))
            std::printf("  %-15s  in memory: frameProcessing is %6.1f times faster than the "
                        "reference\n",
                        n.c_str(), r.time(ref) / r.time(prog));
        if (r.has(ref) && r.has(one))
            std::printf("  %-15s  in memory: with one thread     %6.1f times faster than the "
                        "reference\n",
                        n.c_str(), r.time(ref) / r.time(one));
        if (r.has(used) && r.has(dec))
            std::printf("  %-15s  as used:   frameProcessing takes %5.2f of the decode time of a "
                        "frame\n",
                        n.c_str(), r.time(used) / r.time(dec));
    }
    for (const char* fit : {"motionFit/2000records", "motionFit/draw1080p"})
        if (r.has(fit) && r.hasCounter(fit, "analysis"))
            std::printf("  %s: %.0f records fitted in %.2f ms, %.3f%% of the %.3f s that the "
                        "analysis of the slide's frames took\n",
                        fit, r.counter(fit, "records"), r.time(fit),
                        100.0 * r.time(fit) / 1000.0 / r.counter(fit, "analysis"),
                        r.counter(fit, "analysis"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!benchshared::setUp(&argc, argv, dir))
        return 1;

    std::vector<FrameSet> sets;
    for (const cv::Size size : {cv::Size(640, 480), cv::Size(1280, 720), cv::Size(1920, 1080)}) {
        FrameSet real;
        real.kind = "real";
        real.size = size;
        real.video =
            dir.filePath(QString::fromStdString("real-" + sizeName(size) + ".mp4")).toStdString();
        real.frames = realSlide(size, real.video);
        FrameSet drawn;
        drawn.kind = "drawn";
        drawn.size = size;
        drawn.frames = benchshared::drawnSlide(size);
        drawn.video = dir.filePath(QString::fromStdString(sizeName(size) + ".mp4")).toStdString();
        if (real.frames.empty() ||
            !fixtures::writeH264(drawn.video, drawn.frames, kDecodeRepeats)) {
            std::fprintf(stderr, "Cannot write the H.264 videos of %s.\n", sizeName(size).c_str());
            return 1;
        }
        sets.push_back(std::move(real));
        sets.push_back(std::move(drawn));
    }

    for (const FrameSet& set : sets) {
        const std::string n = set.kind + "/" + sizeName(set.size);
        benchmark::RegisterBenchmark(("asUsed/frameProcessing/" + n).c_str(), asUsedFrame, &set,
                                     false)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(kAsUsedFrames);
        benchmark::RegisterBenchmark(("asUsed/frameProcessing1thread/" + n).c_str(), asUsedFrame,
                                     &set, true)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(kAsUsedFrames);
        benchmark::RegisterBenchmark(("inMemory/reference/" + n).c_str(), referenceFrame, &set)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("inMemory/frameProcessing/" + n).c_str(), programFrame, &set)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("inMemory/frameProcessing1thread/" + n).c_str(),
                                     programFrameOneThread, &set)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("decode/" + n).c_str(), decodeFrame, &set)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }

    const LongSlide motion = longSlide();
    benchmark::RegisterBenchmark("motionFit/2000records", motionFit, &motion)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    const LongSlide draw = drawSlide();
    benchmark::RegisterBenchmark("motionFit/draw1080p", motionFit, &draw)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter, sets);
    benchmark::Shutdown();
    return 0;
}

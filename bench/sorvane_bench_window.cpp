// Speed of a whole analysis run in the window's capture loop: the frames per
// second of sorvaneAnalysis fed by a 1080p H.264 file of the drawn slide
// (sorvane_bench's "drawn" frames) and shown in a 960x540 label, once as the
// window runs a camera slide that is not recorded and once while its frames
// are recorded (the camera slides' recording, on its own thread). After the
// table it prints the frame rates, and how long the recording took to be
// closed after its slide ended (0 when it kept up). Then the recording's cost
// per 1080p frame, part by part: the JPEG encoding on the recording's thread
// (and cv::imencode's, which it replaced), the copy and the queue on the
// capture's thread, a camera's own picture handed over instead, its
// decoding, and the writing of a picture into the file. Then a review of that
// slide: how long its frames take to be decoded ahead, and one step (the
// next frame drawn with its record, scaled into the label). It needs the window's
// libraries, which sorvane_bench, the analysis's own benchmark, does without.
//
// Run it from the build folder:  ./bench/sorvane_bench_window
// (Google Benchmark options apply, e.g. --benchmark_repetitions=3.)

#include "BenchShared.h"
#include "CameraPictures.h"
#include "JpegEncoder.h"
#include "JpegMatroskaWriter.h"
#include "RealisticSlide.h"
#include "SlideRecorder.h"
#include "SlideReview.h"
#include "SlideSession.h"
#include "SorvaneCore.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <qcustomplot.h>

#include <QDir>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kRunRepeats = 8;
const cv::Size kRunSize(1920, 1080);
const cv::Size kLabelSize(960, 540);

// The frame rates of every run, for the lines after the table, without and
// with the recording.
double fpsSum[2] = {0, 0};
int fpsRuns[2] = {0, 0};
double closingSum = 0;
int closings = 0;

// One whole analysis run over the 1080p file, shown in the label; the time is
// that of sorvaneAnalysis alone (the source is opened beforehand).
void analysisRun(benchmark::State& state, const std::string* video, const QString& recordTo)
{
    const int which = recordTo.isEmpty() ? 0 : 1;
    QLabel label;
    label.resize(kLabelSize.width, kLabelSize.height);
    label.show();
    QCustomPlot plot;
    // The opening reads one frame.
    const int analysed = benchshared::kSlideFrames * kRunRepeats - 1;
    double runFpsSum = 0;
    for (auto _ : state) {
        resetCoreForTesting();
        // Recorded into a session of the folder, as the window records.
        if (which == 1)
            SlideSession::current().startSessionFile(recordTo, QDateTime::currentDateTime());
        setCameraSlidesRecorded(which == 1);
        startCamera(QString::fromStdString(*video));
        setStato(1);
        const auto start = std::chrono::steady_clock::now();
        sorvaneAnalysis(label, plot);
        const auto end = std::chrono::steady_clock::now();
        const std::chrono::duration<double> elapsed = end - start;
        state.SetIterationTime(elapsed.count());
        runFpsSum += analysed / elapsed.count();
        if (which == 1) {
            waitForRecordings();
            closingSum +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - end).count();
            ++closings;
        }
    }
    const double fps = runFpsSum / static_cast<double>(state.iterations());
    state.counters["fps"] = fps;
    fpsSum[which] += fps;
    ++fpsRuns[which];
    resetCoreForTesting();
}

// The recording's parts, each per frame of the drawn 1080p slide (sensor
// noise and all, as a camera gives it).
struct RecordingParts
{
    std::vector<cv::Mat> frames;
    std::vector<cv::Mat> pictures; // as a camera would send them (quality 80)
    QString folder;
};

void recordingEncode(benchmark::State& state, const RecordingParts* parts)
{
    JpegEncoder encoder(SlideRecorder::kJpegQuality);
    std::size_t i = 0;
    double bytes = 0;
    for (auto _ : state) {
        encoder.encode(parts->frames[i++ % parts->frames.size()]);
        bytes += static_cast<double>(encoder.picture().size());
    }
    state.counters["kB"] = bytes / 1024.0 / static_cast<double>(state.iterations());
}

void recordingImencode(benchmark::State& state, const RecordingParts* parts)
{
    std::vector<uchar> picture;
    const std::vector<int> params{cv::IMWRITE_JPEG_QUALITY, SlideRecorder::kJpegQuality};
    std::size_t i = 0;
    for (auto _ : state)
        cv::imencode(".jpg", parts->frames[i++ % parts->frames.size()], picture, params);
}

void recordingCopy(benchmark::State& state, const RecordingParts* parts)
{
    std::size_t i = 0;
    for (auto _ : state) {
        cv::Mat copy = parts->frames[i++ % parts->frames.size()].clone();
        benchmark::DoNotOptimize(copy.data);
    }
}

// What the capture's thread spends on the recording per frame: SlideRecorder's
// add (the copy and the queue) or addPicture (a camera's picture, copied and
// queued), each frame written before the next is handed over, so that the
// queue never overflows.
void recordingHandOver(benchmark::State& state, const RecordingParts* parts, bool pictures)
{
    SlideRecorder recorder(QStringLiteral("%1/handover-%2.mkv").arg(parts->folder).arg(pictures),
                           {});
    if (!recorder.started()) {
        state.SkipWithError("the recording did not start");
        return;
    }
    int handed = 0;
    for (auto _ : state) {
        const std::size_t i = static_cast<std::size_t>(handed) % parts->frames.size();
        if (pictures)
            recorder.addPicture(parts->pictures[i], handed / 60.0, handed / 60.0);
        else
            recorder.add(parts->frames[i], handed / 60.0, handed / 60.0);
        ++handed;
        state.PauseTiming();
        while (recorder.framesWritten() < handed && recorder.stopReason() == SlideRecorder::Stop::None)
            std::this_thread::yield();
        state.ResumeTiming();
    }
}

void recordingDecodePicture(benchmark::State& state, const RecordingParts* parts)
{
    cv::Mat frame;
    std::size_t i = 0;
    for (auto _ : state)
        CameraPictures::decode(parts->pictures[i++ % parts->pictures.size()], frame);
}

void recordingWrite(benchmark::State& state, const RecordingParts* parts)
{
    JpegMatroskaWriter writer;
    if (!writer.open(parts->folder + QStringLiteral("/write.mkv"), parts->frames[0].cols,
                     parts->frames[0].rows)) {
        state.SkipWithError("the file cannot be written");
        return;
    }
    std::vector<uchar> encoded;
    cv::imencode(".jpg", parts->frames[0], encoded,
                 {cv::IMWRITE_JPEG_QUALITY, SlideRecorder::kJpegQuality});
    const QByteArray picture(reinterpret_cast<const char*>(encoded.data()),
                             static_cast<int>(encoded.size()));
    std::int64_t ms = 0;
    for (auto _ : state)
        writer.write(picture, ms += 16);
    writer.close();
}

double decodeSeconds = 0;
double stepSum = 0;
int steps = 0;

// One step of a review of the 1080p slide in the label: the next frame, drawn
// with its record and scaled into the label, as the window shows it.
void reviewStep(benchmark::State& state, const std::string* video)
{
    QLabel label;
    label.resize(kLabelSize.width, kLabelSize.height);
    label.show();
    QCustomPlot plot;
    resetCoreForTesting();
    startCamera(QString::fromStdString(*video));
    setStato(1);
    sorvaneAnalysis(label, plot);
    PlotSlide slide = SlideSession::current().slide(0);
    resetCoreForTesting();

    slide.video = QString::fromStdString(*video);
    SlideReview review;
    QElapsedTimer decoding;
    decoding.start();
    if (review.start(slide, 0, label.size()) != SlideReview::Refusal::None) {
        state.SkipWithError("the video cannot be reviewed");
        return;
    }
    while (!review.decodingFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    decodeSeconds = decoding.elapsed() / 1000.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        review.setFrame((review.frame() + 1) % review.frameCount());
        label.setPixmap(QPixmap::fromImage(review.picture())
                            .scaled(label.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        stepSum += elapsed.count();
        ++steps;
    }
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
    const QString recordings = dir.filePath(QStringLiteral("recordings"));
    benchmark::RegisterBenchmark("analysisRun/1920x1080", analysisRun, &video, QString())
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("analysisRun/1920x1080/recorded", analysisRun, &video, recordings)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);

    RecordingParts parts;
    parts.frames = benchshared::drawnSlide(kRunSize);
    for (const cv::Mat& frame : parts.frames) {
        std::vector<uchar> bytes;
        cv::imencode(".jpg", frame, bytes, {cv::IMWRITE_JPEG_QUALITY, 80});
        parts.pictures.push_back(cv::Mat(bytes, true).reshape(1, 1));
    }
    parts.folder = dir.filePath(QStringLiteral("parts"));
    QDir().mkpath(parts.folder);
    benchmark::RegisterBenchmark("recording/encode/1920x1080", recordingEncode, &parts)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("recording/imencode/1920x1080", recordingImencode, &parts)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("recording/copy/1920x1080", recordingCopy, &parts)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("recording/addFrame/1920x1080", recordingHandOver, &parts, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(200);
    benchmark::RegisterBenchmark("recording/addPicture/1920x1080", recordingHandOver, &parts,
                                 true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(200);
    benchmark::RegisterBenchmark("recording/decodePicture/1920x1080", recordingDecodePicture,
                                 &parts)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("recording/write/1920x1080", recordingWrite, &parts)
        ->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark("reviewStep/1920x1080", reviewStep, &video)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(200);

    benchmark::RunSpecifiedBenchmarks();
    if (fpsRuns[0] > 0)
        std::printf("\nAnalysis run, 1080p H.264 shown at %dx%d: %.1f frames per second\n",
                    kLabelSize.width, kLabelSize.height, fpsSum[0] / fpsRuns[0]);
    if (fpsRuns[1] > 0)
        std::printf("The same run recorded: %.1f frames per second; the recording closed "
                    "%.2f s after its slide\n",
                    fpsSum[1] / fpsRuns[1], closings > 0 ? closingSum / closings : 0.0);
    if (steps > 0)
        std::printf("Review of that slide: its %d frames decoded ahead in %.2f s, then %.1f ms a "
                    "step\n",
                    benchshared::kSlideFrames * kRunRepeats, decodeSeconds,
                    1000.0 * stepSum / steps);
    benchmark::Shutdown();
    return 0;
}

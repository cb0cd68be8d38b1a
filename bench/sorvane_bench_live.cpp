// Keeping pace with a live network camera: a paced MJPEG stream over
// loopback (the tests' PacedMjpegServer, which sends pictures encoded
// beforehand, so that it costs almost nothing) at 1280x720 and 1920x1080, 30
// and 60 frames a second, for kSeconds each; the capture loop shows it in a
// 960x540 label and runs one camera slide over all of it, recorded (the
// camera's own pictures written as they came) or not. The pictures are
// realistic stones sliding through with empty ice between them, so that the
// analysis does the work of a training.
//
// Per run:
//   frames       pictures the server sent
//   missed       pictures the server skipped because the window had not
//                taken the ones before (the network backed up)
//   dropped      frames the window's queue let go (Sorvane's own drops)
//   slide        frames the slide analysed
//   shown        frames repainted in the label (the toolkit repaints once
//                for several frames handed to it between two repaints)
//   lat_p50_ms, lat_p95_ms, lat_max_ms
//                from a frame's arrival (its data read off the network) to
//                the end of the label's repaint that showed it
//   cpu          processor time of the process (less the server's thread)
//                over the slide's wall time, in cores
//
// Run it from the build folder, held to two cores as on the laptop the issue
// was measured for:  taskset -c 0,1 ./bench/sorvane_bench_live
// (--benchmark_filter=1920x1080 and the other Google Benchmark options apply.)
// `./bench/sorvane_bench_live serve WIDTHxHEIGHT FPS` only serves the stream
// (on 127.0.0.1, the address printed) until it is ended, for trying the
// window by hand.

#include "NetworkCamera.h"
#include "PacedMjpegServer.h"
#include "SlideSession.h"
#include "SorvaneCore.h"
#include "StoneSequence.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kSeconds = 10;
const cv::Size kLabelSize(960, 540);

// The pictures of one frame size: a training's stones (at 60 frames a
// second; at 30 they slide twice as long), repeated for kSeconds.
std::map<int, std::vector<QByteArray>> picturesBySize;

const std::vector<QByteArray>& pictures(cv::Size size, int fps)
{
    std::vector<QByteArray>& kept = picturesBySize[size.height];
    if (kept.empty()) {
        fixtures::StoneSequenceOptions options = fixtures::cameraStones(size, 60, 1);
        options.leadFrames = options.tailFrames = 20;
        kept = numberedPictures(fixtures::stoneSequenceFrames(options));
    }
    static std::vector<QByteArray> served;
    served.clear();
    for (int i = 0; i < kSeconds * fps; ++i)
        served.push_back(kept[static_cast<std::size_t>(i) % kept.size()]);
    return served;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec * 1e-6;
}

// The label: once it has repainted, the frame handed to it last is on
// screen; the time from that frame's arrival is one latency.
class TimedLabel : public QLabel
{
public:
    void handed(double arrival) { pending_ = arrival; }
    std::vector<double> samples;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        if (pending_ > 0.0)
            samples.push_back((NetworkCamera::now() - pending_) * 1000.0);
        pending_ = 0.0;
    }

private:
    double pending_ = 0.0;
};

class Latency : public RunListener
{
public:
    explicit Latency(TimedLabel& label) : label_(label) {}

    void frameRead(const cv::Mat&) override {}
    void slideStarted(const QString&) override {}
    void slideProgress(int, int) override {}
    void videoFailed(const QString&, VideoProblem) override {}
    void runEnded() override {}
    void frameShown(double arrival) override { label_.handed(arrival); }

private:
    TimedLabel& label_;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()));
    return values[at];
}

void livePace(benchmark::State& state, cv::Size size, int fps, bool recorded,
              const QString& folder)
{
    const std::vector<QByteArray>& served = pictures(size, fps);
    for (auto _ : state) {
        resetCoreForTesting();
        if (recorded)
            SlideSession::current().startSessionFile(folder, QDateTime::currentDateTime());
        setCameraSlidesRecorded(recorded);
        PacedMjpegServer server(served, {static_cast<double>(fps),
                                         PacedMjpegServer::AfterEnd::Close, "/video"});
        if (!server.start()) {
            state.SkipWithError("cannot listen on 127.0.0.1");
            return;
        }
        TimedLabel label;
        label.resize(kLabelSize.width, kLabelSize.height);
        label.show();
        QCustomPlot plot;
        Latency latency(label);
        setRunListener(&latency);
        double cpuStart = 0.0;
        double serverStart = 0.0;
        double wallStart = 0.0;
        double cpuEnd = 0.0;
        double serverEnd = 0.0;
        double wallEnd = 0.0;
        // The slide starts with the first frame of the live view and ends
        // when the server has ended the stream.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (getStato() == 0 && wallStart == 0.0 && !getOrigin().empty()) {
                cpuStart = processCpuSeconds();
                serverStart = server.cpuSeconds();
                wallStart = NetworkCamera::now();
                setStato(1);
            }
            if (wallStart > 0.0 && wallEnd == 0.0 && getSlideNr() == 1) {
                cpuEnd = processCpuSeconds();
                serverEnd = server.cpuSeconds();
                wallEnd = NetworkCamera::now();
                stopLoop();
            }
        });
        poll.start(5);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { stopLoop(); });
        guard.start((kSeconds + 60) * 1000);
        videoStart(server.url(), label, plot);
        waitForRecordings();
        setRunListener(nullptr);
        if (SlideSession::current().rowCount() != 1) {
            state.SkipWithError("the slide did not end");
            return;
        }
        const PlotSlide& slide = SlideSession::current().slide(0);
        state.SetIterationTime(wallEnd - wallStart);
        state.counters["frames"] = server.sent();
        state.counters["missed"] = server.missed();
        state.counters["dropped"] = slide.dropped;
        state.counters["slide"] = slide.frames;
        state.counters["shown"] = static_cast<double>(label.samples.size());
        state.counters["lat_p50_ms"] = percentile(label.samples, 0.5);
        state.counters["lat_p95_ms"] = percentile(label.samples, 0.95);
        state.counters["lat_max_ms"] = percentile(label.samples, 1.0);
        state.counters["cpu"] =
            ((cpuEnd - cpuStart) - (serverEnd - serverStart)) / (wallEnd - wallStart);
    }
    resetCoreForTesting();
}

int serve(const char* sizeText, const char* fpsText)
{
    int width = 0;
    int height = 0;
    if (std::sscanf(sizeText, "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "serve WIDTHxHEIGHT FPS\n");
        return 2;
    }
    const double fps = std::atof(fpsText);
    const fixtures::StoneSequenceOptions options =
        fixtures::cameraStones(cv::Size(width, height), fps, 8);
    std::fprintf(stderr, "Encoding the pictures...\n");
    PacedMjpegServer server(numberedPictures(fixtures::stoneSequenceFrames(options)),
                            {fps, PacedMjpegServer::AfterEnd::Hold, "/video"});
    if (!server.start())
        return 1;
    std::printf("%s\n", server.url().toUtf8().constData());
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "serve")
        return serve(argv[2], argv[3]);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("sessions"));
    for (const cv::Size size : {cv::Size(1280, 720), cv::Size(1920, 1080)})
        for (const int fps : {30, 60})
            for (const bool recorded : {false, true}) {
                const std::string name = "livePace/" + std::to_string(size.width) + "x" +
                                         std::to_string(size.height) + "/" +
                                         std::to_string(fps) + "fps" +
                                         (recorded ? "/recorded" : "");
                benchmark::RegisterBenchmark(name.c_str(), livePace, size, fps, recorded, folder)
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(1);
            }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A network camera read on its own thread: served at its pace over loopback
// by the tests' MJPEG server (and, for a stream with a clock of its own, by
// ffmpeg over UDP), its frames are those a file of the same pictures gives;
// the addresses that give no video say why; a stream that drops is opened
// again; every frame is kept or only the newest, and what is let go is
// counted; the stream's own clock is used only when it is sound.

#include "JpegMatroskaWriter.h"
#include "NetworkCamera.h"
#include "PacedMjpegServer.h"
#include "RealisticSlide.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/videoio.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

Q_DECLARE_METATYPE(NetworkCamera::Problem)

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Timing for tests: short deadlines, a quick retry; a first opening that
// fails gives up, as the window's trial of an address does.
NetworkCamera::Timing trial(int openMs = 5000)
{
    NetworkCamera::Timing t;
    t.openMs = openMs;
    t.readMs = 2000;
    t.retryMs = 200;
    t.retryFirstOpen = false;
    return t;
}

// The frames OpenCV decodes from a Matroska file of the pictures, as
// sorvane-analyze reads a recording.
std::vector<cv::Mat> decodedFromFile(const QString& path, const std::vector<QByteArray>& pictures,
                                     cv::Size size)
{
    JpegMatroskaWriter writer;
    if (!writer.open(path, size.width, size.height))
        return {};
    for (std::size_t i = 0; i < pictures.size(); ++i)
        writer.write(pictures[i], static_cast<std::int64_t>(i) * 33);
    writer.close();
    std::vector<cv::Mat> frames;
    cv::VideoCapture video(path.toStdString(), cv::CAP_FFMPEG);
    cv::Mat frame;
    while (video.read(frame))
        frames.push_back(frame.clone());
    return frames;
}

// Appends the frames waiting in the camera's queue to frames.
void takeWaiting(NetworkCamera& camera, std::vector<StreamFrame>& frames)
{
    StreamFrame f;
    while (camera.take(f))
        frames.push_back(std::move(f));
}

bool finalState(const NetworkCamera& camera)
{
    const NetworkCamera::State state = camera.status().state;
    return state == NetworkCamera::State::Failed || state == NetworkCamera::State::Lost;
}

} // namespace

class TestNetworkCamera : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // Every picture served reaches the queue in order, byte for byte, and
    // decodes to the frame that OpenCV decodes from a file of the pictures;
    // MJPEG over HTTP has no clock of its own, so no stream time is given.
    void framesAreThoseOfAFile()
    {
        const cv::Size size(640, 480);
        const std::vector<QByteArray> pictures =
            numberedPictures(fixtures::realisticSlideFrames(size, 40, 3));
        PacedMjpegServer::Options options;
        options.fps = 60;
        options.afterEnd = PacedMjpegServer::AfterEnd::Close;
        PacedMjpegServer server(pictures, options);
        QVERIFY(server.start());

        // Not opened again before the test has seen why the stream was
        // lost: the failure of the next opening (the server has ended)
        // would take that reason's place.
        NetworkCamera::Timing timing = trial();
        timing.retryMs = 600000;
        NetworkCamera camera(server.url(), {}, timing);
        camera.setKeepAll(true);
        std::vector<StreamFrame> frames;
        QTRY_VERIFY_WITH_TIMEOUT(
            (takeWaiting(camera, frames), frames.size() >= pictures.size() || finalState(camera)),
            60000);
        qInfo("sent %d missed %d frames %d first %d", server.sent(), server.missed(), int(camera.status().frames), frames.empty() ? -1 : pictureNumber(frames[0].picture.data, frames[0].picture.total()));
        QCOMPARE(frames.size(), pictures.size());
        QCOMPARE(server.missed(), 0);

        const std::vector<cv::Mat> file =
            decodedFromFile(dir.filePath(QStringLiteral("pictures.mkv")), pictures, size);
        QCOMPARE(file.size(), pictures.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const StreamFrame& f = frames[i];
            QCOMPARE(pictureNumber(f.picture.data, f.picture.total()), static_cast<int>(i));
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.picture.data),
                                static_cast<int>(f.picture.total())),
                     pictures[i]);
            QCOMPARE(f.frame.size(), size);
            QCOMPARE(f.frame.type(), CV_8UC3);
            QVERIFY2(cv::norm(f.frame, file[i], cv::NORM_INF) == 0.0,
                     qPrintable(QStringLiteral("frame %1 differs from the file's").arg(i)));
            QVERIFY(std::isnan(f.sourceTime));
            QCOMPARE(f.connection, 1);
            if (i > 0)
                QVERIFY(f.arrival >= frames[i - 1].arrival);
        }
        // The server ended the stream: lost, to be opened again.
        QTRY_COMPARE_WITH_TIMEOUT(camera.status().state, NetworkCamera::State::Lost, 30000);
        qInfo("%s", qPrintable(camera.status().detail));
        QCOMPARE(camera.status().problem, NetworkCamera::Problem::Ended);
    }

    // An address that gives no video says why, and a first opening that
    // fails is not tried again.
    void addressesThatGiveNoVideo_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<NetworkCamera::Problem>("problem");
        QTest::newRow("nothing listens") << "closed" << NetworkCamera::Problem::Refused;
        QTest::newRow("wrong path") << "404" << NetworkCamera::Problem::NotFound;
        QTest::newRow("never answers") << "silent" << NetworkCamera::Problem::NoAnswer;
        QTest::newRow("not a stream") << "text" << NetworkCamera::Problem::NoVideo;
    }

    void addressesThatGiveNoVideo()
    {
        QFETCH(QString, what);
        QFETCH(NetworkCamera::Problem, problem);
        PacedMjpegServer::Options options;
        options.path = "/video";
        std::vector<QByteArray> pictures{QByteArrayLiteral("this is no picture")};
        PacedMjpegServer server(what == "text" ? pictures : numberedPictures({cv::Mat(48, 64, CV_8UC3, cv::Scalar(1, 2, 3))}), options);
        QVERIFY(server.start());
        server.setSilent(what == "silent");
        QString url = server.url();
        if (what == "closed")
            url = QStringLiteral("http://127.0.0.1:%1/video").arg(closedPort());
        else if (what == "404")
            url = server.url("/elsewhere");

        NetworkCamera camera(url, {}, trial(1500));
        QTRY_COMPARE_WITH_TIMEOUT(camera.status().state, NetworkCamera::State::Failed, 30000);
        qInfo("%s", qPrintable(camera.status().detail));
        QCOMPARE(camera.status().problem, problem);
        QVERIFY(!camera.status().detail.isEmpty());
        QCOMPARE(camera.waiting(), 0);
        QCOMPARE(camera.status().connection, 1);
    }

    // A stream that drops is said to be lost and opened again; the frames
    // after it come on the next connection.
    void dropAndComeBack()
    {
        const std::vector<QByteArray> pictures =
            numberedPictures(fixtures::realisticSlideFrames(cv::Size(320, 240), 20, 5));
        PacedMjpegServer::Options options;
        options.fps = 30;
        PacedMjpegServer server(pictures, options);
        QVERIFY(server.start());
        NetworkCamera::Timing timing = trial();
        timing.retryFirstOpen = true;
        NetworkCamera camera(server.url(), {}, timing);
        camera.setKeepAll(true);
        QTRY_VERIFY_WITH_TIMEOUT(camera.waiting() >= 5, 30000);
        server.drop();
        QTRY_COMPARE_WITH_TIMEOUT(camera.status().state, NetworkCamera::State::Lost, 30000);
        const int before = camera.waiting();
        // Tried again while the server is down: still lost.
        QTRY_VERIFY_WITH_TIMEOUT(camera.status().connection >= 3, 30000);
        qInfo("state %d problem %d %s", int(camera.status().state), int(camera.status().problem), qPrintable(camera.status().detail));
        QCOMPARE(camera.status().state, NetworkCamera::State::Lost);
        server.resume();
        QTRY_COMPARE_WITH_TIMEOUT(camera.status().state, NetworkCamera::State::Streaming, 30000);
        const int connection = camera.status().connection;
        QTRY_VERIFY_WITH_TIMEOUT(camera.waiting() > before, 30000);
        StreamFrame f;
        int lastConnection = 0;
        while (camera.take(f)) {
            QVERIFY(f.connection >= lastConnection);
            lastConnection = f.connection;
        }
        QCOMPARE(lastConnection, connection);
        QVERIFY(server.streams() >= 2);
    }

    // A camera that waits for an answer stops at once when asked.
    void stopsWhileWaiting()
    {
        PacedMjpegServer server({}, PacedMjpegServer::Options());
        QVERIFY(server.start());
        server.setSilent(true);
        auto camera = std::make_unique<NetworkCamera>(server.url(), NetworkCamera::Notify(),
                                                      trial(600000));
        QTRY_COMPARE_WITH_TIMEOUT(camera->status().state, NetworkCamera::State::Opening, 10000);
        camera.reset();
    }

    // While every frame is kept, the frames past the queue's bound go first
    // and are counted; the live view keeps only the newest.
    void keepsAllOrTheNewest()
    {
        const cv::Size size(1920, 1080);
        const std::size_t frameBytes = static_cast<std::size_t>(size.area()) * 3;
        const int count = static_cast<int>(NetworkCamera::kQueueBytes / frameBytes) + 8;
        std::vector<cv::Mat> frames;
        for (int i = 0; i < count; ++i)
            frames.emplace_back(size, CV_8UC3, cv::Scalar(i, 100, 200));
        PacedMjpegServer::Options options;
        options.fps = 240;
        options.afterEnd = PacedMjpegServer::AfterEnd::Close;
        PacedMjpegServer server(numberedPictures(frames), options);
        QVERIFY(server.start());
        NetworkCamera camera(server.url(), {}, trial());
        camera.setKeepAll(true);
        QTRY_VERIFY_WITH_TIMEOUT(camera.status().frames >= count || finalState(camera), 60000);
        QCOMPARE(static_cast<int>(camera.status().frames), count);
        QVERIFY(camera.dropped() > 0);
        QCOMPARE(camera.waiting() + camera.dropped(), count);
        // The oldest went: the first one waiting is the first one kept.
        StreamFrame f;
        QVERIFY(camera.take(f));
        QCOMPARE(pictureNumber(f.picture.data, f.picture.total()),
                 static_cast<int>(camera.dropped()));
        camera.setKeepAll(false);
        QCOMPARE(camera.waiting(), 1);
        QVERIFY(camera.takeNewest(f));
        QCOMPARE(pictureNumber(f.picture.data, f.picture.total()), count - 1);
        QCOMPARE(camera.waiting(), 0);
    }

    // A stream with a clock of its own (MPEG-TS over UDP, sent by ffmpeg at
    // its pace): its frames get the stream's times once they have been sound
    // for a while, and have no pictures (not MJPEG).
    void streamClockOverUdp()
    {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            QSKIP("ffmpeg is not installed (scripts/install-deps.sh installs it)");
        const quint16 port = closedPort();
        const QString url = QStringLiteral("udp://127.0.0.1:%1").arg(port);
        NetworkCamera::Timing timing = trial(20000);
        NetworkCamera camera(url, {}, timing);
        camera.setKeepAll(true);
        QProcess sender;
        sender.start(ffmpeg, {"-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                              "testsrc=size=320x240:rate=30", "-t", "6", "-c:v", "mpeg2video",
                              "-g", "6", "-f", "mpegts", url + QStringLiteral("?pkt_size=1316")});
        QVERIFY(sender.waitForStarted());
        std::vector<StreamFrame> frames;
        QTRY_VERIFY_WITH_TIMEOUT(
            (takeWaiting(camera, frames),
             sender.state() == QProcess::NotRunning && camera.waiting() == 0 &&
                 (frames.size() > 150 || finalState(camera))),
            60000);
        QVERIFY2(frames.size() > 150, qPrintable(QString::number(frames.size())));
        int timed = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            QVERIFY(frames[i].picture.empty());
            QCOMPARE(frames[i].frame.size(), cv::Size(320, 240));
            if (std::isfinite(frames[i].sourceTime)) {
                ++timed;
                // Once given, the stream's times go on, a thirtieth apart.
                if (i > 0 && std::isfinite(frames[i - 1].sourceTime))
                    QVERIFY(std::fabs(frames[i].sourceTime - frames[i - 1].sourceTime - 1 / 30.0) < 1e-3);
            }
        }
        qInfo("%d of %zu frames timed", timed, frames.size());
        // From the fourth second of arrivals on, at most.
        QVERIFY(static_cast<std::size_t>(timed) + (StreamClock::kJudgedWindows + 1) * 30 >=
                frames.size());
    }

    // The stream's clock, judged against the arrivals: 60 frames a second
    // for 8 s, arriving 2 to 16 ms late (more at the start, as the frames
    // held while the stream was looked at come at once).
    void streamClock_data()
    {
        QTest::addColumn<QString>("stream");
        QTest::addColumn<bool>("given");
        QTest::addColumn<int>("lastGiven");
        QTest::newRow("steady") << "steady" << true << 479;
        QTest::newRow("none") << "nan" << false << -1;
        QTest::newRow("invented at 25 fps") << "25fps" << false << -1;
        QTest::newRow("1% slow") << "slow" << false << -1;
        QTest::newRow("1% fast") << "fast" << false << -1;
        QTest::newRow("goes back at 400") << "back400" << true << 399;
        QTest::newRow("jumps ahead at 400") << "ahead400" << true << 399;
        QTest::newRow("constant") << "constant" << false << -1;
    }

    void streamClock()
    {
        QFETCH(QString, stream);
        QFETCH(bool, given);
        QFETCH(int, lastGiven);
        StreamClock clock;
        int first = -1;
        int last = -1;
        double firstArrival = 0.0;
        int thirdSecond = -1;
        for (int i = 0; i < 480; ++i) {
            const double delay = i < 30 ? 0.5 - i / 60.0 : 0.002 + (i * 7919 % 15) * 0.001;
            const double arrival = 100.0 + i / 60.0 + delay;
            if (i == 0)
                firstArrival = arrival;
            if (thirdSecond < 0 && arrival - firstArrival >= StreamClock::kJudgedWindows)
                thirdSecond = i;
            double time = 5.0 + i / 60.0;
            if (stream == "nan")
                time = kNaN;
            else if (stream == "25fps")
                time = i / 25.0;
            else if (stream == "slow")
                time = i / 60.6;
            else if (stream == "fast")
                time = i / 59.4;
            else if (stream == "back400" && i >= 400)
                time -= 1.0;
            else if (stream == "ahead400" && i >= 400)
                time += 1.0;
            else if (stream == "constant")
                time = -3.6e20;
            const double out = clock.judge(time, arrival);
            if (std::isfinite(out)) {
                QCOMPARE(out, time);
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        // Given from the first frame after the seconds judged.
        QCOMPARE(first, given ? thirdSecond : -1);
        QCOMPARE(last, lastGiven);
    }

    // Whether a slide was read behind its camera, from how long each read
    // waited: frames at 60 a second, read at `readFps` (the reader's pace
    // when it is behind), each read after the wait that `pattern` gives.
    void readBacklog_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("behind");
        QTest::newRow("kept up, a third of each frame's time left") << "paced" << 120 << false;
        QTest::newRow("kept up, in bursts of three") << "bursts" << 120 << false;
        QTest::newRow("kept up with 8% to spare") << "busy" << 120 << false;
        QTest::newRow("behind: every frame there already") << "backlog" << 120 << true;
        QTest::newRow("behind for the slide's second half") << "lateHalf" << 120 << true;
        QTest::newRow("behind for less than a quarter second") << "backlog" << 12 << false;
        QTest::newRow("a source that cannot tell its waits") << "unknown" << 120 << false;
    }

    void readBacklog()
    {
        QFETCH(QString, pattern);
        QFETCH(int, frames);
        QFETCH(bool, behind);
        ReadBacklog backlog;
        const double interval = 1.0 / 60.0;
        double readAt = 50.0;
        for (int i = 0; i < frames; ++i) {
            double waited = 0.0;
            if (pattern == "paced")
                waited = interval / 3.0;
            else if (pattern == "bursts")
                waited = i % 3 == 0 ? 3.0 * interval * 0.4 : 0.0002;
            else if (pattern == "busy")
                waited = interval * 0.08;
            else if (pattern == "backlog" || (pattern == "lateHalf" && i >= frames / 2))
                waited = 0.0001;
            else if (pattern == "lateHalf")
                waited = interval / 3.0;
            else if (pattern == "unknown")
                waited = kNaN;
            // Behind, the reads follow one another at the reader's pace.
            readAt += pattern == "backlog" ? interval * 1.15 : interval;
            backlog.add(readAt, waited);
        }
        QCOMPARE(backlog.behind(), behind);
    }
};

QTEST_GUILESS_MAIN(TestNetworkCamera)
#include "test_networkcamera.moc"

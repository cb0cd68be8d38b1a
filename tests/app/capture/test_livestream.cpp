// Live slides from a network camera at its own pace: the generator's stones
// served over loopback as MJPEG over HTTP (PacedMjpegServer), with empty ice
// between them, through the capture loop with a real label, recorded. A
// slide started and stopped by hand, hands-free slides (three stones, three
// slides, each from the stone's entry), a stream that drops during a slide
// and comes back, and the watch's start and end on frames read from a file.
// Each slide's records are those sorvane-analyze measures on its recording,
// which holds the camera's own pictures: the frames the slide saw.

#include "CoreNotices.h"
#include "Fixtures.h"
#include "LiveChecks.h"
#include "NetworkCamera.h"
#include "PacedMjpegServer.h"
#include "SessionLog.h"
#include "SlideCsvReader.h"
#include "SlideSession.h"
#include "SlideTrigger.h"
#include "SorvaneCore.h"
#include "StoneSequence.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <qcustomplot.h>

#include <functional>
#include <vector>

namespace {

// Runs the capture loop on source until `done` holds (looked at every 10 ms,
// also inside the loop's waits), then ends it as a window close would. A
// loop that never gets there is ended after the guard, failing the test.
bool runLoopUntil(const QString& source, QLabel& label, QCustomPlot& plot,
                  const std::function<bool()>& done)
{
    bool reached = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!reached && done()) {
            reached = true;
            stopLoop();
        }
    });
    poll.start(10);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { stopLoop(); });
    guard.start(280000);
    videoStart(source, label, plot);
    waitForRecordings();
    return reached;
}

// Runs the capture loop on source with one slide made by hand: START once
// the live view shows a frame and mayStart holds, STOP once mayStop holds
// after that. True when that slide has been plotted (so it was started).
bool slideByHandOn(const QString& source, QLabel& label, QCustomPlot& plot,
                   const std::function<bool()>& mayStart, const std::function<bool()>& mayStop)
{
    bool started = false;
    bool stopped = false;
    return runLoopUntil(source, label, plot, [&] {
        if (!started && !getOrigin().empty() && mayStart()) {
            setStato(1);
            started = true;
        }
        if (started && !stopped && getStato() == 1 && mayStop()) {
            setStato(0);
            stopped = true;
        }
        return stopped && getSlideNr() == 1;
    });
}

// The pictures of a training served at fps.
struct Training
{
    fixtures::StoneSequenceOptions options;
    std::vector<fixtures::StoneTruth> stones;
    std::vector<QByteArray> pictures;
};

Training training(cv::Size size, double fps, int stones)
{
    Training t;
    t.options = fixtures::cameraStones(size, fps, stones);
    t.pictures = numberedPictures(fixtures::stoneSequenceFrames(t.options, &t.stones));
    return t;
}

const PlotSlide& slideAt(int row)
{
    return SlideSession::current().slide(row);
}

} // namespace

class TestLiveStream : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QLabel label;

    void startSession()
    {
        SlideSession::current().startSessionFile(dir.filePath(QStringLiteral("sessions")),
                                                 QDateTime::currentDateTime());
        setCameraSlidesRecorded(true);
        setNetworkCameraTiming(loadedMachineTiming());
    }

    // The slide's recording holds the pictures it saw, the served ones byte
    // for byte, and sorvane-analyze measures the same records on them; the
    // pictures missing from its run are the frames the server skipped or the
    // window let go.
    void checkAgainstRecording(const PlotSlide& slide, const PacedMjpegServer& server,
                               const std::vector<QByteArray>& served)
    {
        QVERIFY(!slide.video.isEmpty());
        const std::vector<QByteArray> recorded = livechecks::recordedPictures(slide.video);
        const std::vector<int> numbers = livechecks::recordedNumbers(slide.video);
        QCOMPARE(static_cast<int>(numbers.size()), slide.frames);
        for (std::size_t i = 0; i < recorded.size(); ++i) {
            QVERIFY(numbers[i] >= 0 && numbers[i] < static_cast<int>(served.size()));
            QVERIFY(recorded[i] == served[static_cast<std::size_t>(numbers[i])]);
            if (i > 0)
                QVERIFY(numbers[i] > numbers[i - 1]);
        }
        QVERIFY(slide.dropped >= 0);
        const int missing = livechecks::missingNumbers(numbers);
        qInfo("slide %d: pictures %d to %d, %d frames, %d missing, %d dropped, %d skipped by "
              "the server",
              slide.number, numbers.front(), numbers.back(), slide.frames, missing, slide.dropped,
              server.missed());
        QVERIFY(missing <= slide.dropped + server.missed());
        QVERIFY(missing >= slide.dropped);
        QVector<toolcsv::CsvRow> rows;
        QVERIFY(livechecks::toolRecords(QStringLiteral(SORVANE_ANALYZE_PATH), slide.video, rows));
        const QString difference = livechecks::sameRecords(slide.records, rows);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        label.resize(640, 360);
    }

    void init() { resetCoreForTesting(); }
    void cleanupTestCase() { resetCoreForTesting(); }

    // Opened by its address, the camera shows in the live view; START and
    // STOP by hand make one slide of the frames between them, recorded as
    // the camera's pictures, whose figures are the stone's.
    void slideByHand()
    {
        Training t = training(cv::Size(1280, 720), 30, 1);
        PacedMjpegServer server(t.pictures, {30, PacedMjpegServer::AfterEnd::Hold, "/video"});
        QVERIFY(server.start());
        startSession();
        QCustomPlot plot;
        const fixtures::StoneTruth& stone = t.stones.front();
        // START before the stone comes in, STOP after it has left.
        const bool reached = slideByHandOn(
            server.url(), label, plot, [&] { return server.due() < stone.entryFrame - 10; },
            [&] { return server.due() > stone.exitFrame + 5; });
        QVERIFY(reached);
        QCOMPARE(SlideSession::current().rowCount(), 1);
        const PlotSlide& slide = slideAt(0);
        QCOMPARE(slide.file, QByteArray());
        QCOMPARE(slide.frameSize, cv::Size(1280, 720));
        QVERIFY(!slide.records.empty());
        checkAgainstRecording(slide, server, t.pictures);
        // On a machine too loaded to read the camera as it sends, the
        // figures may be off, but never without the slide saying so.
        const QString off = livechecks::figuresOff(slide, stone);
        qInfo("read behind the camera: %s", slide.motion.caveats.readBehind ? "yes" : "no");
        QVERIFY2(off.isEmpty() || slide.motion.caveats.readBehind, qPrintable(off));
    }

    // A camera faster than the reader: no read waits for its frame, and the
    // read times measure the reader. The slide says that its times are the
    // reader's, in the table too.
    void cameraFasterThanTheReader()
    {
        // 1080p served ten times as fast as it was filmed, more than any
        // reader here decodes, after two seconds of empty ice (the first
        // picture again) in which the slide is started by hand.
        Training t = training(cv::Size(1920, 1080), 60, 1);
        const double fps = 600.0;
        const int lead = static_cast<int>(2 * fps);
        t.pictures.insert(t.pictures.begin(), static_cast<std::size_t>(lead), t.pictures.front());
        PacedMjpegServer server(t.pictures, {fps, PacedMjpegServer::AfterEnd::Hold, "/video"});
        QVERIFY(server.start());
        startSession();
        QCustomPlot plot;
        const int end = static_cast<int>(t.pictures.size());
        // STOP after a second of the last picture held after the end.
        const bool reached = slideByHandOn(
            server.url(), label, plot, [] { return true; },
            [&] { return server.due() > end + fps; });
        QVERIFY(reached);
        QCOMPARE(SlideSession::current().rowCount(), 1);
        const PlotSlide& slide = slideAt(0);
        qInfo("%d frames read, %d pictures skipped by the server, %d records", slide.frames,
              server.missed(), static_cast<int>(slide.records.size()));
        QVERIFY(server.missed() > 0);
        QVERIFY(!slide.times.empty());
        QVERIFY(slide.motion.caveats.readBehind);
        QVERIFY(slide.motion.caveats.any());
        // Figures, when the fit finds a stone in such records, come with
        // the note; otherwise there are none to show.
        const QString note = SlideSession::current().model().note(0);
        qInfo("note: %s", qPrintable(note));
        if (slide.motion.problem == analysis::MotionProblem::None)
            QVERIFY2(note.contains(QStringLiteral("camera letta in ritardo")), qPrintable(note));
        else
            QVERIFY(!slide.motion.speed && !slide.motion.turnRate);
    }

    // Hands-free: three stones served at 60 frames a second with empty ice
    // between them give three slides, nothing else; each begins within a
    // few frames of its stone's entry and ends after it has left, its
    // records are those of sorvane-analyze on its recording, its figures
    // the stone's, and the session file holds the three.
    void threeStonesHandsFree()
    {
        Training t = training(cv::Size(1280, 720), 60, 3);
        PacedMjpegServer server(t.pictures, {60, PacedMjpegServer::AfterEnd::Hold, "/video"});
        QVERIFY(server.start());
        startSession();
        setHandsFreeSlides(true);
        QSignalSpy states(&CoreNotices::instance(), &CoreNotices::handsFreeStateChanged);
        QCustomPlot plot;
        const int end = static_cast<int>(t.pictures.size());
        const bool reached = runLoopUntil(server.url(), label, plot, [&] {
            return server.due() >= end + 30 && getStato() == 0;
        });
        QVERIFY(reached);
        QCOMPARE(SlideSession::current().rowCount(), 3);
        bool armed = false;
        for (const QList<QVariant>& s : states)
            armed = armed || s.at(0).toInt() == static_cast<int>(SlideTrigger::State::Armed);
        QVERIFY(armed);

        for (int k = 0; k < 3; ++k) {
            const PlotSlide& slide = slideAt(k);
            const fixtures::StoneTruth& stone = t.stones[static_cast<std::size_t>(k)];
            const std::vector<int> numbers = livechecks::recordedNumbers(slide.video);
            QVERIFY(!numbers.empty());
            qInfo("stone %d: in the picture from %d to %d; slide from %d to %d", k,
                  stone.entryFrame, stone.exitFrame, numbers.front(), numbers.back());
            QVERIFY(std::abs(numbers.front() - stone.entryFrame) <= 3);
            QVERIFY(numbers.back() >= stone.exitFrame);
            if (k + 1 < 3)
                QVERIFY(numbers.back() < t.stones[static_cast<std::size_t>(k) + 1].entryFrame);
            checkAgainstRecording(slide, server, t.pictures);
            const QString off = livechecks::figuresOff(slide, stone);
            qInfo("read behind the camera: %s", slide.motion.caveats.readBehind ? "yes" : "no");
            QVERIFY2(off.isEmpty() || slide.motion.caveats.readBehind,
                     qPrintable(QStringLiteral("stone %1: %2").arg(k).arg(off)));
        }

        // The session file: the three slides, as their owner keeps them,
        // each naming its recording, with its dropped frames.
        const slidecsv::ReadResult read = slidecsv::readSlideFile(SlideSession::current().sessionFile());
        QVERIFY(read.ok());
        QCOMPARE(read.slides.size(), std::size_t(3));
        for (int k = 0; k < 3; ++k) {
            const slidecsv::ReadSlide& logged = read.slides[static_cast<std::size_t>(k)];
            const PlotSlide& slide = slideAt(k);
            QCOMPARE(logged.slide, k);
            QCOMPARE(logged.source, slide.video);
            QCOMPARE(logged.dropped, slide.dropped);
            QCOMPARE(logged.records.size(), slide.records.size());
            for (std::size_t i = 0; i < slide.records.size(); ++i) {
                QCOMPARE(logged.records[i].frameNum, slide.records[i].frameNum);
                QCOMPARE(logged.records[i].x, slide.records[i].x);
                QCOMPARE(logged.records[i].y, slide.records[i].y);
                QCOMPARE(logged.records[i].distanzaRelativa, slide.records[i].distanzaRelativa);
            }
        }
    }

    // A stream that drops during a slide: the slide ends at once with the
    // frames before the drop, recorded; the window is told; the live view
    // comes back with the stream.
    void dropDuringASlide()
    {
        Training t = training(cv::Size(640, 360), 30, 1);
        PacedMjpegServer server(t.pictures, {30, PacedMjpegServer::AfterEnd::Hold, "/video"});
        QVERIFY(server.start());
        startSession();
        QSignalSpy changes(&CoreNotices::instance(), &CoreNotices::networkCameraChanged);
        const auto told = [&changes](NetworkCamera::State state) {
            for (const QList<QVariant>& c : changes)
                if (c.at(1).toInt() == static_cast<int>(state))
                    return true;
            return false;
        };
        QCustomPlot plot;
        const fixtures::StoneTruth& stone = t.stones.front();
        bool started = false;
        bool dropped = false;
        bool resumed = false;
        int slideFrames = 0;
        const bool reached = runLoopUntil(server.url(), label, plot, [&] {
            if (!started && !getOrigin().empty()) {
                setStato(1);
                started = true;
            }
            // Down while the stone is in the picture.
            if (started && !dropped && server.due() > stone.markerFrame + 10) {
                server.drop();
                dropped = true;
            }
            if (dropped && !resumed && getSlideNr() == 1 && told(NetworkCamera::State::Lost)) {
                slideFrames = slideAt(0).frames;
                server.resume();
                resumed = true;
            }
            // Back: the live view shows the stream's frames again.
            return resumed && told(NetworkCamera::State::Streaming) &&
                   changes.count() >= 3 && !getOrigin().empty() && getStato() == 0;
        });
        QVERIFY(reached);
        // The slide ended by itself at the drop: START was pressed once.
        QCOMPARE(SlideSession::current().rowCount(), 1);
        const PlotSlide& slide = slideAt(0);
        QCOMPARE(slide.frames, slideFrames);
        QVERIFY(!slide.records.empty());
        checkAgainstRecording(slide, server, t.pictures);
        const std::vector<int> numbers = livechecks::recordedNumbers(slide.video);
        QVERIFY(numbers.back() <= stone.markerFrame + 12);
        QVERIFY(server.streams() >= 2);
    }

    // With hands-free slides off, a stone that passes starts nothing: the
    // live view goes on.
    void nothingStartsWhileOff()
    {
        Training t = training(cv::Size(640, 360), 30, 1);
        PacedMjpegServer server(t.pictures, {30, PacedMjpegServer::AfterEnd::Hold, "/video"});
        QVERIFY(server.start());
        startSession();
        QCustomPlot plot;
        int shown = 0;
        QVERIFY(runLoopUntil(server.url(), label, plot, [&] {
            if (!getOrigin().empty())
                ++shown;
            return server.due() > t.stones.front().exitFrame + 10;
        }));
        QVERIFY(shown > 0);
        QCOMPARE(SlideSession::current().rowCount(), 0);
        QCOMPARE(handsFreeState(), -1);
    }

    // The watch on frames read from a file as fast as they decode: three
    // slides, each from its stone's entry.
    void watchOnAFile()
    {
        const bool handsFree = true;
        fixtures::StoneSequenceOptions options = fixtures::cameraStones(cv::Size(640, 360), 30, 3);
        std::vector<fixtures::StoneTruth> stones;
        const std::vector<cv::Mat> frames = fixtures::stoneSequenceFrames(options, &stones);
        const QString path = dir.filePath(QStringLiteral("training.avi"));
        QVERIFY(fixtures::writeVideo(path.toStdString(), frames, 30));
        setHandsFreeSlides(handsFree);
        QCustomPlot plot;
        int reads = 0;
        runLoopUntil(path, label, plot, [&] {
            // The file's end: its last frame went by and no slide runs.
            if (getOrigin().empty() && getStato() == 0)
                ++reads;
            return reads > 3;
        });
        const int expected = handsFree ? 3 : 0;
        QCOMPARE(SlideSession::current().rowCount(), expected);
        for (int k = 0; k < expected; ++k) {
            const PlotSlide& slide = slideAt(k);
            const fixtures::StoneTruth& stone = stones[static_cast<std::size_t>(k)];
            // The frame of the slide's first record is the stone's frame
            // whose marker lies where the record found it; the slide began
            // frameNum frames before it.
            QVERIFY(!slide.records.empty());
            const PuntoTracciato& record = slide.records.front();
            std::size_t nearest = 0;
            for (std::size_t i = 1; i < stone.motion.frames.size(); ++i)
                if (cv::norm(stone.motion.frames[i].marker - cv::Point2d(record.x, record.y)) <
                    cv::norm(stone.motion.frames[nearest].marker - cv::Point2d(record.x, record.y)))
                    nearest = i;
            const int first = stone.entryFrame + static_cast<int>(nearest) - record.frameNum;
            qInfo("stone %d: entry %d, marker %d, first record at slide frame %d: slide from %d",
                  k, stone.entryFrame, stone.markerFrame, slide.records.front().frameNum, first);
            QVERIFY(std::abs(first - stone.entryFrame) <= 3);
        }
    }
};

QTEST_MAIN(TestLiveStream)
#include "test_livestream.moc"

// The camera's video of a camera slide: written while the slide runs, decoded
// back frame for frame, measured again to the live slide's records; what a
// crash leaves; and a disk that fills up while the slide runs.

#include "CoreNotices.h"
#include "Fixtures.h"
#include "MotionSlide.h"
#include "SettingsStore.h"
#include "SlideCsvReader.h"
#include "SlideModel.h"
#include "SlideRecorder.h"
#include "SlideSession.h"
#include "SlideTracker.h"
#include "SorvaneCore.h"
#include "UprightVideo.h"
#include "WindowTesting.h"
#include "mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <qcustomplot.h>

#include <opencv2/videoio.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>

#include <signal.h>
#include <unistd.h>

namespace {

// The live slide's records and the recording's, compared record by record
// (by frame): the same frames keep a record, the marker is found within a
// pixel and the stone's limits within kLimitTolerance columns, so that the
// relative position differs by at most kRelativeTolerance.
constexpr int kSpotTolerance = 1;
constexpr int kLimitTolerance = 2;
constexpr double kRelativeTolerance = 0.02;
// Of the frames that keep a record in either, at most this share may keep
// one in only one of them.
constexpr double kUnmatchedShare = 0.02;

// A 300-frame slide for the fake camera: a realistic stone sliding slowly
// enough to stay in the picture, with sensor noise; one more frame first,
// which the capture reads when it opens.
fixtures::MotionSlideOptions cameraSlide(int frames = 301)
{
    fixtures::MotionSlideOptions o;
    o.frames = frames;
    o.fps = 30.0;
    o.speed = 28.0;
    o.turnRate = 60.0;
    o.realistic = true;
    o.noise = 2.0;
    return o;
}

// What a camera slide tells while it runs: its progress.
class Progress : public RunListener
{
public:
    void frameRead(const cv::Mat&) override {}
    void slideStarted(const QString&) override {}
    void slideProgress(int frames, int records) override
    {
        if (onProgress)
            onProgress(frames, records);
    }
    void videoFailed(const QString&, VideoProblem) override {}
    void runEnded() override {}

    std::function<void(int, int)> onProgress;
};

// Starts a session whose files go to folder, as the window does.
void startSession(const QString& folder)
{
    SlideSession::current().startSessionFile(folder, QDateTime::currentDateTime());
}

// Where the session's next camera slide is recorded, as the capture asks.
QString nextRecording()
{
    QString error;
    return SlideSession::current().cameraRecordingPath(&error);
}

// Runs one camera slide from the video at source, recorded when asked (where
// the session names it), and waits for the recording to be closed; the slide
// as its owner keeps it.
PlotSlide runCameraSlide(const QString& source, bool recorded, Progress* progress = nullptr)
{
    QLabel label;
    QCustomPlot plot;
    if (!startCamera(source))
        return PlotSlide();
    setCameraSlidesRecorded(recorded);
    setRunListener(progress);
    setStato(1);
    sorvaneAnalysis(label, plot);
    setRunListener(nullptr);
    waitForRecordings();
    const SlideSession& owner = SlideSession::current();
    return owner.rowCount() == 0 ? PlotSlide() : owner.slide(owner.rowCount() - 1);
}

// The frames of a video and their times (ms), as the window reads a file.
int decodedFrames(const QString& path, std::vector<double>* times = nullptr,
                  std::vector<cv::Mat>* frames = nullptr)
{
    UprightVideo video;
    if (!video.open(path.toStdString(), cv::CAP_ANY))
        return 0;
    int count = 0;
    cv::Mat frame;
    while (video.read(frame)) {
        if (times != nullptr)
            times->push_back(video.get(cv::CAP_PROP_POS_MSEC));
        if (frames != nullptr)
            frames->push_back(frame.clone());
        ++count;
    }
    return count;
}

// Re-measures a recording from its first frame with the default settings,
// the centre column from its frame size, as a camera slide takes it.
std::vector<PuntoTracciato> measureAgain(const QString& path)
{
    std::vector<cv::Mat> frames;
    decodedFrames(path, nullptr, &frames);
    if (frames.empty())
        return {};
    SlideTracker slide(frames.front().size(), analysis::AnalysisSettings());
    cv::Mat annotated;
    for (cv::Mat& frame : frames)
        slide.feed(frame, annotated);
    return slide.finish();
}

// A free space that is plenty for the first `plentyCalls` looks, then below
// the margin.
SlideRecorder::FreeSpaceProbe spaceRunningOut(int plentyCalls)
{
    auto calls = std::make_shared<std::atomic<int>>(0);
    return [calls, plentyCalls](const QString&) -> std::int64_t {
        return ++*calls <= plentyCalls ? SlideRecorder::kFreeSpaceMargin * 4
                                       : SlideRecorder::kFreeSpaceMargin - 1;
    };
}

// The child of the crash test: one short camera slide, recorded and in the
// session file; then a long one, stopped at its frame 100 for good, which
// the test kills. It says "held" once the slide is held.
int crashChild(const QString& dir)
{
    resetCoreForTesting();
    startSession(QDir(dir).filePath(QStringLiteral("sessions")));
    runCameraSlide(QDir(dir).filePath(QStringLiteral("short.avi")), true);
    Progress listener;
    listener.onProgress = [](int frames, int) {
        if (frames < 100)
            return;
        std::printf("held\n");
        std::fflush(stdout);
        for (;;)
            pause();
    };
    runCameraSlide(QDir(dir).filePath(QStringLiteral("long.avi")), true, &listener);
    return 1;
}

} // namespace

class TestRecording : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString writeClip(const char* name, const fixtures::MotionSlideOptions& o)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        if (!QFileInfo::exists(path) &&
            !fixtures::writeVideo(path.toStdString(), fixtures::motionSlideFrames(o), o.fps))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void init()
    {
        resetCoreForTesting();
        SlideRecorder::setFreeSpaceProbe(nullptr);
    }
    void cleanup()
    {
        setRunListener(nullptr);
        resetCoreForTesting();
        SlideRecorder::setFreeSpaceProbe(nullptr);
    }

    // Every frame of the slide is in the recording, at its time, and the
    // recording measured again gives the live slide's records within the
    // tolerances above.
    void recordingHoldsTheSlide()
    {
        const QString source = writeClip("camera.avi", cameraSlide());
        startSession(dir.filePath(QStringLiteral("holds")));
        const QString path = nextRecording();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("slide-0.mkv"));
        const PlotSlide live = runCameraSlide(source, true);
        QCOMPARE(live.frames, 300);
        QCOMPARE(live.video, path);
        QVERIFY(live.records.size() > 200);

        std::vector<double> times;
        QCOMPARE(decodedFrames(path, &times), 300);
        // The fake camera's frames are 1/30 s apart; the recording keeps
        // their times to the millisecond.
        for (std::size_t i = 0; i < times.size(); ++i)
            QVERIFY2(std::fabs(times[i] - times[0] - i * 1000.0 / 30.0) <= 1.0,
                     qPrintable(QStringLiteral("frame %1 at %2 ms").arg(i).arg(times[i])));

        const std::vector<PuntoTracciato> again = measureAgain(path);
        std::map<int, PuntoTracciato> byFrame;
        for (const PuntoTracciato& p : again)
            byFrame[p.frameNum] = p;
        int matched = 0;
        int unmatched = 0;
        int maxSpot = 0;
        int maxLimit = 0;
        double maxRelative = 0;
        for (const PuntoTracciato& p : live.records) {
            const auto other = byFrame.find(p.frameNum);
            if (other == byFrame.end()) {
                ++unmatched;
                continue;
            }
            const PuntoTracciato& q = other->second;
            ++matched;
            maxSpot = std::max({maxSpot, std::abs(p.x - q.x), std::abs(p.y - q.y)});
            maxLimit = std::max(
                {maxLimit, std::abs(p.limiteSx - q.limiteSx), std::abs(p.limiteDx - q.limiteDx)});
            maxRelative =
                std::max(maxRelative,
                         static_cast<double>(std::fabs(p.distanzaRelativa - q.distanzaRelativa)));
            const QString where = QStringLiteral("frame %1").arg(p.frameNum);
            QVERIFY2(std::abs(p.x - q.x) <= kSpotTolerance && std::abs(p.y - q.y) <= kSpotTolerance,
                     qPrintable(where));
            QVERIFY2(std::abs(p.limiteSx - q.limiteSx) <= kLimitTolerance &&
                         std::abs(p.limiteDx - q.limiteDx) <= kLimitTolerance,
                     qPrintable(where));
            QVERIFY2(std::fabs(p.distanzaRelativa - q.distanzaRelativa) <= kRelativeTolerance,
                     qPrintable(where));
            byFrame.erase(other);
        }
        unmatched += static_cast<int>(byFrame.size());
        qInfo("%d records matched, %d in one slide only; largest differences: spot %d px, "
              "limits %d px, relative position %.4f",
              matched, unmatched, maxSpot, maxLimit, maxRelative);
        QVERIFY2(
            unmatched <= kUnmatchedShare * (matched + unmatched),
            qPrintable(QStringLiteral("%1 matched, %2 unmatched").arg(matched).arg(unmatched)));
    }

    // With the setting off nothing is recorded.
    void notRecordedWhenNotAsked()
    {
        const QString source = writeClip("short.avi", cameraSlide(31));
        startSession(dir.filePath(QStringLiteral("off")));
        const PlotSlide live = runCameraSlide(source, false);
        QCOMPARE(live.frames, 30);
        QVERIFY(live.video.isEmpty());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("off"))) ||
                QDir(dir.filePath(QStringLiteral("off")))
                    .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                    .isEmpty());
    }

    // The recording stops, or does not start, and says so; the slide goes on
    // and keeps every record, as it does without a recording.
    void recordingStops_data()
    {
        QTest::addColumn<int>("plentyLooks");
        QTest::addColumn<bool>("unwritable");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<bool>("diskFull");
        // Looked at before starting, then every 30 pictures.
        QTest::newRow("disk full at the start") << 0 << false << 0 << true;
        QTest::newRow("disk full after 60 pictures") << 2 << false << 60 << true;
        QTest::newRow("folder that cannot be made") << 1000 << true << 0 << false;
    }

    void recordingStops()
    {
        QFETCH(int, plentyLooks);
        QFETCH(bool, unwritable);
        QFETCH(int, pictures);
        QFETCH(bool, diskFull);
        const QString source = writeClip("camera.avi", cameraSlide());
        const PlotSlide reference = runCameraSlide(source, false);

        SlideRecorder::setFreeSpaceProbe(spaceRunningOut(plentyLooks));
        QSignalSpy stopped(&CoreNotices::instance(), &CoreNotices::recordingStopped);
        QFile blocker(dir.filePath(QStringLiteral("a file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // Sessions in a folder under a file cannot reserve their name: the
        // recording is told to stop where the session's files were to go.
        const QString sessions = unwritable ? blocker.fileName() + QStringLiteral("/sessions")
                                            : dir.filePath(QStringLiteral("full"));
        QDir(sessions).removeRecursively();
        startSession(sessions);
        const QString path = unwritable ? sessions : nextRecording();
        const PlotSlide live = runCameraSlide(source, true);

        QTRY_COMPARE(stopped.size(), 1);
        QCOMPARE(stopped.at(0).at(0).toString(), path);
        QCOMPARE(stopped.at(0).at(1).toBool(), diskFull);
        QCOMPARE(live.frames, reference.frames);
        QCOMPARE(live.records.size(), reference.records.size());
        for (std::size_t i = 0; i < live.records.size(); ++i)
            QCOMPARE(live.records[i].distanzaRelativa, reference.records[i].distanzaRelativa);
        if (pictures == 0) {
            QVERIFY(live.video.isEmpty());
            QVERIFY(unwritable || !QFileInfo::exists(path));
        } else {
            QCOMPARE(live.video, path);
            QCOMPARE(decodedFrames(path), pictures);
        }
    }

    // The window records a camera slide beside its session file, named after
    // the slide's row there, while the setting is on; a stopped recording is
    // told in the status bar.
    void windowsRecordingAndItsMessages()
    {
        QTemporaryDir settings;
        windowtesting::prepareForWindow(settings.path());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        for (const bool on : {true, false}) {
            openSettingsStore()->setValue(QStringLiteral("recording/cameraSlides"), on);
            MainWindow window;
            stopLoop();
            QCOMPARE(cameraSlidesRecorded(), on);
            if (!on)
                continue;
            const QString path = nextRecording();
            QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("slide-0.mkv"));
            QCOMPARE(
                QFileInfo(path).absolutePath(),
                QDir(window.sessionFolder()).filePath(QFileInfo(path).absoluteDir().dirName()));
            emit CoreNotices::instance().recordingStopped(path, true, QString());
            QVERIFY2(window.statusBar()->currentMessage().contains(QStringLiteral("512 MB")),
                     qPrintable(window.statusBar()->currentMessage()));
            emit CoreNotices::instance().recordingStopped(path, false, QStringLiteral("No space"));
            QVERIFY(window.statusBar()->currentMessage().contains(QStringLiteral("No space")));
            QVERIFY(window.statusBar()->currentMessage().contains(QDir::toNativeSeparators(path)));
        }
    }

    // Killed while a camera slide is recorded: the recording reads up to the
    // frame where the slide was held, and the session file holds the slide
    // before, whole, naming its recording.
    void killedWhileRecording()
    {
        writeClip("short.avi", cameraSlide(31));
        writeClip("long.avi", cameraSlide(150));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SORVANE_RECORDING_CHILD"), dir.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted());
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT(child.state() != QProcess::Running ||
                                     (said += child.readAllStandardOutput()).contains("held"),
                                 300000);
        QCOMPARE(child.state(), QProcess::Running);

        const QDir sessions(dir.filePath(QStringLiteral("sessions")));
        const QStringList files = sessions.entryList({QStringLiteral("*.csv")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString folder = sessions.filePath(QFileInfo(files.first()).completeBaseName());
        const QString recording = QDir(folder).filePath(QStringLiteral("slide-1.mkv"));
        // The frames handed over before the hold reach the file.
        QTRY_VERIFY_WITH_TIMEOUT(decodedFrames(recording) >= 100, 120000);
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(-1));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QVERIFY(decodedFrames(recording) >= 100);
        const slidecsv::ReadResult read = slidecsv::readSlideFile(sessions.filePath(files.first()));
        QVERIFY(read.ok());
        QCOMPARE(read.slides.size(), std::size_t(1));
        QCOMPARE(read.slides[0].source, QDir(folder).filePath(QStringLiteral("slide-0.mkv")));
        QVERIFY(!read.slides[0].records.empty());
        QCOMPARE(decodedFrames(read.slides[0].source), 30);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString child = qEnvironmentVariable("SORVANE_RECORDING_CHILD");
    if (!child.isEmpty())
        return crashChild(child);
    TestRecording test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_recording.moc"

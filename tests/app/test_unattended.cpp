// The program left running at the ice: `Sorvane --camera ADDRESS --auto`
// with a network camera (the tests' MJPEG server) over which three stones
// slide, told to end with SIGTERM while the third stone's slide runs. It
// must exit normally with status 0, with every slide in the session file
// (the third up to the signal), each one's recording closed whole and
// measured again by sorvane-analyze to the slide's records.

#include "LiveChecks.h"
#include "PacedMjpegServer.h"
#include "ProgramHome.h"
#include "SlideCsvReader.h"
#include "StoneSequence.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

namespace {

// The session files (*.csv) of folder.
QStringList sessionFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
}

} // namespace

class TestUnattended : public QObject
{
    Q_OBJECT

private slots:
    void endsOnSigtermWithEverySlide()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        fixtures::StoneSequenceOptions options = fixtures::cameraStones(cv::Size(640, 480), 30, 3);
        std::vector<fixtures::StoneTruth> stones;
        const std::vector<QByteArray> pictures =
            numberedPictures(fixtures::stoneSequenceFrames(options, &stones));
        PacedMjpegServer server(pictures, {30, PacedMjpegServer::AfterEnd::Hold, "/video"});
        QVERIFY(server.start());

        // A home of its own: settings, data and the session files.
        const ProgramHome home = programHome(dir.filePath(QStringLiteral("home")));
        QVERIFY(!home.environment.isEmpty());
        const QProcessEnvironment& environment = home.environment;
        const QString& sessions = home.sessions;

        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(SORVANE_PROGRAM_PATH),
                      {QStringLiteral("--camera"), server.url(), QStringLiteral("--auto")});
        QVERIFY(program.waitForStarted());

        // The third stone's slide is under way: its recording has begun.
        const auto thirdRecording = [&] {
            const QStringList files = sessionFiles(sessions);
            if (files.size() != 1)
                return QString();
            const QString folder =
                QDir(sessions).filePath(QFileInfo(files.first()).completeBaseName());
            const QString third = QDir(folder).filePath(QStringLiteral("slide-2.mkv"));
            return QFileInfo(third).size() > 0 ? third : QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(
            program.state() != QProcess::Running ||
                (!thirdRecording().isEmpty() && server.due() > stones[2].markerFrame + 10),
            120000);
        QCOMPARE(program.state(), QProcess::Running);
        // Before the stone has left: the slide is ended by the signal.
        QVERIFY(server.due() < stones[2].exitFrame);
        // It ends by itself, however long a loaded machine makes it take (a
        // program that never ends is stopped by the test's time limit).
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(-1));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        // Three slides, the last one up to the signal; each recording whole,
        // the slide's frames, measured again to the slide's records.
        const QStringList files = sessionFiles(sessions);
        QCOMPARE(files.size(), 1);
        const slidecsv::ReadResult read =
            slidecsv::readSlideFile(QDir(sessions).filePath(files.first()));
        QVERIFY(read.ok());
        QCOMPARE(read.slides.size(), std::size_t(3));
        for (std::size_t k = 0; k < 3; ++k) {
            const slidecsv::ReadSlide& slide = read.slides[k];
            QVERIFY(QFileInfo(slide.source).isAbsolute());
            const std::vector<int> numbers = livechecks::recordedNumbers(slide.source);
            QVERIFY(!numbers.empty());
            qInfo("slide %zu: pictures %d to %d, %zu records, %d dropped", k, numbers.front(),
                  numbers.back(), slide.records.size(), slide.dropped);
            QVERIFY(std::abs(numbers.front() - stones[k].entryFrame) <= 3);
            const int missing = livechecks::missingNumbers(numbers);
            QVERIFY(slide.dropped >= 0);
            QVERIFY(missing >= slide.dropped && missing <= slide.dropped + server.missed());
            QVector<toolcsv::CsvRow> rows;
            QVERIFY(livechecks::toolRecords(QStringLiteral(SORVANE_ANALYZE_PATH), slide.source,
                                            rows));
            const QString difference = livechecks::sameRecords(slide.records, rows);
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
            if (k == 2)
                QVERIFY(numbers.back() < stones[k].exitFrame);
            else
                QVERIFY(numbers.back() >= stones[k].exitFrame);
        }
    }
};

QTEST_GUILESS_MAIN(TestUnattended)
#include "test_unattended.moc"

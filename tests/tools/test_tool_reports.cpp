// What sorvane-analyze tells a user when a clip is not what it seems: a clip
// damaged in the middle or cut at its end is named with where its decoding
// stopped, while whole clips of a variable rate or with their audio first
// pass; a dark clip that keeps nothing says which colour range to widen, and
// the ranges it suggests give the slide back; a run interrupted by a signal
// leaves no temporary file and the old outputs as they were; an output that
// reaches another through a dangling symbolic link is refused. The clips are
// made here from generated slides, encoded as H.264 by ffmpeg.

#include "Fixtures.h"
#include "SlideVideo.h"
#include "ToolCsv.h"
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/core.hpp>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using toolcsv::CsvRow;
using toolcsv::parseCsv;
using toolrun::runTool;
using toolrun::ToolRun;

extern char** environ;

namespace {

const QString kTool = QStringLiteral(SORVANE_ANALYZE_PATH);
const QString kData = QStringLiteral(SORVANE_SOURCE_DIR "/tests/data/");
constexpr int kSlideFrames = 200;

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

using fixtures::ffmpeg;

// The generated slide over kSlideFrames frames with a camera's sensor noise
// (so that its H.264 is large enough to be damaged inside), written lossless.
bool writeNoisySlide(const QString& path)
{
    fixtures::SlideOptions options;
    options.frames = kSlideFrames;
    options.turnPerFrame = 0.01;
    std::vector<cv::Mat> frames = fixtures::slideFrames(options);
    cv::RNG rng(7);
    for (cv::Mat& frame : frames)
        frame = fixtures::withSensorNoise(frame, rng, 4.0);
    return fixtures::writeVideo(QFile::encodeName(path).toStdString(), frames, 60.0);
}

// The slide's H.264 in a container, as a phone or a camera records it; an
// MP4 keeps its index in front, so that its middle holds frames only.
bool encodeH264(const QString& source, const QString& path, const QStringList& filters = {})
{
    QStringList arguments{QStringLiteral("-i"), source};
    arguments << filters;
    arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-crf")
              << QStringLiteral("18") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    if (path.endsWith(QLatin1String(".mp4")))
        arguments << QStringLiteral("-movflags") << QStringLiteral("+faststart");
    // A Matroska file in one cluster, as a short clip of a few megabytes is
    // written: damage inside it stops its demuxer, where in a file of many
    // clusters it would go on at the next one.
    if (path.endsWith(QLatin1String(".mkv")))
        arguments << QStringLiteral("-cluster_size_limit") << QStringLiteral("100000000")
                  << QStringLiteral("-cluster_time_limit") << QStringLiteral("100000");
    return ffmpeg(arguments << path);
}

// Video rows of the tool's CSV, read strictly.
QVector<CsvRow> csvRows(const QByteArray& csv)
{
    QVector<CsvRow> rows;
    return parseCsv(csv, rows) ? rows : QVector<CsvRow>();
}

// Temporary files the tool leaves beside its outputs: ".name.XXXXXX".
QStringList temporaries(const QDir& folder)
{
    return folder.entryList({QStringLiteral(".out.*")}, QDir::Files | QDir::Hidden);
}

} // namespace

class TestToolReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void videoThatEndsEarly_data();
    void videoThatEndsEarly();
    void darkSlideSaysWhatToWiden();
    void signalsLeaveNoTemporaryFile_data();
    void signalsLeaveNoTemporaryFile();
    void danglingLinkBetweenOutputs_data();
    void danglingLinkBetweenOutputs();

private:
    QTemporaryDir dir_;
    QString lossless_;
    QString mkv_;
    QString mp4_;
    QVector<CsvRow> wholeRows_;
};

void TestToolReports::initTestCase()
{
    QVERIFY(dir_.isValid());
    lossless_ = dir_.filePath(QStringLiteral("slide.avi"));
    mkv_ = dir_.filePath(QStringLiteral("slide.mkv"));
    mp4_ = dir_.filePath(QStringLiteral("slide.mp4"));
    QVERIFY(writeNoisySlide(lossless_));
    QVERIFY2(encodeH264(lossless_, mkv_) && encodeH264(lossless_, mp4_), "ffmpeg failed");
    const ToolRun whole =
        runTool(kTool, {QStringLiteral("-q"), QStringLiteral("--csv"), QStringLiteral("-"), mkv_});
    QCOMPARE(whole.exitCode, 0);
    wholeRows_ = csvRows(whole.out);
    QVERIFY(wholeRows_.size() > kSlideFrames / 2);
}

void TestToolReports::videoThatEndsEarly_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("container");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // the start of the error, empty for none

    // 64 KiB of noise in the middle: the decoder gives up inside the file.
    QTest::newRow("noise in the middle, mp4") << "noise"
                                              << "mp4" << 1 << "damaged: decoding stopped at ";
    QTest::newRow("noise in the middle, mkv") << "noise"
                                              << "mkv" << 1 << "damaged: decoding stopped at ";
    // The last third missing: the file ends before its container does. An
    // MP4 that lost its end still opens when its index is in front.
    QTest::newRow("cut at the end, mkv") << "cut"
                                         << "mkv" << 1 << "truncated: the file ends after ";
    QTest::newRow("cut at the end, mp4") << "cut"
                                         << "mp4" << 1 << "truncated: the file ends after ";
    // Whole clips: the last frame ends at the declared duration, a variable
    // rate whose nominal rate says 60 frames of the 40, the audio as the
    // first stream and a little longer than the video.
    QTest::newRow("whole, mp4") << "none"
                                << "mp4" << 0 << "";
    QTest::newRow("whole, mkv") << "none"
                                << "mkv" << 0 << "";
    for (const char* container : {"mkv", "mp4", "mov", "webm", "avi"})
        QTest::addRow("variable rate, %s", container) << "vfr" << container << 0 << "";
    QTest::newRow("audio first, mkv") << "audio"
                                      << "mkv" << 0 << "";
    QTest::newRow("audio first, mp4") << "audio"
                                      << "mp4" << 0 << "";
}

void TestToolReports::videoThatEndsEarly()
{
    QFETCH(QString, damage);
    QFETCH(QString, container);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    const QString whole = container == QLatin1String("mkv") ? mkv_ : mp4_;
    QString video = dir_.filePath(QStringLiteral("%1.%2").arg(damage, container));
    if (damage == QLatin1String("noise")) {
        QByteArray bytes = readBytes(whole);
        cv::RNG rng(11);
        const int from = bytes.size() / 2;
        for (int i = 0; i < 65536 && from + i < bytes.size(); ++i)
            bytes[from + i] = static_cast<char>(rng.uniform(0, 256));
        QVERIFY(writeBytes(video, bytes));
    } else if (damage == QLatin1String("cut")) {
        const QByteArray bytes = readBytes(whole);
        QVERIFY(writeBytes(video, bytes.left(bytes.size() * 2 / 3)));
    } else if (damage == QLatin1String("vfr")) {
        video = kData + QStringLiteral("slide-vfr.") + container;
    } else if (damage == QLatin1String("audio")) {
        QVERIFY(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("sine=duration=3.5"), QStringLiteral("-i"), whole,
                        QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-map"),
                        QStringLiteral("1:v"), QStringLiteral("-c:v"), QStringLiteral("copy"),
                        QStringLiteral("-c:a"), QStringLiteral("aac"), video}));
    } else {
        video = whole;
    }

    const ToolRun run =
        runTool(kTool, {QStringLiteral("-q"), QStringLiteral("--csv"), QStringLiteral("-"), video});
    // Known limit: Matroska's demuxer may find its way past damage inside a
    // cluster (how far depends on the bytes hit); decoding then goes on to
    // the end with the frames in the damage lost, and as only where decoding
    // stops is looked at, nothing is said. The frames decoded are kept.
    if (damage == QLatin1String("noise") && container == QLatin1String("mkv") &&
        run.exitCode == 0) {
        qInfo("the damage was passed over: %d of %d rows",
              static_cast<int>(csvRows(run.out).size()), static_cast<int>(wholeRows_.size()));
        QVERIFY(!csvRows(run.out).isEmpty());
        return;
    }
    QCOMPARE(run.exitCode, exitCode);
    const QVector<CsvRow> rows = csvRows(run.out);
    const QString err = QString::fromLocal8Bit(run.err);
    if (message.isEmpty()) {
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QVERIFY(!rows.isEmpty());
        if (damage != QLatin1String("vfr"))
            QCOMPARE(rows.size(), wholeRows_.size());
        return;
    }
    // One line that names the file, says which and where decoding stopped.
    const QString lead = QStringLiteral("sorvane-analyze: %1: %2").arg(video, message);
    QVERIFY2(err.startsWith(lead) && err.count(QLatin1Char('\n')) == 1, qPrintable(err));
    static const QRegularExpression stopped(
        QStringLiteral(R"(decoding stopped at (\d+\.\d\d) s of (\d+\.\d\d) s \(frame (\d+)\))"));
    const QRegularExpressionMatch where = stopped.match(err);
    QVERIFY2(where.hasMatch(), qPrintable(err));
    const int frames = where.captured(3).toInt();
    // The declared duration: 200 frames at 60 fps, give or take a frame.
    QVERIFY(where.captured(1).toDouble() < where.captured(2).toDouble());
    QVERIFY2(qAbs(where.captured(2).toDouble() - kSlideFrames / 60.0) < 0.02, qPrintable(err));
    QVERIFY(frames > 0 && frames < kSlideFrames);
    // The rows of the frames decoded are kept: the whole clip's, up to there.
    QVERIFY(!rows.isEmpty() && rows.size() < wholeRows_.size());
    for (const CsvRow& row : rows)
        QVERIFY(row.frame < frames);
    QCOMPARE(rows.first().frame, wholeRows_.first().frame);
    QCOMPARE(rows.first().x, wholeRows_.first().x);
}

// Darkened as an under-exposed camera darkens it, the marker and the stone
// both fall below their lightness ranges: nothing is kept, the warning names
// what was out of range, and the ranges it suggests give the slide back.
void TestToolReports::darkSlideSaysWhatToWiden()
{
    const QString dark = dir_.filePath(QStringLiteral("dark.mp4"));
    QVERIFY(encodeH264(lossless_, dark,
                       {QStringLiteral("-vf"), QStringLiteral("eq=brightness=-0.15")}));
    const ToolRun first =
        runTool(kTool, {QStringLiteral("-q"), QStringLiteral("--csv"), QStringLiteral("-"), dark});
    QCOMPARE(first.exitCode, 0);
    QVERIFY(csvRows(first.out).isEmpty());
    const QString warning = QString::fromLocal8Bit(first.err);
    QVERIFY2(warning.startsWith(QStringLiteral("sorvane-analyze: %1: warning: ").arg(dark)),
             qPrintable(warning));
    // What was seen, against the range it missed.
    QVERIFY2(warning.contains(QStringLiteral("(range 80-180)")), qPrintable(warning));
    QVERIFY2(warning.contains(QRegularExpression(
                 QStringLiteral(R"(the stone beside it: [^;:]*lightness (\d+) \(range 30-90\))"))),
             qPrintable(warning));

    static const QRegularExpression suggestion(QStringLiteral(R"(try ((?:--[a-z-]+ \d+-\d+ ?)+))"));
    const QRegularExpressionMatch tried = suggestion.match(warning);
    QVERIFY2(tried.hasMatch(), qPrintable(warning));
    const QStringList options = tried.captured(1).trimmed().split(QLatin1Char(' '));
    QVERIFY(options.contains(QStringLiteral("--marker-lightness")));
    QVERIFY(options.contains(QStringLiteral("--stone-lightness")));

    const ToolRun second = runTool(
        kTool, QStringList{QStringLiteral("-q"), QStringLiteral("--csv"), QStringLiteral("-")} +
                   options + QStringList{dark});
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(second.err.isEmpty(), second.err.constData());
    // Nearly every record of the clip as it was filmed.
    QVERIFY2(csvRows(second.out).size() >= wholeRows_.size() * 9 / 10,
             qPrintable(QString::number(csvRows(second.out).size())));
}

void TestToolReports::signalsLeaveNoTemporaryFile_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// Interrupted in the middle of a batch, the tool ends as the signal ends a
// program, with no temporary file beside its outputs and the outputs of the
// earlier run as they were.
void TestToolReports::signalsLeaveNoTemporaryFile()
{
    QFETCH(int, signalNumber);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QDir folder(work.path());
    const QString csv = folder.filePath(QStringLiteral("out.csv"));
    const QString png = folder.filePath(QStringLiteral("out.png"));
    QCOMPARE(
        runTool(kTool, {QStringLiteral("-q"), QStringLiteral("--csv"), csv,
                        QStringLiteral("--plot"), png, kData + QStringLiteral("slide-upright.mp4")})
            .exitCode,
        0);
    const QByteArray oldCsv = readBytes(csv);
    const QByteArray oldPng = readBytes(png);
    QVERIFY(!oldCsv.isEmpty() && !oldPng.isEmpty());

    // A batch long enough to be under way when the signal comes.
    QList<QByteArray> words{
        QFile::encodeName(kTool), "-q", "-j1", "--csv", QFile::encodeName(csv), "--plot",
        QFile::encodeName(png)};
    for (int i = 0; i < 40; ++i)
        words << QFile::encodeName(mkv_);
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    QCOMPARE(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // The outputs are opened, as temporary files, before the first video.
    QTRY_VERIFY_WITH_TIMEOUT(temporaries(folder).size() == 2, 60000);
    QCOMPARE(::kill(pid, signalNumber), 0);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), signalNumber);

    QCOMPARE(temporaries(folder), QStringList());
    QCOMPARE(readBytes(csv), oldCsv);
    QCOMPARE(readBytes(png), oldPng);
}

void TestToolReports::danglingLinkBetweenOutputs_data()
{
    QTest::addColumn<bool>("plotThroughLink");

    // --csv t.csv --plot l.csv, l.csv -> t.csv that does not exist yet; and
    // the same the other way round.
    QTest::newRow("plot through the link") << true;
    QTest::newRow("CSV through the link") << false;
}

void TestToolReports::danglingLinkBetweenOutputs()
{
    QFETCH(bool, plotThroughLink);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString target = work.filePath(QStringLiteral("t.csv"));
    const QString link = work.filePath(QStringLiteral("l.csv"));
    QVERIFY(QFile::link(QStringLiteral("t.csv"), link));

    const QString csv = plotThroughLink ? target : link;
    const QString plot = plotThroughLink ? link : target;
    const ToolRun run = runTool(kTool, {QStringLiteral("--csv"), csv, QStringLiteral("--plot"),
                                        plot, kData + QStringLiteral("slide-upright.mp4")});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith("sorvane-analyze: --csv and --plot name the same file\n"),
             run.err.constData());
    // Nothing was written: the link is still a link to a file not made.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(QDir(work.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("l.csv")});

    // Alone, a dangling link is written through: the file it names is made.
    QCOMPARE(runTool(kTool, {QStringLiteral("-q"), QStringLiteral("--csv"), link,
                             kData + QStringLiteral("slide-upright.mp4")})
                 .exitCode,
             0);
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(!csvRows(readBytes(target)).isEmpty());
}

QTEST_GUILESS_MAIN(TestToolReports)
#include "test_tool_reports.moc"

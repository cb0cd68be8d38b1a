// sorvane-analyze's coach's numbers: each record's time from the container's
// timestamps (variable-frame-rate clips), the --summary row of a generated
// slide against its known motion, the stone's diameter as the ruler
// (--stone-diameter, stoneDiameter in --settings), a refused slide's empty
// figures and note, and the summary as an output the guard protects; clips
// made as phones make them (H.264 with B-frames, frames dropped, a rate that
// wanders or is stated wrong) timed to the millisecond and measured.

#include "Fixtures.h"
#include "MotionSlide.h"
#include "PhoneClip.h"
#include "ToolCsv.h"
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using toolcsv::CsvRow;
using toolcsv::SummaryRow;
using toolrun::ToolRun;

namespace {

ToolRun runTool(const QStringList& arguments)
{
    return toolrun::runTool(QStringLiteral(SORVANE_ANALYZE_PATH), arguments);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

double relativeError(double value, double truth)
{
    return std::fabs(value - truth) / std::fabs(truth);
}

// The frame times the committed clips slide-vfr.* were made with: 20 frames
// 100 ms apart, then 20 frames 20 ms apart. Their containers hold them on a
// 40 ms grid (0, 0.12, 0.2, 0.32 s...; frames that share a time are spread
// up to the next), so a frame's time is within 20 ms of these; over the
// nominal 25 fps frame 19 would be at 0.76 s instead of 1.9.
double vfrTime(int frame)
{
    return frame < 20 ? frame * 0.1 : 2.0 + (frame - 20) * 0.02;
}

// A slide of 640x480 at 30 fps whose stone (radius 90) slides at 300 pixels
// a second, turning at turnRate degrees a second (positive clockwise).
fixtures::MotionSlideOptions motionSlide(double turnRate, double direction)
{
    fixtures::MotionSlideOptions o;
    o.turnRate = turnRate;
    o.direction = direction;
    o.start.x = 320.0 - 60.0 * std::sin(direction * CV_PI / 180.0);
    return o;
}

} // namespace

class TestAnalyzeFigures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void timesFollowTimestamps_data();
    void timesFollowTimestamps();
    void summaryMatchesTruth_data();
    void summaryMatchesTruth();
    void phoneClips_data();
    void phoneClips();
    void diameterIsTheRuler_data();
    void diameterIsTheRuler();
    void refusedSlideHasANote();
    void badDiameter_data();
    void badDiameter();
    void summaryIsAGuardedOutput_data();
    void summaryIsAGuardedOutput();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    // The summary of `videos` with `options`, read strictly.
    bool summaryOf(const QStringList& options, const QStringList& videos,
                   QVector<SummaryRow>& rows);

    QTemporaryDir dir_;
    QString clockwise_;
    QString counterClockwise_;
    QString slowTurn_;
    fixtures::MotionSlideTruth clockwiseTruth_;
    fixtures::MotionSlideTruth counterClockwiseTruth_;
};

bool TestAnalyzeFigures::summaryOf(const QStringList& options, const QStringList& videos,
                                   QVector<SummaryRow>& rows)
{
    const ToolRun run = runTool(
        options +
        QStringList{QStringLiteral("-q"), QStringLiteral("--summary"), QStringLiteral("-")} +
        videos);
    if (run.exitCode != 0) {
        qWarning("exit %d: %s", run.exitCode, run.err.constData());
        return false;
    }
    return toolcsv::parseSummary(run.out, rows) && rows.size() == videos.size();
}

void TestAnalyzeFigures::initTestCase()
{
    QVERIFY(dir_.isValid());
    const auto write = [this](const QString& name, const fixtures::MotionSlideOptions& o,
                              fixtures::MotionSlideTruth* truth) {
        const std::vector<cv::Mat> frames = fixtures::motionSlideFrames(o, truth);
        return fixtures::writeVideo(path(name).toStdString(), frames, o.fps);
    };
    clockwise_ = path(QStringLiteral("clockwise.mkv"));
    QVERIFY(write(QStringLiteral("clockwise.mkv"), motionSlide(150, 0), &clockwiseTruth_));
    counterClockwise_ = path(QStringLiteral("counter, clockwise.mkv"));
    QVERIFY(write(QStringLiteral("counter, clockwise.mkv"), motionSlide(-120, 6),
                  &counterClockwiseTruth_));
    // 10 degrees a second over the second and a half in sight.
    slowTurn_ = path(QStringLiteral("slow turn.mkv"));
    QVERIFY(write(QStringLiteral("slow turn.mkv"), motionSlide(10, 0), nullptr));
    QVERIFY(writeFile(path(QStringLiteral("double.ini")), "[analysis]\nstoneDiameter=0.582\n"));
}

void TestAnalyzeFigures::timesFollowTimestamps_data()
{
    QTest::addColumn<QString>("clip");
    for (const char* container : {"mkv", "mp4", "mov", "webm"})
        QTest::addRow("%s", container) << QStringLiteral("slide-vfr.") + QLatin1String(container);
}

// Each record's time is its frame's presentation time, not its frame number
// over the nominal 25 fps; the slide's rate is its frames over its duration.
void TestAnalyzeFigures::timesFollowTimestamps()
{
    QFETCH(QString, clip);
    const QString video = QStringLiteral(SORVANE_SOURCE_DIR "/tests/data/") + clip;
    const QString csv = path(clip + QStringLiteral(".csv"));
    const QString summary = path(clip + QStringLiteral("-summary.csv"));
    const ToolRun run = runTool({QStringLiteral("-q"), QStringLiteral("--csv"), csv,
                                 QStringLiteral("--summary"), summary, video});
    QCOMPARE(run.exitCode, 0);
    QVector<CsvRow> rows;
    QVERIFY(toolcsv::parseCsv(readBytes(csv), rows));
    QCOMPARE(rows.size(), 40);
    for (const CsvRow& r : rows)
        QVERIFY2(std::fabs(r.time - vfrTime(r.frame)) < 0.021,
                 qPrintable(QStringLiteral("frame %1 at %2 s").arg(r.frame).arg(r.time)));
    QVector<SummaryRow> summaryRows;
    QVERIFY(toolcsv::parseSummary(readBytes(summary), summaryRows));
    QCOMPARE(summaryRows.size(), 1);
    QCOMPARE(summaryRows[0]["frames"], QStringLiteral("40"));
    QCOMPARE(summaryRows[0]["records"], QStringLiteral("40"));
    // 39 frame steps over 2.36 to 2.38 s.
    QVERIFY2(std::fabs(summaryRows[0].number("fps") - 16.46) < 0.08,
             qPrintable(summaryRows[0]["fps"]));
}

void TestAnalyzeFigures::summaryMatchesTruth_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("clockwise, straight down") << 0;
    QTest::newRow("counter-clockwise, slanted right") << 1;
}

// The figures of a generated slide are its truth: speed and turn rate within
// 1%, the direction of travel within 0.3 degrees, the way of turning; the
// records' times are the frames' and their angles the turn so far.
void TestAnalyzeFigures::summaryMatchesTruth()
{
    QFETCH(int, which);
    const QString video = which == 0 ? clockwise_ : counterClockwise_;
    const fixtures::MotionSlideTruth& truth = which == 0 ? clockwiseTruth_ : counterClockwiseTruth_;
    const QString csv = path(QStringLiteral("truth-%1.csv").arg(which));
    const QString summary = path(QStringLiteral("truth-%1-summary.csv").arg(which));
    const ToolRun run = runTool({QStringLiteral("-q"), QStringLiteral("--csv"), csv,
                                 QStringLiteral("--summary"), summary, video});
    QCOMPARE(run.exitCode, 0);
    QVector<SummaryRow> rows;
    QVERIFY(toolcsv::parseSummary(readBytes(summary), rows));
    QCOMPARE(rows.size(), 1);
    const SummaryRow& row = rows[0];
    qInfo("%s; truth: %.4f m/s, %.2f deg, %.2f deg/s",
          qPrintable(row.fields.join(QLatin1Char(','))), truth.metresPerSecond(0.291),
          truth.direction, truth.turnRate);
    QCOMPARE(row.file, video);
    // Less than half a turn in view: the camera is taken to look straight
    // down, which it does, and the note says so.
    QCOMPARE(row["note"], QStringLiteral("the camera's angle cannot be measured on this slide: "
                                         "figures for a camera looking straight down"));
    // The container keeps times to the millisecond: 29 steps over 0.967 s.
    QVERIFY(std::fabs(row.number("fps") - 30.0) < 0.05);
    QVERIFY(relativeError(row.number("speed_m_s"), truth.metresPerSecond(0.291)) < 0.01);
    QVERIFY(std::fabs(row.number("travel_deg") - truth.direction) < 0.3);
    QVERIFY(relativeError(row.number("turn_deg_s"), std::fabs(truth.turnRate)) < 0.015);
    // The last columns: a steady stone's speeds at both ends, no slowing to
    // speak of, and the uncertainties of speed and turn rate, which cover
    // their errors three times over; no tilt measured.
    QVERIFY(relativeError(row.number("speed_in_m_s"), truth.metresPerSecond(0.291)) < 0.02);
    QVERIFY(relativeError(row.number("speed_out_m_s"), truth.metresPerSecond(0.291)) < 0.02);
    QVERIFY(std::fabs(row.number("decel_m_s2")) < 0.02);
    QVERIFY(std::fabs(row.number("friction") - row.number("decel_m_s2") / 9.81) < 1e-5);
    QVERIFY(std::fabs(row.number("speed_m_s") - truth.metresPerSecond(0.291)) <=
            3 * row.number("speed_sd_m_s"));
    QVERIFY(std::fabs(row.number("turn_deg_s") - std::fabs(truth.turnRate)) <=
            3 * row.number("turn_sd_deg_s"));
    QVERIFY(std::isnan(row.number("tilt")));
    QCOMPARE(row["direction"], truth.turnRate > 0 ? QStringLiteral("cw") : QStringLiteral("ccw"));
    QVERIFY(row.number("turns") > 0.0);
    QVERIFY(row.number("fit_px") < 1.0);

    QVector<CsvRow> records;
    QVERIFY(toolcsv::parseCsv(readBytes(csv), records));
    QVERIFY(records.size() >= 8);
    const auto& frames = truth.frames;
    const double firstAngle = frames[static_cast<std::size_t>(records[0].frame)].angle;
    for (const CsvRow& r : records) {
        const fixtures::MotionFrameTruth& t = frames[static_cast<std::size_t>(r.frame)];
        QVERIFY(std::fabs(r.time - t.time) < 1e-3);
        QVERIFY2(std::fabs(r.angle - (t.angle - firstAngle)) < 2.0,
                 qPrintable(QStringLiteral("frame %1: angle %2, truth %3")
                                .arg(r.frame)
                                .arg(r.angle)
                                .arg(t.angle - firstAngle)));
    }
}

void TestAnalyzeFigures::phoneClips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("fps");
    QTest::addColumn<double>("dropShare");
    QTest::addColumn<double>("statedFps");
    for (const char* container : {"mp4", "mkv"}) {
        const QString name = QStringLiteral("phone.") + QLatin1String(container);
        QTest::addRow("%s, 30 fps, frames dropped", container) << name << 30.0 << 0.12 << 30.0;
        QTest::addRow("%s, 30 fps stated as 60", container) << name << 30.0 << 0.0 << 60.0;
        QTest::addRow("%s, 60 fps, frames dropped", container) << name << 60.0 << 0.08 << 60.0;
    }
}

// A slowing stone filmed by a phone: H.264 with B-frames, its frames' times
// wandering by 2 ms, some dropped, in MP4 or Matroska. Every record's time
// is the time it was written with, to the millisecond, and the figures are
// the truth's within the motion tests' tolerances.
void TestAnalyzeFigures::phoneClips()
{
    QFETCH(QString, name);
    QFETCH(double, fps);
    QFETCH(double, dropShare);
    QFETCH(double, statedFps);

    fixtures::MotionSlideOptions o;
    o.frameSize = cv::Size(1280, 720);
    const double pixelsPerMetre = 720 / 1.5;
    o.stoneRadius = 0.291 / 2 * pixelsPerMetre;
    o.markerDistance = o.stoneRadius / 2;
    o.start = cv::Point2d(700, -1);
    o.direction = -2;
    o.speed = 1.0 * pixelsPerMetre;
    o.deceleration = fixtures::frictionDeceleration(0.012, o);
    o.turnRate = 220;
    o.realistic = true;
    o.shutter = 0.5;
    o.noise = 3;
    o.fps = fps;
    o.frameTimes = fixtures::phoneFrameTimes(static_cast<int>(1.2 * fps * (1 - dropShare)), fps,
                                             0.002, dropShare, 11);
    fixtures::MotionSlideTruth truth;
    const std::vector<cv::Mat> frames = fixtures::motionSlideFrames(o, &truth);
    fixtures::PhoneClipOptions clip;
    clip.statedFps = statedFps;
    clip.timeBaseDenominator = name.endsWith(QLatin1String(".mkv")) ? 1000 : 90000;
    std::vector<double> written;
    const QString video = path(name);
    QVERIFY(fixtures::writePhoneClip(video.toStdString(), frames, o.frameTimes, clip, &written));

    const QString csv = path(QStringLiteral("phone.csv"));
    const QString summary = path(QStringLiteral("phone-summary.csv"));
    const ToolRun run = runTool({QStringLiteral("-q"), QStringLiteral("--force"),
                                 QStringLiteral("--csv"), csv, QStringLiteral("--summary"),
                                 summary, video});
    QCOMPARE(run.exitCode, 0);
    QVector<CsvRow> records;
    QVERIFY(toolcsv::parseCsv(readBytes(csv), records));
    QVERIFY(records.size() >= 20);
    double first = -1.0;
    double last = -1.0;
    for (const CsvRow& r : records) {
        QVERIFY2(std::fabs(r.time - written[static_cast<std::size_t>(r.frame)]) < 0.001,
                 qPrintable(QStringLiteral("frame %1 at %2 s, written at %3 s")
                                .arg(r.frame)
                                .arg(r.time)
                                .arg(written[static_cast<std::size_t>(r.frame)])));
        if (std::isnan(r.angle))
            continue;
        if (first < 0)
            first = r.time;
        last = r.time;
    }
    QVector<SummaryRow> rows;
    QVERIFY(toolcsv::parseSummary(readBytes(summary), rows));
    QCOMPARE(rows.size(), 1);
    const SummaryRow& row = rows[0];
    qInfo("%s; truth %.4f m/s (%.4f -> %.4f), %.4f m/s2, %.2f deg/s",
          qPrintable(row.fields.join(QLatin1Char(','))), truth.meanSpeed(first, last),
          truth.speedAt(first), truth.speedAt(last), truth.metresPerSecondSquared(),
          truth.meanTurnRate(first, last));
    QVERIFY(std::fabs(row.number("fps") - fps * (1 - dropShare)) < 0.15 * fps);
    QVERIFY(relativeError(row.number("speed_m_s"), truth.meanSpeed(first, last)) < 0.01);
    QVERIFY(relativeError(row.number("speed_in_m_s"), truth.speedAt(first)) < 0.02);
    QVERIFY(relativeError(row.number("speed_out_m_s"), truth.speedAt(last)) < 0.02);
    const double off = std::fabs(row.number("decel_m_s2") - truth.metresPerSecondSquared());
    QVERIFY(off < 0.02 || off < 0.25 * truth.metresPerSecondSquared());
    QVERIFY(relativeError(row.number("turn_deg_s"), truth.meanTurnRate(first, last)) < 0.015);
    QCOMPARE(row["direction"], QStringLiteral("cw"));
}

void TestAnalyzeFigures::diameterIsTheRuler_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("--stone-diameter") << QStringList{"--stone-diameter", "0.582"};
    QTest::newRow("--stone-diameter=") << QStringList{"--stone-diameter=0.582"};
    QTest::newRow("stoneDiameter in --settings") << QStringList{"--settings", "double.ini"};
}

// A stone twice as large is twice as fast over the same pixels; the turn and
// the records do not change.
void TestAnalyzeFigures::diameterIsTheRuler()
{
    QFETCH(QStringList, options);
    options.replaceInStrings(QStringLiteral("double.ini"), path(QStringLiteral("double.ini")));
    QVector<SummaryRow> usual;
    QVector<SummaryRow> twice;
    QVERIFY(summaryOf({}, {clockwise_}, usual));
    QVERIFY(summaryOf(options, {clockwise_}, twice));
    QVERIFY(std::fabs(twice[0].number("speed_m_s") - 2 * usual[0].number("speed_m_s")) < 0.0015);
    for (const char* same : {"frames", "records", "fps", "travel_deg", "turn_deg_s", "direction",
                             "turns", "fit_px", "note"})
        QCOMPARE(twice[0][same], usual[0][same]);
}

// A slide that barely turns keeps its records and its frame rate, but its
// motion's figures are empty and the note says why.
void TestAnalyzeFigures::refusedSlideHasANote()
{
    const QString csv = path(QStringLiteral("slow.csv"));
    const QString summary = path(QStringLiteral("slow-summary.csv"));
    const ToolRun run = runTool({QStringLiteral("-q"), QStringLiteral("--csv"), csv,
                                 QStringLiteral("--summary"), summary, slowTurn_, clockwise_});
    QCOMPARE(run.exitCode, 0);
    QVector<SummaryRow> rows;
    QVERIFY(toolcsv::parseSummary(readBytes(summary), rows));
    QCOMPARE(rows.size(), 2);
    const SummaryRow& slow = rows[0];
    QVERIFY(slow["records"].toInt() >= 8);
    QVERIFY(std::fabs(slow.number("fps") - 30.0) < 0.05);
    for (const char* empty : {"speed_m_s", "travel_deg", "turn_deg_s", "direction", "turns"})
        QCOMPARE(slow[empty], QString());
    QVERIFY2(slow["note"].contains(QRegularExpression(
                 QStringLiteral("^the stone turned \\d+ degrees, less than the 30 needed$"))),
             qPrintable(slow["note"]));
    QVERIFY(!rows[1]["speed_m_s"].isEmpty());

    // Its records have their times but no angle.
    QVector<CsvRow> records;
    QVERIFY(toolcsv::parseCsv(readBytes(csv), records));
    const QVector<CsvRow> slowRecords = toolcsv::rowsOfSlide(records, 0);
    QVERIFY(!slowRecords.isEmpty());
    for (const CsvRow& r : slowRecords) {
        QVERIFY(std::fabs(r.time - r.frame / 30.0) < 1e-3);
        QVERIFY(std::isnan(r.angle));
    }
    for (const CsvRow& r : toolcsv::rowsOfSlide(records, 1))
        QVERIFY(!std::isnan(r.angle));
}

void TestAnalyzeFigures::badDiameter_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("file"); // written to bad.ini first, when given
    QTest::addColumn<QString>("message");

    const QString expected = QStringLiteral("expected a number of metres from 0.05 to 1");
    QTest::newRow("not a number") << QStringList{"--stone-diameter", "wide"} << QByteArray()
                                  << "invalid --stone-diameter 'wide': " + expected;
    QTest::newRow("decimal comma") << QStringList{"--stone-diameter", "0,291"} << QByteArray()
                                   << "invalid --stone-diameter '0,291'";
    QTest::newRow("too small") << QStringList{"--stone-diameter", "0.01"} << QByteArray()
                               << "invalid --stone-diameter '0.01'";
    QTest::newRow("too large") << QStringList{"--stone-diameter", "2"} << QByteArray()
                               << "invalid --stone-diameter '2'";
    QTest::newRow("negative") << QStringList{"--stone-diameter=-0.291"} << QByteArray()
                              << "invalid --stone-diameter '-0.291'";
    QTest::newRow("nan") << QStringList{"--stone-diameter", "nan"} << QByteArray()
                         << "invalid --stone-diameter 'nan'";
    QTest::newRow("twice") << QStringList{"--stone-diameter", "0.3", "--stone-diameter", "0.2"}
                           << QByteArray() << "--stone-diameter given more than once";
    QTest::newRow("bad value in the file")
        << QStringList{"--settings", "bad.ini"} << QByteArray("[analysis]\nstoneDiameter=3\n")
        << "analysis/stoneDiameter: '3' is not a number of metres from 0.05 to 1";
}

// A bad diameter is a usage error (exit 2) that names it; nothing is written.
void TestAnalyzeFigures::badDiameter()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    if (!file.isNull())
        QVERIFY(writeFile(path(QStringLiteral("bad.ini")), file));
    options.replaceInStrings(QStringLiteral("bad.ini"), path(QStringLiteral("bad.ini")));
    const QString summary = path(QStringLiteral("bad-summary.csv"));
    const ToolRun run =
        runTool(options + QStringList{QStringLiteral("--summary"), summary, clockwise_});
    QCOMPARE(run.exitCode, 2);
    const QString err = QString::fromLocal8Bit(run.err);
    QVERIFY2(err.startsWith(QStringLiteral("sorvane-analyze: ")), qPrintable(err));
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(summary));
}

void TestAnalyzeFigures::summaryIsAGuardedOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("existing"); // written to out.csv first, when given
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("same file as --csv")
        << QStringList{"--csv", "out.csv", "--summary", "out.csv"} << QByteArray() << 2
        << "--csv and --summary name the same file";
    QTest::newRow("same file as --plot")
        << QStringList{"--plot", "out.csv", "--summary", "./out.csv"} << QByteArray() << 2
        << "--plot and --summary name the same file";
    QTest::newRow("both to standard output")
        << QStringList{"--csv", "-", "--summary", "-"} << QByteArray() << 2
        << "--csv and --summary cannot both write to standard output";
    QTest::newRow("the video") << QStringList{"--summary", "@VIDEO@"} << QByteArray() << 2
                               << "an output never replaces a video";
    QTest::newRow("someone else's file")
        << QStringList{"--summary", "out.csv"} << QByteArray("notes\n") << 2
        << "the file exists and is not a summary written by sorvane-analyze; --force replaces it";
    QTest::newRow("a records CSV is not a summary")
        << QStringList{"--summary", "out.csv"}
        << QByteArray("slide,file,frame,x,y,limiteSx,limiteDx,distanzaRelativa,time,angle\n") << 2
        << "is not a summary written by sorvane-analyze";
    QTest::newRow("replaced with --force") << QStringList{"--force", "--summary", "out.csv"}
                                           << QByteArray("notes\n") << 0 << QString();
    QTest::newRow("an earlier summary is replaced")
        << QStringList{"--summary", "out.csv"} << toolcsv::kSummaryHeader + "\n0,a.mkv\n"
        << 0 << QString();
}

// The summary is checked as the other outputs before any work: never a video,
// never another output, never a file the tool did not write unless forced.
void TestAnalyzeFigures::summaryIsAGuardedOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, existing);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString folder = path(QStringLiteral("guard-%1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString out = folder + QStringLiteral("/out.csv");
    if (!existing.isNull())
        QVERIFY(writeFile(out, existing));
    const QString video = folder + QStringLiteral("/slide.mkv");
    QVERIFY(QFile::copy(clockwise_, video));
    const QByteArray videoBefore = readBytes(video);
    for (QString& a : arguments) {
        if (a == QLatin1String("@VIDEO@"))
            a = video;
        else if (a.endsWith(QLatin1String("out.csv")))
            a = folder + QLatin1Char('/') + a;
    }
    const ToolRun run = runTool(QStringList{QStringLiteral("-q")} + arguments + QStringList{video});
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(readBytes(video), videoBefore);
    if (exitCode != 0) {
        QVERIFY2(QString::fromLocal8Bit(run.err).contains(message), run.err.constData());
        QCOMPARE(readBytes(out), existing);
        return;
    }
    QVector<SummaryRow> rows;
    QVERIFY(toolcsv::parseSummary(readBytes(out), rows));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].file, video);
}

QTEST_GUILESS_MAIN(TestAnalyzeFigures)
#include "test_analyzefigures.moc"

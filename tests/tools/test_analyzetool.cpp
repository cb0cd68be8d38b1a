// sorvane-analyze run as a child process over generated slide videos: its CSV
// against the reference run, its plot's size and colours, its reports and
// exit statuses on bad input and bad usage, and its numbers under a locale
// with a decimal comma.

#include "ReferenceAnalysis.h"
#include "SlideVideo.h"
#include "ToolCsv.h"
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <tuple>

#include <cmath>
#include <cstring>

using toolcsv::CsvRow;
using toolcsv::parseCsv;
using toolcsv::rowsOfSlide;

namespace {

using toolrun::ToolRun;

// Every test starts the tool through this wrapper, which fills in the path of the built program.
// The default environment is a copy of the test's own, taken at each call; only the locale test
// passes a changed one.
ToolRun runTool(const QStringList& arguments,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    return toolrun::runTool(QStringLiteral(SORVANE_ANALYZE_PATH), arguments, environment);
}

// Comparing the bytes is stricter than ==: it tells 0.0 from -0.0, and it accepts a NaN against a
// NaN with the same bits, which == never does.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Compares a slide's rows with the records that the reference run keeps for
// the same file, field by field and bit for bit.
void compareWithReference(const QVector<CsvRow>& rows, const QString& file,
                          const std::vector<PuntoTracciato>& expected)
{
    // A failed QCOMPARE or QVERIFY2 returns from this helper only, not from the test that called
    // it, so a caller that must stop has to ask QTest::currentTestFailed(). Checking the sizes
    // first also keeps expected[i] in range in the loop below.
    QCOMPARE(rows.size(), static_cast<int>(expected.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const CsvRow& r = rows[i];
        const PuntoTracciato& p = expected[static_cast<std::size_t>(i)];
        QCOMPARE(r.file, file);
        QCOMPARE(r.frame, p.frameNum);
        QCOMPARE(r.x, p.x);
        QCOMPARE(r.y, p.y);
        QCOMPARE(r.limiteSx, p.limiteSx);
        QCOMPARE(r.limiteDx, p.limiteDx);
        // A float needs at most nine significant digits to be told from its neighbours, so twelve
        // digits in the message show a difference in the last bit that shorter output would round
        // away.
        QVERIFY2(sameBits(r.distanzaRelativa, p.distanzaRelativa),
                 qPrintable(QStringLiteral("row %1: %2 instead of %3")
                                .arg(i)
                                .arg(static_cast<double>(r.distanzaRelativa), 0, 'g', 12)
                                .arg(static_cast<double>(p.distanzaRelativa), 0, 'g', 12)));
    }
}

// A colour with alpha drawn over an opaque one.
QRgb over(const QColor& top, QRgb below)
{
    // Each channel is the weighted mean of the two colours, rounded to the nearest integer. The
    // first slide's colour (0, 200, 20) with alpha 200 over white has a = 200/255, so red is 0 +
    // 55 = 55, green is 156.9 + 55 = 212 and blue is 15.7 + 55 = 71.
    const double a = top.alphaF();
    const auto mix = [a](int t, int b) {
        return static_cast<int>(std::lround(a * t + (1 - a) * b));
    };
    return qRgb(mix(top.red(), qRed(below)), mix(top.green(), qGreen(below)),
                mix(top.blue(), qBlue(below)));
}

// Counts the pixels whose red, green and blue each differ from the colour by no more than the
// tolerance. Alpha is ignored. The image must have 32 bits a pixel, because its lines are read as
// QRgb values; a caller with a loaded PNG converts it first.
int pixelsNear(const QImage& image, QRgb colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(qRed(line[x]) - qRed(colour)) <= tolerance &&
                std::abs(qGreen(line[x]) - qGreen(colour)) <= tolerance &&
                std::abs(qBlue(line[x]) - qBlue(colour)) <= tolerance)
                ++count;
    }
    return count;
}

// Opening for writing empties a file that already exists. A partial write counts as failure, and
// the file is closed on return, before the tool is started on it.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened and an empty file both give an empty array. A test that compares
// two results must therefore check that one of them is not empty, or two missing files would pass
// as equal.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestAnalyzeTool : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the others and skips them if it fails, so they can rely
    // on the slides being there. A slot ending in _data supplies the rows for the slot of the same
    // name, which then runs once for each row.
    void initTestCase();
    void csvHoldsEverySlidesKeptRecords();
    void plotDrawsEachSlideInItsColour();
    void longSlideKeepsEveryRecord();
    void badInputIsReportedAndTheRestWritten_data();
    void badInputIsReportedAndTheRestWritten();
    void usage_data();
    void usage();
    void outputsAreWrittenWholeOrNotAtAll_data();
    void outputsAreWrittenWholeOrNotAtAll();
    void reportsOneLinePerVideoUnlessQuiet();
    void sameOutputForAnyNumberOfJobs_data();
    void sameOutputForAnyNumberOfJobs();
    void numbersIgnoreTheUserLocale();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }

    // One directory serves the whole run and is removed with the object. Tests share it, so each
    // gives its outputs names of its own, with the row's tag or the number of jobs in them where a
    // test runs more than once.
    QTemporaryDir dir_;
    // Three slides whose marker keeps its place on the stone: on the right,
    // at the centre and on the left, so their curves lie at different
    // distances from the plot's zero. The first name needs quoting in a CSV.
    QStringList slides_;
    // Filled by initTestCase at the same index as slides_. It records what was drawn into each
    // video, so the frames to expect can be worked out without running any analysis.
    std::vector<fixtures::SlideFrameTruth> truth_[3];
};

void TestAnalyzeTool::initTestCase()
{
    QVERIFY(dir_.isValid());
    const QString names[3] = {QStringLiteral("right \"marker\", first.avi"),
                              QStringLiteral("centre.mkv"), QStringLiteral("left.avi")};
    // Distance and start angle together place the marker: 50 at angle 0 is right of the centre, 0
    // is the centre itself, and 50 at half a turn is on the left. With no turn per frame the
    // marker stays there.
    const int distances[3] = {50, 0, 50};
    const double angles[3] = {0.0, 0.0, M_PI};
    for (int i = 0; i < 3; ++i) {
        fixtures::SlideOptions options;
        options.frames = 30;
        options.turnPerFrame = 0.0;
        options.markerDistance = distances[i];
        options.startAngle = angles[i];
        // The path is stored before the video is written, so index i means the same slide in
        // slides_, truth_ and, when the whole list is passed to the tool, the CSV's slide column.
        slides_ << path(names[i]);
        QVERIFY(fixtures::writeSlideVideo(QFile::encodeName(slides_[i]).toStdString(), options,
                                          &truth_[i]));
    }
}

void TestAnalyzeTool::csvHoldsEverySlidesKeptRecords()
{
    const QString csv = path(QStringLiteral("slides.csv"));
    const QString png = path(QStringLiteral("slides.png"));
    const ToolRun run =
        runTool(QStringList{QStringLiteral("--csv"), csv, QStringLiteral("--plot"), png} + slides_);
    // Exit status 0 means that every video was analysed and both outputs were written. The bad
    // input test expects 1 when even one video among good ones fails.
    QCOMPARE(run.exitCode, 0);

    QVector<CsvRow> rows;
    QVERIFY(parseCsv(readBytes(csv), rows));
    // Slides in the order given, each slide's rows together.
    for (int i = 1; i < rows.size(); ++i)
        QVERIFY(rows[i - 1].slide <= rows[i].slide);
    for (int slide = 0; slide < 3; ++slide) {
        const QVector<CsvRow> mine = rowsOfSlide(rows, slide);
        QVERIFY(!mine.isEmpty());
        compareWithReference(mine, slides_[slide],
                             referenceRun(QFile::encodeName(slides_[slide]).toStdString()));
        // The comparison can fail without leaving this function, so the test stops here rather
        // than add follow-on failures for the same slide.
        if (QTest::currentTestFailed())
            return;
        // The frame column counts the file's frames from 0.
        const std::vector<fixtures::SlideFrameTruth> kept = fixtures::keptFrames(truth_[slide], 0);
        // This check does not depend on the reference run: the generator's own record says which
        // frames should be kept. A frame number that was wrong in both the tool and the reference
        // would pass the comparison above and fail here.
        QCOMPARE(mine.size(), static_cast<int>(kept.size()));
        for (int i = 0; i < mine.size(); ++i)
            QCOMPARE(mine[i].frame, kept[static_cast<std::size_t>(i)].frame);
    }
    // The loop above picks out slides 0 to 2 only and would not notice rows with another number,
    // so the range is checked over the whole CSV.
    for (const CsvRow& row : rows)
        QVERIFY(row.slide >= 0 && row.slide < 3);

    // Without --size the plot has the default size.
    QCOMPARE(QImage(png).size(), QSize(1200, 800));
}

void TestAnalyzeTool::plotDrawsEachSlideInItsColour()
{
    const QString png = path(QStringLiteral("colours.png"));
    const ToolRun run = runTool(QStringList{QStringLiteral("--plot"), png, QStringLiteral("--size"),
                                            QStringLiteral("640x400")} +
                                slides_);
    QCOMPARE(run.exitCode, 0);
    // pixelsNear reads 32-bit pixels, while a PNG may load in some other format.
    const QImage image = QImage(png).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(640, 400));

    // Each slide fills the band between its curve and the zero of the
    // relative position, over the fills of the slides before it: the first
    // alone farthest out, then the second over the first, then all three.
    QRgb beneath = qRgb(255, 255, 255);
    for (int slide = 0; slide < 3; ++slide) {
        // The blend accumulates, as each fill lies on the ones before. Starting from white, the
        // expected colours are (55, 212, 71), then (90, 203, 31), then (176, 201, 22). Their reds
        // are far more than the tolerance of 3 apart, so no pixel counts for two slides.
        beneath = over(QColor(slide * 100, 200, 20, 200), beneath);
        // The tolerance absorbs rounding when the plot blends its fills. More than 500 of the
        // 256,000 pixels must match, which asks for a filled area and not a few chance pixels.
        const int found = pixelsNear(image, beneath, 3);
        QVERIFY2(found > 500, qPrintable(QStringLiteral("slide %1: %2 pixels of #%3")
                                             .arg(slide)
                                             .arg(found)
                                             .arg(beneath & 0xffffff, 6, 16, QLatin1Char('0'))));
    }
}

void TestAnalyzeTool::longSlideKeepsEveryRecord()
{
    // More records than the trace first has room for; small frames keep it
    // quick.
    fixtures::SlideOptions options;
    options.frameSize = cv::Size(160, 120);
    options.stoneRadius = 55;
    options.markerDistance = 25;
    options.turnPerFrame = 0.02;
    // The 100 frames above 2000 leave room for frames that give no record; the check on
    // expected.size() makes sure that enough remain.
    options.frames = 2100;
    const QString video = path(QStringLiteral("long.avi"));
    std::vector<fixtures::SlideFrameTruth> truth;
    QVERIFY(fixtures::writeSlideVideo(QFile::encodeName(video).toStdString(), options, &truth));
    const std::vector<PuntoTracciato> expected =
        referenceRun(QFile::encodeName(video).toStdString());
    QVERIFY(expected.size() > 2000);
    // The reference run is checked against the generator first. If it lost records too, the tool
    // could lose the same ones and still agree with it.
    QCOMPARE(expected.size(), fixtures::keptFrames(truth, 0).size());

    // A dash sends the CSV to standard output, so any other text printed there would make parseCsv
    // fail. With a single video every row belongs to slide 0, and the rows are compared without
    // picking out a slide.
    const ToolRun run =
        runTool({QStringLiteral("-q"), QStringLiteral("--csv"), QStringLiteral("-"), video});
    QCOMPARE(run.exitCode, 0);
    QVector<CsvRow> rows;
    QVERIFY(parseCsv(run.out, rows));
    compareWithReference(rows, video, expected);
}

void TestAnalyzeTool::badInputIsReportedAndTheRestWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // True when the start of the file still yields frames. The test then expects rows equal to a
    // reference run on the same damaged file; otherwise it expects none.
    QTest::addColumn<bool>("decodesInPart");

    // The test writes no file for this row: its name matches none of the branches that create one.
    QTest::newRow("missing") << "missing.avi"
                             << "no such file" << false;
    QTest::newRow("text named .mp4") << "notes.mp4"
                                     << "not a video" << false;
    QTest::newRow("zero length") << "empty.mp4"
                                 << "empty file" << false;
    QTest::newRow("truncated") << "truncated.avi"
                               << "truncated" << true;
}

void TestAnalyzeTool::badInputIsReportedAndTheRestWritten()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QFETCH(bool, decodesInPart);

    const QString bad = path(name);
    if (name == QLatin1String("notes.mp4")) {
        QVERIFY(writeBytes(bad, "These are not frames.\nJust notes about a slide.\n"));
    } else if (name == QLatin1String("empty.mp4")) {
        QVERIFY(writeBytes(bad, QByteArray()));
    } else if (name == QLatin1String("truncated.avi")) {
        // Cutting a good video after two thirds keeps its beginning, so the first frames can still
        // be decoded. For a file of 900 bytes, 600 would remain.
        const QByteArray whole = readBytes(slides_[2]);
        QVERIFY(!whole.isEmpty());
        QVERIFY(writeBytes(bad, whole.left(whole.size() * 2 / 3)));
    }

    const QString csv = path(QStringLiteral("bad-%1.csv").arg(QTest::currentDataTag()));
    const QString png = path(QStringLiteral("bad-%1.png").arg(QTest::currentDataTag()));
    // The bad video stands between two good ones. This shows that work goes on after a failure and
    // that the failed video still uses up number 1, which leaves slides_[1] as slide 2 in the CSV.
    const ToolRun run = runTool({QStringLiteral("--quiet"), QStringLiteral("--csv"), csv,
                                 QStringLiteral("--plot"), png, slides_[0], bad, slides_[1]});
    QCOMPARE(run.exitCode, 1);
    const QString err = QString::fromLocal8Bit(run.err);
    QVERIFY2(err.contains(QStringLiteral("%1: %2").arg(bad, reason)), qPrintable(err));
    // One newline means one report: the bad video is named once, and --quiet silences the lines
    // for the two good ones but not the error.
    QCOMPARE(err.count(QLatin1Char('\n')), 1);

    QVector<CsvRow> rows;
    QVERIFY(parseCsv(readBytes(csv), rows));
    compareWithReference(rowsOfSlide(rows, 0), slides_[0],
                         referenceRun(QFile::encodeName(slides_[0]).toStdString()));
    compareWithReference(rowsOfSlide(rows, 2), slides_[1],
                         referenceRun(QFile::encodeName(slides_[1]).toStdString()));
    // What a truncated video decodes is analysed as the window would; other
    // bad input keeps its slide number and has no rows.
    const QVector<CsvRow> badRows = rowsOfSlide(rows, 1);
    if (decodesInPart) {
        QVERIFY(!badRows.isEmpty());
        compareWithReference(badRows, bad, referenceRun(QFile::encodeName(bad).toStdString()));
    } else {
        QVERIFY(badRows.isEmpty());
    }
    // The plot is still drawn, at its default size, from the slides that could be analysed.
    QCOMPARE(QImage(png).size(), QSize(1200, 800));
}

void TestAnalyzeTool::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutHas");

    // The markers stand for paths that usage() fills in: @OUT@ becomes an output path named after
    // the row, and @GOOD@ a readable video. With a good video in the arguments, only the usage
    // error can be the cause of the failure.
    const QString out = QStringLiteral("@OUT@");
    QTest::newRow("no video") << QStringList{QStringLiteral("--csv"), out} << 2 << QString();
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--frames"), QStringLiteral("@GOOD@")} << 2 << QString();
    QTest::newRow("option without value")
        << QStringList{QStringLiteral("@GOOD@"), QStringLiteral("--csv")} << 2 << QString();
    QTest::newRow("size without x")
        << QStringList{QStringLiteral("--plot"), out, QStringLiteral("--size"),
                       QStringLiteral("800by600"), QStringLiteral("@GOOD@")}
        << 2 << QString();
    QTest::newRow("size zero") << QStringList{QStringLiteral("--plot"), out,
                                              QStringLiteral("--size"), QStringLiteral("0x600"),
                                              QStringLiteral("@GOOD@")}
                               << 2 << QString();
    // With one path for both, the second output would replace the first, so the tool has to refuse
    // it.
    QTest::newRow("one file for both")
        << QStringList{QStringLiteral("--plot"), out, QStringLiteral("--csv"), out,
                       QStringLiteral("@GOOD@")}
        << 2 << QString();
    // Zero and a negative number are too low, "two" is not a number and 257 is too many. The value
    // becomes part of the row's tag, as in "jobs 257".
    for (const char* jobs : {"0", "-1", "two", "257"})
        QTest::addRow("jobs %s", jobs)
            << QStringList{QStringLiteral("-j"), QString::fromLatin1(jobs), QStringLiteral("--csv"),
                           out, QStringLiteral("@GOOD@")}
            << 2 << QString();
    // The short and long spellings name one option, so giving both counts as a repeat even though
    // the arguments differ.
    QTest::newRow("jobs twice") << QStringList{QStringLiteral("-j"),     QStringLiteral("1"),
                                               QStringLiteral("--jobs"), QStringLiteral("2"),
                                               QStringLiteral("--csv"),  out,
                                               QStringLiteral("@GOOD@")}
                                << 2 << QString();
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0
                          << QStringLiteral("--csv <file>");
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                             << QStringLiteral("sorvane-analyze ");
}

void TestAnalyzeTool::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutHas);

    const QString out = path(QStringLiteral("usage-%1").arg(QTest::currentDataTag()));
    arguments.replaceInStrings(QStringLiteral("@OUT@"), out);
    arguments.replaceInStrings(QStringLiteral("@GOOD@"), slides_[1]);
    const ToolRun run = runTool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // A usage error must be found before any output is opened, so not even an empty file may
    // appear.
    QVERIFY(!QFile::exists(out));
    // Status 2 marks a usage error: standard output stays empty, so a pipe receives nothing, and
    // the message on standard error points to --help. The rows for help and version expect status
    // 0 and their text on standard output.
    if (exitCode == 2) {
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains("--help"), run.err.constData());
    } else {
        QVERIFY2(run.out.contains(stdoutHas.toUtf8()), run.out.constData());
    }
}

void TestAnalyzeTool::outputsAreWrittenWholeOrNotAtAll_data()
{
    QTest::addColumn<bool>("videoIsGood");
    QTest::addColumn<bool>("folderExists");
    // The text that the CSV must begin with afterwards. The old file's header ends at
    // distanzaRelativa, while a new one goes on with time and angle, so the beginning alone tells
    // which of the two is there.
    QTest::addColumn<QString>("csvAfter");

    // Nothing to analyse: the previous results stay.
    QTest::newRow("no video analysed") << false << true
                                       << QStringLiteral("slide,file,frame,"
                                                         "x,y,limiteSx,limiteDx,"
                                                         "distanzaRelativa\n0,"
                                                         "old.avi,");
    // A destination that cannot be written is reported before any work.
    QTest::newRow("no such folder") << true << false << QString();
    QTest::newRow("written") << true << true
                             << QStringLiteral("slide,file,frame,x,y,limiteSx,limiteDx,"
                                               "distanzaRelativa,time,angle\n0,");
}

void TestAnalyzeTool::outputsAreWrittenWholeOrNotAtAll()
{
    QFETCH(bool, videoIsGood);
    QFETCH(bool, folderExists);
    QFETCH(QString, csvAfter);

    const QString folder = path(QStringLiteral("out-%1").arg(QTest::currentDataTag()));
    // The results of an earlier run, which the tool may replace.
    if (folderExists) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeBytes(folder + QStringLiteral("/r.csv"),
                           "slide,file,frame,x,y,limiteSx,limiteDx,distanzaRelativa\n"
                           "0,old.avi,3,320,100,230,411,-0.4972376\n"));
        // The old plot is 8 by 8 pixels and a new one 1200 by 800, so its size is enough to show
        // whether it was replaced.
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(folder + QStringLiteral("/r.png"), "PNG"));
    }
    const QString video = videoIsGood ? slides_[1] : path(QStringLiteral("nowhere.avi"));
    const ToolRun run =
        runTool({QStringLiteral("-q"), QStringLiteral("--csv"), folder + QStringLiteral("/r.csv"),
                 QStringLiteral("--plot"), folder + QStringLiteral("/r.png"), video});
    // && binds tighter than the conditional, so 0 is expected only when the video is good and the
    // folder exists. Either failure alone gives 1.
    QCOMPARE(run.exitCode, videoIsGood && folderExists ? 0 : 1);
    if (!folderExists) {
        QVERIFY2(run.err.contains(QFile::encodeName(folder + QStringLiteral("/r.csv"))),
                 run.err.constData());
        // The tool must not create the missing folder. There are no results to look at in this
        // case, so the test ends here.
        QVERIFY(!QFile::exists(folder));
        return;
    }
    const QByteArray csv = readBytes(folder + QStringLiteral("/r.csv"));
    QVERIFY2(csv.startsWith(csvAfter.toUtf8()), csv.constData());
    // The old row must be gone after a good run and still there after a failed one; a new row
    // added below the old ones would fail this.
    QCOMPARE(csv.contains("old.avi"), !videoIsGood);
    QCOMPARE(QImage(folder + QStringLiteral("/r.png")).size(),
             videoIsGood ? QSize(1200, 800) : QSize(8, 8));
    // No temporary file is left beside the results.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestAnalyzeTool::reportsOneLinePerVideoUnlessQuiet()
{
    const QStringList two{slides_[1], slides_[2]};
    const ToolRun loud = runTool(two);
    QCOMPARE(loud.exitCode, 0);
    // Trimming removes the last newline, which would otherwise give split() an empty third entry.
    const QList<QByteArray> lines = loud.err.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    // The 30 is the frame count set in initTestCase. The lines must come in the order of the
    // arguments.
    for (int i = 0; i < 2; ++i)
        QVERIFY2(lines[i].startsWith(QFile::encodeName(two[i]) + ": 30 frames, "),
                 lines[i].constData());

    const ToolRun quiet = runTool(QStringList{QStringLiteral("--quiet")} + two);
    QCOMPARE(quiet.exitCode, 0);
    QVERIFY2(quiet.err.isEmpty(), quiet.err.constData());
}

void TestAnalyzeTool::sameOutputForAnyNumberOfJobs_data()
{
    QTest::addColumn<QString>("jobs");
    QTest::newRow("2") << QStringLiteral("2");
    QTest::newRow("3") << QStringLiteral("3");
    // Nine jobs for five videos leaves some jobs with nothing to do.
    QTest::newRow("more than videos") << QStringLiteral("9");
}

// Videos analysed side by side give the bytes of one at a time: the CSV, the
// summary, the plot, the reports in the videos' order and the exit status, a
// bad video among them included.
void TestAnalyzeTool::sameOutputForAnyNumberOfJobs()
{
    QFETCH(QString, jobs);
    const QString missing = path(QStringLiteral("missing.mp4"));
    // The missing video lies in the middle, so its report must come out between those of its
    // neighbours. slides_[1] appears twice, so the same file may be read by two jobs at once and
    // must give separate rows, as slides 1 and 4.
    const QStringList videos{slides_[0], slides_[1], missing, slides_[2], slides_[1]};
    // Runs the tool with n jobs and returns its result with the bytes of the three outputs. Their
    // names contain n, so the second run cannot overwrite or reuse what the first one wrote.
    const auto run = [&](const QString& n) {
        const QString csv = path(QStringLiteral("jobs-%1.csv").arg(n));
        const QString png = path(QStringLiteral("jobs-%1.png").arg(n));
        const QString summary = path(QStringLiteral("jobs-%1-summary.csv").arg(n));
        const ToolRun result = runTool(QStringList{QStringLiteral("-j"), n, QStringLiteral("--csv"),
                                                   csv, QStringLiteral("--plot"), png,
                                                   QStringLiteral("--summary"), summary} +
                                       videos);
        return std::make_tuple(result, readBytes(csv), readBytes(png), readBytes(summary));
    };
    const auto [one, oneCsv, onePng, oneSummary] = run(QStringLiteral("1"));
    const auto [many, manyCsv, manyPng, manySummary] = run(jobs);
    // The run with one job is the baseline and is checked on its own first: the missing video
    // makes its status 1, and a wrong baseline would make the comparisons meaningless.
    QCOMPARE(one.exitCode, 1);
    QCOMPARE(many.exitCode, one.exitCode);
    // Two outputs that were never written would both read as empty and compare equal; this rules
    // that out.
    QVERIFY(!oneCsv.isEmpty());
    QVERIFY(manyCsv == oneCsv);
    // A header and one line for each of the five videos, the missing one included, make six
    // newlines.
    QCOMPARE(oneSummary.count('\n'), videos.size() + 1);
    QVERIFY(manySummary == oneSummary);
    QVERIFY(!onePng.isEmpty());
    QVERIFY(manyPng == onePng);
    // Each video's line, in order; only the frame rates may differ.
    static const QRegularExpression rate(QStringLiteral("[0-9.]+ fps"));
    // Speed varies from run to run, so the number before "fps" is removed from both texts: "812.4
    // fps" becomes "fps". The rest, names and order included, must be identical.
    QCOMPARE(QString::fromLocal8Bit(many.err).replace(rate, QStringLiteral("fps")),
             QString::fromLocal8Bit(one.err).replace(rate, QStringLiteral("fps")));
    QCOMPARE(one.err.count('\n'), videos.size());
}

void TestAnalyzeTool::numbersIgnoreTheUserLocale()
{
    // Qt takes the user's number format from the environment by itself; the
    // C library needs the locale's data, built here when the system lacks it.
    QProcessEnvironment german = QProcessEnvironment::systemEnvironment();
    const QString locales = path(QStringLiteral("locales"));
    QProcess localeList;
    localeList.start(QStringLiteral("locale"), {QStringLiteral("-a")});
    // There is no time limit. If the command cannot be started, its output is empty and the test
    // goes on to build the locale.
    localeList.waitForFinished(-1);
    // The listing spells the name de_DE.utf8, while the variables set below say de_DE.UTF-8; the C
    // library takes both as the same locale.
    if (!localeList.readAllStandardOutput().contains("de_DE.utf8")) {
        QDir().mkpath(locales);
        QProcess build;
        // Compiles the German definition into the temporary directory, so nothing is installed on
        // the system. LOCPATH, set only after a successful build, tells the child's C library to
        // look there.
        build.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                     QStringLiteral("UTF-8"), locales + QStringLiteral("/de_DE.UTF-8")});
        if (build.waitForFinished(-1) && build.exitCode() == 0)
            german.insert(QStringLiteral("LOCPATH"), locales);
        else
            qWarning("de_DE could not be built: only Qt's number format is checked");
    }
    // LC_ALL overrides the other two; setting the three together leaves no other locale from the
    // user's environment in effect for numbers. Only the child sees them, so the test still parses
    // under its own locale.
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"})
        german.insert(QString::fromLatin1(variable), QStringLiteral("de_DE.UTF-8"));

    // The tool writes the CSV to standard output here.
    const ToolRun run = runTool({QStringLiteral("--csv"), QStringLiteral("-"), slides_[0]}, german);
    QCOMPARE(run.exitCode, 0);
    QVector<CsvRow> rows;
    // A decimal comma would split a number into two CSV fields, so the parser may already reject
    // such output; the message then shows its first 400 bytes.
    QVERIFY2(parseCsv(run.out, rows), run.out.left(400).constData());
    compareWithReference(rowsOfSlide(rows, 0), slides_[0],
                         referenceRun(QFile::encodeName(slides_[0]).toStdString()));
    // The relative positions have fractions, so a decimal comma would show.
    QVERIFY(std::any_of(rows.begin(), rows.end(), [](const CsvRow& r) {
        // True for a value with a fractional part, such as -0.497, and false for a whole number
        // such as -1. Were every value whole, the test could pass without a decimal sign ever
        // being written.
        return r.distanzaRelativa != std::trunc(r.distanzaRelativa);
    }));
    // The summary's frames per second too.
    QVERIFY2(QRegularExpression(QStringLiteral(", \\d+\\.\\d fps\\n$"))
                 .match(QString::fromUtf8(run.err))
                 .hasMatch(),
             run.err.constData());
}

// Supplies main(), which creates the application object and runs the slots. The moc file has to be
// included after the class, because a Q_OBJECT class defined in a source file has no header from
// which its generated code could be built.
QTEST_MAIN(TestAnalyzeTool)
#include "test_analyzetool.moc"

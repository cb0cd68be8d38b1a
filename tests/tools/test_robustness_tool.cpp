// sorvane-analyze on broken and unusual videos, all in one call: nothing may
// crash or hang, every video that could be read is analysed and written, and
// each bad one is named. Then a slide of 10,000 frames: every record kept in
// order, and the tool's memory no larger than for 1,000 frames.

#include "FrameDrawing.h"
#include "HostileFiles.h"
#include "ReferenceAnalysis.h"
#include "ToolCsv.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/videoio.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using toolcsv::CsvRow;
using toolcsv::parseCsv;

namespace {

struct ToolRun
{
    bool finished = false;
    int exitCode = -1;
    QByteArray err;
    // The tool's peak resident size in kilobytes.
    long peakKb = 0;
};

// The helper mode of this test program: runs argv[0] with its arguments as a
// child, waits for it and writes its peak resident size (kB) to standard
// output; exits with the child's exit status, or 127 when it cannot run.
// A child's peak includes what the process it was started from held when it
// replaced itself with the child, so the tool is started from this small
// fresh process rather than from the test, which holds large frames.
int runMeasured(char** argv)
{
    const pid_t pid = fork();
    if (pid < 0)
        return 127;
    if (pid == 0) {
        execv(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status))
        return 127;
    std::printf("%ld\n", usage.ru_maxrss);
    return WEXITSTATUS(status);
}

const char* const kMeasureOption = "--measure-child";

// Runs the built tool through the helper mode and waits for it, however long
// it takes.
ToolRun runTool(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Under AddressSanitizer freed memory is held back in a quarantine of up
    // to 256 MB, which would hide the tool's own memory use; keep it small.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    if (!asan.isEmpty())
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           asan + QStringLiteral(":quarantine_size_mb=4"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(
        QCoreApplication::applicationFilePath(),
        QStringList{QString::fromLatin1(kMeasureOption), QStringLiteral(SORVANE_ANALYZE_PATH)} +
            arguments);
    ToolRun run;
    run.finished = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
                   process.exitCode() != 127;
    run.exitCode = process.exitCode();
    run.peakKb = process.readAllStandardOutput().trimmed().toLong();
    run.err = process.readAllStandardError();
    return run;
}

// The rows of the CSV file, or none when it cannot be read as the tool's CSV.
QVector<CsvRow> readCsv(const QString& path)
{
    QFile file(path);
    QVector<CsvRow> rows;
    if (!file.open(QIODevice::ReadOnly) || !parseCsv(file.readAll(), rows))
        return {};
    return rows;
}

bool sameRecord(const CsvRow& row, const PuntoTracciato& p)
{
    return row.frame == p.frameNum && row.x == p.x && row.y == p.y && row.limiteSx == p.limiteSx &&
           row.limiteDx == p.limiteDx && row.distanzaRelativa == p.distanzaRelativa;
}

// The long slide, small so that it is quick: a stone across columns 20 to 140
// of every row and its marker on row 60, swinging left and right so that each
// frame's record tells it apart from its neighbours.
const cv::Size kLongSize(160, 120);
constexpr int kStoneLeft = 20;
constexpr int kStoneRight = 140;
constexpr int kMarkerRow = 60;

int markerColumn(int frame)
{
    return 80 + static_cast<int>(std::lround(30.0 * std::sin(frame * 0.0647)));
}

bool writeLongSlide(const QString& path, int frames)
{
    cv::VideoWriter writer(path.toStdString(), cv::VideoWriter::fourcc('F', 'F', 'V', '1'), 25.0,
                           kLongSize);
    if (!writer.isOpened())
        return false;
    for (int i = 0; i < frames; ++i)
        writer.write(drawing::stoneFrame(kLongSize, kStoneLeft, kStoneRight,
                                         {{markerColumn(i), kMarkerRow}}));
    return true;
}

} // namespace

class TestRobustnessTool : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    void brokenVideosAmongGoodOnes()
    {
        // Numbered image patterns are no video files for the tool; every
        // other source goes in one call.
        std::vector<hostile::SourceCase> cases;
        for (const hostile::SourceCase& c : hostile::writeSourceCases(dir.path().toStdString()))
            if (c.source.find('%') == std::string::npos)
                cases.push_back(c);
        QStringList arguments{QStringLiteral("--quiet"), QStringLiteral("--csv"),
                              path(QStringLiteral("all.csv")), QStringLiteral("--plot"),
                              path(QStringLiteral("all.png"))};
        for (const hostile::SourceCase& c : cases)
            arguments << QString::fromStdString(c.source);

        const ToolRun run = runTool(arguments);
        QVERIFY2(run.finished, run.err.constData());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QImage(path(QStringLiteral("all.png"))).size(), QSize(1200, 800));

        const QVector<CsvRow> rows = readCsv(path(QStringLiteral("all.csv")));
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const hostile::SourceCase& c = cases[i];
            const char* name = c.name.c_str();
            // A source that does not open is named on standard error.
            if (!c.opens)
                QVERIFY2(run.err.contains(QByteArray(c.source.c_str()) + ": "), name);
            // Every record that the readable frames give, from the first one.
            const std::vector<PuntoTracciato> expected = referenceRun(c.source, 0);
            QVERIFY2(static_cast<int>(expected.size()) >= c.minKept, name);
            QVector<CsvRow> slide;
            for (const CsvRow& row : rows)
                if (row.slide == static_cast<int>(i))
                    slide << row;
            QVERIFY2(slide.size() == static_cast<int>(expected.size()),
                     qPrintable(QStringLiteral("%1: %2 rows for %3 records")
                                    .arg(QString::fromStdString(c.name))
                                    .arg(slide.size())
                                    .arg(expected.size())));
            for (int k = 0; k < slide.size(); ++k)
                QVERIFY2(sameRecord(slide[k], expected[static_cast<std::size_t>(k)]), name);
        }
    }

    void longSlideKeepsEveryRecord()
    {
        // The same slide for 1,000 and for 10,000 frames. Each frame gives
        // one record and the run keeps them all.
        const QString shortSlide = path(QStringLiteral("long-1000.mkv"));
        const QString longSlide = path(QStringLiteral("long-10000.mkv"));
        QVERIFY(writeLongSlide(shortSlide, 1000));
        QVERIFY(writeLongSlide(longSlide, 10000));

        const QString shortCsv = path(QStringLiteral("long-1000.csv"));
        const QString longCsv = path(QStringLiteral("long-10000.csv"));
        const ToolRun first =
            runTool({QStringLiteral("-q"), QStringLiteral("--csv"), shortCsv, shortSlide});
        QVERIFY2(first.finished && first.exitCode == 0, first.err.constData());
        const ToolRun second =
            runTool({QStringLiteral("-q"), QStringLiteral("--csv"), longCsv, longSlide});
        QVERIFY2(second.finished && second.exitCode == 0, second.err.constData());

        QCOMPARE(readCsv(shortCsv).size(), 1000);
        const QVector<CsvRow> rows = readCsv(longCsv);
        QCOMPARE(rows.size(), 10000);
        const drawing::Limits limits = drawing::expectedLimits(kStoneLeft, kStoneRight);
        for (int i = 0; i < rows.size(); ++i) {
            PuntoTracciato expected;
            expected.setVal(markerColumn(i), kMarkerRow, limits.left, limits.right, i);
            QVERIFY2(sameRecord(rows[i], expected), qPrintable(QStringLiteral("frame %1").arg(i)));
        }

        // The records of 9,000 more frames take well under a megabyte; frame
        // buffers held on to would take hundreds.
        qInfo("peak resident size of sorvane-analyze: %ld kB for 1,000 frames, %ld kB for 10,000",
              first.peakKb, second.peakKb);
        QVERIFY2(second.peakKb - first.peakKb < 32 * 1024,
                 qPrintable(QStringLiteral("%1 kB more").arg(second.peakKb - first.peakKb)));
    }
};

int main(int argc, char* argv[])
{
    if (argc > 2 && std::strcmp(argv[1], kMeasureOption) == 0)
        return runMeasured(argv + 2);
    QApplication app(argc, argv);
    TestRobustnessTool test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_robustness_tool.moc"

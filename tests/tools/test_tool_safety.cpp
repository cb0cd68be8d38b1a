// sorvane-analyze as a new user meets it: commands that would destroy a file
// are refused and leave every file as it was; the CSV and the plot are both
// written however their distinct names are spelled; clips that a phone stores
// turned, or at a variable frame rate, give the upright clip's records; a file
// name that is not valid UTF-8 is used and printed as it is; a slide without a
// record is named in a warning. The tool runs as a child process with its
// arguments as bytes, as a shell passes them.

#include "Fixtures.h"
#include "ReferenceAnalysis.h"
#include "SlideVideo.h"
#include "ToolCsv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/core.hpp>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using toolcsv::CsvRow;
using toolcsv::parseCsv;

namespace {

const QString kData = QStringLiteral(SORVANE_SOURCE_DIR "/tests/data/");
constexpr int kClipFrames = 40;

struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Files are read and written by the bytes of their names.
QByteArray readBytes(const QByteArray& path)
{
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray();
    return file.readAll();
}

bool writeBytes(const QByteArray& path, const QByteArray& bytes)
{
    QFile file;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) &&
           file.write(bytes) == bytes.size();
}

// Runs the built tool in folder with these arguments, byte for byte. Standard
// output is collected, or, when appendTo is set, appended to that file as
// ">> appendTo" would.
ToolRun runTool(const QByteArray& folder, const QList<QByteArray>& arguments,
                const QByteArray& appendTo = QByteArray())
{
    ToolRun run;
    QTemporaryDir capture;
    if (!capture.isValid())
        return run;
    const QByteArray outPath = QFile::encodeName(capture.filePath(QStringLiteral("out")));
    const QByteArray errPath = QFile::encodeName(capture.filePath(QStringLiteral("err")));
    const QByteArray stdoutPath = appendTo.isEmpty() ? outPath : appendTo;
    const int stdoutFlags = O_WRONLY | O_CREAT | (appendTo.isEmpty() ? O_TRUNC : O_APPEND);

    QList<QByteArray> words{QByteArray(SORVANE_ANALYZE_PATH)};
    words += arguments;
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        if (::chdir(folder.constData()) != 0)
            ::_exit(126);
        const int out = ::open(stdoutPath.constData(), stdoutFlags, 0644);
        const int err = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0)
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return run;
    run.exitCode = WEXITSTATUS(status);
    if (appendTo.isEmpty())
        run.out = readBytes(outPath);
    run.err = readBytes(errPath);
    return run;
}

// Every entry under folder with what it holds: a file's bytes, a link's
// target, or that it is a folder.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString name = QDir(folder).relativeFilePath(path);
        if (info.isSymLink())
            entries[name] = "link to " + QFile::encodeName(info.symLinkTarget());
        else if (info.isDir())
            entries[name] = "folder";
        else
            entries[name] = readBytes(QFile::encodeName(path));
    }
    return entries;
}

// A record as text: frame, x, y, the limits and the relative position with
// every digit its float needs, without the slide and file columns.
QString recordText(int frame, int x, int y, int left, int right, float relative)
{
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(frame)
        .arg(x)
        .arg(y)
        .arg(left)
        .arg(right)
        .arg(static_cast<double>(relative), 0, 'g', 9);
}

QStringList recordsOf(const QVector<CsvRow>& rows)
{
    QStringList records;
    for (const CsvRow& r : rows)
        records << recordText(r.frame, r.x, r.y, r.limiteSx, r.limiteDx, r.distanzaRelativa);
    return records;
}

QStringList recordsOf(const std::vector<PuntoTracciato>& kept)
{
    QStringList records;
    for (const PuntoTracciato& p : kept)
        records << recordText(p.frameNum, p.x, p.y, p.limiteSx, p.limiteDx, p.distanzaRelativa);
    return records;
}

QList<QByteArray> bytesOf(const QStringList& words)
{
    QList<QByteArray> bytes;
    for (const QString& word : words)
        bytes << word.toUtf8();
    return bytes;
}

} // namespace

class TestToolSafety : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    int folders = 0;
    // The upright clip's records, from the plain reference run.
    QStringList upright;

    // A fresh folder holding the upright clip as a.mp4 and the 90 degree clip
    // as b.mp4, a symbolic and a hard link to a.mp4, the tool's own outputs
    // of an earlier run (old.csv, old.png), other files (notes.txt, an empty
    // empty.csv) and a subfolder sub.
    QString stage()
    {
        const QString folder = dir.filePath(QStringLiteral("case%1").arg(++folders));
        QDir().mkpath(folder + QStringLiteral("/sub"));
        const auto at = [&folder](const char* name) {
            return QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(name));
        };
        QFile::copy(kData + QStringLiteral("slide-upright.mp4"), folder + QStringLiteral("/a.mp4"));
        QFile::copy(kData + QStringLiteral("slide-rotation90.mp4"),
                    folder + QStringLiteral("/b.mp4"));
        if (::symlink("a.mp4", at("link.mp4").constData()) != 0 ||
            ::link(at("a.mp4").constData(), at("hard.mp4").constData()) != 0)
            qFatal("cannot link a.mp4");
        writeBytes(at("old.csv"), "slide,file,frame,x,y,limiteSx,limiteDx,distanzaRelativa\n"
                                  "0,earlier.mp4,3,70,64,10,135,-0.48\n");
        QImage(4, 4, QImage::Format_RGB32).save(folder + QStringLiteral("/old.png"), "PNG");
        writeBytes(at("notes.txt"), "Notes on the slides of Saturday.\n");
        writeBytes(at("empty.csv"), QByteArray());
        writeBytes(at("s.ini"), "[analysis]\nmarkerScale=1\n");
        if (::link(at("s.ini").constData(), at("hard.ini").constData()) != 0)
            qFatal("cannot link s.ini");
        return folder;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        upright =
            recordsOf(referenceRun((kData + QStringLiteral("slide-upright.mp4")).toStdString()));
        QCOMPARE(upright.size(), kClipFrames);
    }

    void refusedCommandsLeaveEveryFileAsItWas_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("appendTo");
        QTest::addColumn<QString>("message");

        const QString none;
        const QString isTheVideo = QStringLiteral(" is the video ");
        const QString sameFile = QStringLiteral("--csv and --plot name the same file");
        // An output that is one of the videos, however it is spelled.
        QTest::newRow("--csv *.mp4")
            << QStringList{"--csv", "a.mp4", "b.mp4", "hard.mp4", "link.mp4"} << none
            << "--csv a.mp4" + isTheVideo;
        QTest::newRow("--csv c.mp4 c.mp4")
            << QStringList{"--csv", "a.mp4", "a.mp4"} << none << "--csv a.mp4 is the video a.mp4";
        QTest::newRow("--plot d.mp4 d.mp4")
            << QStringList{"--plot", "a.mp4", "a.mp4"} << none << "--plot a.mp4 is the video a.mp4";
        QTest::newRow("spelled ./") << QStringList{"--csv", "./a.mp4", "a.mp4"} << none
                                    << "--csv ./a.mp4 is the video a.mp4";
        QTest::newRow("through a folder") << QStringList{"--plot", "sub/../a.mp4", "b.mp4", "a.mp4"}
                                          << none << "--plot sub/../a.mp4 is the video a.mp4";
        QTest::newRow("absolute") << QStringList{"--csv", "@DIR@/a.mp4", "a.mp4"} << none
                                  << "/a.mp4 is the video a.mp4";
        QTest::newRow("symbolic link") << QStringList{"--csv", "link.mp4", "a.mp4"} << none
                                       << "--csv link.mp4 is the video a.mp4";
        QTest::newRow("hard link") << QStringList{"--csv", "hard.mp4", "a.mp4"} << none
                                   << "--csv hard.mp4 is the video a.mp4";
        QTest::newRow("--force keeps videos") << QStringList{"--force", "--plot", "a.mp4", "a.mp4"}
                                              << none << "--plot a.mp4 is the video a.mp4";
        QTest::newRow("a video not there") << QStringList{"--csv", "new.mp4", "./new.mp4"} << none
                                           << "--csv new.mp4 is the video ./new.mp4";
        QTest::newRow("standard output appended to a video")
            << QStringList{"--csv", "-", "a.mp4"} << "a.mp4"
            << "--csv - (standard output) is the video a.mp4";
        // The settings file read is an input too, forced or not.
        QTest::newRow("--settings s.ini --csv s.ini --force")
            << QStringList{"--settings", "s.ini", "--csv", "s.ini", "--force", "a.mp4"} << none
            << "--csv s.ini is the settings file s.ini: an output never replaces an input";
        QTest::newRow("the settings file through a hard link, as the summary")
            << QStringList{"--settings", "s.ini", "--summary", "hard.ini", "a.mp4"} << none
            << "--summary hard.ini is the settings file s.ini";
        QTest::newRow("the settings file as the plot")
            << QStringList{"--settings", "./s.ini", "--plot", "s.ini", "--force", "a.mp4"} << none
            << "--plot s.ini is the settings file ./s.ini";
        // The two outputs one file.
        QTest::newRow("--csv out --plot ./out")
            << QStringList{"--csv", "out", "--plot", "./out", "a.mp4"} << none << sameFile;
        QTest::newRow("one existing file, two spellings")
            << QStringList{"--csv", "old.png", "--plot", "sub/../old.png", "a.mp4"} << none
            << sameFile;
        QTest::newRow("standard output onto the plot")
            << QStringList{"--csv", "-", "--plot", "old.png", "a.mp4"} << "old.png" << sameFile;
        // A file that the tool could not have written.
        const QString notCsv =
            QStringLiteral("the file exists and is not a CSV file written by sorvane-analyze; "
                           "--force replaces it");
        const QString notPng =
            QStringLiteral("the file exists and is not a PNG image; --force replaces it");
        QTest::newRow("csv over notes")
            << QStringList{"--csv", "notes.txt", "a.mp4"} << none << "--csv notes.txt: " + notCsv;
        QTest::newRow("csv over an empty file")
            << QStringList{"--csv", "empty.csv", "a.mp4"} << none << "--csv empty.csv: " + notCsv;
        QTest::newRow("csv over a plot")
            << QStringList{"--csv", "old.png", "a.mp4"} << none << "--csv old.png: " + notCsv;
        QTest::newRow("plot over a csv")
            << QStringList{"--plot", "old.csv", "a.mp4"} << none << "--plot old.csv: " + notPng;
        QTest::newRow("plot over a video not analysed")
            << QStringList{"--plot", "b.mp4", "a.mp4"} << none << "--plot b.mp4: " + notPng;
        // An option given twice.
        QTest::newRow("--csv a --csv b")
            << QStringList{"--csv", "old.csv", "--csv", "new.csv", "a.mp4"} << none
            << "--csv given more than once";
        QTest::newRow("--plot twice") << QStringList{"--plot", "old.png", "--plot=old.png", "a.mp4"}
                                      << none << "--plot given more than once";
        QTest::newRow("--size twice")
            << QStringList{"--plot", "old.png", "--size", "640x400", "--size", "800x600", "a.mp4"}
            << none << "--size given more than once";
    }

    void refusedCommandsLeaveEveryFileAsItWas()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, appendTo);
        QFETCH(QString, message);

        const QString folder = stage();
        arguments.replaceInStrings(QStringLiteral("@DIR@"), folder);
        const QMap<QString, QByteArray> before = snapshot(folder);
        const ToolRun run =
            runTool(QFile::encodeName(folder), bytesOf(arguments), QFile::encodeName(appendTo));
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
        QVERIFY2(run.err.contains("Try 'sorvane-analyze --help'"), run.err.constData());
        QVERIFY(run.out.isEmpty());
        // Nothing written, created or removed, not even a temporary file.
        QCOMPARE(snapshot(folder), before);
    }

    void bothOutputsWritten_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("plot");

        QTest::newRow("--csv out --plot ./out.png")
            << QStringList{"--csv", "out", "--plot", "./out.png"} << "out"
            << "out.png";
        QTest::newRow("./r.csv and r.png")
            << QStringList{"--csv", "./r.csv", "--plot", "r.png"} << "r.csv"
            << "r.png";
        QTest::newRow("through folders")
            << QStringList{"--csv", "sub/../r.csv", "--plot", "./sub/r.png"} << "r.csv"
            << "sub/r.png";
        QTest::newRow("absolute and relative")
            << QStringList{"--csv", "@DIR@/sub/r.csv", "--plot", "sub/../sub/r.png"} << "sub/r.csv"
            << "sub/r.png";
        QTest::newRow("the tool's own outputs replaced")
            << QStringList{"--csv", "old.csv", "--plot", "./old.png"} << "old.csv"
            << "old.png";
        QTest::newRow("other files replaced with --force")
            << QStringList{"--force", "--csv", "notes.txt", "--plot", "empty.csv"} << "notes.txt"
            << "empty.csv";
        QTest::newRow("csv through a symbolic link")
            << QStringList{"--csv", "sub/link.csv", "--plot", "old.png"} << "old.csv"
            << "old.png";
        // A named pipe (as /dev/null, or a shell's process substitution) is
        // written into, not replaced. The pipe is in the test's folder: were
        // it replaced, nothing outside the test would be harmed.
        QTest::newRow("csv into a pipe")
            << QStringList{"--csv", "pipe", "--plot", "p.png"} << "pipe"
            << "p.png";
    }

    // /dev/null takes any output, and several at once: writing it destroys
    // nothing.
    void devNullForEveryOutput()
    {
        const QString folder = stage();
        const ToolRun run =
            runTool(QFile::encodeName(folder),
                    bytesOf({"-q", "--csv", "/dev/null", "--plot", "/dev/null", "--summary",
                             "/dev/null", "a.mp4"}));
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());
    }

    void bothOutputsWritten()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, csv);
        QFETCH(QString, plot);

        const QString folder = stage();
        QVERIFY(
            QFile::link(QStringLiteral("../old.csv"), folder + QStringLiteral("/sub/link.csv")));
        const QByteArray pipe = QFile::encodeName(folder + QStringLiteral("/pipe"));
        QVERIFY(::mkfifo(pipe.constData(), 0644) == 0);
        // The pipe's reader: open before the tool writes, read after it ends
        // (the CSV fits in the pipe's buffer).
        QFile reader;
        const int readEnd = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(readEnd >= 0);
        QVERIFY(reader.open(readEnd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));

        arguments.replaceInStrings(QStringLiteral("@DIR@"), folder);
        const ToolRun run = runTool(QFile::encodeName(folder),
                                    bytesOf(arguments << QStringLiteral("-q") << "a.mp4"));
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());

        const QByteArray written =
            csv == QLatin1String("pipe")
                ? reader.readAll()
                : readBytes(QFile::encodeName(folder + QLatin1Char('/') + csv));
        QVector<CsvRow> rows;
        QVERIFY(parseCsv(written, rows));
        QCOMPARE(recordsOf(rows), upright);
        QCOMPARE(QImage(folder + QLatin1Char('/') + plot).size(), QSize(1200, 800));
        // The link still leads to the file it names; the pipe is still one.
        QVERIFY(QFileInfo(folder + QStringLiteral("/sub/link.csv")).isSymLink());
        struct stat info = {};
        QVERIFY(::lstat(pipe.constData(), &info) == 0 && S_ISFIFO(info.st_mode));
        // No temporary file is left behind.
        const QStringList hidden =
            QDir(folder).entryList(QDir::Hidden | QDir::Files) +
            QDir(folder + QStringLiteral("/sub")).entryList(QDir::Hidden | QDir::Files);
        for (const QString& name : hidden)
            QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
    }

    void turnedClipsGiveTheUprightRecords_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::newRow("90, MP4") << "slide-rotation90.mp4";
        QTest::newRow("180, QuickTime") << "slide-rotation180.mov";
        QTest::newRow("270, MP4 (phone portrait)") << "slide-rotation270.mp4";
    }

    void turnedClipsGiveTheUprightRecords()
    {
        QFETCH(QString, clip);
        const ToolRun run =
            runTool(QFile::encodeName(dir.path()), bytesOf({"-q", "--csv", "-", kData + clip}));
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        QVector<CsvRow> rows;
        QVERIFY(parseCsv(run.out, rows));
        QCOMPARE(recordsOf(rows), upright);
    }

    void variableFrameRate_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<double>("cut");
        QTest::addColumn<int>("exitCode");

        // Duration x rate says 60 frames (70 in AVI) of the 40.
        for (const char* container : {"mkv", "mp4", "mov", "webm", "avi"}) {
            const QString clip = QStringLiteral("slide-vfr.") + QLatin1String(container);
            QTest::addRow("%s, whole", container) << clip << 1.0 << 0;
        }
        // A copy cut short is still told truncated; each cut keeps some
        // frames after the large first one.
        QTest::newRow("mkv, cut") << "slide-vfr.mkv" << 0.6 << 1;
        QTest::newRow("webm, cut") << "slide-vfr.webm" << 0.9 << 1;
        QTest::newRow("avi, cut") << "slide-vfr.avi" << 0.8 << 1;
    }

    // Every frame is decoded and analysed, and a complete file is not called
    // truncated.
    void variableFrameRate()
    {
        QFETCH(QString, clip);
        QFETCH(double, cut);
        QFETCH(int, exitCode);

        QByteArray video = QFile::encodeName(kData + clip);
        if (cut < 1.0) {
            const QByteArray whole = readBytes(video);
            video = QFile::encodeName(dir.filePath(QStringLiteral("cut-") + clip));
            QVERIFY(writeBytes(video, whole.left(static_cast<int>(whole.size() * cut))));
        }
        const ToolRun run = runTool(QFile::encodeName(dir.path()), {"--csv", "-", video});
        QCOMPARE(run.exitCode, exitCode);
        QVector<CsvRow> rows;
        QVERIFY(parseCsv(run.out, rows));
        const QList<QByteArray> lines = run.err.trimmed().split('\n');
        QVERIFY2(lines.first().startsWith(video + ": "), run.err.constData());
        if (exitCode == 0) {
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.first().startsWith(video + ": 40 frames, 40 records kept, "),
                     run.err.constData());
            QCOMPARE(recordsOf(rows), upright);
        } else {
            QCOMPARE(lines.size(), 2);
            QVERIFY2(lines.last().startsWith("sorvane-analyze: " + video + ": truncated: "),
                     run.err.constData());
            // What could be decoded is the upright slide's start.
            QVERIFY(!rows.isEmpty() && rows.size() < kClipFrames);
            QCOMPARE(recordsOf(rows), upright.mid(0, rows.size()));
        }
    }

    // A Latin-1 name under a UTF-8 locale: not valid UTF-8, yet the name of a
    // file. It is opened, written and printed with its own bytes.
    void latin1FileNames()
    {
        const QString folder = stage();
        const QByteArray base = QFile::encodeName(folder) + '/';
        const QByteArray video = "caf\xe9.mp4";
        const QByteArray csv = "r\xe9sultats.csv";
        const QByteArray missing = "cr\xeape.mp4";
        const QByteArray plot = "pl\xe9.png";
        // The temporary folder's own clean-up goes by decoded names, which
        // miss these files.
        struct Remover
        {
            QList<QByteArray> paths;
            ~Remover()
            {
                for (const QByteArray& path : paths)
                    ::unlink(path.constData());
            }
        } remover{{base + video, base + csv, base + plot}};
        QVERIFY(writeBytes(base + video, readBytes(base + "a.mp4")));

        const ToolRun run =
            runTool(QFile::encodeName(folder), {"--csv", csv, "--plot", plot, video});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.startsWith(video + ": 40 frames, 40 records kept, "), run.err.constData());
        const QByteArray written = readBytes(base + csv);
        QVERIFY(written.contains("\n0," + video + ",0,"));
        QVERIFY(!QImage::fromData(readBytes(base + plot), "PNG").isNull());
        // Under the bytes given and no other name: not as UTF-8.
        struct stat info = {};
        QVERIFY(::stat((base + "r\xc3\xa9sultats.csv").constData(), &info) != 0);
        QVERIFY(::stat((base + "pl\xc3\xa9.png").constData(), &info) != 0);

        const ToolRun bad =
            runTool(QFile::encodeName(folder), {"-q", "--csv", "-", missing, video});
        QCOMPARE(bad.exitCode, 1);
        QCOMPARE(bad.err, "sorvane-analyze: " + missing + ": no such file\n");
        QVector<CsvRow> rows;
        QVERIFY(parseCsv(bad.out, rows));
        QCOMPARE(rows.size(), kClipFrames);
        QVERIFY(bad.out.contains("\n1," + video + ",0,"));
    }

    void slideWithoutRecordIsWarned_data()
    {
        QTest::addColumn<double>("exposure");
        QTest::addColumn<int>("stoneRadius");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<QString>("warning");

        // The start of the warning: the step that failed; the colours seen
        // and the ranges to try follow.
        const QString noMarker = QStringLiteral(
            "warning: no marker found in 30 frames, but 15 of the 15 frames searched showed a "
            "blob of its size just outside its colours: lightness ");
        const QString noneKept = QStringLiteral(
            "warning: no record kept of 30 frames: a marker was found in 30 frames, but no stone "
            "edges on its row in 30 frames");
        QTest::newRow("under-exposed") << 0.3 << 90 << false << noMarker;
        QTest::newRow("under-exposed, quiet") << 0.3 << 90 << true << noMarker;
        QTest::newRow("stone too narrow") << 1.0 << 40 << false << noneKept;
    }

    void slideWithoutRecordIsWarned()
    {
        QFETCH(double, exposure);
        QFETCH(int, stoneRadius);
        QFETCH(bool, quiet);
        QFETCH(QString, warning);

        fixtures::SlideOptions options;
        options.frames = 30;
        options.stoneRadius = stoneRadius;
        options.markerDistance = stoneRadius / 2;
        std::vector<cv::Mat> frames = fixtures::slideFrames(options);
        for (cv::Mat& frame : frames)
            frame.convertTo(frame, -1, exposure);
        const QString video =
            dir.filePath(QStringLiteral("dim-%1.mkv").arg(QTest::currentDataTag()));
        QVERIFY(fixtures::writeVideo(QFile::encodeName(video).toStdString(), frames));
        const QString good = kData + QStringLiteral("slide-upright.mp4");

        QStringList arguments{"--csv", "-", video, good};
        if (quiet)
            arguments.prepend(QStringLiteral("-q"));
        const ToolRun run = runTool(QFile::encodeName(dir.path()), bytesOf(arguments));
        QCOMPARE(run.exitCode, 0);
        const QByteArray line =
            "sorvane-analyze: " + QFile::encodeName(video) + ": " + warning.toUtf8();
        QVERIFY2(run.err.contains(line), run.err.constData());
        QCOMPARE(run.err.count("warning:"), 1);
        QCOMPARE(run.err.count('\n'), quiet ? 1 : 3);
        QVector<CsvRow> rows;
        QVERIFY(parseCsv(run.out, rows));
        QVERIFY(toolcsv::rowsOfSlide(rows, 0).isEmpty());
        QCOMPARE(recordsOf(toolcsv::rowsOfSlide(rows, 1)), upright);
    }
};

QTEST_MAIN(TestToolSafety)
#include "test_tool_safety.moc"

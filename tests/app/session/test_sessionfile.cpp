// The session file as a crash leaves it: the program, given three videos on
// its command line, is killed with SIGKILL while the second one runs. The
// file must parse and hold the first slide whole, as sorvane-analyze measures
// it, and nothing half-written.

#include "CameraList.h"
#include "ExportCsv.h"
#include "ProgramHome.h"
#include "SlideVideo.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The CSV files in folder.
QStringList csvFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
}

// True when the process has `file` open.
bool hasOpen(qint64 pid, const QString& file)
{
    QDirIterator fds(QStringLiteral("/proc/%1/fd").arg(pid), QDir::System | QDir::Files);
    const QString target = QFileInfo(file).canonicalFilePath();
    while (fds.hasNext())
        if (QFileInfo(fds.next()).symLinkTarget() == target)
            return true;
    return false;
}

} // namespace

class TestSessionFile : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileTheSecondVideoRuns()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The first and third videos are short; the second is long enough to
        // be still running when the program is killed.
        QStringList videos;
        const int frames[3] = {30, 600, 30};
        for (int i = 0; i < 3; ++i) {
            fixtures::SlideOptions options;
            options.frames = frames[i];
            options.turnPerFrame = 0.003;
            videos << dir.filePath(QStringLiteral("video %1.avi").arg(i));
            QVERIFY(fixtures::writeSlideVideo(QFile::encodeName(videos[i]).toStdString(), options));
        }

        QProcess tool;
        tool.start(QStringLiteral(SORVANE_ANALYZE_PATH),
                   {QStringLiteral("-q"), QStringLiteral("--csv"), QStringLiteral("-"), videos[0]});
        QVERIFY(tool.waitForFinished(-1));
        QCOMPARE(tool.exitCode(), 0);
        QList<QStringList> toolRows;
        QVERIFY(exportcsv::readRows(tool.readAllStandardOutput(), exportcsv::kToolHeader, 10,
                                    toolRows));
        QVERIFY(!toolRows.isEmpty());

        // A home of its own: settings, data and the session files.
        const ProgramHome home = programHome(dir.filePath(QStringLiteral("home")));
        QVERIFY(!home.environment.isEmpty());
        const QProcessEnvironment& environment = home.environment;
        const QString& sessions = home.sessions;

        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(SORVANE_PROGRAM_PATH), videos);
        QVERIFY(program.waitForStarted());

        // The first slide is in the session file, and the second video is
        // open: it is being analysed.
        const auto firstSlideWritten = [&] {
            const QStringList files = csvFiles(sessions);
            QList<QStringList> rows;
            return files.size() == 1 &&
                   exportcsv::readRows(readBytes(QDir(sessions).filePath(files.first())),
                                       exportcsv::kHeader, exportcsv::kColumns, rows) &&
                   !rows.isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(
            program.state() != QProcess::Running ||
                (firstSlideWritten() && hasOpen(program.processId(), videos[1])),
            120000);
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        QVERIFY(program.waitForFinished(-1));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);

        // One session file, whole: the first slide's rows, the tool's, and
        // no other slide.
        const QStringList files = csvFiles(sessions);
        QCOMPARE(files.size(), 1);
        QVERIFY(QFileInfo(files.first())
                    .completeBaseName()
                    .contains(QRegularExpression(
                        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d"))));
        QList<QStringList> rows;
        QVERIFY(exportcsv::readRows(readBytes(QDir(sessions).filePath(files.first())),
                                    exportcsv::kHeader, exportcsv::kColumns, rows));
        QCOMPARE(rows.size(), toolRows.size());
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].mid(0, 8), toolRows[i].mid(0, 8));
            QCOMPARE(rows[i][8], videos[0]);
            QVERIFY2(exportcsv::isIsoWithOffset(rows[i][9]), qPrintable(rows[i][9]));
            QCOMPARE(rows[i].mid(10, 2), toolRows[i].mid(8));
            // A video file's slide: no frames dropped to tell.
            QCOMPARE(rows[i].last(), QString());
        }
    }
};

QTEST_MAIN(TestSessionFile)
#include "test_sessionfile.moc"

// The session file's name and its recordings folder: reserved by the session
// that takes them, so that sessions started in the same second, in one
// process or in two, never share a file or a folder.

#include "SessionLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

const QByteArray kHeader = "slide,who\n";
const QDateTime kStart(QDate(2026, 3, 1), QTime(18, 4, 5));

// The child of the two-process test: a session started at `start` in folder,
// which waits for "go" on its standard input, then writes three rows naming
// itself (each a write of the whole file) and a recording in its folder.
int sessionChild(const QString& folder, const QString& start, const QString& who)
{
    SessionLog log(folder, QDateTime::fromString(start, Qt::ISODate), kHeader);
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    if (!std::getline(std::cin, line) || line != "go")
        return 2;
    QString error;
    for (int row = 0; row < 3; ++row)
        if (!log.append(QStringLiteral("%1,%2\n").arg(row).arg(who).toUtf8(), &error))
            return 3;
    const QString own = log.sessionFolder(&error);
    if (own.isEmpty() || !QDir().mkpath(own))
        return 4;
    QFile recording(QDir(own).filePath(QStringLiteral("slide-0.mkv")));
    if (!recording.open(QIODevice::WriteOnly) || recording.write(who.toUtf8()) <= 0)
        return 5;
    return 0;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSessionLog : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void nameReservation_data();
    void nameReservation();
    void twoProcessesStartedTogether();
};

// The first free name, passing over another session's file and a
// recordings folder whose file is gone; the file exists with its header as
// soon as the name is reserved.
void TestSessionLog::nameReservation_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<bool>("recordingFirst");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing there") << QStringList{} << false << "2026-03-01_18-04-05";
    QTest::newRow("another session's file")
        << QStringList{"2026-03-01_18-04-05.csv"} << false << "2026-03-01_18-04-05_2";
    QTest::newRow("a recordings folder without its file")
        << QStringList{"2026-03-01_18-04-05/"} << false << "2026-03-01_18-04-05_2";
    QTest::newRow("two taken")
        << QStringList{"2026-03-01_18-04-05.csv", "2026-03-01_18-04-05_2/"} << false
        << "2026-03-01_18-04-05_3";
    QTest::newRow("reserved by the first recording")
        << QStringList{"2026-03-01_18-04-05.csv"} << true << "2026-03-01_18-04-05_2";
}

void TestSessionLog::nameReservation()
{
    QFETCH(QStringList, present);
    QFETCH(bool, recordingFirst);
    QFETCH(QString, expected);

    const QString folder = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    for (const QString& name : present) {
        if (name.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir(folder).mkdir(name));
        } else {
            QFile other(QDir(folder).filePath(name));
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("someone else's\n");
        }
    }
    SessionLog log(folder, kStart, kHeader);
    QVERIFY(log.filePath().isEmpty());
    QString error;
    if (recordingFirst) {
        QCOMPARE(log.sessionFolder(&error), QDir(folder).filePath(expected));
        QCOMPARE(readAll(log.filePath()), kHeader);
    }
    QVERIFY2(log.append("0,me\n", &error), qPrintable(error));
    QCOMPARE(log.filePath(), QDir(folder).filePath(expected + QStringLiteral(".csv")));
    QCOMPARE(readAll(log.filePath()), kHeader + "0,me\n");
    QCOMPARE(log.sessionFolder(&error), QDir(folder).filePath(expected));
    // What was there stays as it was.
    for (const QString& name : present)
        if (!name.endsWith(QLatin1Char('/')))
            QCOMPARE(readAll(QDir(folder).filePath(name)), QByteArray("someone else's\n"));
}

// Two processes start a session in the same second, in one folder, and write
// at the same moment: each keeps its own file with its own rows, and its own
// recordings folder.
void TestSessionLog::twoProcessesStartedTogether()
{
    constexpr int kRounds = 8;
    const QString folder = dir_.filePath(QStringLiteral("together"));
    for (int round = 0; round < kRounds; ++round) {
        const QString start = kStart.addSecs(round).toString(Qt::ISODate);
        QProcess children[2];
        for (int k = 0; k < 2; ++k) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("SORVANE_SESSION_CHILD"),
                               folder + QLatin1Char('|') + start + QLatin1Char('|') +
                                   QStringLiteral("p%1").arg(k));
            children[k].setProcessEnvironment(environment);
            children[k].setProcessChannelMode(QProcess::ForwardedErrorChannel);
            children[k].start(QCoreApplication::applicationFilePath(), QStringList());
        }
        for (QProcess& child : children) {
            QVERIFY(child.waitForStarted());
            QByteArray said;
            QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("ready"),
                                     60000);
        }
        for (QProcess& child : children)
            child.write("go\n");
        for (QProcess& child : children) {
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(child.exitCode(), 0);
        }

        const QString base = kStart.addSecs(round).toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
        QSet<QString> owners;
        for (const QString& name : {base, base + QStringLiteral("_2")}) {
            const QByteArray rows = readAll(QDir(folder).filePath(name + QStringLiteral(".csv")));
            const QList<QByteArray> lines = rows.split('\n');
            QCOMPARE(lines.size(), 5);
            const QByteArray who = lines[1].mid(2);
            QCOMPARE(rows, kHeader + "0," + who + "\n1," + who + "\n2," + who + '\n');
            QCOMPARE(readAll(QDir(folder).filePath(name + QStringLiteral("/slide-0.mkv"))), who);
            owners.insert(QString::fromUtf8(who));
        }
        QCOMPARE(owners, (QSet<QString>{QStringLiteral("p0"), QStringLiteral("p1")}));
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(base + QStringLiteral("_3.csv"))));
    }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString child = qEnvironmentVariable("SORVANE_SESSION_CHILD");
    if (!child.isEmpty()) {
        const QStringList parts = child.split(QLatin1Char('|'));
        return sessionChild(parts.value(0), parts.value(1), parts.value(2));
    }
    TestSessionLog test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_sessionlog.moc"

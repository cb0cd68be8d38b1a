// The session's slides and their one owner, with no plot: every operation of
// the window (a finished slide, hide, rename, reference, Delete, Undo, Reset,
// slides opened from a file) goes through SlideSession, and after each one
// the model is a sound item model (QAbstractItemModelTester), the slide
// number is its number of rows, and the session file holds every finished
// slide, whatever was deleted or reset.

#include "SlideCsvReader.h"
#include "SlideModel.h"
#include "SlideSession.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// A finished slide of n records, its rows starting at `row`.
PlotSlide finishedSlide(int n, int row)
{
    PlotSlide s;
    for (int i = 0; i < n; ++i) {
        PuntoTracciato p;
        p.setVal(150, row + i, 100, 300, i);
        s.records.push_back(p);
    }
    s.frames = n;
    s.file = "/video/lancio.mp4";
    s.source = QStringLiteral("/video/lancio.mp4");
    return s;
}

// The slides of the session file, read back as "Apri dati…" reads them.
std::vector<int> sessionFileSlides(const SlideSession& session)
{
    std::vector<int> numbers;
    const slidecsv::ReadResult read = slidecsv::readSlideFile(session.sessionFile());
    for (const slidecsv::ReadSlide& s : read.slides)
        numbers.push_back(s.slide);
    return numbers;
}

} // namespace

class TestSlideSession : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void operations_data();
    void operations();
    void finishedSlideReachesTheFileFirst();
    void fileSlidesComeAsOneChange();
    void whatTheUserSaysReachesTheFiles();
    void oldFilesStillOpen();
};

void TestSlideSession::operations_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QList<int>>("styles");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("reference");
    QTest::addColumn<int>("written");

    const QStringList three{"add", "add", "add"};
    QTest::newRow("three slides") << three << QList<int>{0, 1, 2} << QList<int>{0, 1, 2}
                                  << QStringList{"Slide 0", "Slide 1", "Slide 2"} << "111" << -1
                                  << 3;
    QTest::newRow("hide and rename") << three + QStringList{"hide 1", "rename 2 Lungo"}
                                     << QList<int>{0, 1, 2} << QList<int>{0, 1, 2}
                                     << QStringList{"Slide 0", "Slide 1", "Lungo"} << "101" << -1
                                     << 3;
    QTest::newRow("reference") << three + QStringList{"reference 2"} << QList<int>{0, 1, 2}
                               << QList<int>{0, 1, 2}
                               << QStringList{"Slide 0", "Slide 1", "Slide 2"} << "111" << 2 << 3;
    QTest::newRow("delete: the session file keeps it")
        << three + QStringList{"delete 0,2"} << QList<int>{1} << QList<int>{1}
        << QStringList{"Slide 1"} << "1" << -1 << 3;
    QTest::newRow("delete and undo") << three + QStringList{"hide 0", "delete 0", "undo"}
                                     << QList<int>{0, 1, 2} << QList<int>{0, 1, 2}
                                     << QStringList{"Slide 0", "Slide 1", "Slide 2"} << "011"
                                     << -1 << 3;
    QTest::newRow("a slide after a deletion takes the look of its place")
        << three + QStringList{"delete 0", "add"} << QList<int>{1, 2, 3} << QList<int>{1, 2, 2}
        << QStringList{"Slide 1", "Slide 2", "Slide 3"} << "111" << -1 << 4;
    QTest::newRow("Reset: numbering again from 0, the file keeps all")
        << three + QStringList{"reference 0", "reset", "add"} << QList<int>{0} << QList<int>{0}
        << QStringList{"Slide 0"} << "1" << -1 << 4;
    QTest::newRow("open data after Reset: the file's numbers")
        << three + QStringList{"reset", "open"} << QList<int>{0, 1, 2} << QList<int>{0, 1, 2}
        << QStringList{"Slide 0", "Slide 1", "Slide 2"} << "111" << -1 << 3;
    QTest::newRow("open data after slides: the next numbers")
        << QStringList{"add", "open"} << QList<int>{0, 1, 2, 3} << QList<int>{0, 1, 2, 3}
        << QStringList{"Slide 0", "Slide 1", "Slide 2", "Slide 3"} << "1111" << -1 << 1;
}

void TestSlideSession::operations()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, numbers);
    QFETCH(QList<int>, styles);
    QFETCH(QStringList, names);
    QFETCH(QString, shown);
    QFETCH(int, reference);
    QFETCH(int, written);

    SlideSession session;
    session.startSessionFile(dir_.filePath(QString::fromLatin1(QTest::currentDataTag())),
                             QDateTime::currentDateTime());
    SlideModel& model = session.model();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The slides of a file to open: three finished slides exported.
    std::vector<PlotSlide> opened;
    {
        SlideSession other;
        for (int i = 0; i < 3; ++i)
            other.addFinished(finishedSlide(4, 10 * i));
        const QString path = dir_.filePath(QStringLiteral("export.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(other.exportCsv());
        file.close();
        const slidecsv::ReadResult read = slidecsv::readSlideFile(path);
        QVERIFY(read.ok());
        for (const slidecsv::ReadSlide& s : read.slides)
            opened.push_back(slideFromFile(s, read.hasAngle, QStringLiteral("camera"),
                                           analysis::AnalysisSettings()));
    }

    std::vector<std::vector<SlideModel::Taken>> undo;
    int added = 0;
    for (const QString& step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        QList<int> rows;
        if (words.size() > 1)
            for (const QString& row : words[1].split(QLatin1Char(',')))
                rows << row.toInt();
        const QString& verb = words.first();
        if (verb == QLatin1String("add")) {
            const int row = session.addFinished(finishedSlide(5, 20 * added++));
            QCOMPARE(row, session.rowCount() - 1);
        } else if (verb == QLatin1String("hide")) {
            QVERIFY(model.setData(model.index(rows.first(), SlideModel::VisibleColumn),
                                  Qt::Unchecked, Qt::CheckStateRole));
        } else if (verb == QLatin1String("rename")) {
            QVERIFY(model.setData(model.index(rows.first(), SlideModel::NameColumn),
                                  words.mid(2).join(QLatin1Char(' '))));
        } else if (verb == QLatin1String("reference")) {
            model.setReference(rows.first());
        } else if (verb == QLatin1String("delete")) {
            undo.push_back(session.remove(rows));
        } else if (verb == QLatin1String("undo")) {
            session.restore(undo.back());
            undo.pop_back();
        } else if (verb == QLatin1String("reset")) {
            session.reset();
        } else if (verb == QLatin1String("open")) {
            session.addFromFile(opened);
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        // After every step: the slide number is the number of slides.
        QCOMPARE(session.slideNr(), model.rowCount());
        QCOMPARE(session.rowCount(), model.rowCount());
    }

    QCOMPARE(model.rowCount(), numbers.size());
    for (int row = 0; row < model.rowCount(); ++row) {
        const PlotSlide& s = session.slide(row);
        QCOMPARE(s.number, numbers[row]);
        QCOMPARE(s.style, styles[row]);
        QCOMPARE(model.displayName(row), names[row]);
        QCOMPARE(s.visible, shown.at(row) == QLatin1Char('1'));
    }
    QCOMPARE(model.referenceRow(), reference);
    // Every finished slide is in the session file, numbered from 0.
    std::vector<int> expected;
    for (int i = 0; i < written; ++i)
        expected.push_back(i);
    QCOMPARE(sessionFileSlides(session), expected);
}

// The session file holds the slide before any view hears of it; a camera
// slide takes the camera's name, and a recorded one names its recording in
// the file.
void TestSlideSession::finishedSlideReachesTheFileFirst()
{
    SlideSession session;
    session.startSessionFile(dir_.filePath(QStringLiteral("first")), QDateTime::currentDateTime());
    session.setCameraName(QStringLiteral("USB Camera"));
    QSignalSpy written(&session, &SlideSession::sessionFileWritten);
    int rowsInFile = -1;
    connect(&session.model(), &QAbstractItemModel::rowsInserted, this,
            [&] { rowsInFile = static_cast<int>(sessionFileSlides(session).size()); });

    PlotSlide camera = finishedSlide(4, 0);
    camera.file.clear();
    camera.source.clear();
    QString error;
    camera.video = session.cameraRecordingPath(&error);
    QVERIFY2(!camera.video.isEmpty(), qPrintable(error));
    session.addFinished(camera);

    QCOMPARE(rowsInFile, 1);
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.first().at(0).toBool(), true);
    QCOMPARE(session.slide(0).source, QStringLiteral("USB Camera"));
    const slidecsv::ReadResult read = slidecsv::readSlideFile(session.sessionFile());
    QCOMPARE(read.slides.size(), std::size_t(1));
    QCOMPARE(read.slides[0].source, camera.video);
    // The next camera slide is recorded under the next number.
    QCOMPARE(QFileInfo(session.cameraRecordingPath(&error)).fileName(),
             QStringLiteral("slide-1.mkv"));
}

// Slides from a file arrive as one insertion of all their rows, take the
// looks after the slides there, and are not written to the session file.
void TestSlideSession::fileSlidesComeAsOneChange()
{
    SlideSession session;
    session.startSessionFile(dir_.filePath(QStringLiteral("one")), QDateTime::currentDateTime());
    session.addFinished(finishedSlide(3, 0));
    QSignalSpy inserted(&session.model(), &QAbstractItemModel::rowsInserted);
    std::vector<PlotSlide> slides;
    for (int i = 0; i < 50; ++i)
        slides.push_back(finishedSlide(2, i));
    session.addFromFile(slides);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 1);
    QCOMPARE(inserted.first().at(2).toInt(), 50);
    QCOMPARE(session.slideNr(), 51);
    QCOMPARE(session.slide(50).style, 50);
    QCOMPARE(sessionFileSlides(session), std::vector<int>{0});
}

// Name, player, shot, comment, hidden and reference: each edit is written to
// the session file at once (the file read back whole after every one), and
// the export carries them too; both come back as they were when opened. A
// slide brought back by Undo after Reset is still its session file's.
void TestSlideSession::whatTheUserSaysReachesTheFiles()
{
    SlideSession session;
    session.startSessionFile(dir_.filePath(QStringLiteral("tags")), QDateTime::currentDateTime());
    SlideModel& model = session.model();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (int i = 0; i < 3; ++i)
        session.addFinished(finishedSlide(4 + i, 10 * i));
    QSignalSpy written(&session, &SlideSession::sessionFileWritten);

    const auto fileSlides = [&] {
        const slidecsv::ReadResult read = slidecsv::readSlideFile(session.sessionFile());
        [&] { QVERIFY2(read.ok(), qPrintable(QString::number(int(read.error.problem)))); }();
        return read.slides;
    };
    const QString name = QStringLiteral("Giulia in-turn più lento, \"il secondo\"");
    QVERIFY(model.setData(model.index(1, SlideModel::NameColumn), name));
    QCOMPARE(fileSlides()[1].name, name);
    QVERIFY(model.setData(model.index(1, SlideModel::PlayerColumn), QStringLiteral(" Giulia ")));
    QVERIFY(model.setData(model.index(1, SlideModel::ShotColumn), QStringLiteral("in-turn")));
    QVERIFY(model.setData(model.index(0, SlideModel::CommentColumn),
                          QStringLiteral("scopa tardi\nda rivedere")));
    QVERIFY(model.setData(model.index(2, SlideModel::VisibleColumn), Qt::Unchecked,
                          Qt::CheckStateRole));
    model.setReference(2);
    model.setReference(0);
    // One write per edit (the reference's move is one), each whole.
    QCOMPARE(written.size(), 7);
    for (const QList<QVariant>& w : written)
        QVERIFY(w.at(0).toBool());

    std::vector<slidecsv::ReadSlide> inFile = fileSlides();
    QCOMPARE(inFile.size(), std::size_t(3));
    QCOMPARE(inFile[1].player, QStringLiteral("Giulia"));
    QCOMPARE(inFile[1].shot, QStringLiteral("in-turn"));
    QCOMPARE(inFile[0].comment, QStringLiteral("scopa tardi\nda rivedere"));
    QCOMPARE(inFile[0].reference, true);
    QCOMPARE(inFile[2].reference, false);
    QCOMPARE(inFile[2].hidden, true);
    QCOMPARE(inFile[1].hidden, false);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(inFile[static_cast<std::size_t>(i)].records.size(), std::size_t(4 + i));
        QCOMPARE(inFile[static_cast<std::size_t>(i)].frames, 4 + i);
    }

    // Reset, then Undo: the slides are the session file's still.
    const SlideModel::Cleared cleared = session.reset();
    session.restoreReset(cleared);
    QCOMPARE(model.referenceRow(), 0);
    QVERIFY(model.setData(model.index(2, SlideModel::PlayerColumn), QStringLiteral("Marco")));
    QCOMPARE(fileSlides()[2].player, QStringLiteral("Marco"));
    // A deleted slide stays in the file, as it was.
    (void)session.remove({1});
    QCOMPARE(fileSlides().size(), std::size_t(3));
    QCOMPARE(fileSlides()[1].player, QStringLiteral("Giulia"));

    // Both files bring everything back.
    const QString exported = dir_.filePath(QStringLiteral("tags-export.csv"));
    {
        QFile file(exported);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(session.exportCsv());
    }
    for (const QString& path : {session.sessionFile(), exported}) {
        SlideSession again;
        const slidecsv::ReadResult read = slidecsv::readSlideFile(path);
        QVERIFY(read.ok());
        std::vector<PlotSlide> slides;
        for (const slidecsv::ReadSlide& s : read.slides)
            slides.push_back(slideFromFile(s, read.hasAngle, QStringLiteral("camera"),
                                           analysis::AnalysisSettings()));
        again.addFromFile(slides);
        const SlideModel& m = again.model();
        const int giulia = path == exported ? -1 : 1;
        if (giulia >= 0) {
            QCOMPARE(m.displayName(giulia), name);
            QCOMPARE(m.slide(giulia).player, QStringLiteral("Giulia"));
            QCOMPARE(m.slide(giulia).shot, QStringLiteral("in-turn"));
        }
        const int last = m.rowCount() - 1;
        QCOMPARE(m.slide(0).comment, QStringLiteral("scopa tardi\nda rivedere"));
        QCOMPARE(m.referenceRow(), 0);
        QCOMPARE(m.slide(last).player, QStringLiteral("Marco"));
        QCOMPARE(m.slide(last).visible, false);
        QCOMPARE(m.slide(last).frames, 6);
        QCOMPARE(m.rowCount(), path == exported ? 2 : 3);
        // Written again as it was read.
        if (path == exported)
            QCOMPARE(again.exportCsv(), session.exportCsv());
    }
}

// A file of the columns before the user's (an export, a session file or
// sorvane-analyze output of an earlier version) opens: no names, players or
// shots, every slide shown, no reference, the frames analysed not known.
void TestSlideSession::oldFilesStillOpen()
{
    SlideSession before;
    for (int i = 0; i < 2; ++i)
        before.addFinished(finishedSlide(5, 10 * i));
    QByteArray csv = before.exportCsv();
    // The columns of the export before: up to angle.
    QList<QByteArray> lines = csv.split('\n');
    for (QByteArray& line : lines) {
        int commas = 0;
        for (int k = 0; k < line.size(); ++k)
            if (line[k] == ',' && ++commas == 12) {
                line.truncate(k);
                break;
            }
    }
    csv = lines.join('\n');
    QVERIFY(csv.startsWith(
        "slide,file,frame,x,y,limiteSx,limiteDx,distanzaRelativa,source,started,time,angle\n"));
    const slidecsv::ReadResult read = slidecsv::readSlides(csv);
    QVERIFY(read.ok());
    SlideSession after;
    std::vector<PlotSlide> slides;
    for (const slidecsv::ReadSlide& s : read.slides)
        slides.push_back(slideFromFile(s, read.hasAngle, QStringLiteral("camera"),
                                       analysis::AnalysisSettings()));
    after.addFromFile(slides);
    QCOMPARE(after.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const PlotSlide& s = after.slide(row);
        QCOMPARE(after.model().displayName(row), QStringLiteral("Slide %1").arg(row));
        QVERIFY(s.player.isEmpty() && s.shot.isEmpty() && s.comment.isEmpty());
        QVERIFY(s.visible);
        QCOMPARE(s.frames, 0);
    }
    QCOMPARE(after.model().referenceRow(), -1);
}

QTEST_MAIN(TestSlideSession)
#include "test_slidesession.moc"

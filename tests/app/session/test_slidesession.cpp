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

QTEST_MAIN(TestSlideSession)
#include "test_slidesession.moc"

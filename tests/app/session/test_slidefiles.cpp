// Slides coming back from files: the export, a session file or the output of
// sorvane-analyze, with or without times and angles, read whole or not at
// all; and the list of recent session files.

#include "DisplayPlot.h"
#include "ModalBoxes.h"
#include "RecentSessions.h"
#include "SlideCsv.h"
#include "SlideCsvReader.h"
#include "SlideFileActions.h"
#include "SlideFileOpener.h"
#include "SlideModel.h"
#include "SlidePlotSync.h"
#include "SlideSession.h"
#include "TableSlides.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <qcustomplot.h>

#include <cmath>
#include <memory>

using slidecsv::ReadProblem;

// malformed_data() hands its expected problem to QFETCH through a QVariant, which needs the enum
// known to the meta-type system. The macro has to stand at global scope, outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(slidecsv::ReadProblem)

namespace {

// Empty until initTestCase() fills it. The tests then share the slides and index them by position
// without asking the size, so they copy a slide before changing it.
std::vector<PlotSlide>& fixtureSlides()
{
    static std::vector<PlotSlide> slides;
    return slides;
}

// What one test needs to open files into: a plot, a session with its model, and the sync between
// the two. Each test that opens files makes its own, so no slides carry over from one to the next.
struct Stage
{
    QCustomPlot plot;
    SlideSession session;
    SlideModel& model = session.model();
    // Declared last so that it is destroyed first, while the session and the plot it was built
    // from still exist.
    std::unique_ptr<SlidePlotSync> sync;

    Stage()
    {
        configurePlotView(&plot);
        sync = std::make_unique<SlidePlotSync>(session, plot, nullptr);
    }

    // Opens the file, answering its boxes; the boxes seen.
    QList<modalboxes::SeenBox> open(const QString& path, int* added = nullptr)
    {
        // Has to be alive before the opening starts: a modal box would otherwise wait for a user,
        // and open() would not come back.
        modalboxes::BoxAnswerer answerer;
        // The number of slides added, 0 for a file with a header only, or -1 when the reading
        // failed.
        const int n = SlideFileOpener::open(path, session, analysis::AnalysisSettings(), nullptr);
        if (added != nullptr)
            *added = n;
        return answerer.boxes();
    }
};

// True only when every byte was taken. A file already at the path is truncated, which lets
// malformed() use one name for all its cases, and it is closed on return, before a reader opens
// it.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The twelve columns in the order in which row() lists its values. The malformed cases count on
// that number, as in "4 campi invece di 12".
const QByteArray kHeader =
    "slide,file,frame,x,y,limiteSx,limiteDx,distanzaRelativa,source,started,time,angle\n";

// A row of the export with its fields in order; the named field replaced.
QByteArray row(int slide, int frame, const QByteArray& field = QByteArray(),
               const QByteArray& value = QByteArray())
{
    // Trimmed so that the last name is "angle" and not "angle" with a line break, which indexOf()
    // would not find.
    const QList<QByteArray> names = kHeader.trimmed().split(',');
    // One value for each name, in the same order. row(0, 30) has frame 30, y 130, time 1 and angle
    // 150.
    QList<QByteArray> values{QByteArray::number(slide),
                             "/v/a.mp4",
                             QByteArray::number(frame),
                             "320",
                             QByteArray::number(100 + frame),
                             "230",
                             "410",
                             "-0.5",
                             "/v/a.mp4",
                             "2024-03-01T10:42:07+01:00",
                             QByteArray::number(frame / 30.0),
                             QByteArray::number(frame * 5)};
    // The field must be a name in kHeader, as indexOf() gives -1 for any other and the index would
    // be out of range. The value goes in raw, without quoting, so that a case can write broken
    // CSV.
    if (!field.isEmpty())
        values[names.indexOf(field)] = value;
    return values.join(',') + '\n';
}

} // namespace

// The slots run in the order of their declaration, after initTestCase(). They share the fixture
// slides, the temporary folder and the stored list of recent sessions, so a test that looks at
// that list must allow for what earlier ones opened.
class TestSlideFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportRoundTrip();
    void oldEightColumns();
    void toolOutputWithTimes();
    void readsWhatSpreadsheetsWrite();
    void malformed_data();
    void malformed();
    void filesThatAreNoCsv();
    void cancelledReadingAddsNothing();
    void recentSessions();

private:
    QTemporaryDir dir_;
};

void TestSlideFiles::initTestCase()
{
    QVERIFY(dir_.isValid());
    // Keeps the list of recent sessions out of the user's own settings. The path holds only for
    // QSettings objects made after this call, so it comes before any test opens a file.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.filePath("settings"));
    std::vector<PlotSlide>& slides = fixtureSlides();
    slides.push_back(tableslides::motionSlide(300, 150, 1));
    slides.push_back(tableslides::motionSlide(330, -120, 2));
    slides.push_back(tableslides::motionSlide(270, 140, 3));
    // The tests dereference the fixtures' figures without asking, so a slide that could not be
    // fitted has to stop the run here.
    for (const PlotSlide& s : slides)
        QVERIFY(s.motion.speed);
}

// Export, open, export again: the same bytes, slide numbers (with the gap a
// deletion left), camera slides and slides without figures included; the
// figures are fitted again from the records and times read.
void TestSlideFiles::exportRoundTrip()
{
    Stage stage;
    for (const PlotSlide& s : fixtureSlides())
        tableslides::addAsCaptured(stage.session, s);
    // A camera slide has a source but no file. The comma and the quotes in its source make the
    // export quote the field and double the quotes.
    PlotSlide camera = fixtureSlides().front();
    camera.file.clear();
    camera.source = QStringLiteral("camera 0, \"USB\"");
    tableslides::addAsCaptured(stage.session, camera);
    PlotSlide few = fixtureSlides().back();
    // Records and times are cut to the same length, as they belong together index by index. The
    // copied figures still describe the whole slide, so they are fitted again, and the angles, now
    // too many, are dropped.
    few.records.resize(6);
    few.times.resize(6);
    few.motion = analysis::fitSlideMotion(few.records, few.times, cv::Size(640, 480));
    few.angles.clear();
    tableslides::addAsCaptured(stage.session, few);
    (void)stage.session.remove({1});
    // A name and a hidden slide are set before the export, so that the comparison of the two
    // exports covers slides the user has changed too.
    stage.model.setName(0, QStringLiteral("Primo"));
    stage.model.setVisible(2, false);

    const QByteArray first = stage.model.exportCsv();
    const QString path = dir_.filePath(QStringLiteral("export, 1.csv"));
    QVERIFY(writeFile(path, first));
    // Copies, since the reset below takes the slides out of the model.
    std::vector<PlotSlide> before;
    for (int row = 0; row < stage.model.rowCount(); ++row)
        before.push_back(stage.model.slide(row));

    stage.session.reset();
    int added = 0;
    // No box at all: the session is empty, so there is nothing to ask about slides already there.
    QVERIFY(stage.open(path, &added).isEmpty());
    // Three fixtures, the camera slide and the short one, less the one removed.
    QCOMPARE(added, 4);
    QCOMPARE(stage.model.exportCsv(), first);
    // One graph for each slide, the one hidden before the export included.
    QCOMPARE(stage.plot.graphCount(), 4);
    QCOMPARE(stage.session.slideNr(), 4);

    for (int row = 0; row < 4; ++row) {
        const PlotSlide& was = before[static_cast<std::size_t>(row)];
        const PlotSlide& is = stage.model.slide(row);
        QCOMPARE(is.number, was.number);
        // The style follows the row and not the slide's number, which has a gap.
        QCOMPARE(is.style, row);
        QCOMPARE(is.source, was.source);
        QCOMPARE(is.started, was.started);
        // Two QDateTime values are equal when they name the same instant, so 10:42 at +01:00
        // equals 09:42 UTC. The offset needs a check of its own.
        QCOMPARE(is.started.offsetFromUtc(), 3600);
        QCOMPARE(is.motion.problem, was.motion.problem);
        // Only the short slide may lack a speed. Its problem has been compared above, and there
        // are no figures to dereference.
        if (!was.motion.speed)
            continue;
        qInfo("slide %d: speed %.4f / %.4f m/s, turn rate %.2f / %.2f deg/s", is.number,
              *is.motion.speed, *was.motion.speed, *is.motion.turnRate, *was.motion.turnRate);
        // A ratio and not equality, as the figures come from a new fit of the numbers written as
        // text. A speed of 2 m/s may come back up to 0.02 off.
        QVERIFY(std::fabs(*is.motion.speed / *was.motion.speed - 1) < 0.01);
        QVERIFY(std::fabs(*is.motion.turnRate / *was.motion.turnRate - 1) < 0.01);
        QCOMPARE(*is.motion.turnDirection, *was.motion.turnDirection);
    }

    // Opened again beside itself: the slides are there already, and the
    // user is asked first. Added again, the numbers they had are taken, so
    // they get the next ones, and the export still tells every slide apart.
    const QList<modalboxes::SeenBox> asked = stage.open(path);
    // The answerer lets the question through, so the same four slides are added a second time and
    // both counts go from 4 to 8.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().icon, QMessageBox::Question);
    QVERIFY2(asked.first().text.contains(QStringLiteral("sono già nel grafico")),
             qPrintable(asked.first().text));
    QCOMPARE(stage.model.rowCount(), 8);
    QCOMPARE(stage.plot.graphCount(), 8);
    // The four new slides take 5 to 8. The number freed by the removal is not given out again.
    QCOMPARE(stage.model.slide(4).number, 5);
    QCOMPARE(stage.model.slide(7).number, 8);
    QCOMPARE(stage.model.slide(7).style, 7);
}

// A file without times (the export before times were written): it opens;
// the turns and their way come from the frame numbers, the figures that need
// time stay empty and say so, and the export leaves time and angle empty.
void TestSlideFiles::oldEightColumns()
{
    // The file is put together from the record columns alone. slideRows() given empty figures ends
    // each row with an empty time and angle, and cutting those leaves eight fields under eight
    // names.
    QByteArray csv = slidecsv::recordColumns() + "\n";
    for (int k = 0; k < 2; ++k) {
        const PlotSlide& s = fixtureSlides()[static_cast<std::size_t>(k)];
        // The rows without their empty time and angle.
        csv += slidecsv::slideRows(k, s.file, s.records, analysis::SlideFigures())
                   .replace(",,\n", "\n");
    }
    const QString path = dir_.filePath(QStringLiteral("old.csv"));
    QVERIFY(writeFile(path, csv));

    Stage stage;
    QVERIFY(stage.open(path).isEmpty());
    QCOMPARE(stage.model.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const PlotSlide& s = stage.model.slide(row);
        const PlotSlide& truth = fixtureSlides()[static_cast<std::size_t>(row)];
        // Neither column is in the file, so both lists stay empty and are not filled with zeros,
        // which would pass for real times.
        QVERIFY(s.times.empty() && s.angles.empty());
        QVERIFY(!s.motion.speed && !s.motion.turnRate);
        QVERIFY(s.motion.turns && s.motion.turnDirection);
        QCOMPARE(*s.motion.turnDirection, *truth.motion.turnDirection);
        // Turns need no clock: they can be fitted over frame numbers. The tolerance is 2 %, wider
        // than the 1 % asked of figures fitted from times.
        QVERIFY(std::fabs(*s.motion.turns / *truth.motion.turns - 1) < 0.02);
        // Without a source column, the slide's file stands in as its source.
        QCOMPARE(s.source, QString::fromUtf8(truth.file));
        QVERIFY(!s.started.isValid());
        QVERIFY(!stage.model.note(row).isEmpty());
        QVERIFY(stage.model.index(row, SlideModel::SpeedColumn).data().toString().isEmpty());
        QVERIFY(!stage.model.index(row, SlideModel::TurnsColumn).data().toString().isEmpty());
    }
    // Index 0 is the header. The first record must start with the eight fields exactly as the old
    // file had them, followed by four and then nine more, 21 in all.
    const QList<QByteArray> lines = stage.model.exportCsv().split('\n');
    // Source, started, time and angle; then frames and fps (not known), what
    // the user said of the slide (nothing) and the frames dropped (not known).
    QCOMPARE(lines[1], csv.split('\n')[1] + ",/video/lancio1.mp4,,," + ",,,,,,,0,0" + ",");
}

// sorvane-analyze's records with time and angle: the angles as written, the
// figures fitted from the times.
void TestSlideFiles::toolOutputWithTimes()
{
    const PlotSlide& s = fixtureSlides().front();
    QByteArray csv = slidecsv::header() + "\n";
    // One call for each record, so that each row's empty ending can be replaced by that record's
    // own time and angle.
    for (std::size_t i = 0; i < s.records.size(); ++i)
        csv += slidecsv::slideRows(3, s.file, {s.records[i]}, analysis::SlideFigures())
                   .replace(",,\n",
                            ',' + slidecsv::numberText(s.times[i], 6) + ',' +
                                (i == 0 ? QByteArray("0") : slidecsv::numberText(s.angles[i], 3)) +
                                '\n');
    const QString path = dir_.filePath(QStringLiteral("tool.csv"));
    QVERIFY(writeFile(path, csv));

    Stage stage;
    QVERIFY(stage.open(path).isEmpty());
    QCOMPARE(stage.model.rowCount(), 1);
    const PlotSlide& read = stage.model.slide(0);
    // The number written in the file is kept, though this is the only slide in the session.
    QCOMPARE(read.number, 3);
    QCOMPARE(read.times.size(), s.times.size());
    // Half a unit of the sixth decimal, the most that rounding the time to six decimals can shift
    // it. The angle, written with three decimals, gets 5e-4 below for the same reason.
    for (std::size_t i = 0; i < s.times.size(); ++i)
        QVERIFY(std::fabs(read.times[i] - s.times[i]) <= 5e-7);
    // QCOMPARE of doubles is relative, so against 0.0 only an exact zero passes. That is why the
    // first angle was written as a plain 0.
    QCOMPARE(read.angles.front(), 0.0);
    QVERIFY(std::fabs(read.angles.back() - s.angles.back()) <= 5e-4);
    QVERIFY(read.motion.speed);
    QVERIFY(std::fabs(*read.motion.speed / *s.motion.speed - 1) < 0.01);
    QCOMPARE(stage.model.displayName(0), QStringLiteral("Slide 3"));
}

// A byte order mark, CRLF line ends, quoted fields with commas, quotes and
// line breaks, columns in another order, an unknown column and no line break
// at the end all read.
void TestSlideFiles::readsWhatSpreadsheetsWrite()
{
    // The byte order mark can stand right before "note" because n is no hex digit. A first column
    // starting with a to f would be taken into the \xBF escape.
    const QByteArray text = "\xEF\xBB\xBFnote,distanzaRelativa,limiteDx,limiteSx,y,x,frame,file,"
                            "slide\r\n"
                            "a,-0.25,410,230,100,275,4,\"/v/tiro, \"\"primo\"\"\nbis.mp4\",2\r\n"
                            "\r\n"
                            "b,-0.5,410,230,101,320,5,\"/v/tiro, \"\"primo\"\"\nbis.mp4\",2";
    const slidecsv::ReadResult read = slidecsv::readSlides(text);
    QVERIFY(read.ok());
    // These follow from the header: none of the four columns is named there.
    QVERIFY(!read.hasTime && !read.hasAngle && !read.hasSource && !read.hasStarted);
    // Both rows name slide 2 and the same file, so they make one slide with two records. The blank
    // line between them is passed over and does not split it.
    QCOMPARE(read.slides.size(), std::size_t(1));
    const slidecsv::ReadSlide& s = read.slides.front();
    QCOMPARE(s.slide, 2);
    QCOMPARE(s.file, QByteArray("/v/tiro, \"primo\"\nbis.mp4"));
    QCOMPARE(s.records.size(), std::size_t(2));
    // Values are found by column name: in the row starting with b, 101 stands before 320 because
    // the header has y before x.
    QCOMPARE(s.records[1].frameNum, 5);
    QCOMPARE(s.records[1].x, 320);
    QCOMPARE(s.records[1].y, 101);
    QCOMPARE(s.records[1].distanzaRelativa, -0.5f);
    QCOMPARE(s.line, qint64(2));
}

void TestSlideFiles::malformed_data()
{
    // Each case gives the bytes, the problem, the line where the row at fault begins and a piece
    // of the message shown. The valid rows put before a fault move it down and show that they are
    // not kept either.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<ReadProblem>("problem");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("reason");

    QByteArray noRight = kHeader;
    noRight.replace(",limiteDx", "");
    QTest::newRow("missing column") << noRight + row(0, 1) << ReadProblem::MissingColumn
                                    << qint64(1) << "manca la colonna limiteDx";
    // Names have to match whole: "frames" does not pass for "frame", which is the first required
    // column that is absent.
    QTest::newRow("a summary, not records")
        << QByteArray("slide,file,frames,records,fps,speed_m_s,travel_deg,turn_deg_s,direction,"
                      "turns,fit_px,note\n0,a.mp4,40,35,30,1.4,0.1,90,cw,1.2,0.3,\n")
        << ReadProblem::MissingColumn << qint64(1) << "manca la colonna frame";
    QByteArray twice = kHeader;
    twice.replace("angle", "x");
    QTest::newRow("column named twice") << twice + row(0, 1) << ReadProblem::DuplicateColumn
                                        << qint64(1) << "la colonna x compare due volte";
    QTest::newRow("short row") << kHeader + row(0, 1) + "0,/v/a.mp4,2,320\n"
                               << ReadProblem::RaggedRow << qint64(3) << "4 campi invece di 12";
    QTest::newRow("long row") << kHeader + row(0, 1) + row(0, 2).trimmed() + ",7\n"
                              << ReadProblem::RaggedRow << qint64(3) << "13 campi invece di 12";
    QTest::newRow("letters in a number")
        << kHeader + row(0, 1, "x", "12a") << ReadProblem::BadNumber << qint64(2)
        << "nella colonna x non c'è un numero valido";
    QTest::newRow("empty number") << kHeader + row(0, 1) + row(0, 2, "y", "")
                                  << ReadProblem::BadNumber << qint64(3) << "colonna y";
    QTest::newRow("number past int") << kHeader + row(0, 1, "limiteSx", "99999999999")
                                     << ReadProblem::BadNumber << qint64(2) << "colonna limiteSx";
    // Coordinates lie in a frame: the largest and smallest ints would
    // overflow the record's differences.
    QTest::newRow("x at INT_MAX") << kHeader + row(0, 1, "x", "2147483647")
                                  << ReadProblem::BadNumber << qint64(2) << "colonna x";
    QTest::newRow("limiteSx at INT_MIN") << kHeader + row(0, 1) + row(0, 2, "limiteSx", "-2147483648")
                                         << ReadProblem::BadNumber << qint64(3) << "colonna limiteSx";
    QTest::newRow("limiteDx past the widest frame")
        << kHeader + row(0, 1, "limiteDx", "65536") << ReadProblem::BadNumber << qint64(2)
        << "colonna limiteDx";
    QTest::newRow("negative row") << kHeader + row(0, 1, "y", "-1") << ReadProblem::BadNumber
                                  << qint64(2) << "colonna y";
    QTest::newRow("NaN") << kHeader + row(0, 1, "distanzaRelativa", "nan") << ReadProblem::BadNumber
                         << qint64(2) << "colonna distanzaRelativa";
    QTest::newRow("infinite time") << kHeader + row(0, 1, "time", "inf") << ReadProblem::BadNumber
                                   << qint64(2) << "colonna time";
    // Quoted, so that the comma stays inside the field. Otherwise the row would have 13 fields and
    // fail as ragged before the number was looked at.
    QTest::newRow("angle in the locale's digits")
        << kHeader + row(0, 1, "angle", "\"1,5\"") << ReadProblem::BadNumber << qint64(2)
        << "colonna angle";
    QTest::newRow("negative frame") << kHeader + row(0, 1, "frame", "-3") << ReadProblem::BadNumber
                                    << qint64(2) << "colonna frame";
    QTest::newRow("slide number too large")
        << kHeader + row(1000000, 1) << ReadProblem::BadNumber << qint64(2) << "colonna slide";
    // The open quote swallows the rest of the file, row for frame 3 included. The line reported is
    // where that row starts, not where the text ends.
    QTest::newRow("quote never closed")
        << kHeader + row(0, 1) + row(0, 2, "file", "\"/v/a.mp4") + row(0, 3)
        << ReadProblem::BadQuoting << qint64(3) << "virgolette";
    QTest::newRow("quote inside a field") << kHeader + row(0, 1, "file", "/v/a\"b.mp4")
                                          << ReadProblem::BadQuoting << qint64(2) << "virgolette";
    QTest::newRow("text after a closing quote")
        << kHeader + row(0, 1, "source", "\"cam\"era") << ReadProblem::BadQuoting << qint64(2)
        << "virgolette";
    QTest::newRow("source not UTF-8")
        << kHeader + row(0, 1, "source", "cam\xff\xfe") << ReadProblem::NotUtf8 << qint64(2)
        << "la colonna source non è testo UTF-8";
    // An unknown column with Latin-1 bytes in its name. Unknown columns are accepted otherwise, so
    // it is the encoding that fails here. mid(6) drops the "slide," already written in front.
    QTest::newRow("header not UTF-8") << QByteArray("slide,\xe9t\xe9,") + kHeader.mid(6)
                                      << ReadProblem::NotUtf8 << qint64(1) << "intestazione";
    QTest::newRow("start not a time")
        << kHeader + row(0, 1, "started", "ieri") << ReadProblem::BadStart << qint64(2)
        << "nella colonna started non c'è un'ora valida";
    QTest::newRow("a slide's rows apart")
        << kHeader + row(0, 1) + row(1, 1) + row(0, 2) << ReadProblem::SlideSplit << qint64(4)
        << "le righe di una slide";
    QTest::newRow("file changes within a slide")
        << kHeader + row(0, 1) + row(0, 2, "file", "/v/b.mp4") << ReadProblem::SlideChanges
        << qint64(3) << "la colonna file cambia";
    QTest::newRow("time on some rows only")
        << kHeader + row(0, 1) + row(0, 2, "time", "") << ReadProblem::PartialColumn << qint64(3)
        << "la colonna time è vuota solo in alcune righe";
    // A quoted line break: the third row starts on line 4.
    QTest::newRow("line counted through quoted line breaks")
        << kHeader + row(0, 1, "file", "\"/v/a\nb.mp4\"") + row(0, 2, "x", "-")
        << ReadProblem::BadNumber << qint64(4) << "riga 4";
    // The source field alone is ten bytes past the limit, whatever the other fields add.
    QTest::newRow("row too long") << kHeader + row(0, 1, "source",
                                                   QByteArray(slidecsv::kMaxRowBytes + 10, 'a'))
                                  << ReadProblem::RowTooLong << qint64(2) << "più lunga di";
    QTest::newRow("empty file") << QByteArray() << ReadProblem::Empty << qint64(1) << "è vuoto";
    QTest::newRow("blank lines only")
        << QByteArray("\n\r\n\n") << ReadProblem::Empty << qint64(1) << "è vuoto";
}

// A file at fault: the reading names its line and reason, the box says so,
// and nothing of it is loaded; the slides already there stay as they are.
void TestSlideFiles::malformed()
{
    QFETCH(QByteArray, text);
    QFETCH(ReadProblem, problem);
    QFETCH(qint64, line);
    QFETCH(QString, reason);

    // The reader is tried first by itself, then the same bytes go through the opener, to check its
    // box and what it leaves of the session.
    const slidecsv::ReadResult read = slidecsv::readSlides(text);
    QCOMPARE(read.error.problem, problem);
    QCOMPARE(read.error.line, line);
    QVERIFY(read.slides.empty());

    const QString path = dir_.filePath(QStringLiteral("bad.csv"));
    QVERIFY(writeFile(path, text));
    Stage stage;
    // A slide already there, so that the checks below can tell "nothing added" from "everything
    // cleared".
    tableslides::addAsCaptured(stage.session, fixtureSlides().front());
    const QByteArray before = stage.model.exportCsv();
    int added = 0;
    const QList<modalboxes::SeenBox> boxes = stage.open(path, &added);
    QCOMPARE(added, -1);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().icon, QMessageBox::Critical);
    const QString& shown = boxes.first().text;
    QVERIFY2(shown.contains(path), qPrintable(shown));
    if (problem != ReadProblem::Empty)
        QVERIFY2(shown.contains(QStringLiteral("riga %1").arg(line)), qPrintable(shown));
    QVERIFY2(shown.contains(reason), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("Nessuna slide è stata caricata")), qPrintable(shown));
    QCOMPARE(stage.model.rowCount(), 1);
    QCOMPARE(stage.plot.graphCount(), 1);
    QCOMPARE(stage.session.slideNr(), 1);
    QCOMPARE(stage.model.exportCsv(), before);
    // Only a file that was read goes on the recent list. The leading :: is needed because this
    // class has a slot of the same name, which hides the free function.
    QVERIFY(!::recentSessions().contains(path));
}

// A missing file, a folder and a file of a header only.
void TestSlideFiles::filesThatAreNoCsv()
{
    Stage stage;
    int added = 0;
    QList<modalboxes::SeenBox> boxes =
        stage.open(dir_.filePath(QStringLiteral("none.csv")), &added);
    QCOMPARE(added, -1);
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.startsWith(QStringLiteral("Impossibile leggere")),
             qPrintable(boxes.first().text));

    boxes = stage.open(dir_.path(), &added);
    QCOMPARE(added, -1);
    QVERIFY2(boxes.first().text.contains(QStringLiteral("non è un file")),
             qPrintable(boxes.first().text));

    // A header without rows is a valid file with no slides: the result is 0 and the box informs,
    // where a failed reading gives -1 and a critical box.
    const QString headerOnly = dir_.filePath(QStringLiteral("header.csv"));
    QVERIFY(writeFile(headerOnly, kHeader));
    boxes = stage.open(headerOnly, &added);
    QCOMPARE(added, 0);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().icon, QMessageBox::Information);
    QCOMPARE(stage.model.rowCount(), 0);
}

// A reading cancelled while it runs adds nothing and asks nothing; the
// slides there stay, and the file is not among the recent ones.
void TestSlideFiles::cancelledReadingAddsNothing()
{
    QByteArray text = kHeader;
    // Long enough to be still reading when cancel() is called. The remainder keeps y, which row()
    // sets to 100 + frame, at 60099 or less, so that no coordinate is refused and ends the reading
    // early with an error.
    for (int frame = 0; frame < 300000; ++frame)
        text += row(0, frame % 60000);
    const QString path = dir_.filePath(QStringLiteral("long.csv"));
    QVERIFY(writeFile(path, text));
    Stage stage;
    tableslides::addAsCaptured(stage.session, fixtureSlides().front());
    // Here only to record boxes: it must outlive the whole reading for the empty list below to
    // mean that none was shown.
    modalboxes::BoxAnswerer answerer;
    SlideFileOpener* opener =
        SlideFileOpener::start(path, stage.session, analysis::AnalysisSettings(), nullptr);
    // Attached before the event loop runs again, so the signal cannot be missed. wait() counts
    // only signals sent after it is called, so the test also needs cancel() to return before
    // finished is emitted.
    QSignalSpy finished(opener, &SlideFileOpener::finished);
    opener->cancel();
    QVERIFY(finished.wait(60000));
    // Apart from the -1 of a failed reading, so that a caller can stay silent about what the user
    // stopped.
    QCOMPARE(finished.first().first().toInt(), -2);
    QVERIFY(answerer.boxes().isEmpty());
    QCOMPARE(stage.session.rowCount(), 1);
    QCOMPARE(stage.plot.graphCount(), 1);
    QVERIFY(!::recentSessions().contains(path));
}

// The ten newest, newest first, each once; a file opened goes first.
void TestSlideFiles::recentSessions()
{
    // Earlier tests opened files successfully and left them on the list. The order and the length
    // checked below need it empty.
    for (const QString& path : ::recentSessions())
        removeRecentSession(path);
    // s0 to s11, twelve for ten places: s0 and s1 fall off the end. None of these files exists,
    // and the list takes them all the same.
    for (int i = 0; i < 12; ++i)
        addRecentSession(dir_.filePath(QStringLiteral("s%1.csv").arg(i)));
    QStringList recent = ::recentSessions();
    QCOMPARE(recent.size(), kMaxRecentSessions);
    QCOMPARE(recent.first(), dir_.filePath(QStringLiteral("s11.csv")));
    QCOMPARE(recent.last(), dir_.filePath(QStringLiteral("s2.csv")));

    // Already on the list, so it moves to the front without pushing another out.
    addRecentSession(dir_.filePath(QStringLiteral("s5.csv")));
    recent = ::recentSessions();
    QCOMPARE(recent.size(), kMaxRecentSessions);
    QCOMPARE(recent.first(), dir_.filePath(QStringLiteral("s5.csv")));
    QCOMPARE(recent.count(dir_.filePath(QStringLiteral("s5.csv"))), 1);

    removeRecentSession(dir_.filePath(QStringLiteral("s11.csv")));
    QVERIFY(!::recentSessions().contains(dir_.filePath(QStringLiteral("s11.csv"))));

    const QString path = dir_.filePath(QStringLiteral("opened.csv"));
    QVERIFY(writeFile(path, kHeader + row(0, 1)));
    Stage stage;
    QVERIFY(stage.open(path).isEmpty());
    QCOMPARE(::recentSessions().first(), path);

    // The menu names each session by its date and its slides; a session
    // file's date is its start, in its name.
    const QString session = dir_.filePath(QStringLiteral("2024-03-01_18-04-05.csv"));
    // Four rows but three slides, numbered 0, 3 and 7, so a count of rows or one taken from the
    // highest number would be wrong.
    QVERIFY(writeFile(session, kHeader + row(0, 1) + row(0, 2) + row(3, 1) + row(7, 1)));
    addRecentSession(session);
    QCOMPARE(slidecsv::countSlides(session), 3);
    QCOMPARE(slidecsv::countSlides(path), 1);
    // A file that cannot be read gives -1, which keeps it apart from a file with no slides.
    QCOMPARE(slidecsv::countSlides(dir_.filePath(QStringLiteral("s5.csv"))), -1);
    QWidget window;
    SlideFileActions::Entries entries;
    entries.openData = new QAction(&window);
    // The window is the parent of the menu and the actions and deletes them. It is declared before
    // the SlideFileActions below, which therefore goes first.
    entries.recent = new QMenu(&window);
    entries.exportData = new QAction(&window);
    entries.exportSummary = new QAction(&window);
    entries.report = new QAction(&window);
    entries.sessionsFolder = new QAction(&window);
    SlideFileActions actions(stage.session, entries, &window);
    // The recent entries are looked for after this signal, sent by hand so that no menu has to
    // open on screen.
    emit entries.recent->aboutToShow();
    const QList<QAction*> listed = entries.recent->actions();
    QVERIFY(listed.size() >= 3);
    const QString first = listed.at(0)->text();
    // The short format depends on the machine's locale, so the expected text is made in the same
    // way instead of being written out.
    QVERIFY2(first.startsWith(QLocale().toString(QDateTime(QDate(2024, 3, 1), QTime(18, 4, 5)),
                                                 QLocale::ShortFormat)),
             qPrintable(first));
    QVERIFY2(first.endsWith(QStringLiteral(" · 3 slide · 2024-03-01_18-04-05.csv")),
             qPrintable(first));
    QVERIFY2(listed.at(1)->text().contains(QStringLiteral(" · 1 slide · opened.csv")),
             qPrintable(listed.at(1)->text()));
    // The entry shows only the file's name. The full path, which tells apart files of the same
    // name, is in the status tip.
    QCOMPARE(listed.at(0)->statusTip(), QDir::toNativeSeparators(session));
    // A file that is no more says so, and cannot be chosen.
    QVERIFY(listed.at(2)->text().contains(QStringLiteral("non c'è più")));
    // The third entry is s5.csv: it was at the front before opened.csv and the session file were
    // added, and it was never written to disk.
    QVERIFY(!listed.at(2)->isEnabled());
}

// Makes the QApplication that the plot, the menu and the message boxes need, then runs the slots.
// The moc file is included after it because the class with Q_OBJECT is defined in this source and
// not in a header.
QTEST_MAIN(TestSlideFiles)
#include "test_slidefiles.moc"

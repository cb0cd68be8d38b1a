// The session report: its rows are the table's rows in the table's words,
// its statistics the table's summary, and the PDF written holds them (read
// back with pdftotext), on one A4 page for six slides and at most two for
// fifteen.

#include "DisplayPlot.h"
#include "RotationView.h"
#include "SessionReport.h"
#include "SlideCommands.h"
#include "SlideModel.h"
#include "SlidePlotSync.h"
#include "SlideSession.h"
#include "SlideTableDock.h"
#include "TableSlides.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <qcustomplot.h>

#include <memory>

namespace {

// Text with its blanks and line breaks taken out, so that a line the PDF
// wrapped still reads as one.
QString squeezed(QString text)
{
    // The expression is built once and shared by the calls. Its class of blanks also covers the
    // form feed that pdftotext puts after a page, so a page break inside a text does not matter
    // either.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.remove(blanks);
}

} // namespace

class TestSessionReport : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Templates made once for both data rows; the test copies one before it changes the player and
    // the shot.
    std::vector<PlotSlide> slides;

private slots:
    void initTestCase()
    {
        // Speeds 280, 295, 310 and 325 with turn rates 140, -120, 140 and -120, so both ways of
        // turning are there.
        for (int i = 0; i < 4; ++i)
            slides.push_back(tableslides::motionSlide(280 + 15 * i, i % 2 ? -120 : 140, i + 1));
    }

    void figuresAreTheTables_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("mostPages");
        QTest::newRow("six slides") << 6 << 1;
        QTest::newRow("fifteen slides") << 15 << 2;
    }

    void figuresAreTheTables()
    {
        QFETCH(int, count);
        QFETCH(int, mostPages);

        QCustomPlot plot;
        SlideSession session;
        RotationView rotation;
        QWidget window;
        SlideCommands commands(session, &window);
        configurePlotView(&plot);
        SlidePlotSync sync(session, plot, &rotation);
        SlideTableDock dock(sync, commands);
        SessionReport report(sync, &window);
        SlideModel& model = session.model();
        // The four templates are used in turn, so slide 4 has the figures of slide 0. Even slides
        // are Marco's and odd ones Giulia's; slides 0, 3, 6 and so on are takeouts.
        for (int i = 0; i < count; ++i) {
            PlotSlide s = slides[static_cast<std::size_t>(i) % slides.size()];
            s.player = i % 2 ? QStringLiteral("Giulia") : QStringLiteral("Marco");
            s.shot = i % 3 ? QStringLiteral("draw") : QStringLiteral("takeout");
            tableslides::addAsCaptured(session, s);
        }
        // The commented slide must stay shown, or its comment could not be looked for in the PDF
        // below. Row 2 is the hidden one.
        model.setComment(1, QStringLiteral("tenuta troppo larga"));
        model.setReference(0);
        model.setVisible(2, false);
        sync.filter().setGrouping(SlideFilter::Grouping::Player);

        // The rows: the slides shown, each cell the table's text.
        const QList<SessionReport::Row> rows = report.rows();
        // One slide is hidden: six slides give five rows.
        QCOMPARE(rows.size(), count - 1);
        const QStringList columns = report.columns();
        int r = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            if (!model.slide(row).visible)
                continue;
            // The report's row moves on for shown slides only: with row 2 hidden, the report's row
            // 2 is the model's row 3.
            const QStringList& cells = rows[r++].cells;
            QCOMPARE(cells.size(), columns.size());
            QCOMPARE(cells.first(), QString::number(model.slide(row).number));
            for (int c = 1; c < columns.size(); ++c) {
                // The column is found by its title, so the report may order or leave out columns
                // freely. A title the model does not have leaves -1 and fails.
                int column = -1;
                for (int k = 0; k < SlideModel::ColumnCount; ++k)
                    if (model.headerData(k, Qt::Horizontal).toString() == columns[c])
                        column = k;
                QVERIFY(column >= 0);
                QCOMPARE(cells[c], model.index(row, column).data().toString());
            }
        }
        // Grouped by player, the summary has one line for each group.
        QCOMPARE(report.statistics(), dock.summaryText().split(QLatin1Char('\n')));

        const QString pdf = dir.filePath(QStringLiteral("report %1.pdf").arg(count));
        QString error;
        int pages = 0;
        QVERIFY2(report.write(pdf, analysis::AnalysisSettings(), &error, &pages),
                 qPrintable(error));
        QVERIFY(pages >= 1 && pages <= mostPages);
        QVERIFY(QFileInfo(pdf).size() > 1000);

        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // The skip comes after the checks of the rows, the statistics and the page count, so these
        // count without the tool too.
        if (tool.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed: the PDF's text is not read back");
        QProcess text;
        // The dash sends the text to standard output. A tool that cannot start makes the wait
        // return false.
        text.start(tool, {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(-1));
        QCOMPARE(text.exitCode(), 0);
        const QString printed = squeezed(QString::fromUtf8(text.readAllStandardOutput()));
        // Both sides are squeezed, so wrapping in a narrow column does no harm. An empty cell
        // passes, as every text contains the empty one.
        for (const SessionReport::Row& row : rows)
            for (const QString& cell : row.cells)
                QVERIFY2(printed.contains(squeezed(cell)), qPrintable(cell));
        for (const QString& line : report.statistics())
            QVERIFY2(printed.contains(squeezed(line)), qPrintable(line));
        QVERIFY(printed.contains(squeezed(QStringLiteral("tenuta troppo larga"))));
        for (const QString& line : report.settingsLines(analysis::AnalysisSettings()))
            QVERIFY2(printed.contains(squeezed(line)), qPrintable(line));
        QVERIFY(printed.contains(squeezed(QStringLiteral("Report della sessione"))));
    }
};

QTEST_MAIN(TestSessionReport)
#include "test_sessionreport.moc"

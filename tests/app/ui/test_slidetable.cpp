// The window's slides in one model: the plot's curves and the slide number,
// the legend, the table, the export, the summary and the rotation view follow
// it through every operation on the slides.

#include "DisplayPlot.h"
#include "ReviewControl.h"
#include "RotationView.h"
#include "SlideCommands.h"
#include "SlideGroups.h"
#include "SlideModel.h"
#include "SlidePlotSync.h"
#include "SlideReview.h"
#include "SlideSession.h"
#include "SlideSpread.h"
#include "SlideTableDock.h"
#include "TableSlides.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QUndoStack>
#include <QtTest>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// The fixture slides, generated once: speeds (pixels per second) and turn
// rates (degrees per second, negative counter-clockwise) of their own.
std::vector<PlotSlide>& fixtureSlides()
{
    // One list for the whole run, handed out by reference: initTestCase fills it and the tests
    // copy from it. It must not be empty when a slide is added, since the index is taken modulo
    // its size.
    static std::vector<PlotSlide> slides;
    return slides;
}

// The plot, the model and the views around it, as the window holds them.
struct Stage
{
    // The order of these members matters. They are built from top to bottom and destroyed from
    // bottom to top, so the review, the dock and the sync go before the commands, the session and
    // the plot they were given.
    QCustomPlot plot;
    SlideSession session;
    // A reference into the session, which must therefore be declared first.
    SlideModel& model = session.model();
    RotationView rotation;
    QLabel picture;
    QWidget window;
    SlideCommands commands{session, &window};
    std::unique_ptr<SlidePlotSync> sync;
    std::unique_ptr<SlideTableDock> dock;
    std::unique_ptr<ReviewControl> review;
    QStringList notes;
    // Counts the slides taken by add(), not the slides present: a deletion or a reset does not
    // turn it back, and the step "open" does not move it.
    int added = 0;

    Stage()
    {
        configurePlotView(&plot);
        // Hidden at first, so that a legend seen later was turned on by the slides and not by the
        // setup.
        plot.legend->setVisible(false);
        sync = std::make_unique<SlidePlotSync>(session, plot, &rotation);
        dock = std::make_unique<SlideTableDock>(*sync, commands);
        // The window's keys, here where the table is the window.
        dock->addAction(commands.undoAction());
        review = std::make_unique<ReviewControl>(session, picture, plot, &rotation);
        // The notes are kept in order; the step "review" reads the last one.
        QObject::connect(review.get(), &ReviewControl::note,
                         [this](const QString& text) { notes << text; });
    }

    void add()
    {
        const std::vector<PlotSlide>& slides = fixtureSlides();
        // The fixture slides come round again: with four of them, the fifth slide added is a copy
        // of the first.
        tableslides::addAsCaptured(session, slides[static_cast<std::size_t>(added++) % slides.size()]);
    }

    // The model the view shows, which may be sorted or filtered: its rows are not always the
    // session model's rows. The dock's modelRow() leads from one to the other.
    QAbstractItemModel* table() const { return dock->view()->model(); }

    void selectTableRows(const QList<int>& rows)
    {
        // Replaces the selection. The first row given also becomes the current one, with NoUpdate
        // so that moving the current index leaves the selection just made alone. An empty list
        // clears the selection and does not touch the current index.
        QItemSelectionModel* selection = dock->view()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(table()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (!rows.isEmpty())
            selection->setCurrentIndex(table()->index(rows.first(), 0),
                                       QItemSelectionModel::NoUpdate);
    }

    // One step of a case: add, hide N, show N, rename N NAME, select N[,M],
    // delete N[,M], undo, reference N, reset, open (the fixture slides as a
    // file gives them), review N (they have no video: a note).
    void step(const QString& text)
    {
        // The second word holds the rows, separated by commas, as the table shows them at that
        // moment. A verb on its own, such as "select", leaves the list empty, which here clears
        // the selection.
        const QStringList words = text.split(QLatin1Char(' '));
        const QString& verb = words.first();
        QList<int> rows;
        if (words.size() > 1)
            for (const QString& row : words[1].split(QLatin1Char(',')))
                rows << row.toInt();
        if (verb == QLatin1String("add")) {
            add();
        } else if (verb == QLatin1String("hide") || verb == QLatin1String("show")) {
            // The change goes through the check box's role, as a click in the table does, so the
            // way from the table to the model is tested too.
            table()->setData(table()->index(rows.first(), SlideModel::VisibleColumn),
                             verb == QLatin1String("hide") ? Qt::Unchecked : Qt::Checked,
                             Qt::CheckStateRole);
        } else if (verb == QLatin1String("rename")) {
            // The name is what follows the row, joined again with blanks. "rename 1" with two
            // blanks after it splits into "rename", "1" and two empty words, which join to a
            // single blank: a name of blanks only.
            table()->setData(table()->index(rows.first(), SlideModel::NameColumn),
                             words.mid(2).join(QLatin1Char(' ')));
        } else if (verb == QLatin1String("select")) {
            selectTableRows(rows);
        } else if (verb == QLatin1String("delete")) {
            selectTableRows(rows);
            dock->deleteSelected();
        } else if (verb == QLatin1String("undo")) {
            commands.undoStack()->undo();
        } else if (verb == QLatin1String("reference")) {
            selectTableRows(rows);
            // Works on the current row, which selectTableRows() has just set. Asking twice for the
            // same row takes the reference away again.
            dock->useCurrentAsReference();
        } else if (verb == QLatin1String("reset")) {
            // Reset goes through the commands, so it lands on the undo stack like a deletion.
            commands.reset();
        } else if (verb == QLatin1String("open")) {
            // The whole fixture list at once: four slides from one step.
            session.addFromFile(fixtureSlides());
        } else if (verb == QLatin1String("review")) {
            // The review must refuse to start and say why. The row goes to the review directly and
            // not through the table, so it is a row of the session's model.
            review->start(rows.first());
            QVERIFY(!review->review()->active());
            QVERIFY(notes.last().contains(QStringLiteral("non ha un video")));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + text));
        }
    }
};

// The export's slide numbers, one per slide in the file's order, and each
// slide's rows.
void exportedSlides(const QByteArray& csv, QList<int>& numbers, QList<int>& rows)
{
    // The export ends with a line break, so the split leaves an empty last piece: it is checked
    // here and left out of the loop. The header gets back the line break that the split took.
    const QList<QByteArray> lines = csv.split('\n');
    QCOMPARE(lines.first() + '\n', SlideModel::exportHeader());
    QVERIFY(lines.last().isEmpty());
    for (int i = 1; i < lines.size() - 1; ++i) {
        // The first field is the slide's number, and neighbouring lines with the same number are
        // one slide. Lines numbered 0, 0 and 2 give the numbers 0, 2 and the row counts 2, 1. A
        // slide torn apart in the file would be listed twice and fail the caller's comparison.
        const int number = lines[i].left(lines[i].indexOf(',')).toInt();
        if (numbers.isEmpty() || numbers.last() != number) {
            numbers << number;
            rows << 0;
        }
        ++rows.last();
    }
}

QVector<double> keysOf(const QCPGraph* graph)
{
    // A graph keeps its points sorted by key, so this list equals rowsOf() only for records whose
    // y does not go backwards.
    QVector<double> keys;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        keys << it->key;
    return keys;
}

QVector<double> rowsOf(const PlotSlide& s)
{
    // The y of each record in the record's own order: the plot has the row of the picture on its
    // key axis.
    QVector<double> rows;
    for (const PuntoTracciato& p : s.records)
        rows << p.y;
    return rows;
}

} // namespace

class TestSlideTable : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase before the tests, which is why they can count on the fixture
    // slides. A slot whose name ends in _data supplies the rows for the slot without that ending.
    void initTestCase();
    void operations_data();
    void operations();
    void highlightLeavesStylesExact();
    void sortingKeepsTheModelRows();
    void rowsShowWhole();
    void keys();
    void summaryFigures();
    void groupedFigures_data();
    void groupedFigures();
    void filterShowsAPlayersSlides();
    void rotationView();
};

void TestSlideTable::initTestCase()
{
    // Four slides with figures, different enough to tell apart; the third
    // turns counter-clockwise.
    std::vector<PlotSlide>& slides = fixtureSlides();
    slides.push_back(tableslides::motionSlide(300, 150, 1));
    slides.push_back(tableslides::motionSlide(330, 120, 2));
    slides.push_back(tableslides::motionSlide(270, -140, 3));
    slides.push_back(tableslides::motionSlide(310, 170, 4));
    // The tests below read speed and turn rate without asking whether they are there. A fixture
    // slide without them has to stop the run here, with the reason the fit gave.
    for (const PlotSlide& s : slides)
        QVERIFY2(s.motion.speed && s.motion.turnRate,
                 qPrintable(QStringLiteral("problem %1").arg(static_cast<int>(s.motion.problem))));
}

void TestSlideTable::operations_data()
{
    // The steps are run first, the other columns are what must come out, one entry for each row of
    // the model. A number belongs to a slide for good, while a style is the look it was drawn
    // with. In "shown" each character is a row, 1 for visible, and a reference of -1 means none.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QList<int>>("styles");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("reference");

    const QStringList three{"add", "add", "add"};
    const QStringList plain{"Slide 0", "Slide 1", "Slide 2"};
    QTest::newRow("three slides") << three << QList<int>{0, 1, 2} << QList<int>{0, 1, 2} << plain
                                  << "111" << -1;
    QTest::newRow("five slides: the fourth and fifth dashed")
        << QStringList{"add", "add", "add", "add", "add"} << QList<int>{0, 1, 2, 3, 4}
        << QList<int>{0, 1, 2, 3, 4}
        << QStringList{"Slide 0", "Slide 1", "Slide 2", "Slide 3", "Slide 4"} << "11111" << -1;
    // Hiding keeps the curve and the row: there are still three numbers, and only the middle
    // character of "101" changes.
    QTest::newRow("one hidden") << three + QStringList{"hide 1"} << QList<int>{0, 1, 2}
                                << QList<int>{0, 1, 2} << plain << "101" << -1;
    QTest::newRow("hidden and shown again")
        << three + QStringList{"hide 1", "show 1"} << QList<int>{0, 1, 2} << QList<int>{0, 1, 2}
        << plain << "111" << -1;
    QTest::newRow("one renamed") << three + QStringList{"rename 1 Lancio lungo"}
                                 << QList<int>{0, 1, 2} << QList<int>{0, 1, 2}
                                 << QStringList{"Slide 0", "Lancio lungo", "Slide 2"} << "111"
                                 << -1;
    QTest::newRow("renamed to blanks: its own name again")
        << three + QStringList{"rename 1 Lancio", "rename 1  "} << QList<int>{0, 1, 2}
        << QList<int>{0, 1, 2} << plain << "111" << -1;
    // The remaining curves keep their looks; the slide number is the number
    // of curves.
    QTest::newRow("one deleted") << three + QStringList{"delete 1"} << QList<int>{0, 2}
                                 << QList<int>{0, 2} << QStringList{"Slide 0", "Slide 2"} << "11"
                                 << -1;
    // The slide comes back as it was when deleted, hidden and with its new name, not as it was
    // when added.
    QTest::newRow("deleted and undone, hidden and renamed")
        << three + QStringList{"hide 1", "rename 1 Corto", "delete 1", "undo"}
        << QList<int>{0, 1, 2} << QList<int>{0, 1, 2} << QStringList{"Slide 0", "Corto", "Slide 2"}
        << "101" << -1;
    QTest::newRow("two deleted at once and undone")
        << QStringList{"add", "add", "add", "add", "delete 0,2", "undo"} << QList<int>{0, 1, 2, 3}
        << QList<int>{0, 1, 2, 3} << QStringList{"Slide 0", "Slide 1", "Slide 2", "Slide 3"}
        << "1111" << -1;
    // The second deletion counts rows after the first: row 1 is then the slide numbered 2. The two
    // undos bring back slide 2 first and then slide 0, each in its old place.
    QTest::newRow("two deletions, both undone")
        << three + QStringList{"delete 0", "delete 1", "undo", "undo"} << QList<int>{0, 1, 2}
        << QList<int>{0, 1, 2} << plain << "111" << -1;
    QTest::newRow("reference set") << three + QStringList{"reference 0"} << QList<int>{0, 1, 2}
                                   << QList<int>{0, 1, 2} << plain << "111" << 0;
    QTest::newRow("reference set twice: none")
        << three + QStringList{"reference 1", "reference 1"} << QList<int>{0, 1, 2}
        << QList<int>{0, 1, 2} << plain << "111" << -1;
    // With the reference gone there is none; no other slide takes its part.
    QTest::newRow("reference deleted")
        << three + QStringList{"reference 1", "delete 1"} << QList<int>{0, 2} << QList<int>{0, 2}
        << QStringList{"Slide 0", "Slide 2"} << "11" << -1;
    QTest::newRow("reference deleted and undone")
        << three + QStringList{"reference 1", "delete 1", "undo"} << QList<int>{0, 1, 2}
        << QList<int>{0, 1, 2} << plain << "111" << 1;
    QTest::newRow("Reset") << three + QStringList{"reference 0", "hide 2", "reset"} << QList<int>{}
                           << QList<int>{} << QStringList{} << "" << -1;
    // After a reset the numbers start again at 0, unlike after a deletion, where a number is not
    // given out twice.
    QTest::newRow("Reset, then a slide") << three + QStringList{"reset", "add"} << QList<int>{0}
                                         << QList<int>{0} << QStringList{"Slide 0"} << "1" << -1;
    // Undo takes Reset back: the slides come back before the one added
    // since, which takes the number and look after them.
    QTest::newRow("Reset, a slide, then undo")
        << three + QStringList{"delete 0", "reset", "add", "undo"} << QList<int>{1, 2, 3}
        << QList<int>{1, 2, 2} << QStringList{"Slide 1", "Slide 2", "Slide 3"} << "111" << -1;
    // Hiding and setting the reference are not steps of the undo stack: the two undos take back
    // the reset and the deletion and leave both in force. The reference, row 1 at first, is row 0
    // after the deletion and row 1 again at the end.
    QTest::newRow("Reset undone, then the deletion before it")
        << three + QStringList{"hide 2", "reference 1", "delete 0", "reset", "undo", "undo"}
        << QList<int>{0, 1, 2} << QList<int>{0, 1, 2} << plain << "110" << 1;
    // A new slide is drawn with the slide number then (the number of
    // curves), as every slide is; its own number is new.
    QTest::newRow("a slide added after a deletion")
        << three + QStringList{"delete 0", "add"} << QList<int>{1, 2, 3} << QList<int>{1, 2, 2}
        << QStringList{"Slide 1", "Slide 2", "Slide 3"} << "111" << -1;
    // Slides opened from a file take the looks after the slides there.
    QTest::newRow("slides opened after two")
        << QStringList{"add", "add", "open"} << QList<int>{0, 1, 2, 3, 4, 5}
        << QList<int>{0, 1, 2, 3, 4, 5}
        << QStringList{"Slide 0", "Slide 1", "Slide 2", "Slide 3", "Slide 4", "Slide 5"}
        << "111111" << -1;
    // Opening gives the slides 0 to 3 and the deletion leaves three curves. The slide added then
    // has the new number 4 but look 3, the same as slide 3. The review refused in between must
    // change nothing.
    QTest::newRow("opened, one deleted, a review asked for")
        << QStringList{"open", "delete 1", "review 1", "add"} << QList<int>{0, 2, 3, 4}
        << QList<int>{0, 2, 3, 3} << QStringList{"Slide 0", "Slide 2", "Slide 3", "Slide 4"}
        << "1111" << -1;
    // With slide 1 gone there are two curves, so the added slide is number 3 with look 2. The undo
    // puts slide 1 back between 0 and 2 and does not change the looks, so two curves share look 2.
    QTest::newRow("a deletion undone after a slide was added")
        << three + QStringList{"delete 1", "add", "undo"} << QList<int>{0, 1, 2, 3}
        << QList<int>{0, 1, 2, 2} << QStringList{"Slide 0", "Slide 1", "Slide 2", "Slide 3"}
        << "1111" << -1;
}

// After each case: curve i is row i's, with its style, data and visibility;
// the slide number is the number of curves; the legend lists the shown
// slides in order; the export writes every slide under its number; the
// summary counts the shown slides; the rotation view draws the shown ones.
void TestSlideTable::operations()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, numbers);
    QFETCH(QList<int>, styles);
    QFETCH(QStringList, names);
    QFETCH(QString, shown);
    QFETCH(int, reference);

    Stage stage;
    for (const QString& step : steps) {
        stage.step(step);
        // A failed check inside step() only returns from step(). Without this the case would go on
        // with a stage in an unknown state.
        if (QTest::currentTestFailed())
            return;
    }
    // A selected row has a thicker pen and another layer, and some steps leave a selection. It is
    // cleared so that the plain styles can be compared.
    stage.selectTableRows({});

    const SlideModel& model = stage.model;
    const int rows = model.rowCount();
    // This comparison also guards the loops below, which use the row as an index into the expected
    // lists.
    QCOMPARE(rows, numbers.size());
    QCOMPARE(stage.plot.graphCount(), rows);
    QCOMPARE(stage.session.slideNr(), rows);
    QCOMPARE(stage.table()->rowCount(), rows);

    int visible = 0;
    // Moves on for shown slides only. With "101" the model's row 2 must be the legend's item 1; an
    // item left over for the hidden slide would put the two out of step.
    int legendItem = 0;
    std::vector<double> speeds;
    for (int row = 0; row < rows; ++row) {
        const PlotSlide& s = model.slide(row);
        const bool isShown = shown.at(row) == QLatin1Char('1');
        QCOMPARE(s.number, numbers[row]);
        QCOMPARE(s.style, styles[row]);
        QCOMPARE(s.visible, isShown);
        QCOMPARE(stage.table()->index(row, SlideModel::NameColumn).data().toString(), names[row]);
        QCOMPARE(stage.table()->index(row, SlideModel::VisibleColumn).data(Qt::CheckStateRole),
                 QVariant(isShown ? Qt::Checked : Qt::Unchecked));

        const QCPGraph* graph = stage.plot.graph(row);
        QCOMPARE(graph->pen(), slidePen(s.style));
        QCOMPARE(graph->brush(), slideBrush(s.style));
        QCOMPARE(graph->visible(), isShown);
        QCOMPARE(keysOf(graph), rowsOf(s));
        if (!isShown)
            continue;
        ++visible;
        speeds.push_back(*s.motion.speed);
        QVERIFY(legendItem < stage.plot.legend->itemCount());
        auto* item = qobject_cast<QCPPlottableLegendItem*>(stage.plot.legend->item(legendItem++));
        QVERIFY(item != nullptr);
        QCOMPARE(item->plottable(), graph);
        // The legend's text has more after the name, so only its beginning is compared.
        QVERIFY2(graph->name().startsWith(names[row] + QStringLiteral(" · ")),
                 qPrintable(graph->name()));
    }
    QCOMPARE(stage.plot.legend->itemCount(), visible);
    QCOMPARE(stage.plot.legend->visible(), visible > 0);
    // Holds because the fixture slides have times: a slide without them would not be drawn there.
    QCOMPARE(stage.rotation.graphCount(), visible);

    QCOMPARE(model.referenceRow(), reference);
    for (int row = 0; row < rows; ++row) {
        const QString speed = stage.table()->index(row, SlideModel::SpeedColumn).data().toString();
        const QString rate =
            stage.table()->index(row, SlideModel::TurnRateColumn).data().toString();
        // Exactly one row, or none, may carry the reference mark.
        const bool bold = stage.table()->index(row, 0).data(SlideModel::ReferenceRole).toBool();
        QCOMPARE(bold, row == reference);
        // Without a reference no speed may show a difference. The minus looked for is the
        // typographic one the table writes, not the hyphen of the keyboard.
        if (reference < 0) {
            // The speeds on entering and leaving, and no difference.
            QVERIFY2(!speed.contains(QStringLiteral("(+")) && !speed.contains(QStringLiteral("(−")) &&
                         !speed.contains(QStringLiteral("rif.")),
                     qPrintable(speed));
        } else if (row == reference) {
            QVERIFY2(speed.endsWith(QStringLiteral("(rif.)")), qPrintable(speed));
        } else {
            const PlotSlide& mine = model.slide(row);
            const PlotSlide& theirs = model.slide(reference);
            // This slide's speed minus the reference's. The sign is written apart and the amount
            // with two decimals: a slide slower by 0.126 ends in "(−0.13)" with a decimal point,
            // or with the comma of the locale in use. Equal speeds give "+0.00".
            const double d = *mine.motion.speed - *theirs.motion.speed;
            const QString expected = (d < 0 ? QStringLiteral("−") : QStringLiteral("+")) +
                                     QLocale().toString(std::fabs(d), 'f', 2);
            QVERIFY2(speed.endsWith(QStringLiteral("(%1)").arg(expected)), qPrintable(speed));
            // Turn rates only in the same way of turning.
            if (*mine.motion.turnDirection == *theirs.motion.turnDirection)
                QVERIFY2(rate.contains(QStringLiteral("(+")) || rate.contains(QStringLiteral("(−")),
                         qPrintable(rate));
            else
                QVERIFY2(rate.endsWith(QStringLiteral("(altro verso)")), qPrintable(rate));
        }
    }

    QList<int> exported;
    QList<int> exportedRows;
    exportedSlides(model.exportCsv(), exported, exportedRows);
    // As with step(), a failed check in the helper does not end this function, and its lists may
    // then be too short for the loop below.
    if (QTest::currentTestFailed())
        return;
    // The expected numbers include the hidden slides, so the export must not leave these out.
    QCOMPARE(exported, numbers);
    for (int row = 0; row < rows; ++row)
        QCOMPARE(exportedRows[row], static_cast<int>(model.slide(row).records.size()));

    const SlideSpread summary = spreadOfVisible(model);
    QCOMPARE(summary.slides, visible);
    QCOMPARE(summary.speed.count, visible);
    // With no slide shown there is no mean to compare, and the division would be by zero.
    if (visible > 0) {
        double sum = 0;
        for (double v : speeds)
            sum += v;
        QVERIFY(std::fabs(summary.speed.mean - sum / visible) < 1e-12);
        QVERIFY2(stage.dock->summary()->text().startsWith(QStringLiteral("n = %1 ·").arg(visible)),
                 qPrintable(stage.dock->summary()->text()));
    }
}

// Selected rows draw their curves on top and thicker; with nothing selected
// again every curve has exactly the pen, fill, layer and drawing order of a
// plot that never had a selection.
void TestSlideTable::highlightLeavesStylesExact()
{
    Stage stage;
    for (int i = 0; i < 5; ++i)
        stage.add();
    // The yardstick: the same records drawn straight into a plot, each with its row as style,
    // without a model, a sync or a selection.
    QCustomPlot untouched;
    for (int row = 0; row < 5; ++row)
        plotRecords(&untouched, stage.model.slide(row).records, row);

    stage.step(QStringLiteral("select 1,3"));
    QCPLayer* top = stage.plot.layer(QStringLiteral("selectedSlides"));
    QVERIFY(top != nullptr);
    // Layers are drawn in the order of their index, so the higher one lies on top.
    QVERIFY(top->index() > stage.plot.layer(QStringLiteral("main"))->index());
    for (int row = 0; row < 5; ++row) {
        const QCPGraph* graph = stage.plot.graph(row);
        const bool picked = row == 1 || row == 3;
        QCOMPARE(graph->pen(), picked ? highlightedPen(slidePen(row)) : slidePen(row));
        QCOMPARE(graph->pen().color(), slidePen(row).color());
        // The five curves are dashed whether selected or not: the highlight changes the width and
        // leaves colour, line style and fill alone.
        QCOMPARE(graph->pen().style(), Qt::DashLine);
        QCOMPARE(graph->brush(), slideBrush(row));
        QCOMPARE(graph->layer(), picked ? top : stage.plot.layer(QStringLiteral("main")));
    }
    QVERIFY(stage.plot.graph(1)->pen().widthF() > slidePen(1).widthF());
    // The selected slides' lines in the rotation view: last, thicker.
    QCOMPARE(stage.rotation.graph(4)->pen(), RotationView::linePen(3, true));
    QCOMPARE(stage.rotation.graph(3)->pen(), RotationView::linePen(1, true));

    stage.step(QStringLiteral("select"));
    // Nothing may be missing from the main layer or left behind in it once the selection is gone.
    QCOMPARE(stage.plot.layer(QStringLiteral("main"))->children().size(),
             untouched.layer(QStringLiteral("main"))->children().size());
    for (int row = 0; row < 5; ++row) {
        const QCPGraph* graph = stage.plot.graph(row);
        const QCPGraph* plain = untouched.graph(row);
        QCOMPARE(graph->pen(), plain->pen());
        QCOMPARE(graph->brush(), plain->brush());
        QCOMPARE(graph->layer()->name(), plain->layer()->name());
        // Within a layer the place in the list is the drawing order. Curves simply put back at the
        // end would give 0, 2, 4, 1, 3 and cover each other differently, with pen and layer still
        // right. The casts only satisfy the type of the list; nothing is changed through them.
        QCOMPARE(graph->layer()->children().indexOf(const_cast<QCPGraph*>(graph)),
                 plain->layer()->children().indexOf(const_cast<QCPGraph*>(plain)));
        QCOMPARE(stage.plot.legend->item(row)->font(), stage.plot.legend->font());
        QCOMPARE(stage.rotation.graph(row)->pen(), RotationView::linePen(row, false));
    }
    // The layer itself stays for the next selection; only its contents go.
    QVERIFY(top->children().isEmpty());
}

// The table sorts by any column without moving the model's rows: a figure
// missing sorts last, and a deletion in the sorted table deletes the slide
// seen there.
void TestSlideTable::sortingKeepsTheModelRows()
{
    Stage stage;
    for (int i = 0; i < 4; ++i)
        stage.add();
    // A slide too short for figures.
    PlotSlide shortSlide = fixtureSlides().front();
    // Records and times are cut together, as there is one time for each record. The figures copied
    // from the fixture slide belong to the full set of records, so the motion is fitted again to
    // the five left.
    shortSlide.records.resize(5);
    shortSlide.times.resize(5);
    shortSlide.angles.clear();
    shortSlide.motion =
        analysis::fitSlideMotion(shortSlide.records, shortSlide.times, cv::Size(640, 480));
    QCOMPARE(shortSlide.motion.problem, analysis::MotionProblem::TooFewRecords);
    tableslides::addAsCaptured(stage.session, shortSlide);
    QCOMPARE(stage.model.note(4), QStringLiteral("troppo pochi punti"));

    // From here on a table row and a model row can differ, and modelRow() translates.
    stage.dock->view()->sortByColumn(SlideModel::SpeedColumn, Qt::AscendingOrder);
    // Only the first four rows are read: the fifth has no speed, and reading it would be
    // undefined.
    QList<double> seen;
    for (int row = 0; row < 4; ++row)
        seen << *stage.model.slide(stage.dock->modelRow(row)).motion.speed;
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    // The slide without a speed is the last row of the model and must be the last of the table
    // too.
    QCOMPARE(stage.dock->modelRow(4), 4);

    // The slowest slide, first in the table, goes.
    const int slowest = stage.dock->modelRow(0);
    // The number is kept because rows move up after a deletion: a row would then mean another
    // slide.
    const int number = stage.model.slide(slowest).number;
    // Row 0 is the table's row here. Taken for a row of the model, it would delete whatever slide
    // was captured first.
    stage.step(QStringLiteral("delete 0"));
    QCOMPARE(stage.model.rowCount(), 4);
    for (int row = 0; row < 4; ++row)
        QVERIFY(stage.model.slide(row).number != number);
    QCOMPARE(stage.plot.graphCount(), 4);
    stage.step(QStringLiteral("undo"));
    // The undo puts the slide back at its old row of the model, so the row found before the
    // deletion is valid again.
    QCOMPARE(stage.model.slide(slowest).number, number);
    QCOMPARE(keysOf(stage.plot.graph(slowest)), rowsOf(stage.model.slide(slowest)));
}

// On screen, every row is shown whole: the columns sized by their contents
// take the longest text as rows come (not only when the table is laid out),
// and hiding a slide repaints its whole row, which is drawn greyed.
void TestSlideTable::rowsShowWhole()
{
    Stage stage;
    stage.dock->resize(1200, 300);
    stage.dock->show();
    // The table has to be on screen before the slides are added: the widths must then follow from
    // the rows coming in, not from the first layout.
    QVERIFY(QTest::qWaitForWindowExposed(stage.dock.get()));
    QTableView* view = stage.dock->view();
    for (int i = 0; i < 2; ++i)
        stage.add();
    PlotSlide longSource = fixtureSlides().front();
    // Longer than the source of the two slides before it, so the column has to grow when this row
    // arrives.
    longSource.source = QStringLiteral("/media/coach/Allenamento di martedì/lancio-lungo-07.mp4");
    tableslides::addAsCaptured(stage.session, longSource);
    for (int column : {int(SlideModel::SourceColumn), int(SlideModel::DirectionColumn)})
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QString text = view->model()->index(row, column).data().toString();
            // Strictly smaller: the column must have room beyond the bare text, or the view would
            // shorten it.
            QVERIFY2(view->fontMetrics().horizontalAdvance(text) < view->columnWidth(column),
                     qPrintable(text));
        }

    // Made after the slides are in, so that only the signals of the hiding are counted.
    QSignalSpy changed(view->model(), &QAbstractItemModel::dataChanged);
    stage.step(QStringLiteral("hide 1"));
    QCOMPARE(changed.size(), 1);
    // The two arguments are the corners of the changed range. A range with the check box's column
    // alone would leave the other cells drawn as before.
    QCOMPARE(changed.first().at(0).toModelIndex().column(), 0);
    QCOMPARE(changed.first().at(1).toModelIndex().column(), SlideModel::ColumnCount - 1);
}

// The keys: Delete deletes the selected slides and Ctrl+Z brings them back;
// F2 edits the name, and the Delete key in the editor edits the name only.
void TestSlideTable::keys()
{
    Stage stage;
    for (int i = 0; i < 3; ++i)
        stage.add();
    QTableView* view = stage.dock->view();
    stage.dock->show();
    stage.dock->activateWindow();
    // Keyboard focus and shortcuts need an active window. Ctrl+Z works here because the stage
    // added the undo action to the dock.
    QVERIFY(QTest::qWaitForWindowActive(stage.dock.get()));
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());

    stage.step(QStringLiteral("select 1"));
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(stage.model.rowCount(), 2);
    QCOMPARE(stage.plot.graphCount(), 2);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(stage.model.rowCount(), 3);
    // The deleted slide is back in its own place, not at the end.
    QCOMPARE(stage.model.slide(1).number, 1);

    stage.step(QStringLiteral("select 2"));
    QTest::keyClick(view, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    // The editor may open a moment later, so the search is part of the condition that is tried
    // again, and the pointer is set by the try that succeeds.
    QTRY_VERIFY((editor = view->findChild<QLineEdit*>()) != nullptr && editor->hasFocus());
    QCOMPARE(editor->text(), QStringLiteral("Slide 2"));
    // The view opens the editor with its text selected. Going to the end without selecting drops
    // that, so that Backspace takes one character and not the whole name.
    editor->end(false);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_Delete);
    // "Slide 2" has become "Slide " by Backspace and "lide " by Delete at the start. With "Tiro "
    // typed in front it is "Tiro lide ", and the blank at the end is gone from the name shown.
    QTest::keyClicks(editor, QStringLiteral("Tiro "));
    // The delegate commits a Return's text from the event loop.
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(stage.model.displayName(2), QStringLiteral("Tiro lide"));
    // The Delete pressed in the editor must not have reached the table, where it deletes slides.
    QCOMPARE(stage.model.rowCount(), 3);
    QVERIFY(stage.plot.graph(2)->name().startsWith(QStringLiteral("Tiro lide ·")));

    // A double click on a name edits it; anywhere else in the row it asks for
    // the slide's review.
    QSignalSpy review(stage.dock.get(), &SlideTableDock::reviewRequested);
    // The rectangle of a cell is in the coordinates of the viewport, so the mouse events go there
    // and not to the view. A plain click comes first, as in a double click by hand.
    const auto doubleClick = [&](int row, int column) {
        const QPoint centre = view->visualRect(view->model()->index(row, column)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    };
    doubleClick(1, SlideModel::NameColumn);
    QTRY_VERIFY((editor = view->findChild<QLineEdit*>()) != nullptr && editor->hasFocus());
    QCOMPARE(editor->text(), QStringLiteral("Slide 1"));
    // The view deletes a closed editor later, from the event loop. The pointer turns null when
    // that has happened; until then the old editor could still be in the way of the next click.
    const QPointer<QLineEdit> closing(editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(closing.isNull());
    // The double click on the name must not have asked for a review as well.
    QVERIFY(review.isEmpty());
    doubleClick(1, SlideModel::SourceColumn);
    QCOMPARE(review.size(), 1);
    QCOMPARE(review.first().at(0).toInt(), 1);
    // Escape dropped the edit, and the second double click did not touch the name.
    QCOMPARE(stage.model.displayName(1), QStringLiteral("Slide 1"));
}

// The summary of the slides shown: n, then mean ± sample standard deviation
// and range of each figure, over the slides that have it.
void TestSlideTable::summaryFigures()
{
    Stage stage;
    // A copy of a fixture slide with three figures replaced. Its records no longer match them,
    // which does no harm here: the summary is taken from the figures.
    const auto slideWith = [](double speed, double rate, double turns) {
        PlotSlide s = fixtureSlides().front();
        s.motion.speed = speed;
        s.motion.turnRate = rate;
        s.motion.turns = turns;
        return s;
    };
    tableslides::addAsCaptured(stage.session, slideWith(1.0, 90, 1.0));
    tableslides::addAsCaptured(stage.session, slideWith(1.2, 100, 1.5));
    tableslides::addAsCaptured(stage.session, slideWith(1.4, 110, 2.0));
    // Far from the others on purpose: it is hidden below, and if it were counted the means and
    // ranges would be visibly wrong.
    tableslides::addAsCaptured(stage.session, slideWith(5.0, 500, 9.0));
    PlotSlide none = fixtureSlides().front();
    // A motion without figures: the slide counts as shown but adds to no figure.
    none.motion = analysis::SlideMotion();
    none.motion.problem = analysis::MotionProblem::NotRound;
    tableslides::addAsCaptured(stage.session, none);
    stage.step(QStringLiteral("hide 3"));

    const SlideSpread s = spreadOfVisible(stage.model);
    // Rows 0, 1, 2 and 4 are shown, and three of them have a speed.
    QCOMPARE(s.slides, 4);
    QCOMPARE(s.speed.count, 3);
    QVERIFY(std::fabs(s.speed.mean - 1.2) < 1e-12);
    // The sample deviation, divided by n - 1: the squares 0.04, 0 and 0.04 add up to 0.08, half of
    // that is 0.04 and its root 0.2. Divided by n it would be about 0.163.
    QVERIFY(std::fabs(s.speed.deviation - 0.2) < 1e-12);
    QCOMPARE(s.speed.low, 1.0);
    QCOMPARE(s.speed.high, 1.4);
    QVERIFY(std::fabs(s.turnRate.mean - 100) < 1e-12);
    QVERIFY(std::fabs(s.turnRate.deviation - 10) < 1e-12);
    QVERIFY(std::fabs(s.turns.mean - 1.5) < 1e-12);
    QCOMPARE(s.turns.high, 2.0);
    const QLocale locale;
    // "su 3" says how many slides the speed comes from, as it is fewer than the n shown.
    const QString expected = QStringLiteral("n = 4 · velocità %1 ± %2 m/s (%3–%4) su 3")
                                 .arg(locale.toString(1.2, 'f', 2), locale.toString(0.2, 'f', 2),
                                      locale.toString(1.0, 'f', 2), locale.toString(1.4, 'f', 2));
    QVERIFY2(stage.dock->summary()->text().startsWith(expected),
             qPrintable(stage.dock->summary()->text()));

    // One slide shown: its figures, no spread.
    stage.step(QStringLiteral("hide 0"));
    // Rows 2 and 4 are still shown but only row 2 has a speed, so 1.4 stands without a deviation
    // or a range.
    stage.step(QStringLiteral("hide 1"));
    QVERIFY2(stage.dock->summary()->text().contains(
                 QStringLiteral("velocità %1 m/s").arg(locale.toString(1.4, 'f', 2))),
             qPrintable(stage.dock->summary()->text()));
    stage.step(QStringLiteral("hide 2"));
    stage.step(QStringLiteral("hide 4"));
    // Slides are there but hidden, which reads differently from a plot without slides, as after
    // the reset below.
    QCOMPARE(stage.dock->summary()->text(), QStringLiteral("Nessuna slide mostrata"));
    stage.step(QStringLiteral("reset"));
    QCOMPARE(stage.dock->summary()->text(), QStringLiteral("Nessuna slide nel grafico"));
}

// The figures per group, against values worked out by hand: the speed over
// each group's slides, turn rates and turns over each way of turning on its
// own, never clockwise and counter-clockwise together.
void TestSlideTable::groupedFigures_data()
{
    // The grouping travels as an int and is cast back in the test.
    QTest::addColumn<int>("grouping");
    QTest::addColumn<QStringList>("lines");

    // Slides: Anna cw 1.0 m/s 90°/s 1.0 turns friction 0.010; Anna cw 1.2,
    // 110, 1.4, 0.012; Anna ccw 1.4, 60, 0.8, 0.014; Bruno cw 2.0, 130, 2.0
    // (no friction); Bruno without a way 1.6 (no rate), 0.016; a hidden Bruno
    // ccw (5, 500, 0.5), counted nowhere.
    const QLocale l;
    // Numbers are written with the locale's decimal sign, as the summary writes them, so the test
    // does not depend on the machine's language.
    const auto n = [&](double v, int d) { return l.toString(v, 'f', d); };
    // Anna's two clockwise slides, used by two cases. Rates 90 and 110 have the mean 100 and the
    // deviation √(100 + 100) = 14.14; turns 1.0 and 1.4 have the mean 1.2 and the deviation √0.08
    // = 0.28.
    const QString annaCw = QStringLiteral("rotazione %1 ± %2°/s (%3–%4), giri %5 ± %6 (%7–%8)")
                               .arg(n(100, 1), n(14.142135623730951, 1), n(90, 1), n(110, 1),
                                    n(1.2, 2), n(0.28284271247461906, 2), n(1.0, 2), n(1.4, 2));
    // The speeds 1.0, 1.2, 1.4, 2.0 and 1.6 add up to 7.2, so the mean is 1.44; their squared
    // distances add up to 0.592, and √(0.592 / 4) is 0.385. Each arg() fills the lowest
    // placeholders left: the first call %1 to %12, the second %13 to %18.
    QTest::newRow("no groups")
        << int(SlideFilter::Grouping::None)
        << QStringList{QStringLiteral("n = 5 · velocità %1 ± %2 m/s (%3–%4) · attrito %15 ± %16 "
                                      "(%17–%18) su 4 · orario (3): "
                                      "rotazione %5 ± %6°/s (%7–%8), giri %9 ± %10 (%11–%12) · "
                                      "antiorario (1): rotazione %13°/s, giri %14")
                           .arg(n(1.44, 2), n(0.38470768, 2), n(1.0, 2), n(2.0, 2), n(110, 1),
                                n(20, 1), n(90, 1), n(130, 1), n(1.4666666666, 2),
                                n(0.5033222956847166, 2), n(1.0, 2), n(2.0, 2))
                           .arg(n(60, 1), n(0.8, 2), n(0.013, 4), n(0.0025819889, 4),
                                n(0.010, 4), n(0.016, 4))};
    // Bruno's slide without a way of turning counts in his n and his speed, the mean of 2.0 and
    // 1.6, but in neither way: hence "orario (1)" beside n = 2. Only that slide has a friction,
    // hence "su 1".
    QTest::newRow("by player")
        << int(SlideFilter::Grouping::Player)
        << QStringList{
               QStringLiteral("Anna · n = 3 · velocità %1 ± %2 m/s (%3–%4) · attrito %8 ± %9 "
                              "(%10–%11) · orario (2): %5 · antiorario (1): rotazione %6°/s, "
                              "giri %7")
                   .arg(n(1.2, 2), n(0.2, 2), n(1.0, 2), n(1.4, 2), annaCw, n(60, 1), n(0.8, 2),
                        n(0.012, 4), n(0.002, 4))
                   .arg(n(0.010, 4), n(0.014, 4)),
               QStringLiteral("Bruno · n = 2 · velocità %1 ± %2 m/s (%3–%4) · attrito %7 su 1 · "
                              "orario (1): rotazione %5°/s, giri %6")
                   .arg(n(1.8, 2), n(0.28284271247461906, 2), n(1.6, 2), n(2.0, 2), n(130, 1),
                        n(2.0, 2), n(0.016, 4))};
    // Each way becomes a group of its own, the unknown one included. A group of one slide shows
    // plain values, and a figure that none of its slides has, like the friction of Bruno's
    // clockwise slide, is left out of the line.
    QTest::newRow("by player and way")
        << int(SlideFilter::Grouping::PlayerAndDirection)
        << QStringList{
               QStringLiteral("Anna · orario · n = 2 · velocità %1 ± %2 m/s (%3–%4) · attrito %6 ± "
                              "%7 (%8–%9) · %5")
                   .arg(n(1.1, 2), n(0.14142135623730956, 2), n(1.0, 2), n(1.2, 2), annaCw,
                        n(0.011, 4), n(0.0014142136, 4), n(0.010, 4), n(0.012, 4)),
               QStringLiteral("Anna · antiorario · n = 1 · velocità %1 m/s · attrito %4 · "
                              "rotazione %2°/s, giri %3")
                   .arg(n(1.4, 2), n(60, 1), n(0.8, 2), n(0.014, 4)),
               QStringLiteral("Bruno · orario · n = 1 · velocità %1 m/s · rotazione %2°/s, giri "
                              "%3")
                   .arg(n(2.0, 2), n(130, 1), n(2.0, 2)),
               QStringLiteral("Bruno · verso ignoto · n = 1 · velocità %1 m/s · attrito %2")
                   .arg(n(1.6, 2), n(0.016, 4))};
}

void TestSlideTable::groupedFigures()
{
    QFETCH(int, grouping);
    QFETCH(QStringList, lines);

    Stage stage;
    using analysis::TurnDirection;
    // An empty optional stands for a figure the slide does not have. The figures are put over
    // those of a fixture slide, so each of the five has to be set, or the copied one would be
    // counted.
    const auto add = [&](const QString& player, double speed, std::optional<double> rate,
                         std::optional<TurnDirection> way, std::optional<double> turns,
                         std::optional<double> friction) {
        PlotSlide s = fixtureSlides().front();
        s.player = player;
        s.motion.speed = speed;
        s.motion.friction = friction;
        s.motion.turnRate = rate;
        s.motion.turnDirection = way;
        s.motion.turns = turns;
        tableslides::addAsCaptured(stage.session, s);
    };
    add(QStringLiteral("Anna"), 1.0, 90, TurnDirection::Clockwise, 1.0, 0.010);
    add(QStringLiteral("Anna"), 1.2, 110, TurnDirection::Clockwise, 1.4, 0.012);
    add(QStringLiteral("Anna"), 1.4, 60, TurnDirection::CounterClockwise, 0.8, 0.014);
    add(QStringLiteral("Bruno"), 2.0, 130, TurnDirection::Clockwise, 2.0, std::nullopt);
    add(QStringLiteral("Bruno"), 1.6, std::nullopt, std::nullopt, std::nullopt, 0.016);
    // Hidden just below. Its values are so large that a single one slipping into Bruno's figures
    // would show.
    add(QStringLiteral("Bruno"), 5.0, 500, TurnDirection::CounterClockwise, 9.0, 0.5);
    stage.step(QStringLiteral("hide 5"));

    const auto chosen = static_cast<SlideFilter::Grouping>(grouping);
    // findData() gives -1 for a grouping the box does not offer, which the next check catches.
    // Setting the index from code does not emit activated(), the signal of a user's choice; the
    // filter gets the grouping directly.
    stage.dock->grouping()->setCurrentIndex(stage.dock->grouping()->findData(grouping));
    QCOMPARE(stage.dock->grouping()->currentIndex() >= 0, true);
    stage.sync->filter().setGrouping(chosen);
    QCOMPARE(stage.dock->summaryText().split(QLatin1Char('\n')), lines);

    // The same figures as numbers: the turn rate of each way on its own.
    const std::vector<GroupSpread> groups =
        groupSpreads(stage.model, &stage.sync->filter(), chosen);
    // One group for each line of the summary.
    QCOMPARE(static_cast<int>(groups.size()), lines.size());
    if (chosen == SlideFilter::Grouping::None) {
        // The text rounds; here the figures are checked at full precision. Clockwise are 90, 110
        // and 130, with the mean 110 and the deviation √(800 / 2) = 20. The slide turning the
        // other way, at 60, must not pull that mean down.
        const GroupSpread& all = groups.front();
        QCOMPARE(all.clockwiseRate.count, 3);
        QVERIFY(std::fabs(all.clockwiseRate.mean - 110) < 1e-12);
        QVERIFY(std::fabs(all.clockwiseRate.deviation - 20) < 1e-12);
        QCOMPARE(all.counterClockwiseRate.count, 1);
        QCOMPARE(all.counterClockwiseRate.mean, 60.0);
        QCOMPARE(all.speed.count, 5);
        QVERIFY(std::fabs(all.speed.mean - 1.44) < 1e-12);
    }
}

// A player's slides only: the table's rows, the plot's curves and legend,
// the rotation view and the summary show those; the other slides stay, and
// come back when every player is shown again.
void TestSlideTable::filterShowsAPlayersSlides()
{
    Stage stage;
    for (int i = 0; i < 4; ++i)
        stage.add();
    stage.model.setPlayer(1, QStringLiteral("Anna"));
    stage.model.setPlayer(3, QStringLiteral("Anna"));
    QComboBox* players = stage.dock->playerFilter();
    const int anna = players->findData(QStringLiteral("Anna"));
    // Entry 0 shows every player and entry 1 the slides without one, so a player's name can only
    // come after these.
    QVERIFY(anna > 1);
    players->setCurrentIndex(anna);
    // Emitted by hand, since setting the index from code does not emit it.
    emit players->activated(anna);
    QCOMPARE(stage.table()->rowCount(), 2);
    // The table has only Anna's slides, from the model's rows 1 and 3.
    QCOMPARE(stage.dock->modelRow(0), 1);
    QCOMPARE(stage.dock->modelRow(1), 3);
    // The curves are hidden, not removed: curve and model row keep the same index under a filter.
    for (int row = 0; row < 4; ++row)
        QCOMPARE(stage.plot.graph(row)->visible(), row == 1 || row == 3);
    QCOMPARE(stage.plot.legend->itemCount(), 2);
    QCOMPARE(stage.rotation.graphCount(), 2);
    QVERIFY2(stage.dock->summaryText().startsWith(QStringLiteral("n = 2 ·")),
             qPrintable(stage.dock->summaryText()));
    // The slides without a player.
    players->setCurrentIndex(1);
    emit players->activated(1);
    QCOMPARE(stage.table()->rowCount(), 2);
    // The slides without a player are rows 0 and 2.
    QCOMPARE(stage.dock->modelRow(0), 0);
    players->setCurrentIndex(0);
    emit players->activated(0);
    QCOMPARE(stage.table()->rowCount(), 4);
    QCOMPARE(stage.plot.legend->itemCount(), 4);
    QCOMPARE(stage.model.rowCount(), 4);
}

// The rotation view draws each shown slide's records: its times and its
// marker's unwrapped angles, so that a steady turn is a line whose slope is
// the turn rate; its axes are titled and numbered.
void TestSlideTable::rotationView()
{
    Stage stage;
    fixtures::MotionSlideTruth truth;
    // The truth is filled along with the slide: the time of each frame and the turn rate it was
    // made with.
    PlotSlide s = tableslides::motionSlide(300, -120, 7, &truth);
    QVERIFY(s.motion.speed);
    tableslides::addAsCaptured(stage.session, s);
    stage.add();

    QCOMPARE(stage.rotation.graphCount(), 2);
    const QCPGraph* graph = stage.rotation.graph(0);
    QCOMPARE(graph->data()->size(), static_cast<int>(s.records.size()));
    // The loop checks each point and gathers the sums for a straight line fitted through all of
    // them.
    int i = 0;
    double st = 0, sa = 0, stt = 0, sta = 0;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it, ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        // The time is looked up by the record's frame number, as a record's place in the list need
        // not be its frame.
        QCOMPARE(it->key, truth.frames[static_cast<std::size_t>(s.records[k].frameNum)].time);
        QCOMPARE(it->value, s.motion.records[k].angle);
        st += it->key;
        sa += it->value;
        stt += it->key * it->key;
        sta += it->key * it->value;
    }
    const double n = i;
    // The slope of the least squares line. The points (0, 0), (1, -120) and (2, -240) give the
    // sums 3, -360, 5 and -600, and (3·(-600) - 3·(-360)) / (3·5 - 3·3) is -720 / 6 = -120. Angles
    // that jumped by a full turn would spoil this slope.
    const double slope = (n * sta - st * sa) / (n * stt - st * st);
    qInfo("slope %.2f deg/s, truth %.2f", slope, truth.turnRate);
    // Within one percent. The rate is negative for this slide, so the tolerance needs its absolute
    // value.
    QVERIFY(std::fabs(slope - truth.turnRate) < 0.01 * std::fabs(truth.turnRate));
    QCOMPARE(graph->pen(), RotationView::linePen(0, false));
    QCOMPARE(graph->name(), QStringLiteral("Slide 0"));

    QVERIFY(!stage.rotation.xAxis->label().isEmpty());
    QVERIFY(!stage.rotation.yAxis->label().isEmpty());
    QVERIFY(stage.rotation.xAxis->tickLabels() && stage.rotation.yAxis->tickLabels());

    // Hidden slides leave it; a slide without times is not in it.
    stage.step(QStringLiteral("hide 0"));
    QCOMPARE(stage.rotation.graphCount(), 1);
    PlotSlide untimed = fixtureSlides().front();
    untimed.times.clear();
    untimed.angles.clear();
    tableslides::addAsCaptured(stage.session, untimed);
    // The slide is added and shown, yet the number of lines stays at one.
    QCOMPARE(stage.rotation.graphCount(), 1);

    // Records whose marker was not found in their frame have no angle: they
    // draw no point, and the line goes on over them.
    PlotSlide gaps = s;
    // Every fourth angle, from the fourth on: out of ten angles those at 3 and 7 are lost and
    // eight remain. NaN stands for a marker not found.
    for (std::size_t k = 3; k < gaps.angles.size(); k += 4)
        gaps.angles[k] = std::numeric_limits<double>::quiet_NaN();
    const int withAngle = static_cast<int>(std::count_if(
        gaps.angles.begin(), gaps.angles.end(), [](double a) { return !std::isnan(a); }));
    // Makes sure that there are gaps at all; without them the checks below would prove nothing.
    QVERIFY(withAngle < static_cast<int>(gaps.records.size()));
    tableslides::addAsCaptured(stage.session, gaps);
    QCOMPARE(stage.rotation.graphCount(), 2);
    const QCPGraph* gapped = stage.rotation.graph(1);
    QCOMPARE(gapped->data()->size(), withAngle);
    // A NaN among the values would make the plot interrupt the line there, so such records have to
    // be left out altogether.
    for (auto it = gapped->data()->constBegin(); it != gapped->data()->constEnd(); ++it)
        QVERIFY(!std::isnan(it->value));
}

QTEST_MAIN(TestSlideTable)
#include "test_slidetable.moc"

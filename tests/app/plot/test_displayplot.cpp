// One slide's trace drawn as a new plot curve: its look by slide number, the
// reading view of the axes after every call, and the data it keeps.

#include "DisplayPlot.h"

#include <QtTest>

#include <qcustomplot.h>

#include <algorithm>
#include <utility>

namespace {

using Points = QVector<QPair<double, double>>;

// The curve's points as (row, relative position), in the curve's order.
Points pointsOf(const QCPGraph* graph)
{
    Points points;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        points.append(qMakePair(it->key, it->value));
    return points;
}

// Adds a slide through DisplayPlot with the plot's own slide number.
void addSlide(QCustomPlot& plot, QVector<double> y, QVector<double> relative)
{
    DisplayPlot(&plot, y, relative, plot.graphCount());
}

} // namespace

class TestDisplayPlot : public QObject
{
    Q_OBJECT

private slots:
    void lookBySlideNumber_data()
    {
        QTest::addColumn<int>("slideNr");
        QTest::addColumn<QColor>("penColour");
        QTest::addColumn<Qt::BrushStyle>("brushStyle");

        QTest::newRow("slide 0: green, filled") << 0 << QColor(0, 200, 20, 200) << Qt::SolidPattern;
        QTest::newRow("slide 1: yellow-green, filled")
            << 1 << QColor(100, 200, 20, 200) << Qt::SolidPattern;
        QTest::newRow("slide 2: yellow, filled")
            << 2 << QColor(200, 200, 20, 200) << Qt::SolidPattern;
        QTest::newRow("slide 3: black, no fill") << 3 << QColor(0, 0, 0, 255) << Qt::NoBrush;
        QTest::newRow("slide 5: black, no fill") << 5 << QColor(0, 0, 0, 255) << Qt::NoBrush;
    }

    void lookBySlideNumber()
    {
        QFETCH(int, slideNr);
        QFETCH(QColor, penColour);
        QFETCH(Qt::BrushStyle, brushStyle);

        QCustomPlot plot;
        for (int k = 0; k < slideNr; ++k)
            addSlide(plot, {10.0 * k, 10.0 * k + 5}, {-0.5, -0.4});
        QVector<double> y{100, 200};
        QVector<double> relative{-0.3, -0.6};
        DisplayPlot(&plot, y, relative, slideNr);

        QCOMPARE(plot.graphCount(), slideNr + 1);
        const QCPGraph* graph = plot.graph(slideNr);
        QCOMPARE(graph->lineStyle(), QCPGraph::lsLine);
        QCOMPARE(graph->pen().color(), penColour);
        QCOMPARE(graph->pen().style(), Qt::DashLine);
        QCOMPARE(graph->pen().widthF(), 1.5);
        QCOMPARE(graph->brush().style(), brushStyle);
        if (brushStyle != Qt::NoBrush)
            QCOMPARE(graph->brush().color(), penColour);
        QCOMPARE(graph->keyAxis(), plot.yAxis);
        QCOMPARE(graph->valueAxis(), plot.xAxis);

        // Earlier curves keep the look they were given.
        if (slideNr > 0)
            QCOMPARE(plot.graph(0)->pen().color(), QColor(0, 200, 20, 200));
    }

    // The new curve is the one styled even when the plot does not hold
    // slideNr curves: nothing else changes and nothing is dereferenced that
    // does not exist.
    void stylesTheNewCurveWhateverTheCount_data()
    {
        QTest::addColumn<int>("curvesBefore");
        QTest::addColumn<int>("slideNr");
        QTest::newRow("more curves than the slide number") << 2 << 0;
        QTest::newRow("fewer curves than the slide number") << 0 << 2;
    }

    void stylesTheNewCurveWhateverTheCount()
    {
        QFETCH(int, curvesBefore);
        QFETCH(int, slideNr);

        QCustomPlot plot;
        for (int k = 0; k < curvesBefore; ++k)
            plot.addGraph();
        QVector<double> y{1, 2};
        QVector<double> relative{-0.1, -0.2};
        DisplayPlot(&plot, y, relative, slideNr);

        QCOMPARE(plot.graphCount(), curvesBefore + 1);
        const QCPGraph* added = plot.graph(curvesBefore);
        QCOMPARE(added->pen().color(), QColor(slideNr * 100, 200, 20, 200));
        QCOMPARE(added->lineStyle(), QCPGraph::lsLine);
        QCOMPARE(pointsOf(added).size(), 2);
        for (int k = 0; k < curvesBefore; ++k) {
            QCOMPARE(plot.graph(k)->pen().color(), QColor(Qt::blue));
            QCOMPARE(plot.graph(k)->dataCount(), 0);
        }
    }

    // After every call the axes are back in the reading view: the horizontal
    // axis from -1 to 1, the vertical one fitted to the rows of all curves and
    // reversed, whatever the user did to them.
    void axesAfterACall_data()
    {
        QTest::addColumn<QVector<double>>("firstRows");
        QTest::addColumn<QVector<double>>("secondRows");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");

        QTest::newRow("second slide reaches lower")
            << QVector<double>{40, 120, 300} << QVector<double>{60, 410} << 40.0 << 410.0;
        QTest::newRow("second slide inside the first")
            << QVector<double>{12, 460} << QVector<double>{100, 200} << 12.0 << 460.0;
        QTest::newRow("empty second slide")
            << QVector<double>{30, 90} << QVector<double>{} << 30.0 << 90.0;
    }

    void axesAfterACall()
    {
        QFETCH(QVector<double>, firstRows);
        QFETCH(QVector<double>, secondRows);
        QFETCH(double, top);
        QFETCH(double, bottom);

        QCustomPlot plot;
        addSlide(plot, firstRows, QVector<double>(firstRows.size(), -0.5));

        // What a user's drag, zoom and other views leave behind.
        plot.xAxis->setRange(0.3, 0.4);
        plot.yAxis->setRange(1000, 2000);
        plot.yAxis->setRangeReversed(false);
        plot.yAxis->setTickLabels(true);
        plot.xAxis->setTickLabels(false);
        plot.xAxis->setTicks(false);
        plot.xAxis->setVisible(false);
        plot.setInteractions(QCP::Interactions());

        addSlide(plot, secondRows, QVector<double>(secondRows.size(), -0.25));

        QCOMPARE(plot.graphCount(), 2);
        QCOMPARE(plot.xAxis->range().lower, -1.0);
        QCOMPARE(plot.xAxis->range().upper, 1.0);
        QCOMPARE(plot.yAxis->range().lower, top);
        QCOMPARE(plot.yAxis->range().upper, bottom);
        QVERIFY(plot.yAxis->rangeReversed());
        QVERIFY(plot.xAxis->tickLabels());
        QVERIFY(!plot.yAxis->tickLabels());
        QVERIFY(plot.xAxis->ticks());
        QVERIFY(plot.xAxis->visible());
        QVERIFY(plot.interactions().testFlag(QCP::iRangeDrag));
        QVERIFY(plot.interactions().testFlag(QCP::iRangeZoom));
    }

    // An empty trace still takes a curve, an index and a colour; with no
    // points anywhere the vertical axis keeps its range.
    void emptyTraceStillAddsACurve()
    {
        QCustomPlot plot;
        plot.yAxis->setRange(5, 50);
        QVector<double> none;
        DisplayPlot(&plot, none, none, 0);
        QCOMPARE(plot.graphCount(), 1);
        QCOMPARE(plot.graph(0)->dataCount(), 0);
        QCOMPARE(plot.graph(0)->pen().color(), QColor(0, 200, 20, 200));
        QCOMPARE(plot.yAxis->range().lower, 5.0);
        QCOMPARE(plot.yAxis->range().upper, 50.0);
        QCOMPARE(plot.xAxis->range().lower, -1.0);
        QCOMPARE(plot.xAxis->range().upper, 1.0);

        QVector<double> y{7, 9};
        QVector<double> relative{-0.5, -0.5};
        DisplayPlot(&plot, y, relative, 1);
        QCOMPARE(plot.graphCount(), 2);
        QCOMPARE(plot.graph(1)->pen().color(), QColor(100, 200, 20, 200));
    }

    // The curve holds a copy of every point, equal rows included, joined in
    // order of increasing row; the caller's vectors are left as they were.
    void keepsEveryPointInRowOrder()
    {
        QCustomPlot plot;
        QVector<double> y{30, 10, 20, 20, 40};
        QVector<double> relative{-0.3, -0.1, -0.2, -0.25, -0.4};
        const QVector<double> yBefore = y;
        const QVector<double> relativeBefore = relative;
        DisplayPlot(&plot, y, relative, 0);
        QCOMPARE(y, yBefore);
        QCOMPARE(relative, relativeBefore);

        Points points = pointsOf(plot.graph(0));
        // Points of equal rows may come in either order.
        std::sort(points.begin(), points.end());
        const Points expected{{10, -0.1}, {20, -0.25}, {20, -0.2}, {30, -0.3}, {40, -0.4}};
        QCOMPARE(points, expected);

        // Changing or dropping the caller's data afterwards leaves the curve.
        y.fill(0);
        relative.clear();
        QCOMPARE(plot.graph(0)->dataCount(), 5);
        QCOMPARE(plot.graph(0)->data()->constBegin()->key, 10.0);
    }
};

QTEST_MAIN(TestDisplayPlot)
#include "test_displayplot.moc"

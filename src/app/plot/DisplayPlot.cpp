#include "DisplayPlot.h"

#include <qcustomplot.h>

namespace {

// Steps 1 to 7 of DisplayPlot: the new curve with its look and data.
void addCurve(QCustomPlot* customPlot, const QVector<double>& y,
              const QVector<double>& distanzaRelativa, int slideNr)
{
    // The plot holds slideNr curves, so the new one is both curve slideNr and
    // the last curve; it is addressed as the latter, which cannot be missing.
    QCPGraph* graph = customPlot->addGraph();
    graph->setLineStyle(QCPGraph::lsLine);

    graph->setPen(slidePen(slideNr));
    graph->setBrush(slideBrush(slideNr));

    graph->setData(y, distanzaRelativa);
    graph->setKeyAxis(customPlot->yAxis);
    graph->setValueAxis(customPlot->xAxis);
}

} // namespace

void DisplayPlot(QCustomPlot* customPlot, QVector<double>& y, QVector<double>& distanzaRelativa,
                 int slideNr)
{
    addCurve(customPlot, y, distanzaRelativa, slideNr);
    configurePlotView(customPlot);
    customPlot->replot(QCustomPlot::rpRefreshHint);
}

// The first three slides get their own translucent colour and fill; later ones
// are black dashed lines without fill.
QPen slidePen(int slideNr)
{
    QPen pen;
    if (slideNr <= 2)
        pen.setColor(QColor(slideNr * 100, 200, 20, 200));
    pen.setStyle(Qt::DashLine);
    pen.setWidthF(1.5);
    return pen;
}

QBrush slideBrush(int slideNr)
{
    return slideNr <= 2 ? QBrush(QColor(slideNr * 100, 200, 20, 200), Qt::SolidPattern) : QBrush();
}

QPen highlightedPen(QPen pen)
{
    pen.setWidthF(kHighlightWidth);
    return pen;
}

void configurePlotView(QCustomPlot* plot)
{
    plot->setInteraction(QCP::iRangeDrag, true);
    plot->setInteraction(QCP::iRangeZoom, true);
    plot->xAxis->setTickLabels(true);
    plot->yAxis->setTickLabels(false);
    plot->xAxis->setTicks(true);
    plot->xAxis->setVisible(true);
    plot->rescaleAxes(true);
    plot->yAxis->setRangeReversed(true);
    plot->xAxis->setRange(-1.0, 1.0);
}

void traceToCurve(const std::vector<PuntoTracciato>& traccia, int count, QVector<double>& y,
                  QVector<double>& distanzaRelativa)
{
    y.resize(count);
    distanzaRelativa.resize(count);
    for (int i = 0; i < count; ++i) {
        y[i] = static_cast<double>(traccia[i].y);
        distanzaRelativa[i] = static_cast<double>(traccia[i].distanzaRelativa);
    }
}

void plotRecords(QCustomPlot* plot, const std::vector<PuntoTracciato>& kept, int slideNr)
{
    QVector<double> y;
    QVector<double> distanzaRelativa;
    traceToCurve(kept, static_cast<int>(kept.size()), y, distanzaRelativa);
    DisplayPlot(plot, y, distanzaRelativa, slideNr);
}

void addRecordsCurve(QCustomPlot* plot, const std::vector<PuntoTracciato>& kept, int slideNr)
{
    QVector<double> y;
    QVector<double> distanzaRelativa;
    traceToCurve(kept, static_cast<int>(kept.size()), y, distanzaRelativa);
    addCurve(plot, y, distanzaRelativa, slideNr);
}

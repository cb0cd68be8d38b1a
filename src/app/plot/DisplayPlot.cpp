#include "DisplayPlot.h"

#include <qcustomplot.h>

void DisplayPlot(QCustomPlot* customPlot, QVector<double>& y, QVector<double>& distanzaRelativa,
                 int slideNr)
{
    // The plot holds slideNr curves, so the new one is both curve slideNr and
    // the last curve; it is addressed as the latter, which cannot be missing.
    QCPGraph* graph = customPlot->addGraph();
    graph->setLineStyle(QCPGraph::lsLine);

    // The first three slides get their own translucent colour and fill; later
    // ones are black dashed lines without fill.
    const bool coloured = slideNr <= 2;
    const QColor colour = coloured ? QColor(slideNr * 100, 200, 20, 200) : QColor();
    QPen pen;
    if (coloured)
        pen.setColor(colour);
    pen.setStyle(Qt::DashLine);
    pen.setWidthF(1.5);
    graph->setPen(pen);
    if (coloured)
        graph->setBrush(QBrush(colour, Qt::SolidPattern));

    graph->setData(y, distanzaRelativa);
    graph->setKeyAxis(customPlot->yAxis);
    graph->setValueAxis(customPlot->xAxis);

    configurePlotView(customPlot);
    customPlot->replot(QCustomPlot::rpRefreshHint);
}

void configurePlotView(QCustomPlot* plot)
{
    plot->setInteraction(QCP::iRangeDrag, true);
    plot->setInteraction(QCP::iRangeZoom, true);
    plot->xAxis->setTickLabels(true);
    plot->yAxis->setTickLabels(false);
    plot->xAxis->setTicks(true);
    plot->xAxis->setVisible(true);
    plot->rescaleAxes(false);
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

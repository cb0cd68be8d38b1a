/*
 * Replaces a plot's graphs with one line per given curve and keeps the legend and the axes in step
 * with them. setCurves rebuilds the graphs, passes them to the legend and ends in fit, which
 * rescales the axes and queues the redraw. A text item in the axes shows only while the list of
 * curves is empty. linePen needs no view, so a curve's pen can be made before the curve is handed
 * over.
 */
#include "RotationView.h"

#include "DisplayPlot.h"
#include "PlotLegend.h"

namespace {

constexpr double kLineWidth = 2.0;

} // namespace

RotationView::RotationView(QWidget* parent) : QCustomPlot(parent)
{
    setObjectName(QStringLiteral("rotationView"));
    xAxis->setLabel(tr("Tempo (s)"));
    yAxis->setLabel(tr("Angolo (°)"));
    setInteraction(QCP::iRangeDrag, true);
    setInteraction(QCP::iRangeZoom, true);
    // Under the axes, never over a line.
    legend_ = new PlotLegend(*this);

    // Said in the middle of the axes while no slide has times and angles.
    empty_ = new QCPItemText(this);
    empty_->position->setType(QCPItemPosition::ptAxisRectRatio);
    empty_->position->setCoords(0.5, 0.5);
    empty_->setText(tr("Nessuna slide mostrata con tempi e angoli"));
    empty_->setColor(Qt::darkGray);
}

QPen RotationView::linePen(int slideNr, bool highlighted)
{
    QPen pen = slidePen(slideNr);
    QColor colour = pen.color();
    colour.setAlpha(255);
    pen.setColor(colour);
    pen.setStyle(slideBrush(slideNr).style() == Qt::NoBrush ? Qt::DashLine : Qt::SolidLine);
    pen.setWidthF(highlighted ? kHighlightWidth + 1.0 : kLineWidth);
    return pen;
}

void RotationView::setCurves(const QVector<RotationCurve>& curves)
{
    clearGraphs();
    QList<QCPAbstractPlottable*> entries;
    for (const RotationCurve& curve : curves) {
        QCPGraph* graph = addGraph();
        graph->setPen(curve.pen);
        graph->setName(curve.name);
        graph->setData(curve.times, curve.angles);
        entries << graph;
    }
    // The legend measures the graphs' names as it lays its entries out, so every graph has its
    // name before this call.
    legend_->setEntries(entries);
    empty_->setVisible(curves.isEmpty());
    fit();
}

void RotationView::fit()
{
    // Without graphs the axes keep the range they had.
    if (graphCount() > 0)
        rescaleAxes();
    replot(QCustomPlot::rpQueuedReplot);
}

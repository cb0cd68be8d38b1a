#pragma once

#include <QPen>
#include <QString>
#include <QVector>

#include <qcustomplot.h>

class PlotLegend;

// One slide's turn: the marker's unwrapped angle against time.
struct RotationCurve
{
    QVector<double> times;  // seconds from the slide's first frame
    QVector<double> angles; // degrees, clockwise positive, from about 0
    QPen pen;
    QString name;
};

// The rotation view: the marker's angle against time for each slide shown, so
// that a steady turn is a straight line whose slope is its turn rate
// (rising clockwise, falling counter-clockwise).
class RotationView : public QCustomPlot
{
    Q_OBJECT

public:
    explicit RotationView(QWidget* parent = nullptr);

    // Shows these curves, one graph each in this order (the last drawn on
    // top), fits the axes to them and redraws.
    void setCurves(const QVector<RotationCurve>& curves);
    // Brings the axes back to the curves after dragging or zooming.
    void fit();

    // The pen of a slide's line: its curve's colour, opaque, solid for the
    // coloured slides and dashed for the others, thicker when picked out.
    static QPen linePen(int slideNr, bool highlighted);

private:
    QCPItemText* empty_ = nullptr;
    PlotLegend* legend_ = nullptr;
};

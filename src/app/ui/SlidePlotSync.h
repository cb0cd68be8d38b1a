#pragma once

#include "RotationView.h"
#include "SlideModel.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <vector>

// Keeps the slide plot, its legend and the rotation view in step with the
// slide model: row i of the model is the plot's graph i, a hidden slide's
// curve is hidden and out of the legend, the selected slides' curves are drawn
// on top and thicker, and the slide number (slideNr) is always the number of
// curves.
//
// A curve keeps the look it was drawn with (the slide's style): when a slide
// goes, its curve goes, and the others keep theirs; a new slide is drawn with
// the slide number then, as every slide is. A slide brought back by undo is
// drawn again with its own style, and the curves after it are drawn again so
// that graph and row stay alike.
class SlidePlotSync : public QObject
{
    Q_OBJECT

public:
    // rotation may be null.
    SlidePlotSync(SlideModel& model, QCustomPlot& plot, RotationView* rotation,
                  QObject* parent = nullptr);

    SlideModel& model() const { return model_; }

    // Adds a slide whose curve the capture loop has just drawn as the plot's
    // last graph; its style is the slide number it was drawn with.
    void addDrawnSlide(PlotSlide slide);
    // Adds slides read from a file, each drawn as the next curve with the
    // slide number then.
    void addFileSlides(std::vector<PlotSlide> slides);

    // The selected slides, by row.
    void setSelectedRows(const QList<int>& rows);
    bool isSelected(int row) const;

    // The slide's legend entry: its name, source, start and points, and its
    // figures when it has them.
    QString legendText(int row) const;
    // A slide's figures as the legend and the status bar show them, in the
    // user's locale: "1,42 m/s · 92°/s orario"; empty without all three.
    static QString figuresText(const analysis::SlideMotion& motion);
    // The rotation view's lines, one per slide shown with times and angles,
    // the selected ones last.
    QVector<RotationCurve> rotationCurves() const;

private:
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void modelReset();
    // Draws the curves of rows from first on as the plot's last graphs.
    void drawFrom(int first);
    // Visibility, legend, highlight, slide number, rotation view, redraw.
    void refresh();
    void applyLook();

    SlideModel& model_;
    QCustomPlot& plot_;
    QPointer<RotationView> rotation_;
    // The selected slides by number: a number stays with its slide when rows
    // move.
    QSet<int> selected_;
};

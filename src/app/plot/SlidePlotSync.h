#pragma once

#include "RotationView.h"
#include "SlideGroups.h"
#include "SlideSession.h"

#include <QObject>
#include <QPointer>
#include <QSet>

class PlotLegend;

#include <vector>

// Shows the session's slides on a plot, its legend and the rotation view,
// in step with their owner (SlideSession): it is the only code that adds or
// removes the plot's curves. Row i of the slides is the plot's graph i, a
// hidden slide's curve (or one the filter leaves out) is hidden and out of
// the legend, and the selected slides' curves are drawn on top and thicker.
// The legend lies under the axes (PlotLegend), never over a curve.
//
// A finished slide is drawn when the owner adds it, through DisplayPlot with
// its look (the slide number slideNr it was added with). A curve keeps that
// look: when a slide goes, its curve goes, and the others keep theirs. A
// slide brought back by undo is drawn again with its own look, and the curves
// after it are drawn again so that graph and row stay alike. Slides read from
// a file are drawn together, with one fit of the axes and one redraw.
class SlidePlotSync : public QObject
{
    Q_OBJECT

public:
    // Draws the slides the session has already; rotation may be null. The
    // object is a child of the plot unless parent is given.
    SlidePlotSync(SlideSession& session, QCustomPlot& plot, RotationView* rotation,
                  QObject* parent = nullptr);
    ~SlidePlotSync() override;

    // The view of the session's slides on plot: the one made for them
    // before, wherever it lives, or a new one (a child of the plot, with no
    // rotation view).
    static SlidePlotSync& on(SlideSession& session, QCustomPlot& plot);

    SlideSession& session() const { return session_; }
    SlideModel& model() const { return session_.model(); }
    // Which slides are shown, and how they are taken together; the views
    // of the slides share it.
    SlideFilter& filter() const { return *filter_; }
    PlotLegend& legend() const { return *legend_; }
    // Whether the slide at row is drawn: visible and passing the filter.
    bool isShown(int row) const;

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
    // Draws the curves of rows from first on as the plot's last graphs: one
    // curve through DisplayPlot, several with one fit and one redraw.
    void drawFrom(int first);
    // Visibility, legend, highlight, rotation view, redraw.
    void refresh();
    void applyLook();

    SlideSession& session_;
    SlideModel& model_;
    QCustomPlot& plot_;
    QPointer<RotationView> rotation_;
    SlideFilter* filter_ = nullptr;
    PlotLegend* legend_ = nullptr;
    // The selected slides by id: an id stays with its slide when rows move.
    QSet<quint64> selected_;
};

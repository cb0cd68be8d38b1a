#pragma once

#include "PuntoTracciato.h"

#include <QBrush>
#include <QPen>
#include <QVector>

#include <vector>

class QCustomPlot;

// Adds one slide's trace as a new curve (keys: image rows on the left axis;
// values: relative positions on the bottom axis), styled by slideNr, and puts
// the axes back into their reading state. The plot must hold slideNr curves;
// only a slide brought back after its deletion is drawn again, at the end,
// with the slide number it was first drawn with, so that it keeps its look.
void DisplayPlot(QCustomPlot* customPlot, QVector<double>& y, QVector<double>& distanzaRelativa,
                 int slideNr);

// The look of the curve drawn as slide slideNr: its pen and its fill.
QPen slidePen(int slideNr);
QBrush slideBrush(int slideNr);

// A curve picked out by the user: its own pen, thicker.
constexpr double kHighlightWidth = 3.5;
QPen highlightedPen(QPen pen);

// The plot's reading view: drag and zoom on, only the bottom axis labelled,
// both axes fitted to the slides shown (hidden curves left out), rows growing
// downwards, and the relative position always shown from -1 to 1. No redraw.
void configurePlotView(QCustomPlot* plot);

// The rows and relative positions of the first count records, as plot data.
void traceToCurve(const std::vector<PuntoTracciato>& traccia, int count, QVector<double>& y,
                  QVector<double>& distanzaRelativa);

// Draws a slide's kept records as the next curve: its rows and relative
// positions (traceToCurve) through DisplayPlot. The plot must hold slideNr
// curves.
void plotRecords(QCustomPlot* plot, const std::vector<PuntoTracciato>& kept, int slideNr);

// Adds a slide's kept records as the next curve with the look of slideNr, as
// DisplayPlot adds it, but leaves the axes and the redraw to the caller:
// many slides at once (a file of slides) are drawn with one fit of the axes
// (configurePlotView) and one redraw, not one per slide.
void addRecordsCurve(QCustomPlot* plot, const std::vector<PuntoTracciato>& kept, int slideNr);

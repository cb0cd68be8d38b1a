#pragma once

#include "PuntoTracciato.h"

#include <QVector>

#include <vector>

class QCustomPlot;

// Adds one slide's trace as a new curve (keys: image rows on the left axis;
// values: relative positions on the bottom axis), styled by slideNr, and puts
// the axes back into their reading state. The plot must hold slideNr curves.
void DisplayPlot(QCustomPlot* customPlot, QVector<double>& y, QVector<double>& distanzaRelativa,
                 int slideNr);

// The plot's reading view: drag and zoom on, only the bottom axis labelled,
// both axes fitted to all slides, rows growing downwards, and the relative
// position always shown from -1 to 1. No redraw.
void configurePlotView(QCustomPlot* plot);

// The rows and relative positions of the first count records, as plot data.
void traceToCurve(const std::vector<PuntoTracciato>& traccia, int count, QVector<double>& y,
                  QVector<double>& distanzaRelativa);

// Draws a slide's kept records as the next curve: its rows and relative
// positions (traceToCurve) through DisplayPlot. The plot must hold slideNr
// curves.
void plotRecords(QCustomPlot* plot, const std::vector<PuntoTracciato>& kept, int slideNr);

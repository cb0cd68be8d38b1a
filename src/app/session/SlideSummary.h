#pragma once

#include "SlideFigures.h"

#include <QByteArray>
#include <QString>

// The summary of slides, one row per slide, as sorvane-analyze --summary
// writes it and the window's "Esporta riepilogo…" exports it: numbers in the
// C locale, UTF-8 text.
namespace slidesummary {

// The first columns, without the line break:
// slide,file,frames,records,fps,speed_m_s,travel_deg,turn_deg_s,direction,turns,fit_px,note
QByteArray header();
// The columns that follow them at the end of the row:
// speed_in_m_s,speed_out_m_s,decel_m_s2,friction,speed_sd_m_s,turn_sd_deg_s,tilt
QByteArray figureColumns();
// The tool's header: header() then figureColumns().
QByteArray toolHeader();

// One slide's row: its number, file (the name's bytes), frames analysed and
// records kept, then the figures (each empty when there is none: fps when
// the frames have no usable times, the motion's when it has no figures, the
// fit's residual when no fit was made), `note` (why figures are missing, or
// what they rest on; empty otherwise), then `trailing` (more fields, each led
// by its comma), then the fields of figureColumns() (the speeds at the first
// and last record and the slowing when given, the standard uncertainties of
// the speed and the turn rate when these are given, the tilt when measured),
// and the line break.
QByteArray row(int slide, const QByteArray& file, int frames, int records,
               const analysis::SlideFigures& figures, const QString& note,
               const QByteArray& trailing = QByteArray());

// Whether the fit was made, so that its residual says something: the figures
// are there, or were refused for what the fit found.
bool fitMade(const analysis::SlideMotion& motion);

} // namespace slidesummary

#pragma once

#include "SlideFigures.h"

#include <QByteArray>
#include <QString>

// The summary of slides, one row per slide, as sorvane-analyze --summary
// writes it and the window's "Esporta riepilogo…" exports it: numbers in the
// C locale, UTF-8 text.
namespace slidesummary {

// The columns, without the line break:
// slide,file,frames,records,fps,speed_m_s,travel_deg,turn_deg_s,direction,turns,fit_px,note
QByteArray header();

// One slide's row: its number, file (the name's bytes), frames analysed and
// records kept, then the figures (each empty when there is none: fps when
// the frames have no usable times, the motion's when it has no figures, the
// fit's residual when no fit was made), `note` (why figures are missing;
// empty otherwise), then `trailing` (more fields, each led by its comma), and
// the line break.
QByteArray row(int slide, const QByteArray& file, int frames, int records,
               const analysis::SlideFigures& figures, const QString& note,
               const QByteArray& trailing = QByteArray());

// Whether the fit was made, so that its residual says something: the figures
// are there, or were refused for what the fit found.
bool fitMade(const analysis::SlideMotion& motion);

} // namespace slidesummary

#pragma once

#include "PuntoTracciato.h"
#include "SlideFigures.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

// The CSV of the kept records, as sorvane-analyze writes it and the window
// exports it: one row per record, numbers in the C locale, UTF-8 text.
namespace slidecsv {

// The columns of a record (slide, file, frame, x, y, limiteSx, limiteDx,
// distanzaRelativa) and of its place in the slide's motion (time, angle),
// without line breaks.
QByteArray recordColumns();
QByteArray motionColumns();
// The columns of sorvane-analyze, in its order (the record's, then its
// motion's), without the line break.
QByteArray header();
// The column of the frames a network camera let go during the slide, last
// of the window's export and session file (not of sorvane-analyze's CSV),
// and its field: empty when not known (below 0).
QByteArray droppedColumn();
QByteArray droppedField(int dropped);

// A field: quoted, with its quotes doubled, when it holds a separator, a
// quote, a line break or surrounding blanks. Text is written as UTF-8; bytes
// (a file name as the system gave it) as they are.
QByteArray field(const QByteArray& bytes);
QByteArray field(const QString& text);

// The shortest text that reads back as the same float; never localised.
QByteArray floatText(float value);
// A number rounded to `decimals` decimals, in its shortest form (0.1, not
// 0.100000; 2, not 2.0); never localised. Empty when it is not finite.
QByteArray numberText(double value, int decimals);

// A slide's start as the export writes it: local time with its offset from
// UTC, to the second (2024-03-01T18:04:05+01:00); empty when not known.
QByteArray startedText(const QDateTime& started);

// The rows of one slide: slide, file (the name's bytes), then the record's
// frame, x, y, limiteSx, limiteDx and distanzaRelativa, then `between` (more
// fields, each led by its comma, or nothing), then the record's time (seconds
// from the slide's first frame, to the microsecond) and angle (degrees, to
// the thousandth; SlideMotion's), each empty when the figures have none, then
// `after` (more fields, each led by its comma, or nothing), each row ended by
// a line break.
QByteArray slideRows(int slide, const QByteArray& file, const std::vector<PuntoTracciato>& kept,
                     const analysis::SlideFigures& figures,
                     const QByteArray& between = QByteArray(),
                     const QByteArray& after = QByteArray());

// What the window's export and session file add to a slide's rows, after
// its records' columns: the frames analysed and their rate, and what the
// user said of the slide. One place writes them and names them, so that
// files read them back by name.
struct SlideFields
{
    // 0 and NaN when not known: written empty.
    int frames = 0;
    double fps = 0.0;
    // Empty: the slide's own name ("Slide N").
    QString name;
    QString player;
    QString shot;
    QString comment;
    bool hidden = false;
    bool reference = false;
};
// The columns, without a leading comma or line break:
// frames,fps,name,player,shot,comment,hidden,reference
QByteArray slideColumns();
// The fields, each led by its comma; flags as 0 and 1.
QByteArray slideFields(const SlideFields& fields);

} // namespace slidecsv

#pragma once

#include "PuntoTracciato.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

// The CSV of the kept records, as sorvane-analyze writes it and the window
// exports it: one row per record, numbers in the C locale, UTF-8 text.
namespace slidecsv {

// The columns of sorvane-analyze, in its order, without the line break.
QByteArray header();

// A field: quoted, with its quotes doubled, when it holds a separator, a
// quote, a line break or surrounding blanks. Text is written as UTF-8; bytes
// (a file name as the system gave it) as they are.
QByteArray field(const QByteArray& bytes);
QByteArray field(const QString& text);

// The shortest text that reads back as the same float; never localised.
QByteArray floatText(float value);

// The shortest text that reads back as the same double; never localised.
QByteArray doubleText(double value);

// A slide's start as the export writes it: local time with its offset from
// UTC, to the second (2024-03-01T18:04:05+01:00); empty when not known.
QByteArray startedText(const QDateTime& started);

// The rows of one slide: slide, file (the name's bytes), then the record's frame, x, y,
// limiteSx, limiteDx and distanzaRelativa, then `trailing` (more fields, each
// led by its comma, or nothing), each row ended by a line break.
QByteArray slideRows(int slide, const QByteArray& file, const std::vector<PuntoTracciato>& kept,
                     const QByteArray& trailing = QByteArray());

} // namespace slidecsv

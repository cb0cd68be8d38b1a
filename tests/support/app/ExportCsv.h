#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// Reading back the window's export and session file next to the tool's CSV.
namespace exportcsv {

// A record's columns, the first eight of both files.
extern const QByteArray kRecordColumns;
// The export's columns: the record's, source and started, then time and
// angle, then the slide's own (frames, fps and what the user said of it),
// then the frames a network camera dropped.
extern const QByteArray kSlideColumns;
extern const QByteArray kHeader;
// How many columns kHeader names.
extern const int kColumns;
// sorvane-analyze's columns: the record's, then time and angle.
extern const QByteArray kToolHeader;

// Splits a CSV strictly: `header` first, then lines of `columns` fields, the
// last one ended by a line break. False, with a warning, on anything else.
bool readRows(const QByteArray& text, const QByteArray& header, int columns,
              QList<QStringList>& rows);

// The rows whose first field is `slide`, in order.
QList<QStringList> rowsOfSlide(const QList<QStringList>& rows, int slide);

// True when `started` is local time to the second with its offset, such as
// 2024-03-01T18:04:05+01:00.
bool isIsoWithOffset(const QString& started);

} // namespace exportcsv

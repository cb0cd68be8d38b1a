#pragma once

#include "PuntoTracciato.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <limits>
#include <vector>

// Reading the slides' CSV back: the window's export, a session file or the
// output of sorvane-analyze, with or without the time and angle columns. The
// columns are found by name in the header, so any order works and unknown
// columns are left alone. A file is read whole or not at all: the first fault
// found stops the reading, with its line and reason.
namespace slidecsv {

// Limits on a file that is outside input: the largest file and line (a row
// with its quoted line breaks), and the most slides, read.
constexpr qint64 kMaxReadBytes = 256 * 1024 * 1024;
constexpr int kMaxRowBytes = 64 * 1024;
constexpr int kMaxReadSlides = 1000;
// The largest slide number read.
constexpr int kMaxSlideNumber = 999999;
// A record's columns and rows (x, y, limiteSx, limiteDx) lie in a frame:
// from 0 to the widest frame a video can have, less one.
constexpr int kMaxFrameSide = 65536;

// Why a file could not be read: the first of these found, in the file's
// order.
enum class ReadProblem {
    None,
    // The file could not be opened or read (detail: the system's reason).
    Unreadable,
    // A folder, a device or a pipe rather than a file.
    NotAFile,
    // Larger than kMaxReadBytes.
    TooLarge,
    // No header line.
    Empty,
    // A row longer than kMaxRowBytes.
    RowTooLong,
    // A quote inside an unquoted field, text after a closing quote, or a
    // quoted field never closed.
    BadQuoting,
    // The header or a text field (source, started) is not UTF-8.
    NotUtf8,
    // A required column is not in the header (column: its name).
    MissingColumn,
    // A column named twice in the header (column: its name).
    DuplicateColumn,
    // A row with another number of fields than the header (expected, found).
    RaggedRow,
    // A field that is not a number of its column's kind, or a number that is
    // not finite or out of range (column): a coordinate outside a frame
    // (0 to kMaxFrameSide - 1), a negative frame number.
    BadNumber,
    // A flag (hidden, reference) that is not 0, 1 or empty (column).
    BadFlag,
    // The started field is not a time such as 2024-03-01T18:04:05+01:00.
    BadStart,
    // A slide's rows do not follow one another: its number comes back after
    // another slide's rows.
    SlideSplit,
    // A slide's file, source, start or dropped frames change from one of its
    // rows to the next (column).
    SlideChanges,
    // A slide has a time or an angle on some rows only (column).
    PartialColumn,
    // More than kMaxReadSlides slides.
    TooManySlides,
    // The reading was stopped by its caller (ReadProgress).
    Cancelled,
};

struct ReadError
{
    ReadProblem problem = ReadProblem::None;
    // The line (from 1) where the row at fault starts; 0 for the file.
    qint64 line = 0;
    // The column at fault, when there is one.
    QByteArray column;
    // RaggedRow: the header's fields and the row's.
    int expected = 0;
    int found = 0;
    // Unreadable: the system's reason.
    QString detail;
};

// One slide as the file holds it.
struct ReadSlide
{
    int slide = 0;
    // The video's name as the file's bytes; empty for a camera slide.
    QByteArray file;
    // The source and start columns, when the file has them (the start may be
    // empty there too).
    QString source;
    QDateTime started;
    // The frames a network camera let go (the dropped column); -1 when the
    // file does not say.
    int dropped = -1;
    std::vector<PuntoTracciato> records;
    // One per record when the file gives them; otherwise empty. An angle is
    // NaN on a record whose marker was not found in its frame.
    std::vector<double> times;
    std::vector<double> angles;
    // The slide's own columns, when the file has them: frames analysed and
    // their rate (0 and NaN when not given), and what the user said of it.
    int frames = 0;
    double fps = std::numeric_limits<double>::quiet_NaN();
    QString name;
    QString player;
    QString shot;
    QString comment;
    bool hidden = false;
    bool reference = false;
    // The line of its first row.
    qint64 line = 0;
};

struct ReadResult
{
    ReadError error;
    std::vector<ReadSlide> slides;
    // Which optional columns the header has.
    bool hasSource = false;
    bool hasStarted = false;
    bool hasTime = false;
    bool hasAngle = false;

    bool ok() const { return error.problem == ReadProblem::None; }
};

// Told now and then how far the reading is (bytes of the text read, of
// total); false stops it (ReadProblem::Cancelled). Called on the reading's
// thread.
using ReadProgress = std::function<bool(qint64 done, qint64 total)>;

// Reads the text of a file.
ReadResult readSlides(const QByteArray& text, const ReadProgress& progress = {});
// Reads a file, refusing one larger than kMaxReadBytes before reading it.
ReadResult readSlideFile(const QString& path, const ReadProgress& progress = {});

// How many slides a file holds, counted quickly from its slide column (runs
// of rows of one number), for a list of files; -1 when the file cannot be
// read or has no slide column. The file is not checked as readSlideFile
// checks it.
int countSlides(const QString& path);

} // namespace slidecsv

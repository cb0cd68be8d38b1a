#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// Reading back the CSV that sorvane-analyze writes.
namespace toolcsv {

// One data row of the tool's CSV.
struct CsvRow
{
    int slide = -1;
    QString file;
    int frame = 0;
    int x = 0;
    int y = 0;
    int limiteSx = 0;
    int limiteDx = 0;
    float distanzaRelativa = 0.0f;
    // The record's time (seconds from the slide's first frame) and angle
    // (degrees); NaN when the field is empty.
    double time = 0.0;
    double angle = 0.0;
};

// One data row of the tool's summary, its fields as written.
struct SummaryRow
{
    int slide = -1;
    QString file;
    QStringList fields; // all of them, in the summary's order
    QList<QByteArray> columns; // the header's names, in that order
    // A named field's text ("speed_m_s", "note", ...).
    QString operator[](const char* column) const;
    // A named figure; NaN when its field is empty.
    double number(const char* column) const;
};

// Splits one CSV line into its fields, undoing the quoting.
QStringList csvFields(const QString& line);

// The summary's columns, without the line break: the first ones, those that
// end a row, and the tool's whole header (the first, then the last).
extern const QByteArray kSummaryFirstColumns;
extern const QByteArray kSummaryLastColumns;
extern const QByteArray kSummaryHeader;

// Reads the CSV strictly: the header, then rows of ten fields whose numbers
// are written the C way (time and angle may be empty). False, with a warning,
// on anything else.
bool parseCsv(const QByteArray& text, QVector<CsvRow>& rows);

// Reads a summary strictly: `header` (the tool's, or longer), then rows of
// as many fields whose numbers are written the C way or empty. False, with a
// warning, on anything else.
bool parseSummary(const QByteArray& text, QVector<SummaryRow>& rows,
                  const QByteArray& header = kSummaryHeader);

// The rows of one slide, in order.
QVector<CsvRow> rowsOfSlide(const QVector<CsvRow>& rows, int slide);

} // namespace toolcsv

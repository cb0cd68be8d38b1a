#pragma once

#include <QByteArray>
#include <QString>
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
};

// Splits one CSV line into its fields, undoing the quoting.
QStringList csvFields(const QString& line);

// Reads the CSV strictly: the header, then rows of eight fields whose numbers
// are written the C way. False, with a warning, on anything else.
bool parseCsv(const QByteArray& text, QVector<CsvRow>& rows);

// The rows of one slide, in order.
QVector<CsvRow> rowsOfSlide(const QVector<CsvRow>& rows, int slide);

} // namespace toolcsv

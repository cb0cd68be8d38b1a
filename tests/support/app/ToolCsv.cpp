#include "ToolCsv.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <system_error>

namespace toolcsv {

// Splits one CSV line into its fields, undoing the quoting.
QStringList csvFields(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

// Reads the CSV strictly: the header, then rows of eight fields whose numbers
// are written the C way. Fails the test on anything else.
bool parseCsv(const QByteArray& text, QVector<CsvRow>& rows)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 2 || !lines.last().isEmpty()) {
        qWarning("the CSV does not end with a line break");
        return false;
    }
    if (lines.first() != "slide,file,frame,x,y,limiteSx,limiteDx,distanzaRelativa") {
        qWarning("unexpected header: %s", lines.first().constData());
        return false;
    }
    for (int i = 1; i < lines.size() - 1; ++i) {
        const QStringList f = csvFields(QString::fromUtf8(lines[i]));
        bool ok[7] = {};
        CsvRow row;
        if (f.size() == 8) {
            row.slide = f[0].toInt(&ok[0]);
            row.file = f[1];
            row.frame = f[2].toInt(&ok[1]);
            row.x = f[3].toInt(&ok[2]);
            row.y = f[4].toInt(&ok[3]);
            row.limiteSx = f[5].toInt(&ok[4]);
            row.limiteDx = f[6].toInt(&ok[5]);
            const QByteArray number = f[7].toLatin1();
            const auto parsed = std::from_chars(
                number.constData(), number.constData() + number.size(), row.distanzaRelativa);
            ok[6] = parsed.ec == std::errc() && parsed.ptr == number.constData() + number.size();
        }
        if (f.size() != 8 || std::find(std::begin(ok), std::end(ok), false) != std::end(ok)) {
            qWarning("malformed row: %s", lines[i].constData());
            return false;
        }
        rows << row;
    }
    return true;
}

QVector<CsvRow> rowsOfSlide(const QVector<CsvRow>& rows, int slide)
{
    QVector<CsvRow> result;
    for (const CsvRow& row : rows)
        if (row.slide == slide)
            result << row;
    return result;
}

} // namespace toolcsv

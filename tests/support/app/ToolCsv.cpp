/*
 * Reads two CSV forms, one row per record and one row per slide, and stops with a warning at the
 * first thing that departs from the expected form. Both parsers check the final line break and the
 * exact header, then split each line with csvFields() and check its values. Rows are appended as
 * they pass, so those before a malformed one stay in the caller's vector even when the result is
 * false.
 */
#include "ToolCsv.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <system_error>

namespace toolcsv {

const QByteArray kSummaryFirstColumns("slide,file,frames,records,fps,speed_m_s,travel_deg,"
                                      "turn_deg_s,direction,turns,fit_px,note");
const QByteArray kSummaryLastColumns(
    "speed_in_m_s,speed_out_m_s,decel_m_s2,friction,speed_sd_m_s,turn_sd_deg_s,tilt");
// Joined from the two constants above, which must stay before it: within one source file such
// objects are initialized in order of definition.
const QByteArray kSummaryHeader = kSummaryFirstColumns + ',' + kSummaryLastColumns;

namespace {

// A number written the C way, or NaN for an empty field; false for anything
// else.
bool readNumber(const QString& text, double& value)
{
    if (text.isEmpty()) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    const QByteArray number = text.toLatin1();
    const auto parsed =
        std::from_chars(number.constData(), number.constData() + number.size(), value);
    // The whole field must be used up: "1.5x" stops at the x and is refused. Refusing infinities
    // and a written nan leaves NaN with one meaning, an empty field.
    return parsed.ec == std::errc() && parsed.ptr == number.constData() + number.size() &&
           std::isfinite(value);
}

} // namespace

// Splits one CSV line into its fields, undoing the quoting.
QStringList csvFields(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one character, and the extra step passes
            // over its second half. The line a,"b ""c"", d" gives two fields: a and b "c", d.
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
    // No comma follows the last field, so it is added here; an empty line thus gives one empty
    // field.
    fields << field;
    return fields;
}

// Reads the CSV strictly: the header, then rows of ten fields whose numbers
// are written the C way. Fails the test on anything else.
bool parseCsv(const QByteArray& text, QVector<CsvRow>& rows)
{
    // A closing line break leaves an empty last item, which the loop below leaves out. A header
    // alone gives two items and no rows, and that is accepted.
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 2 || !lines.last().isEmpty()) {
        qWarning("the CSV does not end with a line break");
        return false;
    }
    if (lines.first() != "slide,file,frame,x,y,limiteSx,limiteDx,distanzaRelativa,time,angle") {
        qWarning("unexpected header: %s", lines.first().constData());
        return false;
    }
    for (int i = 1; i < lines.size() - 1; ++i) {
        const QStringList f = csvFields(QString::fromUtf8(lines[i]));
        // One flag for each field but the file name, which can be any text.
        bool ok[9] = {};
        CsvRow row;
        if (f.size() == 10) {
            row.slide = f[0].toInt(&ok[0]);
            row.file = f[1];
            row.frame = f[2].toInt(&ok[1]);
            row.x = f[3].toInt(&ok[2]);
            row.y = f[4].toInt(&ok[3]);
            row.limiteSx = f[5].toInt(&ok[4]);
            row.limiteDx = f[6].toInt(&ok[5]);
            // Parsed here rather than with readNumber(), so an empty field is an error, while time
            // and angle may be empty and become NaN.
            const QByteArray number = f[7].toLatin1();
            const auto parsed = std::from_chars(
                number.constData(), number.constData() + number.size(), row.distanzaRelativa);
            ok[6] = parsed.ec == std::errc() && parsed.ptr == number.constData() + number.size();
            ok[7] = readNumber(f[8], row.time);
            ok[8] = readNumber(f[9], row.angle);
        }
        if (f.size() != 10 || std::find(std::begin(ok), std::end(ok), false) != std::end(ok)) {
            qWarning("malformed row: %s", lines[i].constData());
            return false;
        }
        rows << row;
    }
    return true;
}

QString SummaryRow::operator[](const char* column) const
{
    const int i = columns.indexOf(QByteArray(column));
    Q_ASSERT(i >= 0);
    // A row with too few fields gives an empty string here instead of reading past the end.
    return fields.value(i);
}

// NaN for an empty field and for one that is not a number; after parseSummary() the columns it
// checks can only be NaN because they were empty.
double SummaryRow::number(const char* column) const
{
    double value = 0.0;
    if (!readNumber((*this)[column], value))
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

bool parseSummary(const QByteArray& text, QVector<SummaryRow>& rows, const QByteArray& header)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 2 || !lines.last().isEmpty()) {
        qWarning("the summary does not end with a line break");
        return false;
    }
    if (lines.first() != header) {
        qWarning("unexpected header: %s", lines.first().constData());
        return false;
    }
    const int columns = static_cast<int>(header.count(',')) + 1;
    for (int i = 1; i < lines.size() - 1; ++i) {
        SummaryRow row;
        row.columns = header.split(',');
        row.fields = csvFields(QString::fromUtf8(lines[i]));
        // The count is checked first because the lines below index the fields directly.
        bool ok = row.fields.size() == columns;
        if (ok) {
            row.slide = row.fields[0].toInt(&ok);
            row.file = row.fields[1];
        }
        // Takes each parsed value only to check its form; number() parses the text again when
        // asked. The header passed in must hold the columns named here, since looking up an
        // unknown one asserts.
        double value = 0.0;
        for (const char* c : {"frames", "records", "fps", "speed_m_s", "travel_deg", "turn_deg_s",
                              "turns", "fit_px", "speed_in_m_s", "speed_out_m_s", "decel_m_s2",
                              "friction", "speed_sd_m_s", "turn_sd_deg_s", "tilt"})
            ok = ok && readNumber(row[c], value);
        // Empty is accepted, like an empty number: a slide may have no direction.
        const QString direction = ok ? row["direction"] : QString();
        ok = ok && (direction.isEmpty() || direction == QLatin1String("cw") ||
                    direction == QLatin1String("ccw"));
        if (!ok) {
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

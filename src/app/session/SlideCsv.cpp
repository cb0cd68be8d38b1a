/*
 * Builds the CSV text for slides: the column names, and one row for each kept point. The functions
 * share no state, so the column lists and the code that writes the cells must be changed together,
 * in the same order. slideRows() puts the caller's extra cells in as they are: they must be
 * escaped already and bring their own leading comma, as those of slideFields() do. A missing value
 * leaves its cell empty and keeps its comma.
 */
#include "SlideCsv.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace slidecsv {

QByteArray recordColumns()
{
    return QByteArrayLiteral("slide,file,frame,x,y,limiteSx,limiteDx,distanzaRelativa");
}

QByteArray motionColumns()
{
    return QByteArrayLiteral("time,angle");
}

QByteArray header()
{
    return recordColumns() + ',' + motionColumns();
}

QByteArray droppedColumn()
{
    return QByteArrayLiteral("dropped");
}

QByteArray droppedField(int dropped)
{
    // A negative count gives an empty cell, while 0 is written as a real count.
    return dropped < 0 ? QByteArray() : QByteArray::number(dropped);
}

QByteArray field(const QByteArray& bytes)
{
    // Spaces at either end are quoted too, since some readers trim bare cells.
    const bool quote = bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') ||
                       bytes.contains('\r') || bytes.trimmed() != bytes;
    if (!quote)
        return bytes;
    QByteArray quoted = bytes;
    quoted.replace("\"", "\"\"");
    return '"' + quoted + '"';
}

QByteArray field(const QString& text)
{
    return field(text.toUtf8());
}

QByteArray floatText(float value)
{
    char buffer[32];
    // The shortest text that reads back as the same float: 0.1f gives 0.1, without the extra
    // digits of a conversion to double. to_chars adds no terminator, so the length comes from
    // result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, static_cast<int>(result.ptr - buffer));
}

QByteArray numberText(double value, int decimals)
{
    if (!std::isfinite(value))
        return QByteArray();
    // With 3 decimals, 12.34567 becomes 12346 / 1000 and prints as 12.346; 2.5 stays 2.5, with no
    // zeros added.
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0.0)
        rounded = 0.0; // no "-0"
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded);
    return QByteArray(buffer, static_cast<int>(result.ptr - buffer));
}

QByteArray startedText(const QDateTime& started)
{
    if (!started.isValid())
        return QByteArray();
    const int offset = started.offsetFromUtc();
    // The sign is written apart from the hours, so -1800 seconds gives -00:30 and keeps its minus.
    const int minutes = std::abs(offset) / 60;
    return QLocale::c().toString(started, QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() +
           (offset < 0 ? '-' : '+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'))
               .toUtf8();
}

QByteArray slideRows(int slide, const QByteArray& file, const std::vector<PuntoTracciato>& kept,
                     const analysis::SlideFigures& figures, const QByteArray& between,
                     const QByteArray& after)
{
    const QByteArray prefix = QByteArray::number(slide) + ',' + field(file) + ',';
    const std::vector<analysis::MotionRecord>& motion = figures.motion.records;
    QByteArray rows;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const PuntoTracciato& p = kept[i];
        rows += prefix;
        rows += QByteArray::number(p.frameNum) + ',' + QByteArray::number(p.x) + ',' +
                QByteArray::number(p.y) + ',' + QByteArray::number(p.limiteSx) + ',' +
                QByteArray::number(p.limiteDx) + ',' + floatText(p.distanzaRelativa);
        rows += between;
        rows += ',';
        // Times and motion may be shorter than the kept points; the commas are written regardless.
        if (i < figures.times.size())
            rows += numberText(figures.times[i], 6);
        rows += ',';
        if (i < motion.size())
            rows += numberText(motion[i].angle, 3);
        rows += after;
        // The last row ends in a line break too, so slides' rows can simply be joined.
        rows += '\n';
    }
    return rows;
}

QByteArray slideColumns()
{
    return QByteArrayLiteral("frames,fps,name,player,shot,comment,hidden,reference");
}

QByteArray slideFields(const SlideFields& f)
{
    const auto flag = [](bool on) {
        return on ? QByteArrayLiteral(",1") : QByteArrayLiteral(",0");
    };
    // A frame count of 0 or less is written as an empty cell.
    return ',' + (f.frames > 0 ? QByteArray::number(f.frames) : QByteArray()) + ',' +
           numberText(f.fps, 6) + ',' + field(f.name) + ',' + field(f.player) + ',' +
           field(f.shot) + ',' + field(f.comment) + flag(f.hidden) + flag(f.reference);
}

} // namespace slidecsv

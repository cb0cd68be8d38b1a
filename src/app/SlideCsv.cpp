/*
 * Builds the CSV text of tracked points: a header without a line end, then one row per kept point,
 * with the file name escaped by field and the relative distance written by floatText.
 */
#include "SlideCsv.h"

#include <charconv>

namespace slidecsv {

QByteArray header()
{
    return QByteArrayLiteral("slide,file,frame,x,y,limiteSx,limiteDx,distanzaRelativa");
}

QByteArray field(const QString& text)
{
    QByteArray field = text.toUtf8();
    const bool quote = field.contains(',') || field.contains('"') || field.contains('\n') ||
                       field.contains('\r') || text.trimmed() != text;
    if (!quote)
        return field;
    // Inner quotes are doubled before the outer pair goes on, so a"b becomes "a""b".
    field.replace("\"", "\"\"");
    return '"' + field + '"';
}

QByteArray floatText(float value)
{
    char buffer[32];
    // to_chars ignores the locale and writes the shortest text that reads back as the same float.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, static_cast<int>(result.ptr - buffer));
}

// trailing is added unescaped after the last column, so extra columns must bring their own leading
// comma.
QByteArray slideRows(int slide, const QString& file, const std::vector<PuntoTracciato>& kept,
                     const QByteArray& trailing)
{
    const QByteArray prefix = QByteArray::number(slide) + ',' + field(file) + ',';
    QByteArray rows;
    for (const PuntoTracciato& p : kept) {
        rows += prefix;
        rows += QByteArray::number(p.frameNum) + ',' + QByteArray::number(p.x) + ',' +
                QByteArray::number(p.y) + ',' + QByteArray::number(p.limiteSx) + ',' +
                QByteArray::number(p.limiteDx) + ',' + floatText(p.distanzaRelativa);
        rows += trailing;
        rows += '\n';
    }
    return rows;
}

} // namespace slidecsv

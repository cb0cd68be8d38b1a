#include "SlideCsv.h"

#include <QLocale>

#include <charconv>
#include <cstdlib>

namespace slidecsv {

QByteArray header()
{
    return QByteArrayLiteral("slide,file,frame,x,y,limiteSx,limiteDx,distanzaRelativa");
}

QByteArray field(const QByteArray& bytes)
{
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
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, static_cast<int>(result.ptr - buffer));
}

QByteArray doubleText(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, static_cast<int>(result.ptr - buffer));
}

QByteArray startedText(const QDateTime& started)
{
    if (!started.isValid())
        return QByteArray();
    const int offset = started.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return QLocale::c().toString(started, QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() +
           (offset < 0 ? '-' : '+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'))
               .toUtf8();
}

QByteArray slideRows(int slide, const QByteArray& file, const std::vector<PuntoTracciato>& kept,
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

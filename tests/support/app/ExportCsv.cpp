/*
 * Builds the expected CSV headers from shared column lists and reads such files back strictly, as
 * rows of text fields that can then be picked out by slide.
 */
#include "ExportCsv.h"

#include "ToolCsv.h"

#include <QRegularExpression>

namespace exportcsv {

const QByteArray kRecordColumns("slide,file,frame,x,y,limiteSx,limiteDx,distanzaRelativa");
const QByteArray kToolHeader = kRecordColumns + ",time,angle";
const QByteArray kSlideColumns("frames,fps,name,player,shot,comment,hidden,reference");
// Joined from the constants above, so it must stay below them; kColumns in turn counts its commas
// (20, so 21 columns).
const QByteArray kHeader =
    kRecordColumns + ",source,started,time,angle," + kSlideColumns + ",dropped";
const int kColumns = static_cast<int>(kHeader.count(',')) + 1;

bool readRows(const QByteArray& text, const QByteArray& header, int columns,
              QList<QStringList>& rows)
{
    // A closing line break leaves an empty last part, which the loop skips; a header alone passes
    // with no rows. Rows are appended, and those read before a bad line stay in the list.
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 2 || !lines.last().isEmpty()) {
        qWarning("the CSV does not end with a line break");
        return false;
    }
    if (lines.first() != header) {
        qWarning("unexpected header: %s", lines.first().constData());
        return false;
    }
    for (int i = 1; i < lines.size() - 1; ++i) {
        const QStringList fields = toolcsv::csvFields(QString::fromUtf8(lines[i]));
        if (fields.size() != columns) {
            qWarning("row %d has %d fields: %s", i, static_cast<int>(fields.size()),
                     lines[i].constData());
            return false;
        }
        rows << fields;
    }
    return true;
}

QList<QStringList> rowsOfSlide(const QList<QStringList>& rows, int slide)
{
    QList<QStringList> mine;
    for (const QStringList& row : rows)
        if (row.first() == QString::number(slide))
            mine << row;
    return mine;
}

bool isIsoWithOffset(const QString& started)
{
    // Checks the shape only, not the ranges of the digits; a time ending in Z does not match.
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"));
    return pattern.match(started).hasMatch();
}

} // namespace exportcsv

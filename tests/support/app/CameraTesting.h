#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>

// What the camera and menu tests share: the camera module's messages as the
// box recorder reports them ("icon: text"), and a look at the settings file.
// Header only, like the box recorder it goes with.
namespace cameratesting {

inline const QString kDefaultGone =
    QStringLiteral("critical: La camera di default non é collegata");
inline const QString kNoHardware = QStringLiteral(
    "critical: Impossibile configurare nuova camera di default, hardware non esistente.");

// The raw value after "defaultCamera=" in the store's file, "<none>" when the
// file or the key is missing, "<unreadable>" when the file cannot be read.
inline QString storedValue(const QString& file)
{
    QFile f(file);
    if (!f.exists())
        return QStringLiteral("<none>");
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    static const QRegularExpression key(QStringLiteral("^defaultCamera=(.*)$"),
                                        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = key.match(QString::fromUtf8(f.readAll()));
    return match.hasMatch() ? match.captured(1) : QStringLiteral("<none>");
}

} // namespace cameratesting

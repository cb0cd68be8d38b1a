/*
 * Compares camera modes and turns their pixel formats and identities into text for display and for
 * settings keys; the two fourcc functions mirror each other, first character in the lowest byte.
 */
#include "CameraMode.h"

#include <algorithm>
#include <cmath>

bool sameMode(const CameraMode& a, const CameraMode& b)
{
    // The tolerance is relative to the larger rate: 30 and 29.97 count as the same (0.03 against
    // 0.3), 25 and 24 do not (1 against 0.25).
    return a.fourcc == b.fourcc && a.width == b.width && a.height == b.height &&
           std::fabs(a.fps - b.fps) <= 0.01 * std::max(a.fps, b.fps);
}

QString fourccText(quint32 fourcc)
{
    QString text;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((fourcc >> (8 * i)) & 0xffu);
        text += c >= 0x20 && c < 0x7f ? QLatin1Char(c) : QLatin1Char('-');
    }
    return text;
}

quint32 fourccFromText(const QString& text)
{
    if (text.size() != 4)
        return 0;
    quint32 code = 0;
    for (int i = 0; i < 4; ++i) {
        const ushort c = text.at(i).unicode();
        if (c < 0x20 || c >= 0x7f)
            return 0;
        code |= static_cast<quint32>(c) << (8 * i);
    }
    return code;
}

QString cameraModeText(const CameraMode& mode)
{
    // A rate within 0.005 of a whole number is shown without decimals: 30.0003 as 30, but 29.97002
    // as 29.97.
    return QStringLiteral("%1 %2×%3, %4 fps")
        .arg(fourccText(mode.fourcc))
        .arg(mode.width)
        .arg(mode.height)
        .arg(QString::number(std::round(mode.fps * 100.0) / 100.0, 'f',
                             std::fabs(mode.fps - std::round(mode.fps)) < 0.005 ? 0 : 2));
}

QString CameraIdentity::key() const
{
    return busInfo.isEmpty() ? card : card + QLatin1Char('@') + busInfo;
}

QString CameraIdentity::text() const
{
    return busInfo.isEmpty() ? card : QStringLiteral("%1 (%2)").arg(card, busInfo);
}

bool CameraOffer::offers(const CameraMode& mode) const
{
    for (const CameraMode& m : modes)
        if (sameMode(m, mode))
            return true;
    return false;
}

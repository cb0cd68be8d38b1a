#include "FileNames.h"

#include <QFile>

#include <algorithm>

namespace {

// A byte that the locale cannot decode, carried as a lone low surrogate.
constexpr ushort kEscapeBase = 0xDC00;
constexpr ushort kFirstEscape = 0xDC80;
constexpr ushort kLastEscape = 0xDCFF;
// The longest encoded character of the encodings a locale may use.
constexpr int kLongestCharacter = 4;

bool roundTrips(const QByteArray& bytes, QString& text)
{
    text = QFile::decodeName(bytes);
    return QFile::encodeName(text) == bytes;
}

bool isEscape(const QString& name, int i)
{
    const ushort c = name.at(i).unicode();
    return c >= kFirstEscape && c <= kLastEscape && (i == 0 || !name.at(i - 1).isHighSurrogate());
}

} // namespace

QString fileNameFromSystem(const QByteArray& bytes)
{
    QString whole;
    if (roundTrips(bytes, whole))
        return whole;
    // Decoded piece by piece: the longest run of up to a few bytes that comes
    // back as itself is taken as text, a byte that does not is escaped. A run
    // that came back as itself never ends inside a character.
    QString name;
    int at = 0;
    while (at < bytes.size()) {
        int taken = 0;
        for (int n = std::min<qsizetype>(kLongestCharacter, bytes.size() - at); n > 0 && taken == 0;
             --n) {
            QString piece;
            if (roundTrips(bytes.mid(at, n), piece)) {
                name += piece;
                taken = n;
            }
        }
        if (taken == 0) {
            name += QChar(static_cast<ushort>(kEscapeBase + static_cast<uchar>(bytes.at(at))));
            taken = 1;
        }
        at += taken;
    }
    return name;
}

QByteArray fileNameToSystem(const QString& name)
{
    QByteArray bytes;
    int start = 0;
    for (int i = 0; i < name.size(); ++i) {
        if (!isEscape(name, i))
            continue;
        bytes += QFile::encodeName(name.mid(start, i - start));
        bytes += static_cast<char>(name.at(i).unicode() - kEscapeBase);
        start = i + 1;
    }
    bytes += QFile::encodeName(name.mid(start));
    return bytes;
}

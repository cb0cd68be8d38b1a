#include "FilePaths.h"

#include <climits>
#include <cstdlib>
#include <cstring>

QString systemErrorText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

void splitPath(const QByteArray& path, QByteArray& folder, QByteArray& name)
{
    const int slash = path.lastIndexOf('/');
    if (slash < 0) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? QByteArray("/") : path.left(slash);
        name = path.mid(slash + 1);
    }
}

QByteArray realPath(const QByteArray& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.constData(), resolved) != nullptr ? QByteArray(resolved) : QByteArray();
}

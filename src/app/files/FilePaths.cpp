/*
 * Turns paths, held as raw bytes, into canonical ones through the system's own calls. resolvedPath
 * asks realPath first and walks symbolic links by hand only when that fails with ENOENT, using
 * splitPath to separate each link from its folder. An empty result is the failure signal.
 */
#include "FilePaths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

QString systemErrorText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

void splitPath(const QByteArray& path, QByteArray& folder, QByteArray& name)
{
    // Split at the last slash: "/a" gives "/" and "a", while "a/" gives "a" and an empty name.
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

QByteArray resolvedPath(const QByteArray& path)
{
    const QByteArray real = realPath(path);
    if (!real.isEmpty() || errno != ENOENT)
        return real;
    // A name that does not resolve: follow its symbolic links, dangling ones
    // included, to the name that would be created, as the kernel follows
    // them when a file is opened for writing. As many links as it follows.
    constexpr int kMostLinks = 40;
    QByteArray current = path;
    for (int i = 0; i < kMostLinks; ++i) {
        struct stat info = {};
        // lstat looks at the link itself, so the walk stops at a missing name or a non-link; from
        // there only the folder has to exist.
        if (::lstat(current.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            QByteArray folder;
            QByteArray name;
            splitPath(current, folder, name);
            const QByteArray realFolder = realPath(folder);
            if (realFolder.isEmpty() || name.isEmpty() || name == "." || name == "..")
                return QByteArray();
            // The root already ends in a slash, so it is dropped to avoid "//name".
            return (realFolder == "/" ? QByteArray() : realFolder) + '/' + name;
        }
        char link[PATH_MAX];
        const ssize_t length = ::readlink(current.constData(), link, sizeof link);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof link)
            return QByteArray();
        QByteArray target(link, static_cast<int>(length));
        // A relative target counts from the link's own folder: "/out/a" pointing to "b" becomes
        // "/out/b".
        if (!target.startsWith('/')) {
            QByteArray folder;
            QByteArray name;
            splitPath(current, folder, name);
            target = folder + '/' + target;
        }
        current = target;
    }
    errno = ELOOP;
    return QByteArray();
}

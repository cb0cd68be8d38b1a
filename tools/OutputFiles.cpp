/*
 * Tells which file a path or standard output stands for, and what an output would overwrite. Files
 * that exist are compared by device and inode, which hard links and symbolic links share; a
 * missing one is compared by its resolved folder plus its name. Nothing here creates or changes a
 * file.
 */
#include "OutputFiles.h"

#include "FilePaths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileIdentity fileIdentity(const QByteArray& path)
{
    FileIdentity identity;
    struct stat info = {};
    if (::stat(path.constData(), &info) == 0) {
        identity.exists = true;
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
        return identity;
    }
    QByteArray folder;
    QByteArray name;
    splitPath(path, folder, name);
    const QByteArray realFolder = realPath(folder);
    // The root folder is dropped before the slash is added, so "out.csv" in "/" gives "/out.csv"
    // and not "//out.csv".
    if (!realFolder.isEmpty() && !name.isEmpty())
        identity.canonicalPath = (realFolder == "/" ? QByteArray() : realFolder) + '/' + name;
    return identity;
}

FileIdentity standardOutputIdentity()
{
    FileIdentity identity;
    struct stat info = {};
    if (::fstat(STDOUT_FILENO, &info) == 0 && S_ISREG(info.st_mode)) {
        identity.exists = true;
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
    }
    return identity;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b)
{
    if (a.exists && b.exists)
        return a.device == b.device && a.inode == b.inode;
    if (a.exists || b.exists)
        return false;
    // Two empty paths mean two unresolved places, not one file.
    return !a.canonicalPath.isEmpty() && a.canonicalPath == b.canonicalPath;
}

Existing existingOutput(const QByteArray& path, const QByteArray& signature)
{
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        return errno == ENOENT ? Existing::Nothing : Existing::Unwritable;
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))
        return Existing::Stream;
    // Other kinds return before the open below, which on a pipe would wait for a writer.
    if (!S_ISREG(info.st_mode))
        return Existing::Unwritable;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Existing::Foreign;
    QByteArray head(signature.size(), '\0');
    int got = 0;
    while (got < head.size()) {
        const ssize_t n =
            ::read(fd, head.data() + got, static_cast<std::size_t>(head.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        // A file shorter than the signature ends here with got too small, and so counts as
        // Foreign.
        if (n <= 0)
            break;
        got += static_cast<int>(n);
    }
    ::close(fd);
    return got == head.size() && head == signature ? Existing::Replaceable : Existing::Foreign;
}

#include "OutputFiles.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString systemError(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// The folder part and the name part of a path ("." for a bare name).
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

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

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
    return !a.canonicalPath.isEmpty() && a.canonicalPath == b.canonicalPath;
}

Existing existingOutput(const QByteArray& path, const QByteArray& signature)
{
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        return errno == ENOENT ? Existing::Nothing : Existing::Unwritable;
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))
        return Existing::Stream;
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
        if (n <= 0)
            break;
        got += static_cast<int>(n);
    }
    ::close(fd);
    return got == head.size() && head == signature ? Existing::Replaceable : Existing::Foreign;
}

OutputFile::OutputFile(QByteArray path) : path_(std::move(path)) {}

OutputFile::~OutputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporary_.isEmpty())
        ::unlink(temporary_.constData());
}

bool OutputFile::fail(const QString& what)
{
    error_ = what;
    return false;
}

bool OutputFile::open()
{
    struct stat info = {};
    const bool exists = ::stat(path_.constData(), &info) == 0;
    if (exists && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))) {
        inPlace_ = true;
        fd_ = ::open(path_.constData(), O_WRONLY | O_CLOEXEC);
        return fd_ >= 0 || fail(systemError(errno));
    }
    if (exists && S_ISDIR(info.st_mode))
        return fail(systemError(EISDIR));
    if (exists && !S_ISREG(info.st_mode))
        return fail(QStringLiteral("not a regular file"));
    // A file that may not be written is not replaced either.
    if (exists && ::access(path_.constData(), W_OK) != 0)
        return fail(systemError(errno));

    // Through a symbolic link the file it names is replaced, not the link.
    target_ = exists ? realPath(path_) : path_;
    if (target_.isEmpty())
        return fail(systemError(errno));
    QByteArray folder;
    QByteArray name;
    splitPath(target_, folder, name);
    QByteArray pattern = folder + "/." + name + ".XXXXXX";
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0)
        return fail(systemError(errno));
    temporary_ = pattern;
    if (::fchmod(fd_, exists ? (info.st_mode & 07777) : newFileMode()) != 0)
        return fail(systemError(errno));
    return true;
}

bool OutputFile::write(const QByteArray& bytes)
{
    if (fd_ < 0)
        return false;
    const char* data = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(systemError(n < 0 ? errno : EIO));
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool OutputFile::commit()
{
    if (fd_ < 0)
        return error_.isEmpty() ? fail(QStringLiteral("not open")) : false;
    if (!error_.isEmpty())
        return false;
    const bool synced = inPlace_ || ::fsync(fd_) == 0;
    const int syncError = errno;
    const bool closed = ::close(fd_) == 0;
    const int closeError = errno;
    fd_ = -1;
    if (!synced)
        return fail(systemError(syncError));
    if (!closed)
        return fail(systemError(closeError));
    if (inPlace_)
        return true;
    if (::rename(temporary_.constData(), target_.constData()) != 0)
        return fail(systemError(errno));
    temporary_.clear();
    return true;
}

#include "OutputFile.h"

#include "FilePaths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Syncs a folder, so that a file renamed into it stays there after a power
// cut. Failing to is not an error: not every file system allows it.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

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
        return fd_ >= 0 || fail(systemErrorText(errno));
    }
    if (exists && S_ISDIR(info.st_mode))
        return fail(systemErrorText(EISDIR));
    if (exists && !S_ISREG(info.st_mode))
        return fail(QStringLiteral("not a regular file"));
    // A file that may not be written is not replaced either.
    if (exists && ::access(path_.constData(), W_OK) != 0)
        return fail(systemErrorText(errno));

    // Through a symbolic link the file it names is replaced, not the link.
    target_ = exists ? realPath(path_) : path_;
    if (target_.isEmpty())
        return fail(systemErrorText(errno));
    QByteArray folder;
    QByteArray name;
    splitPath(target_, folder, name);
    QByteArray pattern = folder + "/." + name + ".XXXXXX";
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0)
        return fail(systemErrorText(errno));
    temporary_ = pattern;
    if (::fchmod(fd_, exists ? (info.st_mode & 07777) : newFileMode()) != 0)
        return fail(systemErrorText(errno));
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
            return fail(systemErrorText(n < 0 ? errno : EIO));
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
    // On disk before the rename, so that the name never points at data that
    // is still only in memory.
    const bool synced = inPlace_ || ::fsync(fd_) == 0;
    const int syncError = errno;
    const bool closed = ::close(fd_) == 0;
    const int closeError = errno;
    fd_ = -1;
    if (!synced)
        return fail(systemErrorText(syncError));
    if (!closed)
        return fail(systemErrorText(closeError));
    if (inPlace_)
        return true;
    if (::rename(temporary_.constData(), target_.constData()) != 0)
        return fail(systemErrorText(errno));
    temporary_.clear();
    QByteArray folder;
    QByteArray name;
    splitPath(target_, folder, name);
    syncFolder(folder);
    return true;
}

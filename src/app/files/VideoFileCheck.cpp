/*
 * Sorts a path into a VideoProblem before a decoder is tried: stat settles missing names and
 * folders, a trial open settles whether the file can be read, and the size from that same stat
 * settles emptiness.
 */
#include "VideoFileCheck.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

VideoFileCheck unreadable(int error)
{
    return {VideoProblem::Unreadable, error};
}

} // namespace

VideoFileCheck checkVideoFile(const QByteArray& path)
{
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? VideoFileCheck{VideoProblem::Missing, 0}
                                                   : unreadable(errno);
    if (S_ISDIR(info.st_mode))
        return {VideoProblem::Directory, 0};
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return unreadable(errno);
    ::close(fd);
    // Pipes and devices can report size 0 as well, so only a regular file counts as empty.
    if (S_ISREG(info.st_mode) && info.st_size == 0)
        return {VideoProblem::Empty, 0};
    return {};
}

#include "OutputFile.h"

#include "FilePaths.h"

#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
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

// The temporary files that exist now, for a signal handler to remove: the
// handler may only read memory that no allocation moves, so the names are
// copied into fixed slots. A slot is free, claimed while its name is copied,
// or holding a whole name, which alone the handler removes.
constexpr int kTemporarySlots = 16;
enum SlotState { kFree = 0, kClaimed = 1, kHeld = 2 };
char temporaryNames[kTemporarySlots][PATH_MAX];
std::atomic<int> temporaryState[kTemporarySlots];

int registerTemporary(const QByteArray& name)
{
    if (name.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < kTemporarySlots; ++i) {
        int expected = kFree;
        if (temporaryState[i].compare_exchange_strong(expected, kClaimed)) {
            std::memcpy(temporaryNames[i], name.constData(),
                        static_cast<std::size_t>(name.size()) + 1);
            temporaryState[i].store(kHeld);
            return i;
        }
    }
    return -1;
}

void unregisterTemporary(int slot)
{
    if (slot >= 0)
        temporaryState[slot].store(kFree);
}

extern "C" void removeTemporariesAndEnd(int signal)
{
    for (int i = 0; i < kTemporarySlots; ++i)
        if (temporaryState[i].load() == kHeld)
            ::unlink(temporaryNames[i]);
    // The process then ends as the signal ends it, with its usual status.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

OutputFile::OutputFile(QByteArray path) : path_(std::move(path)) {}

OutputFile::~OutputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporary_.isEmpty())
        ::unlink(temporary_.constData());
    unregisterTemporary(slot_);
}

void OutputFile::removeTemporariesOnSignals(std::initializer_list<int> signalNumbers)
{
    for (const int signal : signalNumbers) {
        struct sigaction action = {};
        action.sa_handler = removeTemporariesAndEnd;
        sigemptyset(&action.sa_mask);
        // Every signal of the set waits while one of them is handled.
        for (const int other : signalNumbers)
            sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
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

    // Through a symbolic link the file it names is written, not the link,
    // also when that file does not exist yet.
    target_ = resolvedPath(path_);
    if (target_.isEmpty())
        return fail(systemErrorText(errno));
    QByteArray folder;
    QByteArray name;
    splitPath(target_, folder, name);
    // The name is registered for the signal handler before the file is made,
    // so that a signal in between never leaves a file behind (the handler's
    // removal of a name not made yet fails harmlessly). A signal may come on
    // any thread, so blocking it here would not be enough.
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        QByteArray candidate = folder + "/." + name + ".";
        for (int i = 0; i < 10; ++i)
            candidate += kLetters[QRandomGenerator::global()->bounded(
                static_cast<int>(sizeof kLetters) - 1)];
        slot_ = registerTemporary(candidate);
        fd_ = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const int openError = errno;
        if (fd_ >= 0) {
            temporary_ = candidate;
            break;
        }
        unregisterTemporary(slot_);
        slot_ = -1;
        if (openError != EEXIST)
            return fail(systemErrorText(openError));
    }
    if (fd_ < 0)
        return fail(systemErrorText(EEXIST));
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
    unregisterTemporary(slot_);
    slot_ = -1;
    QByteArray folder;
    QByteArray name;
    splitPath(target_, folder, name);
    syncFolder(folder);
    return true;
}

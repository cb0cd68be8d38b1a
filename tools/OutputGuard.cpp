#include "OutputGuard.h"

#include "AnalyzeOptions.h"
#include "FilePaths.h"
#include "SlideCsv.h"
#include "ToolMessages.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// What the files the tool writes start with: the CSV's header line, the PNG
// signature.
const QByteArray kCsvSignature = slidecsv::header() + '\n';
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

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
    // A dangling symbolic link is the file it names, which writing creates.
    identity.canonicalPath = resolvedPath(path);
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

QByteArray outputsProblem(const AnalyzeOptions& options)
{
    // An output never replaces a video nor the other output, however either
    // is spelled: names are compared as the file system resolves them.
    struct Output
    {
        const char* option;
        QString path;
        FileIdentity identity;
        QByteArray signature;
        const char* kind;
    };
    const QString& csvPath = options.csvPath;
    const QString& plotPath = options.plotPath;
    const bool csvToStandardOutput = options.csvToStandardOutput();
    std::vector<Output> outputs;
    if (!csvPath.isEmpty())
        outputs.push_back(
            {"--csv", csvPath,
             csvToStandardOutput ? standardOutputIdentity() : fileIdentity(shown(csvPath)),
             kCsvSignature, "a CSV file written by sorvane-analyze"});
    if (!plotPath.isEmpty())
        outputs.push_back(
            {"--plot", plotPath, fileIdentity(shown(plotPath)), kPngSignature, "a PNG image"});
    if (outputs.size() == 2 &&
        (csvPath == plotPath || sameFile(outputs[0].identity, outputs[1].identity)))
        return QByteArrayLiteral("--csv and --plot name the same file");
    for (const Output& output : outputs) {
        for (const QString& video : options.videos) {
            if (!sameFile(output.identity, fileIdentity(shown(video))))
                continue;
            const bool toStandardOutput = csvToStandardOutput && output.path == csvPath;
            const QByteArray destination =
                toStandardOutput ? QByteArray("- (standard output)") : shown(output.path);
            return QByteArray(output.option) + ' ' + destination + " is the video " + shown(video) +
                   ": an output never replaces a video";
        }
    }
    // Nor a file that the tool could not have written, unless told to.
    for (const Output& output : outputs) {
        if (csvToStandardOutput && output.path == csvPath)
            continue;
        if (!options.force &&
            existingOutput(shown(output.path), output.signature) == Existing::Foreign)
            return QByteArray(output.option) + ' ' + shown(output.path) +
                   ": the file exists and is not " + output.kind + "; --force replaces it";
    }
    return QByteArray();
}

#include "OutputGuard.h"

#include "AnalyzeOptions.h"
#include "FilePaths.h"
#include "SlideCsv.h"
#include "SlideSummary.h"
#include "ToolMessages.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// What the files the tool writes start with: the CSV's header line (also the
// one it wrote before the records had their time and angle), the PNG
// signature, the summary's header line (also the one before its figures of
// the slowing and the uncertainties).
const QByteArray kCsvSignature = slidecsv::header() + '\n';
const QByteArray kPreviousCsvSignature = slidecsv::recordColumns() + '\n';
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
const QByteArray kSummarySignature = slidesummary::toolHeader() + '\n';
const QByteArray kPreviousSummarySignature = slidesummary::header() + '\n';

} // namespace

// stat follows symbolic links, so a link and its target get the same device and inode. When it
// fails, exists stays false and only canonicalPath can identify the file.
FileIdentity fileIdentity(const QByteArray& path)
{
    FileIdentity identity;
    struct stat info = {};
    if (::stat(path.constData(), &info) == 0) {
        identity.exists = true;
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
        identity.characterDevice = S_ISCHR(info.st_mode);
        return identity;
    }
    // A dangling symbolic link is the file it names, which writing creates.
    identity.canonicalPath = resolvedPath(path);
    return identity;
}

// A terminal or a pipe leaves the identity blank, and sameFile() then matches it with nothing.
// Output redirected to a regular file gets that file's identity, so it can be found equal to a
// named path.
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
    // A file that exists cannot be one that does not.
    if (a.exists || b.exists)
        return false;
    return !a.canonicalPath.isEmpty() && a.canonicalPath == b.canonicalPath;
}

// Sorts by file type first and reads only regular files, since opening a pipe for reading would
// wait for a writer. A file that exists but cannot be opened is Foreign, because its start cannot
// be checked.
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
    // read may return fewer bytes than asked for, so it is repeated until the signature's length
    // is reached. An empty or shorter file stops the loop early and is Foreign.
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
    // An output never replaces a video nor another output, however either
    // is spelled: names are compared as the file system resolves them.
    struct Output
    {
        const char* option;
        QString path;
        bool toStandardOutput;
        FileIdentity identity;
        std::vector<QByteArray> signatures;
        const char* kind;
    };
    std::vector<Output> outputs;
    const auto add = [&outputs](const char* option, const QString& path, bool toStandardOutput,
                                std::vector<QByteArray> signatures, const char* kind) {
        if (path.isEmpty())
            return;
        outputs.push_back({option, path, toStandardOutput,
                           toStandardOutput ? standardOutputIdentity() : fileIdentity(shown(path)),
                           std::move(signatures), kind});
    };
    add("--csv", options.csvPath, options.csvToStandardOutput(),
        {kCsvSignature, kPreviousCsvSignature}, "a CSV file written by sorvane-analyze");
    add("--plot", options.plotPath, false, {kPngSignature}, "a PNG image");
    add("--summary", options.summaryPath, options.summaryToStandardOutput(), {kSummarySignature, kPreviousSummarySignature},
        "a summary written by sorvane-analyze");
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            const Output& a = outputs[i];
            const Output& b = outputs[j];
            // A write to /dev/null destroys nothing, whoever else writes it.
            if (a.identity.characterDevice && b.identity.characterDevice)
                continue;
            if ((!a.toStandardOutput && !b.toStandardOutput && a.path == b.path) ||
                sameFile(a.identity, b.identity))
                return QByteArray(a.option) + " and " + b.option + " name the same file";
        }
    }
    // Nor one of the inputs: the videos and the settings file.
    for (const Output& output : outputs) {
        if (output.identity.characterDevice)
            continue;
        const QByteArray destination =
            output.toStandardOutput ? QByteArray("- (standard output)") : shown(output.path);
        for (const QString& video : options.videos) {
            if (!sameFile(output.identity, fileIdentity(shown(video))))
                continue;
            return QByteArray(output.option) + ' ' + destination + " is the video " + shown(video) +
                   ": an output never replaces a video";
        }
        if (options.settingsFile &&
            sameFile(output.identity, fileIdentity(shown(*options.settingsFile))))
            return QByteArray(output.option) + ' ' + destination + " is the settings file " +
                   shown(*options.settingsFile) + ": an output never replaces an input";
    }
    // Nor a file that the tool could not have written, unless told to.
    for (const Output& output : outputs) {
        if (output.toStandardOutput || options.force)
            continue;
        bool foreign = true;
        for (const QByteArray& signature : output.signatures)
            foreign = foreign && existingOutput(shown(output.path), signature) == Existing::Foreign;
        if (foreign)
            return QByteArray(output.option) + ' ' + shown(output.path) +
                   ": the file exists and is not " + output.kind + "; --force replaces it";
    }
    return QByteArray();
}

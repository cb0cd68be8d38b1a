#include "SessionLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace {

// Syncs a folder, so that a file renamed into it stays there after a power
// cut. Failing to is not an error: not every file system allows it.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

SessionLog::SessionLog(QString folder, const QDateTime& start, QByteArray header)
    : folder_(std::move(folder)),
      baseName_(QLocale::c().toString(start, QStringLiteral("yyyy-MM-dd_HH-mm-ss"))),
      content_(std::move(header))
{}

bool SessionLog::append(const QByteArray& rows, QString* error)
{
    content_ += rows;
    return write(error);
}

bool SessionLog::write(QString* error)
{
    // A folder that cannot be made shows as the file's own failure below.
    const QDir dir(folder_);
    (void)dir.mkpath(QStringLiteral("."));
    if (filePath_.isEmpty()) {
        // A session started in the same second as another one gets its own
        // file all the same.
        QString name = baseName_ + QStringLiteral(".csv");
        for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
            name = baseName_ + QStringLiteral("_%1.csv").arg(n);
        filePath_ = dir.filePath(name);
    }

    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (file.write(content_) != content_.size() || !file.flush()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // On disk before the rename, so that the name never points at data that
    // is still only in memory.
    if (::fsync(file.handle()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    syncFolder(folder_);
    return true;
}

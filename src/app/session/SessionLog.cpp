#include "SessionLog.h"

#include "OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <utility>

namespace {

// How many names a session tries (<start>.csv, then _2 to _N) before it
// gives up: far more than sessions ever start in one second.
constexpr int kMaxNames = 1000;

} // namespace

SessionLog::SessionLog(QString folder, const QDateTime& start, QByteArray header)
    : folder_(std::move(folder)),
      baseName_(QLocale::c().toString(start, QStringLiteral("yyyy-MM-dd_HH-mm-ss"))),
      header_(std::move(header))
{}

QString SessionLog::sessionFolder(QString* error)
{
    if (filePath_.isEmpty() && !reserve(error))
        return QString();
    return QDir(folder_).filePath(QFileInfo(filePath_).completeBaseName());
}

bool SessionLog::append(const QByteArray& rows, QString* error)
{
    slides_.push_back(rows);
    return write(error);
}

bool SessionLog::replace(const std::vector<std::pair<int, QByteArray>>& rows, QString* error)
{
    for (const auto& [index, text] : rows)
        if (index >= 0 && index < slides())
            slides_[static_cast<std::size_t>(index)] = text;
    return write(error);
}

bool SessionLog::reserve(QString* error)
{
    // A folder that cannot be made shows as the file's own failure below.
    const QDir dir(folder_);
    (void)dir.mkpath(QStringLiteral("."));
    for (int n = 1; n <= kMaxNames; ++n) {
        const QString base = n == 1 ? baseName_ : baseName_ + QStringLiteral("_%1").arg(n);
        const QString path = dir.filePath(base + QStringLiteral(".csv"));
        // Created here or taken: an existing file is another session's.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path))
                continue;
            *error = file.errorString();
            return false;
        }
        // A recordings folder without its file still belongs to someone.
        if (QFileInfo::exists(dir.filePath(base))) {
            file.close();
            file.remove();
            continue;
        }
        // Whole from the start: the header, until the first slide's write.
        const bool written = file.write(header_) == header_.size() && file.flush();
        file.close();
        if (!written) {
            *error = file.errorString();
            file.remove();
            return false;
        }
        filePath_ = path;
        return true;
    }
    *error = QStringLiteral("no free name for a session started at %1").arg(baseName_);
    return false;
}

bool SessionLog::write(QString* error)
{
    if (filePath_.isEmpty() && !reserve(error))
        return false;
    QByteArray content = header_;
    for (const QByteArray& rows : slides_)
        content += rows;
    OutputFile file(QFile::encodeName(filePath_));
    if (!file.open() || !file.write(content) || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

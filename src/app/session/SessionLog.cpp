#include "SessionLog.h"

#include "OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <utility>

SessionLog::SessionLog(QString folder, const QDateTime& start, QByteArray header)
    : folder_(std::move(folder)),
      baseName_(QLocale::c().toString(start, QStringLiteral("yyyy-MM-dd_HH-mm-ss"))),
      content_(std::move(header))
{}

QString SessionLog::sessionFolder() const
{
    const QString name = filePath_.isEmpty() ? baseName_ : QFileInfo(filePath_).completeBaseName();
    return QDir(folder_).filePath(name);
}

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

    OutputFile file(QFile::encodeName(filePath_));
    if (!file.open() || !file.write(content_) || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

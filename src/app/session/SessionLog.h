#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The session file: every finished slide of this run of the program, kept on
// disk as soon as it ends. The file is named after the session's start and
// lies in `folder`; it is created with the first slide. Each addition writes
// the whole file anew beside it, syncs it and renames it into place, so that
// a crash at any moment leaves either the old file or the new one, never a
// partial row.
class SessionLog
{
public:
    SessionLog(QString folder, const QDateTime& start, QByteArray header);

    // The folder of the session files.
    QString folder() const { return folder_; }
    // The session file; empty until the first slide has been written.
    QString filePath() const { return filePath_; }
    // The folder of this session's own files (the camera slides'
    // recordings): beside the session file, named as it is without ".csv".
    QString sessionFolder() const;

    // Adds rows (each ended by a line break) and writes the file. The rows
    // are kept even when the write fails, so that the next write that works
    // holds them too. False, with error saying why, when the file could not
    // be written.
    bool append(const QByteArray& rows, QString* error);

private:
    bool write(QString* error);

    QString folder_;
    QString baseName_;
    QString filePath_;
    QByteArray content_;
};

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <utility>
#include <vector>

// The session file: every finished slide of this run of the program, kept on
// disk as soon as it ends. The file is named after the session's start and
// lies in `folder`. Its name is reserved when it is first needed (its first
// slide, or a recording of the session's own): the file is created only if
// no file of that name exists, and a name whose recordings folder is there
// already is passed over too, so that two sessions started in the same
// second (two windows, two users of one folder) never share a file or a
// folder. Each addition then writes the whole file anew beside it, syncs it
// and renames it into place, so that a crash at any moment leaves either the
// old file or the new one, never a partial row. A slide's rows can be
// written again (what the user said of it changed): the file is then written
// whole in the same way, with the other slides' rows as they were.
class SessionLog
{
public:
    SessionLog(QString folder, const QDateTime& start, QByteArray header);

    // The folder of the session files.
    QString folder() const { return folder_; }
    // The session file; empty until its name has been reserved.
    QString filePath() const { return filePath_; }
    // The folder of this session's own files (the camera slides'
    // recordings): beside the session file, named as it is without ".csv".
    // Reserves the session's name first; empty, with error saying why, when
    // it cannot be reserved. The folder itself is made by its first user.
    QString sessionFolder(QString* error);

    // Adds rows (each ended by a line break) and writes the file. The rows
    // are kept even when the write fails, so that the next write that works
    // holds them too. False, with error saying why, when the file could not
    // be written.
    bool append(const QByteArray& rows, QString* error);
    // Puts each pair's rows in place of those of the slide added index-th
    // (from 0; other indexes are passed over) and writes the file once.
    // False, with error, when the file could not be written (the new rows
    // are kept for the next write).
    bool replace(const std::vector<std::pair<int, QByteArray>>& rows, QString* error);
    // The slides added.
    int slides() const { return static_cast<int>(slides_.size()); }

private:
    // Picks the session's name: the first of <start>.csv, <start>_2.csv, ...
    // that this call creates (with the header in it) and whose folder is not
    // there. False, with error, when none can be created.
    bool reserve(QString* error);
    bool write(QString* error);

    QString folder_;
    QString baseName_;
    QString filePath_;
    QByteArray header_;
    // Each slide's rows, in the order added.
    std::vector<QByteArray> slides_;
};

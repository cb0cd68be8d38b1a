#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>

// A file written whole or not at all: to a temporary file beside it, synced,
// renamed into place only when complete, and its folder synced, so that a
// crash at any moment leaves either the old file or the new one. A symbolic
// link keeps pointing at the file it names, and a replaced file keeps its
// mode. A stream (a character device or a named pipe, such as /dev/null) is
// written in place. The name is the system's bytes.
class OutputFile
{
public:
    explicit OutputFile(QByteArray path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool open();
    bool write(const QByteArray& bytes);
    // Completes the file; false when any step failed, the old file then being
    // left as it was.
    bool commit();
    QString errorString() const { return error_; }

    // Makes the signals given (SIGINT, SIGTERM, SIGHUP, ...) remove the
    // temporary files of the outputs not committed yet before the process
    // ends as the signal would end it: the files in place stay as they were.
    static void removeTemporariesOnSignals(std::initializer_list<int> signalNumbers);

private:
    bool fail(const QString& what);

    QByteArray path_;
    QByteArray target_;
    QByteArray temporary_;
    int fd_ = -1;
    // The temporary file's slot among those a signal removes; -1 for none.
    int slot_ = -1;
    bool inPlace_ = false;
    QString error_;
};

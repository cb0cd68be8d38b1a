#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// What the tool needs to write its outputs without destroying anything: which
// names are one file, what an existing file holds, and writing a file whole or
// not at all. Names are the system's bytes (see FileNames).

// A file as the file system knows it.
struct FileIdentity
{
    // The device and inode of an existing file (after symbolic links).
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    // For a file that does not exist: its folder's canonical path and its
    // name; empty when the folder does not exist either.
    QByteArray canonicalPath;
};

FileIdentity fileIdentity(const QByteArray& path);
// The file that standard output writes to, when it is a regular file.
FileIdentity standardOutputIdentity();
// Whether two identities are one file: the same device and inode, or, for
// files that do not exist yet, the same canonical path.
bool sameFile(const FileIdentity& a, const FileIdentity& b);

// What is at an output's place before anything is written.
enum class Existing {
    Nothing,     // no file: it will be created
    Stream,      // a character device or a pipe, such as /dev/null: written in place
    Replaceable, // a regular file that starts with `signature`
    Foreign,     // any other regular file, which only --force replaces
    Unwritable,  // a folder or another kind of file
};
Existing existingOutput(const QByteArray& path, const QByteArray& signature);

// An output file written to a temporary file beside it and renamed into place
// only when complete, so that it is never left half written. A symbolic link
// keeps pointing at the file it names; a stream is written directly.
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

private:
    bool fail(const QString& what);

    QByteArray path_;
    QByteArray target_;
    QByteArray temporary_;
    int fd_ = -1;
    bool inPlace_ = false;
    QString error_;
};

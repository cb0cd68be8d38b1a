#pragma once

#include <QByteArray>

#include <sys/types.h>

// What the tool needs to write its outputs without destroying anything: which
// names are one file and what an existing file holds. Names are the system's
// bytes (see FileNames).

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

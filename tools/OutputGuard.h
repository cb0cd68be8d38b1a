#pragma once

#include <QByteArray>

#include <sys/types.h>

struct AnalyzeOptions;

// What the tool checks before it writes an output: which names are one file
// and what an existing file holds, so that an output never replaces a video,
// the other output or a file the tool could not have written. Names are the
// system's bytes (see FileNames).

// A file as the file system knows it.
struct FileIdentity
{
    // The device and inode of an existing file (after symbolic links).
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    // A character device (such as /dev/null): written in place, and never
    // destroyed by a write, so several outputs may name it.
    bool characterDevice = false;
    // For a file that does not exist: its folder's canonical path and its
    // name, after any symbolic links that lead to it (resolvedPath); empty
    // when the folder does not exist either.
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

// Why the outputs that the options name may not be written: one is an input
// (a video or the settings file) or two are one file (a character device
// such as /dev/null excepted), or, without --force, one would replace a file
// the tool could not have written. The usage error's message; empty when
// they may be written.
QByteArray outputsProblem(const AnalyzeOptions& options);

#pragma once

#include <QByteArray>
#include <QString>

// Paths as the system's bytes, and the system's words for its errors.

// The text of an errno value, as strerror gives it.
QString systemErrorText(int number);

// The folder part and the name part of a path ("." for a bare name).
void splitPath(const QByteArray& path, QByteArray& folder, QByteArray& name);

// The canonical path of an existing file, after symbolic links; empty (errno
// set) when it cannot be resolved.
QByteArray realPath(const QByteArray& path);

// The canonical path that a file written at path ends up at: realPath for an
// existing file; for a name that does not exist, its symbolic links followed
// (a dangling one to the file it names) and its folder made canonical. Empty
// when the folder does not exist or the links loop.
QByteArray resolvedPath(const QByteArray& path);

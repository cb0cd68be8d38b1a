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

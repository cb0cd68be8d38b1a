#pragma once

#include <QByteArray>
#include <QString>

// File names as the system gives them: bytes. QFile::decodeName turns them
// into text and QFile::encodeName back, but a name that is not valid in the
// locale's encoding (a Latin-1 "caf\xe9.mp4" under a UTF-8 locale) would come
// back as other bytes, naming another file. Such bytes are carried in the text
// as the code points U+DC80 to U+DCFF, lone low surrogates that no decoded
// name holds, and turn back into the same bytes.

// The name as text; fileNameToSystem gives back exactly these bytes.
QString fileNameFromSystem(const QByteArray& bytes);

// The bytes of a name made by fileNameFromSystem, or QFile::encodeName of any
// other text.
QByteArray fileNameToSystem(const QString& name);

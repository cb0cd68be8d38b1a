/*
 * Prints messages as raw bytes; the text overloads convert to the locale and call the byte ones.
 */
#include "ToolMessages.h"

#include "FileNames.h"

const char* const kName = "sorvane-analyze";

void printTo(FILE* stream, const QByteArray& text)
{
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream);
    // Flushed at once, so that a progress line without a line end also appears.
    std::fflush(stream);
}

void printTo(FILE* stream, const QString& text)
{
    printTo(stream, text.toLocal8Bit());
}

QByteArray shown(const QString& name)
{
    return fileNameToSystem(name);
}

// Returning the status lets a caller print and leave in one statement.
int usageError(const QByteArray& message)
{
    printTo(stderr, QByteArray(kName) + ": " + message + "\nTry '" + kName +
                        " --help' for more information.\n");
    return kExitUsage;
}

int usageError(const QString& message)
{
    return usageError(message.toLocal8Bit());
}

#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

// sorvane-analyze's name, exit statuses and the printing of its messages.
// Messages are built as bytes, so that file names are printed as the system
// gave them, whatever their encoding.

extern const char* const kName;

constexpr int kExitOk = 0;
constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;

void printTo(FILE* stream, const QByteArray& text);
void printTo(FILE* stream, const QString& text);

// A file name as the system gave it.
QByteArray shown(const QString& name);

// Prints "sorvane-analyze: <message>" and the pointer to --help on standard
// error; returns kExitUsage.
int usageError(const QByteArray& message);
int usageError(const QString& message);

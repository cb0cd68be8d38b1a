#pragma once

#include <QString>
#include <QStringList>

// The session files used lately, newest first, kept in the settings store:
// the window's own session files as they are written and the files opened
// with "Apri dati…".

constexpr int kMaxRecentSessions = 10;

// The list as stored, at most kMaxRecentSessions absolute paths.
QStringList recentSessions();
// Puts path (made absolute) first, taking it out of its former place, and
// keeps the newest kMaxRecentSessions.
void addRecentSession(const QString& path);
// Takes path out of the list (a file that is no more).
void removeRecentSession(const QString& path);

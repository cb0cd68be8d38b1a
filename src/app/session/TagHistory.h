#pragma once

#include <QString>
#include <QStringList>

// The players and shots the user has named, kept in the settings store
// across sessions, so that the table offers them again: the players, and for
// each player the shots given to their slides, newest first.
namespace taghistory {

constexpr int kMaxKept = 30;

QStringList players();
QStringList shotsOf(const QString& player);
// Puts player (and the shot, for that player) first in their lists; empty
// texts are passed over.
void remember(const QString& player, const QString& shot);

} // namespace taghistory

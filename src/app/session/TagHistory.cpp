/*
 * Keeps the lists of players and shots in the settings store, which each call opens and reads
 * again, so nothing is cached here. The shots are one map from player to list, and a change to one
 * list writes the whole map back.
 */
#include "TagHistory.h"

#include "SettingsStore.h"

#include <QSettings>
#include <QVariantMap>

namespace taghistory {

namespace {

const QString kPlayersKey = QStringLiteral("tags/players");
const QString kShotsKey = QStringLiteral("tags/shots");

QStringList putFirst(QStringList list, const QString& text)
{
    // Removing the text first keeps it in the list once: B put into A, B, C gives B, A, C.
    list.removeAll(text);
    list.prepend(text);
    return list.mid(0, kMaxKept);
}

} // namespace

QStringList players()
{
    return openSettingsStore()->value(kPlayersKey).toStringList();
}

QStringList shotsOf(const QString& player)
{
    return openSettingsStore()->value(kShotsKey).toMap().value(player).toStringList();
}

void remember(const QString& player, const QString& shot)
{
    if (player.isEmpty() && shot.isEmpty())
        return;
    const auto settings = openSettingsStore();
    if (!player.isEmpty())
        settings->setValue(kPlayersKey,
                           putFirst(settings->value(kPlayersKey).toStringList(), player));
    if (!shot.isEmpty()) {
        QVariantMap shots = settings->value(kShotsKey).toMap();
        // A shot given without a player is kept under the empty name.
        shots.insert(player, putFirst(shots.value(player).toStringList(), shot));
        settings->setValue(kShotsKey, shots);
    }
}

} // namespace taghistory

/*
 * Keeps the session list as one value in the settings store. Each change reads the cleaned list
 * through recentSessions(), edits it and writes it back whole.
 */
#include "RecentSessions.h"

#include "SettingsStore.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString kRecentSessionsKey = QStringLiteral("recentSessions");

void store(const QStringList& paths)
{
    const auto settings = openSettingsStore();
    settings->setValue(kRecentSessionsKey, paths);
}

} // namespace

QStringList recentSessions()
{
    const auto settings = openSettingsStore();
    QStringList paths = settings->value(kRecentSessionsKey).toStringList();
    paths.removeAll(QString());
    paths.removeDuplicates();
    return paths.mid(0, kMaxRecentSessions);
}

void addRecentSession(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList paths = recentSessions();
    // Opening C again turns A, B, C into C, A, B.
    paths.removeAll(absolute);
    paths.prepend(absolute);
    store(paths.mid(0, kMaxRecentSessions));
}

void removeRecentSession(const QString& path)
{
    // path must equal a stored absolute path exactly; without a match nothing is written.
    QStringList paths = recentSessions();
    if (paths.removeAll(path) > 0)
        store(paths);
}

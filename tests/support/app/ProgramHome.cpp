/*
 * Builds the environment for a run of the program as a child process, with its home, data and
 * settings paths moved into one folder.
 */
#include "ProgramHome.h"

#include "SettingsStore.h"

#include <QDir>

ProgramHome programHome(const QString& folder)
{
    ProgramHome home;
    if (!QDir().mkpath(folder))
        return home;
    home.environment = QProcessEnvironment::systemEnvironment();
    home.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    home.environment.insert(QStringLiteral("HOME"), folder);
    home.environment.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
    home.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    // Must follow XDG_DATA_HOME above, or a test looks for sessions in the wrong place.
    home.sessions = folder + QStringLiteral("/data/") +
                    QString::fromLatin1(kSettingsOrganization) + QStringLiteral("/Sorvane/sessions");
    return home;
}

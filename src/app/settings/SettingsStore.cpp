/*
 * Hands each caller its own QSettings object; objects opened under the same two names share their
 * stored values.
 */
#include "SettingsStore.h"

#include <QSettings>

const char* const kSettingsOrganization = "Sorvane Sport";
const char* const kSettingsApplication = "Sorvane";

std::unique_ptr<QSettings> openSettingsStore()
{
    return std::make_unique<QSettings>(QString::fromLatin1(kSettingsOrganization),
                                       QString::fromLatin1(kSettingsApplication));
}

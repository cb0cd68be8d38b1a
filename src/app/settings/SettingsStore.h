#pragma once

#include <memory>

class QSettings;

// The user's settings store, in the toolkit's native format (on Linux
// ~/.config/Sorvane Sport/Sorvane.conf): the default camera, the capture mode
// chosen per camera and the analysis settings. Every reader and writer opens
// it here, afresh for each use, so that the name is written once.

// The organization and application under which the store is opened (the
// application's data folder is named after them too).
extern const char* const kSettingsOrganization;
extern const char* const kSettingsApplication;

std::unique_ptr<QSettings> openSettingsStore();

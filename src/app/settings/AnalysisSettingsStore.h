#pragma once

#include "AnalysisSettings.h"

#include <QString>
#include <QStringList>

class QSettings;

// The analysis settings in a settings store: the group "analysis" of the
// window's store, or of an INI file given to sorvane-analyze, which reads the
// same keys:
//
//   [analysis]
//   markerScale=1
//   markerHueLow=170
//   markerHueHigh=180
//   markerLightnessLow=80
//   markerLightnessHigh=180
//   markerSaturationLow=50
//   markerSaturationHigh=255
//   stoneHueLow=45
//   stoneHueHigh=105
//   stoneLightnessLow=30
//   stoneLightnessHigh=90
//   stoneSaturationLow=5
//   stoneSaturationHigh=70
//
// A missing key keeps its default value.

// The group and its keys, in the order above.
extern const char* const kAnalysisSettingsGroup;
QStringList analysisSettingsKeys();

struct AnalysisSettingsReading
{
    analysis::AnalysisSettings settings;
    // One line (English) per value that could not be used: not a number, out
    // of its range, a low bound above its high one, or a key that is not one
    // of the group's. Such a value keeps its default; when the values read
    // together are not usable, settings are the defaults.
    QStringList problems;
};

AnalysisSettingsReading readAnalysisSettings(QSettings& store);

// Reads the settings from an INI file (sorvane-analyze --settings). False,
// with error set (English, naming the file), when the file cannot be read, is
// not an INI file, or holds a value that cannot be used.
bool readAnalysisSettingsFile(const QString& path, analysis::AnalysisSettings& settings,
                              QString& error);

// Writes every key of the group. The caller syncs and checks the store.
void writeAnalysisSettings(QSettings& store, const analysis::AnalysisSettings& settings);

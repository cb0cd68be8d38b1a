/*
 * Moves the analysis settings between their struct and the text keys of one settings group, for an
 * open store or a named INI file. One table ties each colour key to the field it fills and to the
 * bounds it must respect; the key list, the reader and the writer all walk it, so a bound added
 * there reaches all three. Reading starts from the defaults, replaces them value by value and
 * collects a line for each refusal. The file reader turns any such line into a failure and then
 * leaves the caller's settings untouched.
 */
#include "AnalysisSettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cmath>

const char* const kAnalysisSettingsGroup = "analysis";

namespace {

const char* const kScaleKey = "markerScale";

// The colour bounds: key, the settings field, the plane's bounds.
struct BoundKey
{
    // The two member pointers pick a range and then one end of it: for markerHueLow,
    // (s.*range).*end is s.markerHue.low. The same entry serves reading and writing.
    const char* key;
    int analysis::Range::*end;
    analysis::Range analysis::AnalysisSettings::*range;
    analysis::Range bounds;
};

const BoundKey kBoundKeys[] = {
    {"markerHueLow", &analysis::Range::low, &analysis::AnalysisSettings::markerHue,
     analysis::kHueBounds},
    {"markerHueHigh", &analysis::Range::high, &analysis::AnalysisSettings::markerHue,
     analysis::kHueBounds},
    {"markerLightnessLow", &analysis::Range::low, &analysis::AnalysisSettings::markerLightness,
     analysis::kLevelBounds},
    {"markerLightnessHigh", &analysis::Range::high, &analysis::AnalysisSettings::markerLightness,
     analysis::kLevelBounds},
    {"markerSaturationLow", &analysis::Range::low, &analysis::AnalysisSettings::markerSaturation,
     analysis::kLevelBounds},
    {"markerSaturationHigh", &analysis::Range::high, &analysis::AnalysisSettings::markerSaturation,
     analysis::kLevelBounds},
    {"stoneHueLow", &analysis::Range::low, &analysis::AnalysisSettings::stoneHue,
     analysis::kHueBounds},
    {"stoneHueHigh", &analysis::Range::high, &analysis::AnalysisSettings::stoneHue,
     analysis::kHueBounds},
    {"stoneLightnessLow", &analysis::Range::low, &analysis::AnalysisSettings::stoneLightness,
     analysis::kLevelBounds},
    {"stoneLightnessHigh", &analysis::Range::high, &analysis::AnalysisSettings::stoneLightness,
     analysis::kLevelBounds},
    {"stoneSaturationLow", &analysis::Range::low, &analysis::AnalysisSettings::stoneSaturation,
     analysis::kLevelBounds},
    {"stoneSaturationHigh", &analysis::Range::high, &analysis::AnalysisSettings::stoneSaturation,
     analysis::kLevelBounds},
};

// A value as written: an INI value with a comma reads as a list.
QString text(const QVariant& value)
{
    // A stored 1,5 comes back as the list "1" and "5", for which toString() would give an empty
    // text. Joined again it reads 1,5, fails as a number and is quoted that way in the problem
    // line.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(',')).trimmed();
    return value.toString().trimmed();
}

} // namespace

QStringList analysisSettingsKeys()
{
    QStringList keys{QString::fromLatin1(kScaleKey)};
    for (const BoundKey& b : kBoundKeys)
        keys << QString::fromLatin1(b.key);
    return keys;
}

AnalysisSettingsReading readAnalysisSettings(QSettings& store)
{
    AnalysisSettingsReading reading;
    analysis::AnalysisSettings& s = reading.settings;
    const QString group = QString::fromLatin1(kAnalysisSettingsGroup);
    // Until endGroup() the keys are relative to the group, so childKeys() returns plain names that
    // compare directly with the known ones.
    store.beginGroup(group);
    const QStringList known = analysisSettingsKeys();
    const QStringList present = store.childKeys();
    for (const QString& key : present)
        if (!known.contains(key))
            reading.problems << QStringLiteral("%1/%2: not a setting").arg(group, key);

    const QString scaleKey = QString::fromLatin1(kScaleKey);
    if (store.contains(scaleKey)) {
        const QString value = text(store.value(scaleKey));
        bool ok = false;
        const double scale = value.toDouble(&ok);
        if (ok && std::isfinite(scale) && scale >= analysis::kMinMarkerScale &&
            scale <= analysis::kMaxMarkerScale)
            s.markerScale = scale;
        else
            reading.problems << QStringLiteral("%1/%2: '%3' is not a number from %4 to %5")
                                    .arg(group, scaleKey, value)
                                    .arg(analysis::kMinMarkerScale)
                                    .arg(analysis::kMaxMarkerScale);
    }
    for (const BoundKey& b : kBoundKeys) {
        const QString key = QString::fromLatin1(b.key);
        if (!store.contains(key))
            continue;
        const QString value = text(store.value(key));
        bool ok = false;
        const int bound = value.toInt(&ok);
        if (ok && bound >= b.bounds.low && bound <= b.bounds.high)
            (s.*b.range).*b.end = bound;
        else
            reading.problems << QStringLiteral("%1/%2: '%3' is not a whole number from %4 to %5")
                                    .arg(group, key, value)
                                    .arg(b.bounds.low)
                                    .arg(b.bounds.high);
    }
    store.endGroup();

    // So far each bound has only been held against its plane's limits. Lightness from 200 to 180
    // passes twice within 0–255, yet the pair is unusable, and then all the settings go back to
    // their defaults, a valid scale included.
    const std::string problem = s.problem();
    if (!problem.empty()) {
        reading.problems << QStringLiteral("%1: %2").arg(group, QString::fromStdString(problem));
        s = analysis::AnalysisSettings();
    }
    return reading;
}

bool readAnalysisSettingsFile(const QString& path, analysis::AnalysisSettings& settings,
                              QString& error)
{
    // These checks come before QSettings because it takes a missing file for an empty store
    // without reporting an error, which would pass as a full set of defaults.
    const QFileInfo info(path);
    QFile file(path);
    if (!info.exists())
        error = QStringLiteral("no such file");
    else if (info.isDir())
        error = QStringLiteral("is a directory");
    else if (!file.open(QIODevice::ReadOnly))
        error = QStringLiteral("cannot be read: %1").arg(file.errorString());
    // error doubles as the failure flag of the checks above, so it must be empty on entry. Giving
    // both texts to one arg() call keeps a %2 in the path from being filled in.
    if (!error.isEmpty()) {
        error = QStringLiteral("settings file %1: %2").arg(path, error);
        return false;
    }
    file.close();
    QSettings store(path, QSettings::IniFormat);
    if (store.status() != QSettings::NoError) {
        error = QStringLiteral("settings file %1: not an INI file").arg(path);
        return false;
    }
    const AnalysisSettingsReading reading = readAnalysisSettings(store);
    if (!reading.problems.isEmpty()) {
        error = QStringLiteral("settings file %1: %2")
                    .arg(path, reading.problems.join(QStringLiteral("; ")));
        return false;
    }
    settings = reading.settings;
    return true;
}

// Fifteen significant digits write 2.2 as 2.2, without the tail of its binary value, and
// QString::number() uses the decimal point that the reader expects.
void writeAnalysisSettings(QSettings& store, const analysis::AnalysisSettings& settings)
{
    store.beginGroup(QString::fromLatin1(kAnalysisSettingsGroup));
    // As text, so that the file reads the same whatever the toolkit's version.
    store.setValue(QString::fromLatin1(kScaleKey), QString::number(settings.markerScale, 'g', 15));
    for (const BoundKey& b : kBoundKeys)
        store.setValue(QString::fromLatin1(b.key), (settings.*b.range).*b.end);
    store.endGroup();
}

/*
 * Reads, writes and removes one camera's chosen mode in the settings store, as four values in a
 * group named after the camera's key. Reading and writing build that group name through the same
 * function, so a choice is found again only while the key stays the same. What is read is checked
 * as a whole: one bad value discards the choice.
 */
#include "CameraModeStore.h"

#include "SettingsStore.h"

#include <QSettings>

#include <memory>

namespace {

// The largest side and rate a stored choice may have.
constexpr int kLargestSide = 16384;
constexpr double kHighestRate = 1000.0;

const char* const kFormatGroup = "cameraFormat";
const char* const kPixelFormatKey = "pixelFormat";
const char* const kWidthKey = "width";
const char* const kHeightKey = "height";
const char* const kFpsKey = "fps";

QString settingsGroup(const CameraIdentity& camera)
{
    // A slash would open a subgroup.
    QString key = camera.key();
    key.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QString::fromLatin1(kFormatGroup) + QLatin1Char('/') + key;
}

} // namespace

std::optional<CameraMode> storedCameraMode(const CameraIdentity& camera)
{
    const std::unique_ptr<QSettings> store = openSettingsStore();
    QSettings& settings = *store;
    settings.beginGroup(settingsGroup(camera));
    CameraMode mode;
    bool widthOk = false;
    bool heightOk = false;
    bool fpsOk = false;
    // A missing or malformed format text becomes 0, which isValid() refuses below.
    mode.fourcc = fourccFromText(settings.value(QString::fromLatin1(kPixelFormatKey)).toString());
    mode.width = settings.value(QString::fromLatin1(kWidthKey)).toInt(&widthOk);
    mode.height = settings.value(QString::fromLatin1(kHeightKey)).toInt(&heightOk);
    mode.fps = settings.value(QString::fromLatin1(kFpsKey)).toDouble(&fpsOk);
    settings.endGroup();
    // A value that is not a usable mode counts as no choice.
    if (!widthOk || !heightOk || !fpsOk || !mode.isValid() || mode.width > kLargestSide ||
        mode.height > kLargestSide || !(mode.fps <= kHighestRate))
        return std::nullopt;
    return mode;
}

bool storeCameraMode(const CameraIdentity& camera, const std::optional<CameraMode>& mode)
{
    const std::unique_ptr<QSettings> store = openSettingsStore();
    QSettings& settings = *store;
    if (mode) {
        settings.beginGroup(settingsGroup(camera));
        settings.setValue(QString::fromLatin1(kPixelFormatKey), fourccText(mode->fourcc));
        settings.setValue(QString::fromLatin1(kWidthKey), mode->width);
        settings.setValue(QString::fromLatin1(kHeightKey), mode->height);
        // Ten significant digits keep a rate such as 30000/1001 (29.97002997) well within the
        // tolerance of sameMode.
        settings.setValue(QString::fromLatin1(kFpsKey), QString::number(mode->fps, 'g', 10));
        settings.endGroup();
    } else {
        // Removing the group by name deletes all its values, so no part of an old choice remains.
        settings.remove(settingsGroup(camera));
    }
    // Writes may be cached until sync(), so the status is read after it to include a failed write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

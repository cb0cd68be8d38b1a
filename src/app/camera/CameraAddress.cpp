/*
 * Decides which strings count as network camera addresses, and keeps the default one and a short
 * recent list in the settings store. One check guards both directions: an address is tested before
 * it is written and again when it is read back, so an edited or outdated store yields an empty
 * default or a shorter list. The command line parser uses the same check once a text has failed as
 * a camera number.
 */
#include "CameraAddress.h"

#include "SettingsStore.h"

#include <QSettings>
#include <QUrl>
#include <QVariant>

namespace {

// setCamera in CameraList.cpp removes this same key by its own constant, so both must keep the
// same spelling.
const char* const kDefaultAddressKey = "defaultCameraAddress";
const char* const kRecentKey = "camera/recentAddresses";

} // namespace

bool isNetworkCameraAddress(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed != text || trimmed.isEmpty())
        return false;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("udp"))
        return !url.host().isEmpty() || url.port() > 0;
    const bool known = scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                       scheme == QLatin1String("rtsp") || scheme == QLatin1String("rtsps");
    return known && !url.host().isEmpty();
}

QString cameraAddressForDisplay(const QString& address)
{
    const QUrl url(address);
    if (!url.isValid())
        return address;
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

QStringList recentCameraAddresses()
{
    QStringList recent = openSettingsStore()->value(QString::fromLatin1(kRecentKey)).toStringList();
    QStringList kept;
    for (const QString& address : recent)
        if (isNetworkCameraAddress(address) && !kept.contains(address))
            kept << address;
    // Cut only after filtering, so invalid or repeated entries don't use up places.
    return kept.mid(0, kRecentCameraAddresses);
}

void rememberCameraAddress(const QString& address)
{
    if (!isNetworkCameraAddress(address))
        return;
    QStringList recent = recentCameraAddresses();
    // Removing first makes a reused address move to the front: A, B, C with C used again becomes
    // C, A, B.
    recent.removeAll(address);
    recent.prepend(address);
    openSettingsStore()->setValue(QString::fromLatin1(kRecentKey),
                                  QVariant(recent.mid(0, kRecentCameraAddresses)));
}

QString defaultCameraAddress()
{
    const QString address =
        openSettingsStore()->value(QString::fromLatin1(kDefaultAddressKey)).toString();
    return isNetworkCameraAddress(address) ? address : QString();
}

bool setDefaultCameraAddress(const QString& address)
{
    if (!isNetworkCameraAddress(address))
        return false;
    const auto settings = openSettingsStore();
    settings->setValue(QString::fromLatin1(kDefaultAddressKey), address);
    // Writes are buffered; status() can report a failed write only after sync().
    settings->sync();
    return settings->status() == QSettings::NoError;
}

void clearDefaultCameraAddress()
{
    const auto settings = openSettingsStore();
    settings->remove(QString::fromLatin1(kDefaultAddressKey));
    settings->sync();
}

bool parseCameraSource(const QString& text, CameraSource& source, QString* error)
{
    source = CameraSource();
    bool isNumber = false;
    const int index = text.toInt(&isNumber, 10);
    // toInt accepts a leading plus, so "+1" is excluded here; "-1" fails the range test and then
    // the address check.
    if (isNumber && index >= 0 && !text.startsWith(QLatin1Char('+'))) {
        source.index = index;
        return true;
    }
    if (isNetworkCameraAddress(text)) {
        source.address = text;
        return true;
    }
    if (error != nullptr)
        *error = QStringLiteral("'%1' is neither a camera number (0, 1, ...) nor a network "
                                "camera's address (http://, https://, rtsp://, rtsps://, udp://)")
                     .arg(text);
    return false;
}

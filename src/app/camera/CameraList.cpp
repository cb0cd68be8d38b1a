#include "CameraList.h"

#include "SettingsStore.h"

#include <QMessageBox>
#include <QObject>
#include <QRegularExpression>
#include <QSettings>
#include <QtGlobal>

// Qt 6 enumerates cameras through QMediaDevices, Qt 5 through QCameraInfo.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QCameraDevice>
#include <QMediaDevices>
#else
#include <QCameraInfo>
#endif

namespace {

const char* const kDefaultCameraKey = "defaultCamera";
// The network camera that is the default instead (CameraAddress).
const char* const kDefaultCameraAddressKey = "defaultCameraAddress";

// The descriptions and device names of the cameras found by the last scan.
QList<QString> cameraList;
QList<QString> cameraDevices;
int CameraID = 0;
CameraEnumerator enumerator;

// The toolkit's cameras in its order: each one's description, and the device
// it names (its id in Qt 6, such as "/dev/video2", its device name in Qt 5).
QList<CameraDevice> systemCameras()
{
    QList<CameraDevice> cameras;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    for (const QCameraDevice& device : devices)
        cameras.append({device.description(), QString::fromUtf8(device.id())});
#else
    const QList<QCameraInfo> infos = QCameraInfo::availableCameras(QCamera::UnspecifiedPosition);
    for (const QCameraInfo& info : infos)
        cameras.append({info.description(), info.deviceName()});
#endif
    return cameras;
}

void showCritical(const QString& text)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Critical);
    box.setText(text);
    box.exec();
}

} // namespace

void setCameraEnumerator(CameraEnumerator newEnumerator)
{
    enumerator = std::move(newEnumerator);
}

QList<QString> cameraScan()
{
    const QList<CameraDevice> cameras = enumerator ? enumerator() : systemCameras();
    // A camera that has gone is not offered: a scan that finds none leaves an
    // empty list, even after an earlier scan found some.
    cameraList.clear();
    cameraDevices.clear();
    for (const CameraDevice& camera : cameras) {
        cameraList.append(camera.description);
        cameraDevices.append(camera.deviceName);
    }
    return cameraList;
}

bool setCamera(int newCamera)
{
    const int n = cameraScan().size();
    if (newCamera >= n) {
        showCritical(QObject::tr(
            "Impossibile configurare nuova camera di default, hardware non esistente."));
        return false;
    }
    const std::unique_ptr<QSettings> settings = openSettingsStore();
    settings->setValue(QString::fromLatin1(kDefaultCameraKey), newCamera);
    // A camera of this machine is the default now, no longer a network one.
    settings->remove(QString::fromLatin1(kDefaultCameraAddressKey));
    settings->sync();
    if (settings->status() != QSettings::NoError)
        return false;
    CameraID = newCamera;
    return true;
}

int getDefaultCamera()
{
    const int n = cameraScan().size();
    if (n == 0)
        showCritical(QObject::tr("Impossibile trovare camera collegata"));
    int value = openSettingsStore()->value(QString::fromLatin1(kDefaultCameraKey), 0).toInt();
    if (value >= n) {
        showCritical(QObject::tr("La camera di default non é collegata"));
        value = 0;
    }
    CameraID = value;
    return value;
}

int getCamera()
{
    return CameraID;
}

int captureDeviceForCamera(int cameraIndex)
{
    if (cameraIndex >= 0 && cameraIndex < cameraDevices.size()) {
        static const QRegularExpression trailingNumber(QStringLiteral("(\\d+)$"));
        const QRegularExpressionMatch match = trailingNumber.match(cameraDevices.at(cameraIndex));
        if (match.hasMatch()) {
            bool ok = false;
            const int device = match.captured(1).toInt(&ok);
            if (ok)
                return device;
        }
    }
    return cameraIndex;
}

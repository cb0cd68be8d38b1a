// The camera list, the default camera in the settings store and the capture
// device that a camera index opens. Cameras are presented through the
// enumeration hook; the settings store lives in a temporary folder.

#include "CameraList.h"
#include "CameraTesting.h"
#include "ModalBoxes.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QCameraDevice>
#include <QMediaDevices>
#else
#include <QCameraInfo>
#endif

#include <memory>

using cameratesting::kDefaultGone;
using cameratesting::kNoHardware;
using cameratesting::storedValue;
using modalboxes::BoxAnswerer;

namespace {

const QString kNoCamera = QStringLiteral("critical: Impossibile trovare camera collegata");

// The cameras that the enumeration presents, and how often it was asked.
QList<CameraDevice> presented;
int enumerations = 0;

// The camera in use before a case, so that a case can see it left unchanged.
const int kPrimedIndex = 7;

QList<CameraDevice> cameras(int count)
{
    QList<CameraDevice> list;
    for (int k = 0; k < count; ++k)
        list.append(
            {QStringLiteral("USB Camera %1").arg(k), QStringLiteral("/dev/video%1").arg(2 * k)});
    return list;
}

QStringList descriptions(int count)
{
    QStringList list;
    for (const CameraDevice& camera : cameras(count))
        list << camera.description;
    return list;
}

// The descriptions of the cameras the multimedia module enumerates, in its
// order, asked of it directly.
QStringList toolkitDescriptions()
{
    QStringList list;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    for (const QCameraDevice& device : QMediaDevices::videoInputs())
        list << device.description();
#else
    for (const QCameraInfo& info : QCameraInfo::availableCameras())
        list << info.description();
#endif
    return list;
}

// How the settings store is laid out on disk for a case.
enum class Store { Fresh, FileIsFolder, BelowRegularFile };

} // namespace

Q_DECLARE_METATYPE(Store)

class TestCameras : public QObject
{
    Q_OBJECT

private slots:
    void cameraIndexAtStart();
    void init();
    void cleanup();
    void scan_data();
    void scan();
    void systemEnumeration();
    void setCamera_data();
    void setCamera();
    void defaultCamera_data();
    void defaultCamera();
    void captureDevice_data();
    void captureDevice();

private:
    // Points the settings store at a new empty folder; returns its file.
    QString useStore(Store layout);
    void writeStore(const QVariant& value);
    // Makes the camera in use kPrimedIndex, which no case chooses.
    void primeCameraIndex();
    void verifyOwnBoxes(const BoxAnswerer& answerer);

    std::unique_ptr<QTemporaryDir> dir;
    QString config;
    QString storeFile;
};

namespace {

void pointSettingsAt(const QString& config)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
}

QString storeFileIn(const QString& config)
{
    return config + QLatin1Char('/') + QString::fromLatin1(kSettingsOrganization) +
           QStringLiteral("/Sorvane.conf");
}

void writeStoreFile(const QString& file, const QVariant& value)
{
    if (!value.isValid())
        return;
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[General]\ndefaultCamera=" + value.toString().toUtf8() + "\n");
}

} // namespace

QString TestCameras::useStore(Store layout)
{
    dir = std::make_unique<QTemporaryDir>();
    config = dir->path() + QStringLiteral("/config");
    if (layout == Store::BelowRegularFile) {
        QFile blocker(config);
        blocker.open(QIODevice::WriteOnly);
        blocker.write("not a folder");
        config += QStringLiteral("/inside");
    }
    pointSettingsAt(config);
    storeFile = storeFileIn(config);
    if (layout == Store::FileIsFolder)
        QDir().mkpath(storeFile);
    return storeFile;
}

void TestCameras::writeStore(const QVariant& value)
{
    writeStoreFile(storeFile, value);
}

void TestCameras::primeCameraIndex()
{
    const QList<CameraDevice> caseCameras = presented;
    QTemporaryDir primer;
    pointSettingsAt(primer.path());
    writeStoreFile(storeFileIn(primer.path()), kPrimedIndex);
    presented = cameras(kPrimedIndex + 1);
    QCOMPARE(getDefaultCamera(), kPrimedIndex);
    presented = caseCameras;
    pointSettingsAt(config);
}

// The boxes of the camera module have no parent window, no title and only OK.
void TestCameras::verifyOwnBoxes(const BoxAnswerer& answerer)
{
    for (const modalboxes::SeenBox& box : answerer.boxes()) {
        QCOMPARE(box.parent, static_cast<QWidget*>(nullptr));
        QCOMPARE(box.title, QString());
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}

// Runs first: nothing has chosen a camera yet.
void TestCameras::cameraIndexAtStart()
{
    QCOMPARE(getCamera(), 0);
}

void TestCameras::init()
{
    presented.clear();
    enumerations = 0;
    setCameraEnumerator([] {
        ++enumerations;
        return presented;
    });
    useStore(Store::Fresh);
}

void TestCameras::cleanup()
{
    // Leave no list behind for the next case.
    presented.clear();
    cameraScan();
}

void TestCameras::scan_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("now");

    QTest::newRow("first scan, no camera") << -1 << 0;
    QTest::newRow("first scan, one camera") << -1 << 1;
    QTest::newRow("first scan, five cameras") << -1 << 5;
    QTest::newRow("a camera added") << 1 << 2;
    QTest::newRow("a camera removed") << 3 << 2;
    // A camera that has gone is not offered again.
    QTest::newRow("every camera removed") << 2 << 0;
}

void TestCameras::scan()
{
    QFETCH(int, before);
    QFETCH(int, now);

    if (before >= 0) {
        presented = cameras(before);
        QCOMPARE(cameraScan(), descriptions(before));
    }
    presented = cameras(now);
    enumerations = 0;
    QCOMPARE(cameraScan(), descriptions(now));
    // One enumeration gives both the count and the descriptions.
    QCOMPARE(enumerations, 1);
}

// Without a hook the scan asks the multimedia module.
void TestCameras::systemEnumeration()
{
    setCameraEnumerator({});
    QCOMPARE(cameraScan(), toolkitDescriptions());
}

void TestCameras::setCamera_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<Store>("layout");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("storedAfter");

    const QVariant none;
    QTest::newRow("highest camera")
        << 3 << Store::Fresh << none << 2 << true << QStringList() << "2";
    QTest::newRow("one past the highest")
        << 3 << Store::Fresh << none << 3 << false << QStringList{kNoHardware} << "<none>";
    QTest::newRow("replaces the stored camera")
        << 2 << Store::Fresh << QVariant(1) << 0 << true << QStringList() << "0";
    QTest::newRow("refused, stored camera kept")
        << 2 << Store::Fresh << QVariant(1) << 5 << false << QStringList{kNoHardware} << "1";
    QTest::newRow("no camera") << 0 << Store::Fresh << none << 0 << false
                               << QStringList{kNoHardware} << "<none>";
    QTest::newRow("settings file is a folder")
        << 2 << Store::FileIsFolder << none << 1 << false << QStringList() << "<unreadable>";
    QTest::newRow("settings folder below a file")
        << 2 << Store::BelowRegularFile << none << 1 << false << QStringList() << "<none>";
}

void TestCameras::setCamera()
{
    QFETCH(int, count);
    QFETCH(Store, layout);
    QFETCH(QVariant, stored);
    QFETCH(int, chosen);
    QFETCH(bool, ok);
    QFETCH(QStringList, boxes);
    QFETCH(QString, storedAfter);

    useStore(layout);
    writeStore(stored);
    presented = cameras(count);
    primeCameraIndex();

    BoxAnswerer answerer;
    QCOMPARE(::setCamera(chosen), ok);
    QCOMPARE(answerer.summary(), boxes);
    verifyOwnBoxes(answerer);
    QCOMPARE(storedValue(storeFile), storedAfter);
    // The camera in use follows only a stored choice.
    QCOMPARE(getCamera(), ok ? chosen : kPrimedIndex);
}

void TestCameras::defaultCamera_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("result");

    const QVariant none;
    QTest::newRow("no camera, fresh profile")
        << 0 << none << QStringList{kNoCamera, kDefaultGone} << 0;
    QTest::newRow("no camera, stored 0")
        << 0 << QVariant(0) << QStringList{kNoCamera, kDefaultGone} << 0;
    QTest::newRow("one camera, fresh profile") << 1 << none << QStringList() << 0;
    QTest::newRow("stored 1 of two") << 2 << QVariant(1) << QStringList() << 1;
    QTest::newRow("stored 3 of two") << 2 << QVariant(3) << QStringList{kDefaultGone} << 0;
    QTest::newRow("stored equals the count") << 2 << QVariant(2) << QStringList{kDefaultGone} << 0;
    QTest::newRow("stored below zero") << 2 << QVariant(-1) << QStringList() << -1;
    QTest::newRow("stored text") << 2 << QVariant("abc") << QStringList() << 0;
    QTest::newRow("stored empty") << 2 << QVariant("") << QStringList() << 0;
    // Checked against every camera found, not only those with a menu entry.
    QTest::newRow("stored 4 of five") << 5 << QVariant(4) << QStringList() << 4;
}

void TestCameras::defaultCamera()
{
    QFETCH(int, count);
    QFETCH(QVariant, stored);
    QFETCH(QStringList, boxes);
    QFETCH(int, result);

    writeStore(stored);
    QByteArray before;
    {
        QFile f(storeFile);
        if (f.open(QIODevice::ReadOnly))
            before = f.readAll();
    }
    presented = cameras(count);
    primeCameraIndex();

    BoxAnswerer answerer;
    QCOMPARE(getDefaultCamera(), result);
    QCOMPARE(getCamera(), result);
    QCOMPARE(answerer.summary(), boxes);
    verifyOwnBoxes(answerer);

    // A corrected value is never written back.
    QFile f(storeFile);
    QCOMPARE(f.exists(), stored.isValid());
    if (f.exists()) {
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
}

void TestCameras::captureDevice_data()
{
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("device");

    QTest::newRow("first camera") << QStringList{"/dev/video0"} << 0 << 0;
    // A USB camera also creates a metadata node, skipped by the enumeration.
    QTest::newRow("metadata node between two cameras")
        << QStringList{"/dev/video0", "/dev/video2"} << 1 << 2;
    QTest::newRow("first camera not on node 0")
        << QStringList{"/dev/video2", "/dev/video4"} << 0 << 2;
    QTest::newRow("two-digit node") << QStringList{"/dev/video0", "/dev/video10"} << 1 << 10;
    QTest::newRow("no camera found") << QStringList() << 0 << 0;
    QTest::newRow("name without a number") << QStringList{"/dev/video0", "front"} << 1 << 1;
}

void TestCameras::captureDevice()
{
    QFETCH(QStringList, devices);
    QFETCH(int, index);
    QFETCH(int, device);

    for (const QString& name : devices)
        presented.append({QStringLiteral("Camera ") + name, name});
    cameraScan();
    QCOMPARE(captureDeviceForCamera(index), device);
}

QTEST_MAIN(TestCameras)
#include "test_cameras.moc"

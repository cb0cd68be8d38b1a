// The camera's capture mode without a camera: the device's answers come from
// a fake V4L2 node (YUYV 640x480 at 30 fps, MJPG up to 1920x1080 at 60), the
// capture is a fake that records the order of what it is asked and grants
// what it can. Also the settings these choices and the analysis settings are
// kept in, round trip and unwritable.

#include "AnalysisSettingsDialog.h"
#include "AnalysisSettingsStore.h"
#include "CameraEnumeration.h"
#include "CameraList.h"
#include "CameraModeStore.h"
#include "CameraNegotiation.h"
#include "CoreNotices.h"
#include "FakeCamera.h"
#include "SettingsStore.h"
#include "SorvaneCore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <linux/videodev2.h>

#include <cstring>
#include <memory>

using fakecamera::askCalls;
using fakecamera::FakeCapture;
using fakecamera::FakeDevice;
using fakecamera::FakeFormat;
using fakecamera::hdCamera;
using fakecamera::mode;
using fakecamera::readBackCalls;

Q_DECLARE_METATYPE(FakeDevice)
Q_DECLARE_METATYPE(analysis::AnalysisSettings)

namespace {

const QString kNode = QStringLiteral("/dev/video0");

// "MJPG 1920x1080@60" as a mode; an empty text as none.
CameraMode parseMode(const QString& text)
{
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[ x@]")));
    if (parts.size() != 4)
        return CameraMode();
    return {fourccFromText(parts[0]), parts[1].toInt(), parts[2].toInt(), parts[3].toDouble()};
}

QStringList modeTexts(const QList<CameraMode>& modes)
{
    QStringList texts;
    for (const CameraMode& m : modes)
        texts << cameraModeText(m);
    return texts;
}

QList<CameraMode> parseModes(const QStringList& texts)
{
    QList<CameraMode> modes;
    for (const QString& t : texts)
        modes << parseMode(t);
    return modes;
}

QStringList hdModes()
{
    return {"YUYV 640x480@30",  "MJPG 640x480@60",   "MJPG 640x480@30",  "MJPG 1280x720@60",
            "MJPG 1280x720@30", "MJPG 1920x1080@60", "MJPG 1920x1080@30"};
}

const CameraMode kCameraDefault = mode("YUYV", 640, 480, 30);

CameraIdentity identityOf(const FakeDevice& device)
{
    return {device.card, device.busInfo};
}

void pointSettingsAt(const QString& dir)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir);
}

QString storeFileIn(const QString& dir)
{
    return dir + QLatin1Char('/') + QString::fromLatin1(kSettingsOrganization) +
           QStringLiteral("/Sorvane.conf");
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestCameraFormat : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void deviceQuery_data();
    void deviceQuery();
    void deviceThatCannotBeAsked_data();
    void deviceThatCannotBeAsked();
    void openOrderAndReadBack_data();
    void openOrderAndReadBack();
    void cameraUnpluggedBetweenRuns();
    void choiceWithdrawnWhileRunning_data();
    void choiceWithdrawnWhileRunning();
    void modeRoundTrip();
    void storedValuesThatAreNoMode_data();
    void storedValuesThatAreNoMode();
    void analysisSettingsRoundTrip();
    void analysisSettingsFromFile_data();
    void analysisSettingsFromFile();
    void unwritableStore();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString storeFile_;
};

void TestCameraFormat::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    pointSettingsAt(dir_->path());
    storeFile_ = storeFileIn(dir_->path());
    fakecamera::presentDevices({{kNode, hdCamera()}});
}

void TestCameraFormat::cleanup()
{
    fakecamera::removeDevices();
}

void TestCameraFormat::deviceQuery_data()
{
    QTest::addColumn<FakeDevice>("device");
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<QStringList>("formatNames");

    QTest::newRow("HD camera") << hdCamera() << hdModes()
                               << QStringList{"YUYV 4:2:2", "Motion-JPEG"};

    // A stepwise size range: its ends and the usual sizes on its grid
    // (1600x1200 lies outside it, 1366x768 off its grid).
    FakeDevice stepwise = hdCamera(QStringLiteral("Stepwise"));
    FakeFormat grey;
    grey.fourcc = v4l2_fourcc('G', 'R', 'E', 'Y');
    grey.description = QStringLiteral("Greyscale");
    grey.stepwise = true;
    grey.minSize = QSize(320, 240);
    grey.maxSize = QSize(1920, 1080);
    grey.step = QSize(16, 8);
    grey.stepRates = {30};
    stepwise.formats = {grey};
    QStringList sizes;
    for (const char* size : {"320x240", "640x360", "640x480", "800x600", "1024x768", "1280x720",
                             "1280x960", "1920x1080"})
        sizes << QStringLiteral("GREY %1@30").arg(QLatin1String(size));
    QTest::newRow("stepwise sizes") << stepwise << sizes << QStringList{"Greyscale"};

    // A stepwise interval range: the fastest, the usual rates between, the
    // slowest.
    FakeDevice rates = hdCamera(QStringLiteral("Rates"));
    FakeFormat h264;
    h264.fourcc = v4l2_fourcc('H', '2', '6', '4');
    h264.description = QStringLiteral("H.264");
    h264.sizes = {{1280, 720, {}, 60, 5}};
    rates.formats = {h264};
    QStringList rateModes;
    for (int fps : {60, 50, 30, 25, 24, 20, 15, 10, 5})
        rateModes << QStringLiteral("H264 1280x720@%1").arg(fps);
    QTest::newRow("stepwise rates") << rates << rateModes << QStringList{"H.264"};

    // A format the driver lists without sizes offers no mode.
    FakeDevice sizeless = hdCamera(QStringLiteral("Sizeless"));
    sizeless.formats[0].sizes.clear();
    QStringList withoutYuyv = hdModes();
    withoutYuyv.removeFirst();
    QTest::newRow("a format without sizes")
        << sizeless << withoutYuyv << QStringList{"YUYV 4:2:2", "Motion-JPEG"};
}

// The device's own enumeration, through the device seam: every format, its
// sizes and each size's rates, in the device's order; and who it is.
void TestCameraFormat::deviceQuery()
{
    QFETCH(FakeDevice, device);
    QFETCH(QStringList, modes);
    QFETCH(QStringList, formatNames);
    fakecamera::presentDevices({{kNode, device}});

    CameraOffer offer;
    QString error;
    QVERIFY(queryCamera(kNode, offer, &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(offer.identity.card, device.card);
    QCOMPARE(offer.identity.busInfo, device.busInfo);
    QCOMPARE(modeTexts(offer.modes), modeTexts(parseModes(modes)));
    QStringList names = offer.formatNames.values();
    names.sort();
    formatNames.sort();
    QCOMPARE(names, formatNames);
    for (const CameraMode& m : offer.modes)
        QVERIFY(offer.offers(m));
    QVERIFY(!offer.offers(mode("MJPG", 3840, 2160, 30)));
    // 30 fps as a driver reports it.
    if (device.card == hdCamera().card)
        QVERIFY(offer.offers(mode("MJPG", 1920, 1080, 30.0003)));
}

void TestCameraFormat::deviceThatCannotBeAsked_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("videoCapture");
    QTest::addColumn<QString>("error");

    QTest::newRow("no such node") << false << true << QString::fromLocal8Bit(strerror(ENOENT));
    QTest::newRow("a metadata node")
        << true << false << QStringLiteral("non è un dispositivo di acquisizione video");
}

void TestCameraFormat::deviceThatCannotBeAsked()
{
    QFETCH(bool, present);
    QFETCH(bool, videoCapture);
    QFETCH(QString, error);
    FakeDevice device = hdCamera();
    device.videoCapture = videoCapture;
    fakecamera::presentDevices(present ? QMap<QString, FakeDevice>{{kNode, device}}
                                       : QMap<QString, FakeDevice>{});
    CameraOffer offer;
    QString shown;
    QVERIFY(!queryCamera(kNode, offer, &shown));
    QCOMPARE(shown, error);
    QVERIFY(offer.modes.isEmpty());
}

void TestCameraFormat::openOrderAndReadBack_data()
{
    QTest::addColumn<QString>("stored");        // the mode stored, "" for none
    QTest::addColumn<QString>("storedFor");     // the camera it is stored for
    QTest::addColumn<bool>("nodePresent");      // the device node answers
    QTest::addColumn<QStringList>("grantable"); // what the capture can take
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("granted");
    QTest::addColumn<QString>("refusal"); // the message, "" for none

    const QString hd = hdCamera().card;
    const CameraMode fullHd60 = mode("MJPG", 1920, 1080, 60);
    QStringList without60 = hdModes();
    without60.removeAll(QStringLiteral("MJPG 1920x1080@60"));

    // With nothing stored nothing is set: the capture is only read.
    QTest::newRow("nothing stored") << QString() << hd << true << hdModes() << readBackCalls()
                                    << "YUYV 640x480@30" << QString();
    QTest::newRow("stored mode granted") << "MJPG 1920x1080@60" << hd << true << hdModes()
                                         << readBackCalls() + askCalls(fullHd60) + readBackCalls()
                                         << "MJPG 1920x1080@60" << QString();
    // The rate is not granted: the camera's own mode is asked for again.
    QTest::newRow("rate refused")
        << "MJPG 1920x1080@60" << hd << true << without60
        << readBackCalls() + askCalls(fullHd60) + readBackCalls() + askCalls(kCameraDefault) +
               readBackCalls()
        << "YUYV 640x480@30"
        << "La camera ha rifiutato il formato MJPG 1920×1080, 60 fps: resta il suo formato (YUYV "
           "640×480, 30 fps).";
    // The capture does not take the format at all.
    QTest::newRow("format refused")
        << "MJPG 1280x720@30" << hd << true << QStringList{"YUYV 640x480@30"}
        << readBackCalls() + askCalls(mode("MJPG", 1280, 720, 30)) + readBackCalls() +
               askCalls(kCameraDefault) + readBackCalls()
        << "YUYV 640x480@30"
        << "La camera ha rifiutato il formato MJPG 1280×720, 30 fps: resta il suo formato (YUYV "
           "640×480, 30 fps).";
    // A stored mode the camera no longer offers is not asked for.
    QTest::newRow("stored mode no longer offered")
        << "MJPG 3840x2160@30" << hd << true << hdModes() << readBackCalls() << "YUYV 640x480@30"
        << "La camera non offre più il formato memorizzato MJPG 3840×2160, 30 fps: resta il suo "
           "formato (YUYV 640×480, 30 fps).";
    // Choices belong to the camera they were made for, not to the node.
    QTest::newRow("another camera's choice")
        << "MJPG 1920x1080@60"
        << "Other Camera" << true << hdModes() << readBackCalls() << "YUYV 640x480@30" << QString();
    // The device cannot be asked who it is: nothing is set.
    QTest::newRow("no device node") << "MJPG 1920x1080@60" << hd << false << hdModes()
                                    << readBackCalls() << "YUYV 640x480@30" << QString();
}

// What the capture is asked when it opens, in the order drivers need: the
// pixel format, then width and height, then the rate, then a read back.
void TestCameraFormat::openOrderAndReadBack()
{
    QFETCH(QString, stored);
    QFETCH(QString, storedFor);
    QFETCH(bool, nodePresent);
    QFETCH(QStringList, grantable);
    QFETCH(QStringList, calls);
    QFETCH(QString, granted);
    QFETCH(QString, refusal);

    const FakeDevice device = hdCamera();
    if (!nodePresent)
        fakecamera::presentDevices({});
    if (!stored.isEmpty())
        QVERIFY(storeCameraMode({storedFor, device.busInfo}, parseMode(stored)));

    QSignalSpy grantedSpy(&CoreNotices::instance(), &CoreNotices::cameraModeGranted);
    QSignalSpy refusedSpy(&CoreNotices::instance(), &CoreNotices::cameraModeRefused);
    FakeCapture capture(kCameraDefault, parseModes(grantable));
    const ModeOutcome outcome = configureCamera(capture, 0);

    QCOMPARE(capture.calls(), calls);
    QCOMPARE(cameraModeText(outcome.granted), cameraModeText(parseMode(granted)));
    QCOMPARE(cameraModeText(capture.current()), cameraModeText(parseMode(granted)));
    QCOMPARE(outcome.refused, !refusal.isEmpty());
    QCOMPARE(outcome.message, refusal);
    QCOMPARE(grantedSpy.size(), 1);
    QCOMPARE(grantedSpy.at(0).at(0).toString(), cameraModeText(parseMode(granted)));
    QCOMPARE(refusedSpy.size(), refusal.isEmpty() ? 0 : 1);
    if (!refusal.isEmpty())
        QCOMPARE(refusedSpy.at(0).at(0).toString(), refusal);
    QCOMPARE(cameraModeText(lastCameraModeOutcome().granted), cameraModeText(outcome.granted));
    // Configuring never changes what is stored.
    const std::optional<CameraMode> after = storedCameraMode({storedFor, device.busInfo});
    QCOMPARE(after.has_value(), !stored.isEmpty());
}

// Camera A's choice, made in one run, is applied to A only: not while it is
// unplugged, not to another camera on its port, and again once it is back.
void TestCameraFormat::cameraUnpluggedBetweenRuns()
{
    const FakeDevice a = hdCamera(QStringLiteral("Camera A"));
    const FakeDevice b = hdCamera(QStringLiteral("Camera B"));
    const CameraMode chosen = mode("MJPG", 1280, 720, 60);
    const QList<CameraMode> grantable = parseModes(hdModes());

    // Run 1: A is chosen a mode, which the next open applies.
    fakecamera::presentDevices({{kNode, a}});
    QVERIFY(storeCameraMode(identityOf(a), chosen));
    {
        FakeCapture capture(kCameraDefault, grantable);
        QVERIFY(!configureCameraCapture(capture, 0).refused);
        QCOMPARE(cameraModeText(capture.current()), cameraModeText(chosen));
    }
    // Run 2: A unplugged; nothing answers at the node.
    fakecamera::presentDevices({});
    {
        FakeCapture capture(kCameraDefault, grantable);
        const ModeOutcome outcome = configureCameraCapture(capture, 0);
        QCOMPARE(capture.calls(), readBackCalls());
        QVERIFY(!outcome.refused);
    }
    // Run 3: B on A's port and node: nothing is set for B.
    fakecamera::presentDevices({{kNode, b}});
    {
        FakeCapture capture(kCameraDefault, grantable);
        const ModeOutcome outcome = configureCameraCapture(capture, 0);
        QCOMPARE(capture.calls(), readBackCalls());
        QVERIFY(!outcome.refused);
        QCOMPARE(cameraModeText(outcome.granted), cameraModeText(kCameraDefault));
    }
    // A's choice was kept throughout.
    QVERIFY(storedCameraMode(identityOf(a)).has_value());
    QVERIFY(!storedCameraMode(identityOf(b)).has_value());
    // Run 4: A is back, now as the second device: its choice follows it.
    fakecamera::presentDevices({{QStringLiteral("/dev/video2"), a}, {kNode, b}});
    {
        FakeCapture capture(kCameraDefault, grantable);
        QVERIFY(!configureCameraCapture(capture, 2).refused);
        QCOMPARE(capture.calls(), readBackCalls() + askCalls(chosen) + readBackCalls());
        QCOMPARE(cameraModeText(capture.current()), cameraModeText(chosen));
    }
}

void TestCameraFormat::choiceWithdrawnWhileRunning_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("calls");

    // The capture returns to the mode it had when it opened.
    QTest::newRow("back to the camera's own")
        << "MJPG 1920x1080@60"
        << readBackCalls() + readBackCalls() + askCalls(kCameraDefault) + readBackCalls();
    QTest::newRow("already there") << "YUYV 640x480@30" << readBackCalls();
}

void TestCameraFormat::choiceWithdrawnWhileRunning()
{
    QFETCH(QString, current);
    QFETCH(QStringList, calls);
    FakeCapture capture(parseMode(current), parseModes(hdModes()));
    const ModeOutcome outcome = configureCameraCapture(capture, 0, kCameraDefault);
    QCOMPARE(capture.calls(), calls);
    QCOMPARE(cameraModeText(outcome.granted), cameraModeText(kCameraDefault));
    QVERIFY(!outcome.refused);
}

// A choice per camera, read back as stored; none removes it. Two cameras of
// one model on different ports keep their own choices.
void TestCameraFormat::modeRoundTrip()
{
    const CameraIdentity left{QStringLiteral("HD USB Camera"), QStringLiteral("usb-1")};
    const CameraIdentity right{QStringLiteral("HD USB Camera"), QStringLiteral("usb-2")};
    const CameraIdentity slashed{QStringLiteral("Cam/Pro \\ 2"), QString()};
    QVERIFY(!storedCameraMode(left).has_value());

    const CameraMode a = mode("MJPG", 1920, 1080, 60);
    const CameraMode b = mode("YUYV", 640, 480, 29.97);
    QVERIFY(storeCameraMode(left, a));
    QVERIFY(storeCameraMode(right, b));
    QVERIFY(storeCameraMode(slashed, a));
    QCOMPARE(cameraModeText(storedCameraMode(left).value()), cameraModeText(a));
    QCOMPARE(cameraModeText(storedCameraMode(right).value()),
             QStringLiteral("YUYV 640×480, 29.97 fps"));
    QVERIFY(sameMode(storedCameraMode(right).value(), b));
    QCOMPARE(cameraModeText(storedCameraMode(slashed).value()), cameraModeText(a));

    // Clearly named keys, readable in the file.
    const QByteArray file = readAll(storeFile_);
    QVERIFY2(file.contains("pixelFormat=MJPG"), file.constData());
    QVERIFY(file.contains("width=1920"));
    QVERIFY(file.contains("height=1080"));
    QVERIFY(file.contains("fps=60"));

    QVERIFY(storeCameraMode(left, std::nullopt));
    QVERIFY(!storedCameraMode(left).has_value());
    QVERIFY(storedCameraMode(right).has_value());
}

void TestCameraFormat::storedValuesThatAreNoMode_data()
{
    QTest::addColumn<QString>("pixelFormat");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("fps");
    QTest::addColumn<bool>("usable");

    QTest::newRow("a mode") << "MJPG"
                            << "1280"
                            << "720"
                            << "30" << true;
    QTest::newRow("five-letter format") << "MJPEG"
                                        << "1280"
                                        << "720"
                                        << "30" << false;
    QTest::newRow("width not a number") << "MJPG"
                                        << "wide"
                                        << "720"
                                        << "30" << false;
    QTest::newRow("zero height") << "MJPG"
                                 << "1280"
                                 << "0"
                                 << "30" << false;
    QTest::newRow("huge width") << "MJPG"
                                << "99999"
                                << "720"
                                << "30" << false;
    QTest::newRow("no rate") << "MJPG"
                             << "1280"
                             << "720"
                             << "" << false;
    QTest::newRow("negative rate") << "MJPG"
                                   << "1280"
                                   << "720"
                                   << "-30" << false;
}

// What a hand-edited store holds is used only when it is a whole mode.
void TestCameraFormat::storedValuesThatAreNoMode()
{
    QFETCH(QString, pixelFormat);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, fps);
    QFETCH(bool, usable);
    const CameraIdentity camera{QStringLiteral("Cam"), QStringLiteral("usb-3")};
    {
        QSettings store(QString::fromLatin1(kSettingsOrganization),
                        QString::fromLatin1(kSettingsApplication));
        store.beginGroup(QStringLiteral("cameraFormat/") + camera.key());
        store.setValue(QStringLiteral("pixelFormat"), pixelFormat);
        store.setValue(QStringLiteral("width"), width);
        store.setValue(QStringLiteral("height"), height);
        if (!fps.isEmpty())
            store.setValue(QStringLiteral("fps"), fps);
        store.endGroup();
    }
    QCOMPARE(storedCameraMode(camera).has_value(), usable);
}

// The window stores the analysis settings and reads them back as they were.
void TestCameraFormat::analysisSettingsRoundTrip()
{
    QCOMPARE(loadStoredAnalysisSettings(), analysis::AnalysisSettings());
    analysis::AnalysisSettings s;
    s.markerScale = 2.2;
    s.markerHue = {165, 180};
    s.markerLightness = {60, 200};
    s.markerSaturation = {40, 250};
    s.stoneDiameter = 0.27;
    s.stoneHue = {40, 110};
    s.stoneLightness = {5, 90};
    s.stoneSaturation = {0, 80};
    QVERIFY(storeAnalysisSettings(s));
    QCOMPARE(loadStoredAnalysisSettings(), s);
    const QByteArray file = readAll(storeFile_);
    for (const char* line :
         {"[analysis]", "markerScale=2.2", "markerHueLow=165", "markerHueHigh=180",
          "markerLightnessLow=60", "markerLightnessHigh=200", "markerSaturationLow=40",
          "markerSaturationHigh=250", "stoneHueLow=40", "stoneHueHigh=110", "stoneLightnessLow=5",
          "stoneLightnessHigh=90", "stoneSaturationLow=0", "stoneSaturationHigh=80",
          "stoneDiameter=0.27"})
        QVERIFY2(file.contains(line), line);
    QVERIFY(storeAnalysisSettings(analysis::AnalysisSettings()));
    QCOMPARE(loadStoredAnalysisSettings(), analysis::AnalysisSettings());
}

void TestCameraFormat::analysisSettingsFromFile_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<analysis::AnalysisSettings>("settings");
    QTest::addColumn<QStringList>("problems"); // the keys named in the problems

    analysis::AnalysisSettings scaled;
    scaled.markerScale = 2.2;
    analysis::AnalysisSettings all;
    all.markerScale = 0.5;
    all.markerHue = {160, 179};
    all.markerLightness = {10, 250};
    all.markerSaturation = {0, 255};
    all.stoneDiameter = 0.3;
    analysis::AnalysisSettings smallStone;
    smallStone.stoneDiameter = 0.1;
    all.stoneHue = {30, 120};
    all.stoneLightness = {0, 95};
    all.stoneSaturation = {2, 90};
    const analysis::AnalysisSettings defaults;

    QTest::newRow("empty file") << QByteArray() << defaults << QStringList();
    QTest::newRow("the window's other keys")
        << QByteArray("[General]\ndefaultCamera=1\n[cameraFormat]\nx\\width=9\n") << defaults
        << QStringList();
    QTest::newRow("scale only") << QByteArray("[analysis]\nmarkerScale=2.2\n") << scaled
                                << QStringList();
    QTest::newRow("every key") << QByteArray("[analysis]\nmarkerScale=0.5\nmarkerHueLow=160\n"
                                             "markerHueHigh=179\nmarkerLightnessLow=10\n"
                                             "markerLightnessHigh=250\nmarkerSaturationLow=0\n"
                                             "markerSaturationHigh=255\nstoneHueLow=30\n"
                                             "stoneHueHigh=120\nstoneLightnessLow=0\n"
                                             "stoneLightnessHigh=95\nstoneSaturationLow=2\n"
                                             "stoneSaturationHigh=90\nstoneDiameter=0.3\n")
                               << all << QStringList();
    QTest::newRow("diameter only")
        << QByteArray("[analysis]\nstoneDiameter=0.1\n") << smallStone << QStringList();
    QTest::newRow("diameter out of range") << QByteArray("[analysis]\nstoneDiameter=0.01\n")
                                           << defaults << QStringList{"stoneDiameter: '0.01'"};
    QTest::newRow("diameter not a number") << QByteArray("[analysis]\nstoneDiameter=big\n")
                                           << defaults << QStringList{"stoneDiameter"};
    QTest::newRow("scale not a number")
        << QByteArray("[analysis]\nmarkerScale=big\n") << defaults << QStringList{"markerScale"};
    QTest::newRow("decimal comma") << QByteArray("[analysis]\nmarkerScale=2,2\n") << defaults
                                   << QStringList{"markerScale: '2,2'"};
    QTest::newRow("decimal comma, quoted") << QByteArray("[analysis]\nmarkerScale=\"2,2\"\n")
                                           << defaults << QStringList{"markerScale: '2,2'"};
    QTest::newRow("scale out of range")
        << QByteArray("[analysis]\nmarkerScale=0\n") << defaults << QStringList{"markerScale"};
    QTest::newRow("bad key keeps its default, good keys are taken")
        << QByteArray("[analysis]\nmarkerScale=2.2\nmarkerHueLow=190\n") << scaled
        << QStringList{"markerHueLow"};
    QTest::newRow("low above high")
        << QByteArray("[analysis]\nmarkerLightnessLow=200\nmarkerLightnessHigh=100\n") << defaults
        << QStringList{"lightness"};
    QTest::newRow("unknown key") << QByteArray("[analysis]\nmarkerScal=2\n") << defaults
                                 << QStringList{"markerScal"};
}

// sorvane-analyze --settings reads the same keys from an INI file.
void TestCameraFormat::analysisSettingsFromFile()
{
    QFETCH(QByteArray, ini);
    QFETCH(analysis::AnalysisSettings, settings);
    QFETCH(QStringList, problems);
    const QString path = dir_->filePath(QStringLiteral("analysis.ini"));
    QVERIFY(writeFile(path, ini));
    QSettings store(path, QSettings::IniFormat);
    const AnalysisSettingsReading reading = readAnalysisSettings(store);
    QCOMPARE(reading.settings, settings);
    QCOMPARE(reading.problems.size(), problems.size());
    for (int i = 0; i < problems.size(); ++i)
        QVERIFY2(reading.problems.at(i).contains(problems.at(i)),
                 qPrintable(reading.problems.join(QLatin1Char('\n'))));
}

// A store that cannot be written: nothing claims success, and what was
// stored before reads as before.
void TestCameraFormat::unwritableStore()
{
    // The store's file is a folder.
    QVERIFY(QDir().mkpath(storeFile_));
    QVERIFY(!storeCameraMode(identityOf(hdCamera()), mode("MJPG", 1920, 1080, 60)));
    QVERIFY(!storedCameraMode(identityOf(hdCamera())).has_value());
    analysis::AnalysisSettings s;
    s.markerScale = 3.0;
    QVERIFY(!storeAnalysisSettings(s));
    QCOMPARE(loadStoredAnalysisSettings(), analysis::AnalysisSettings());
}

QTEST_MAIN(TestCameraFormat)
#include "test_cameraformat.moc"

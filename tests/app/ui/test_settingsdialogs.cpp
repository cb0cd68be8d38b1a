// The window's "Impostazioni analisi…" and "Formato…" dialogs, what their OK
// stores and applies, the settings taken off the GUI thread, the window's
// status bar for a refused mode and for the advice after an empty slide, and
// that advice from a whole run.

#include "AnalysisSettingsDialog.h"
#include "CameraFormatDialog.h"
#include "CameraList.h"
#include "CameraModeStore.h"
#include "ColourTable.h"
#include "CoreNotices.h"
#include "FakeCamera.h"
#include "ModalBoxes.h"
#include "SettingsStore.h"
#include "SlideAdvice.h"
#include "SlideVideo.h"
#include "SorvaneCore.h"
#include "WindowTesting.h"
#include "mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <qcustomplot.h>

#include <cstring>
#include <functional>
#include <memory>

// QTest looks up the type of a data column through Qt's meta-type system, so the "chosen" column
// of editStoresAndApplies_data() and its QFETCH need this declaration. It has to stand at global
// scope, ahead of its first use.
Q_DECLARE_METATYPE(analysis::AnalysisSettings)

using fakecamera::FakeDevice;
using fakecamera::hdCamera;
using fakecamera::mode;
using modalboxes::BoxAnswerer;

namespace {

// init() presents the fake camera under this path. formatEditWithoutDevice() spells the same path
// out in the message it expects for camera 0, so the two have to change together.
const QString kNode = QStringLiteral("/dev/video0");

// Searches the whole tree below the parent by object name and type, and gives null when either
// does not match. Most callers dereference the result at once, so renaming a widget in a dialog
// crashes its test here; the checks on "storedGone" use the null as their answer.
template <class T> T* child(QObject* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

// Finds the button by its standard role, so it works whatever text the dialog puts on it. The
// dialog is expected to hold a button box; without one the null pointer is dereferenced.
QPushButton* defaultsButton(QDialog* dialog)
{
    return dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::RestoreDefaults);
}

// click() on a disabled button does nothing, so a test that confirms a dialog this way needs
// values that the dialog accepts.
QPushButton* okButton(QDialog* dialog)
{
    return dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

// Settings for tests that need something to store, show or discard. Every range has its low value
// below its high one, because otherwise OK would be disabled and the dialogs driven with these
// values could not be confirmed.
analysis::AnalysisSettings otherSettings()
{
    analysis::AnalysisSettings s;
    s.markerScale = 2.2;
    // A range is given as low, then high: the dialog has to show 165 in "markerHueLow".
    s.markerHue = {165, 180};
    s.markerLightness = {60, 200};
    s.markerSaturation = {40, 250};
    s.stoneDiameter = 0.35;
    s.stoneHue = {40, 110};
    s.stoneLightness = {5, 90};
    s.stoneSaturation = {0, 80};
    return s;
}

// Takes the texts in row order, so that one comparison checks both the entries and their order.
QStringList listTexts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Looks one level deep, through the entries directly in each menu of the bar, and returns null
// when none has the text. The comparison is exact, with the "&" of the mnemonic and the single "…"
// character. Each action of the menu bar has to carry a menu.
QAction* menuEntry(QMainWindow& window, const QString& text)
{
    for (QAction* menu : window.menuBar()->actions())
        for (QAction* action : menu->menu()->actions())
            if (action->text() == text)
                return action;
    return nullptr;
}

} // namespace

// QtTest runs the private slots as tests and takes the rows of a test from the slot of the same
// name ending in "_data". init() and cleanup() surround every row, which matters because the
// settings in use, the store and the fake devices belong to the process and not to this object.
class TestSettingsDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void analysisDialogShowsSettings();
    void defaultValuesButton();
    void rangesMustBeOrdered_data();
    void rangesMustBeOrdered();
    void editStoresAndApplies_data();
    void editStoresAndApplies();
    void editWithUnwritableStore();
    void settingsAppliedOffTheGuiThread();
    void formatDialogLists();
    void formatDialogPreselects_data();
    void formatDialogPreselects();
    void formatEdit_data();
    void formatEdit();
    void formatEditWithoutDevice();
    void formatEditWithUnwritableStore();
    void windowMenusOpenTheDialogs();
    void windowStatusBar();
    void windowStartsWithStoredSettings();
    void runGivesAdvice_data();
    void runGivesAdvice();
    void adviceNamesTheFailedStep_data();
    void adviceNamesTheFailedStep();

private:
    // Replaced by init() for each row, which also deletes the directory of the row before; the
    // last one goes with the test object.
    std::unique_ptr<QTemporaryDir> dir_;
    // The file in which the settings are stored. Two tests create a directory under this name so
    // that writing must fail.
    QString storeFile_;
};

// Gives each row a reset core, an empty store and one camera, so that no row sees what another
// stored. The directory has to exist before the two calls that take its path.
void TestSettingsDialogs::init()
{
    resetCoreForTesting();
    dir_ = std::make_unique<QTemporaryDir>();
    // A failure in init() makes QtTest skip the test function, so nothing runs against a store
    // without a directory.
    QVERIFY(dir_->isValid());
    windowtesting::prepareForWindow(dir_->path());
    // setPath() affects only QSettings objects created afterwards, so it has to come before a test
    // opens the store.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_->path());
    // Put together by hand, so it must stay equal to the path the store uses; otherwise the tests
    // with an unwritable store would block a file nobody writes.
    storeFile_ = dir_->path() + QLatin1Char('/') + QString::fromLatin1(kSettingsOrganization) +
                 QStringLiteral("/Sorvane.conf");
    fakecamera::presentDevices({{kNode, hdCamera()}});
}

// QtTest calls this after a failed test too, so the fake device and changed settings do not reach
// the next one.
void TestSettingsDialogs::cleanup()
{
    fakecamera::removeDevices();
    resetCoreForTesting();
}

// The dialog shows the settings it is given and hands back what it shows,
// with the area range and scan start that follow from the scale.
void TestSettingsDialogs::analysisDialogShowsSettings()
{
    // The dialog is never shown or executed: its widgets are filled on construction and can be
    // read and set directly.
    AnalysisSettingsDialog dialog(otherSettings());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Impostazioni analisi"));
    QCOMPARE(child<QDoubleSpinBox>(&dialog, "markerScale")->value(), 2.2);
    QCOMPARE(child<QSpinBox>(&dialog, "markerHueLow")->value(), 165);
    QCOMPARE(child<QSpinBox>(&dialog, "markerSaturationHigh")->value(), 250);
    QCOMPARE(child<QDoubleSpinBox>(&dialog, "stoneDiameter")->value(), 0.35);
    QCOMPARE(child<QSpinBox>(&dialog, "stoneHueHigh")->value(), 110);
    QCOMPARE(child<QSpinBox>(&dialog, "stoneLightnessLow")->value(), 5);
    QCOMPARE(child<QSpinBox>(&dialog, "stoneSaturationHigh")->value(), 80);
    // The round trip covers the fields not read above. On its own it would miss two boxes swapped
    // both when filling and when reading, which is why several boxes are first read by name.
    QCOMPARE(dialog.settings(), otherSettings());
    // The distance from the marker grows with the scale: 5 px at scale 1 gives 5 × 2.2 = 11 px
    // here.
    QVERIFY(child<QLabel>(&dialog, "derived")->text().contains(QStringLiteral("11 px")));

    child<QDoubleSpinBox>(&dialog, "markerScale")->setValue(3.0);
    child<QSpinBox>(&dialog, "markerLightnessLow")->setValue(70);
    child<QSpinBox>(&dialog, "stoneLightnessLow")->setValue(12);
    // Starting from the settings given to the dialog, the comparison also shows that changing
    // three boxes leaves the other fields alone.
    analysis::AnalysisSettings expected = otherSettings();
    expected.markerScale = 3.0;
    expected.markerLightness.low = 70;
    expected.stoneLightness.low = 12;
    QCOMPARE(dialog.settings(), expected);
    // At scale 3 lengths grow threefold and areas ninefold: 5 × 3 = 15 px, and the range of 5 to
    // 200 px² becomes 45 to 1800 px². The numbers are formatted with the user's locale, as the
    // label's are, so the test does not depend on the decimal or group separator.
    QCOMPARE(
        child<QLabel>(&dialog, "derived")->text(),
        QStringLiteral("Macchie accettate da %1 a %2 px²; bordi cercati da 15 px dal marcatore")
            .arg(QLocale().toString(45.0, 'g', 4), QLocale().toString(1800.0, 'g', 4)));
    // The scale cannot leave its range.
    child<QDoubleSpinBox>(&dialog, "markerScale")->setValue(50.0);
    // A spin box brings a value beyond its range to the nearest limit, so 50 ends as the maximum
    // and is never handed back as typed.
    QCOMPARE(dialog.settings().markerScale, analysis::kMaxMarkerScale);
    // Nor the stone's diameter.
    child<QDoubleSpinBox>(&dialog, "stoneDiameter")->setValue(0.01);
    // The same at the lower end: 0.01 is raised to the minimum.
    QCOMPARE(dialog.settings().stoneDiameter, analysis::kMinStoneDiameter);
}

// The dialog starts with other values, so that the click has something to undo. The restored
// values are compared with default-constructed settings, so a changed default needs no change
// here.
void TestSettingsDialogs::defaultValuesButton()
{
    AnalysisSettingsDialog dialog(otherSettings());
    QPushButton* defaults = defaultsButton(&dialog);
    QVERIFY(defaults != nullptr);
    QCOMPARE(defaults->text(), QStringLiteral("Valori predefiniti"));
    defaults->click();
    QCOMPARE(dialog.settings(), analysis::AnalysisSettings());
}

// Each row sets one pair of boxes and leaves the others at their defaults, so the verdict on OK
// depends on that pair alone. The first two columns are the object names of the boxes.
void TestSettingsDialogs::rangesMustBeOrdered_data()
{
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<int>("lowValue");
    QTest::addColumn<int>("highValue");
    QTest::addColumn<bool>("ok");

    QTest::newRow("hue reversed") << "markerHueLow"
                                  << "markerHueHigh" << 180 << 170 << false;
    // Equal ends are a valid range of a single value; only a high end below the low one is
    // refused.
    QTest::newRow("one hue") << "markerHueLow"
                             << "markerHueHigh" << 175 << 175 << true;
    QTest::newRow("lightness reversed") << "markerLightnessLow"
                                        << "markerLightnessHigh" << 200 << 100 << false;
    // The smallest reversal, at the bottom of the scale, where a check that took 0 for "not set"
    // would let it through.
    QTest::newRow("saturation reversed") << "markerSaturationLow"
                                         << "markerSaturationHigh" << 1 << 0 << false;
    QTest::newRow("whole plane") << "markerSaturationLow"
                                 << "markerSaturationHigh" << 0 << 255 << true;
    QTest::newRow("stone hue reversed") << "stoneHueLow"
                                        << "stoneHueHigh" << 110 << 40 << false;
    // One step past equality: 91 to 90 is refused although 90 to 90 would be allowed.
    QTest::newRow("stone lightness reversed") << "stoneLightnessLow"
                                              << "stoneLightnessHigh" << 91 << 90 << false;
    // Zero is an ordinary lower end and must not be taken for a missing value.
    QTest::newRow("stone lightness from 0") << "stoneLightnessLow"
                                            << "stoneLightnessHigh" << 0 << 90 << true;
    QTest::newRow("stone saturation reversed") << "stoneSaturationLow"
                                               << "stoneSaturationHigh" << 255 << 0 << false;
}

// A range that ends below its start cannot be confirmed.
void TestSettingsDialogs::rangesMustBeOrdered()
{
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(int, lowValue);
    QFETCH(int, highValue);
    QFETCH(bool, ok);
    // The braces matter: with parentheses this line would declare a function instead of a dialog.
    AnalysisSettingsDialog dialog{analysis::AnalysisSettings()};
    dialog.findChild<QSpinBox*>(low)->setValue(lowValue);
    // The boxes must not push each other. If setting one moved the other to keep the pair in
    // order, the reversed rows would end up valid and OK would stay enabled.
    dialog.findChild<QSpinBox*>(high)->setValue(highValue);
    QCOMPARE(okButton(&dialog)->isEnabled(), ok);
    // isHidden() tells the label's own state. isVisible() would be false for every row, because
    // the dialog around the label is not shown.
    QCOMPARE(child<QLabel>(&dialog, "problem")->isHidden(), ok);
    // The defaults put the pair in order again, and OK has to come back with them without the user
    // touching either box.
    defaultsButton(&dialog)->click();
    QVERIFY(okButton(&dialog)->isEnabled());
}

// The first row changes only the scale and the second also the colour ranges, which may need a
// table built on a worker. The cancelled row uses the same values as the second, so any of them
// that got through would show.
void TestSettingsDialogs::editStoresAndApplies_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<analysis::AnalysisSettings>("chosen");

    analysis::AnalysisSettings scale;
    scale.markerScale = 2.2;
    QTest::newRow("scale") << true << scale;
    QTest::newRow("scale and colours") << true << otherSettings();
    QTest::newRow("cancelled") << false << otherSettings();
}

// OK stores the values in the window's store and makes them those of the
// next slides; Cancel changes nothing.
void TestSettingsDialogs::editStoresAndApplies()
{
    QFETCH(bool, accept);
    QFETCH(analysis::AnalysisSettings, chosen);
    // The spy has to exist before the dialog is confirmed: a change that needs no new table can be
    // announced before edit() returns, and a later spy would miss it.
    QSignalSpy applied(&CoreNotices::instance(), &CoreNotices::analysisSettingsApplied);
    // edit() returns only after its dialog has closed, so the driver that answers the dialog has
    // to be in place first. The cast in it relies on the class name given here.
    BoxAnswerer driver(QStringLiteral("AnalysisSettingsDialog"), [&](QDialog* dialog) {
        static_cast<AnalysisSettingsDialog*>(dialog)->setSettings(chosen);
        if (accept)
            okButton(dialog)->click();
        else
            dialog->reject();
    });
    AnalysisSettingsDialog::edit(nullptr);
    QCOMPARE(driver.handled(), 1);
    // No message box has appeared beside the dialog, neither a warning nor an error.
    QVERIFY(driver.summary().isEmpty());

    // After Cancel the store is still the empty one that init() set up, so loading from it gives
    // the defaults.
    const analysis::AnalysisSettings expected = accept ? chosen : analysis::AnalysisSettings();
    QCOMPARE(loadStoredAnalysisSettings(), expected);
    // The wait lets the event loop run, through which a table built on the worker is handed over.
    // After Cancel there is no signal to wait for.
    if (accept)
        QTRY_COMPARE(applied.size(), 1);
    QCOMPARE(analysisSettings(), expected);
    QVERIFY(!analysisSettingsPending());
}

// A store that cannot be written: the user is told, and the values are in
// use all the same until the program closes.
void TestSettingsDialogs::editWithUnwritableStore()
{
    // A directory standing where the settings file belongs cannot be opened for writing. Unlike
    // removed permissions, this also holds when the tests run as root.
    QVERIFY(QDir().mkpath(storeFile_));
    analysis::AnalysisSettings chosen;
    // Only the scale changes, so no colour table is needed and the settings can be compared below
    // without waiting.
    chosen.markerScale = 1.5;
    BoxAnswerer driver(QStringLiteral("AnalysisSettingsDialog"), [&](QDialog* dialog) {
        static_cast<AnalysisSettingsDialog*>(dialog)->setSettings(chosen);
        okButton(dialog)->click();
    });
    // A real parent, so that the warning can be checked to belong to the window that opened the
    // dialog.
    QWidget parent;
    AnalysisSettingsDialog::edit(&parent);
    QCOMPARE(driver.summary(),
             QStringList{"warning: Impossibile salvare le impostazioni dell'analisi: restano in "
                         "uso fino alla chiusura del programma."});
    QCOMPARE(driver.boxes().first().title, QStringLiteral("Sorvane"));
    QCOMPARE(driver.boxes().first().parent, &parent);
    QCOMPARE(analysisSettings(), chosen);
    // Nothing reached the store, so the next start of the program would begin with the defaults.
    QCOMPARE(loadStoredAnalysisSettings(), analysis::AnalysisSettings());
}

// New colour ranges need a colour table, built on a worker thread: until it
// is ready the slides keep the settings in use, and events go on being
// handled. Of two changes in a row the last one is taken.
void TestSettingsDialogs::settingsAppliedOffTheGuiThread()
{
    // Two hue ranges that must not have a table yet. The checks below fail if an earlier test in
    // this process has built one for either, so a new test should use other ranges.
    analysis::AnalysisSettings first;
    first.markerHue = {168, 180};
    analysis::AnalysisSettings second;
    second.markerHue = {167, 180};
    second.markerScale = 1.4;
    QVERIFY(!markerColourTableReady(first));
    QVERIFY(!markerColourTableReady(second));

    QSignalSpy applied(&CoreNotices::instance(), &CoreNotices::analysisSettingsApplied);
    setAnalysisSettings(first);
    // Nothing changes before the event loop hands over the built table.
    QVERIFY(analysisSettingsPending());
    QCOMPARE(analysisSettings(), analysis::AnalysisSettings());
    setAnalysisSettings(second);
    QVERIFY(analysisSettingsPending());
    // The second change also alters the scale, which needs no table by itself. It still waits with
    // the hue: settings are taken as a whole, so no slide is measured with half a change.
    QCOMPARE(analysisSettings(), analysis::AnalysisSettings());

    // The wait is up to a minute instead of the macro's usual five seconds, since a colour table
    // may take long to build on a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 1, 60000);
    QCOMPARE(analysisSettings(), second);
    QVERIFY(!analysisSettingsPending());
    QVERIFY(markerColourTableReady(second));
    // The first change's table is built but never taken: only one signal.
    QTRY_VERIFY_WITH_TIMEOUT(markerColourTableReady(first), 60000);
    // Gives a hand-over of the first table that is still queued the chance to arrive, so that a
    // second signal would be counted below.
    QCoreApplication::processEvents();
    QCOMPARE(applied.size(), 1);
    QCOMPARE(analysisSettings(), second);
}

// The format dialog lists what the device offers, after the camera's own
// default, and names the camera and the mode in use.
void TestSettingsDialogs::formatDialogLists()
{
    CameraOffer offer;
    QVERIFY(queryCamera(kNode, offer));
    // The second argument is the stored mode, here none, and the third the mode in use; the two
    // are independent of each other.
    CameraFormatDialog dialog(offer, std::nullopt, mode("YUYV", 640, 480, 30));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Formato della camera"));
    QCOMPARE(child<QLabel>(&dialog, "camera")->text(),
             QStringLiteral("Camera: HD USB Camera (usb-0000:00:14.0-1)"));
    QCOMPARE(child<QLabel>(&dialog, "inUse")->text(),
             QStringLiteral("In uso: YUYV 640×480, 30 fps"));
    // The entry for the camera's default takes row 0, so the modes begin at row 1. Other tests
    // rely on these positions: row 5 is MJPG 1280×720 at 30 fps and row 6 MJPG 1920×1080 at 60
    // fps.
    const QListWidget* list = child<QListWidget>(&dialog, "modes");
    QCOMPARE(listTexts(list), (QStringList{
                                  "Predefinito della camera (nessuna impostazione)",
                                  "YUYV 640×480, 30 fps (YUYV 4:2:2)",
                                  "MJPG 640×480, 60 fps (Motion-JPEG)",
                                  "MJPG 640×480, 30 fps (Motion-JPEG)",
                                  "MJPG 1280×720, 60 fps (Motion-JPEG)",
                                  "MJPG 1280×720, 30 fps (Motion-JPEG)",
                                  "MJPG 1920×1080, 60 fps (Motion-JPEG)",
                                  "MJPG 1920×1080, 30 fps (Motion-JPEG)",
                              }));
    QCOMPARE(list->currentRow(), 0);
    // Row 0 stands for "no mode set", which the dialog hands back as an empty choice.
    QVERIFY(!dialog.choice().has_value());
    QVERIFY(child<QLabel>(&dialog, "storedGone") == nullptr);

    // A default-constructed mode means that the mode in use could not be told.
    CameraFormatDialog unknown(offer, std::nullopt, CameraMode());
    QCOMPARE(child<QLabel>(&unknown, "inUse")->text(), QStringLiteral("In uso: non noto"));
}

// The stored mode is written as code, width, height and frame rate separated by blanks, and left
// empty for none.
void TestSettingsDialogs::formatDialogPreselects_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("gone");

    QTest::newRow("nothing stored") << QString() << 0 << false;
    QTest::newRow("stored and offered") << "MJPG 1280 720 30" << 5 << false;
    // A mode the camera has stopped offering has no row to select, so the dialog falls back to row
    // 0 and says so in a label of its own.
    QTest::newRow("stored, no longer offered") << "MJPG 3840 2160 30" << 0 << true;
}

void TestSettingsDialogs::formatDialogPreselects()
{
    QFETCH(QString, stored);
    QFETCH(int, row);
    QFETCH(bool, gone);
    CameraOffer offer;
    QVERIFY(queryCamera(kNode, offer));
    std::optional<CameraMode> storedMode;
    if (!stored.isEmpty()) {
        const QStringList p = stored.split(QLatin1Char(' '));
        storedMode = CameraMode{fourccFromText(p[0]), p[1].toInt(), p[2].toInt(), p[3].toDouble()};
    }
    CameraFormatDialog dialog(offer, storedMode, CameraMode());
    QCOMPARE(child<QListWidget>(&dialog, "modes")->currentRow(), row);
    QLabel* goneLabel = child<QLabel>(&dialog, "storedGone");
    // Compared before the text is read: if the label is expected but absent, the test ends here
    // and does not dereference null.
    QCOMPARE(goneLabel != nullptr, gone);
    if (gone)
        QCOMPARE(goneLabel->text(),
                 QStringLiteral("La camera non offre più il formato memorizzato MJPG 3840×2160, "
                                "30 fps."));
    // A mode that is gone leads to an empty choice, so the dialog never hands back a mode the
    // camera does not offer.
    QCOMPARE(dialog.choice().has_value(), row > 0);
}

// The cancelled row selects the same mode as the first, yet the mode stored beforehand, 640×480 at
// 60 fps, has to survive. Accepting row 0 removes that earlier mode, which the empty text stands
// for.
void TestSettingsDialogs::formatEdit_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("stored"); // the stored mode after, "" for none

    QTest::newRow("1080p at 60") << 6 << true << "MJPG 1920×1080, 60 fps";
    QTest::newRow("camera default") << 0 << true << QString();
    QTest::newRow("cancelled") << 6 << false << "MJPG 640×480, 60 fps";
}

// OK stores the choice for the camera and asks the live view to use it.
void TestSettingsDialogs::formatEdit()
{
    QFETCH(int, row);
    QFETCH(bool, accept);
    QFETCH(QString, stored);
    // A choice is kept under the camera's name and bus position, not under its device path.
    const CameraIdentity camera{hdCamera().card, hdCamera().busInfo};
    // An earlier choice.
    QVERIFY(storeCameraMode(camera, mode("MJPG", 640, 480, 60)));

    BoxAnswerer driver(QStringLiteral("CameraFormatDialog"), [&](QDialog* dialog) {
        child<QListWidget>(dialog, "modes")->setCurrentRow(row);
        if (accept)
            okButton(dialog)->click();
        else
            dialog->reject();
    });
    CameraFormatDialog::edit(nullptr, 0);
    QCOMPARE(driver.handled(), 1);
    QVERIFY(driver.summary().isEmpty());
    const std::optional<CameraMode> after = storedCameraMode(camera);
    // An empty optional becomes an empty text, so one comparison covers both a stored mode and
    // none.
    QCOMPARE(after ? cameraModeText(*after) : QString(), stored);
    // Going back to the camera's default has to be asked of the live view as well, so this follows
    // OK alone and not whether a mode is stored.
    QCOMPARE(cameraModeChangePending(), accept);
}

void TestSettingsDialogs::formatEditWithoutDevice()
{
    // Takes away the camera that init() presented, so that asking it for its formats fails.
    fakecamera::presentDevices({});
    // The dialog is not expected. Should it open all the same, the driver closes it and the count
    // below reports it, where otherwise the test would hang.
    BoxAnswerer driver(QStringLiteral("CameraFormatDialog"), [](QDialog* d) { d->reject(); });
    QWidget parent;
    CameraFormatDialog::edit(&parent, 0);
    QCOMPARE(driver.handled(), 0);
    // The reason is taken from strerror() because its wording depends on the system and its
    // language.
    QCOMPARE(driver.summary(),
             QStringList{QStringLiteral(
                             "critical: Impossibile leggere i formati della camera /dev/video0: ") +
                         QString::fromLocal8Bit(strerror(ENOENT))});
    QCOMPARE(driver.boxes().first().title, QStringLiteral("Sorvane"));
    QVERIFY(!cameraModeChangePending());
}

void TestSettingsDialogs::formatEditWithUnwritableStore()
{
    // As for the analysis settings, a directory blocks the file, but the outcome differs: a format
    // that cannot be stored is not asked of the live view either, so the change must not be
    // pending.
    QVERIFY(QDir().mkpath(storeFile_));
    BoxAnswerer driver(QStringLiteral("CameraFormatDialog"), [](QDialog* dialog) {
        child<QListWidget>(dialog, "modes")->setCurrentRow(6);
        okButton(dialog)->click();
    });
    CameraFormatDialog::edit(nullptr, 0);
    QCOMPARE(driver.summary(), QStringList{"critical: Impossibile salvare il formato scelto: la "
                                           "camera resta nel formato in uso."});
    QVERIFY(!cameraModeChangePending());
}

// The File menu's "Impostazioni analisi…" and the camera menu's "Formato…"
// open their dialogs, the latter for the camera in use.
void TestSettingsDialogs::windowMenusOpenTheDialogs()
{
    MainWindow window;
    stopLoop();
    QAction* settings = menuEntry(window, QStringLiteral("&Impostazioni analisi…"));
    QAction* format = menuEntry(window, QStringLiteral("&Formato…"));
    QVERIFY(settings != nullptr && format != nullptr);
    {
        // The blocks end one driver before the next begins, so each counts only the dialog of its
        // own menu entry.
        BoxAnswerer driver(QStringLiteral("AnalysisSettingsDialog"),
                           [](QDialog* d) { d->reject(); });
        settings->trigger();
        QCOMPARE(driver.handled(), 1);
    }
    {
        // Copied while the dialog is open, since its label cannot be relied on once trigger() has
        // returned.
        QString shownCamera;
        BoxAnswerer driver(QStringLiteral("CameraFormatDialog"), [&](QDialog* d) {
            shownCamera = child<QLabel>(d, "camera")->text();
            d->reject();
        });
        format->trigger();
        QCOMPARE(driver.handled(), 1);
        QCOMPARE(shownCamera, QStringLiteral("Camera: HD USB Camera (usb-0000:00:14.0-1)"));
        QVERIFY(driver.summary().isEmpty());
    }
}

// A refused mode and the advice after an empty slide show in the status bar.
void TestSettingsDialogs::windowStatusBar()
{
    MainWindow window;
    stopLoop();
    emit CoreNotices::instance().cameraModeRefused(QStringLiteral("rifiutato"));
    // Has to come before statusBar(), which creates a status bar when the window has none and
    // would hide that it is missing.
    QVERIFY(window.findChild<QStatusBar*>() != nullptr);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("rifiutato"));
    // The second message replaces the first, so advice is shown even while an earlier notice still
    // stands.
    emit CoreNotices::instance().slideHint(QStringLiteral("consiglio"));
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("consiglio"));
}

// The settings are stored before the window is made, because the window has to pick them up as it
// starts. The comparison waits, since they may come into use only once events are handled.
void TestSettingsDialogs::windowStartsWithStoredSettings()
{
    analysis::AnalysisSettings stored;
    stored.markerScale = 2.2;
    QVERIFY(storeAnalysisSettings(stored));
    MainWindow window;
    stopLoop();
    QTRY_COMPARE(analysisSettings(), stored);
}

// A marker of radius 9 covers about π × 81 ≈ 254 px², above the 200 px² allowed at scale 1. At
// scale 2.2 the limit is 200 × 4.84 = 968 px², so the same marker is accepted.
void TestSettingsDialogs::runGivesAdvice_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("advice");

    QTest::newRow("defaults: nothing kept, advice") << 1.0 << true;
    QTest::newRow("scale 2.2: records, no advice") << 2.2 << false;
}

// A window's slide over a video whose marker is too large for the defaults
// keeps nothing and gives the advice, with the size seen and the scale to
// try; with that scale it keeps records and gives none.
void TestSettingsDialogs::runGivesAdvice()
{
    QFETCH(double, scale);
    QFETCH(bool, advice);
    fixtures::SlideOptions options;
    // With frame 0 hidden, 19 of the 20 frames are left, the number the advice is expected to
    // give.
    options.frames = 20;
    options.markerRadius = 9;
    options.hiddenFrames = {0};
    const QString path = dir_->filePath(QStringLiteral("large.mkv"));
    QVERIFY(fixtures::writeSlideVideo(path.toStdString(), options));

    analysis::AnalysisSettings settings;
    settings.markerScale = scale;
    setAnalysisSettings(settings);
    // With only the scale changed the settings are in use at once. This is checked before the
    // video starts, because the slide has to be measured with them.
    QCOMPARE(analysisSettings(), settings);

    QSignalSpy hints(&CoreNotices::instance(), &CoreNotices::slideHint);
    QLabel label;
    label.resize(320, 240);
    QCustomPlot plot;
    setStato(1);
    // videoStart() keeps running until stopLoop() is called, so this timer, fired by the events
    // handled meanwhile, ends it once the slide has been counted.
    QTimer poll;
    connect(&poll, &QTimer::timeout, [] {
        if (getSlideNr() >= 1)
            stopLoop();
    });
    poll.start(10);
    videoStart(path, label, plot);
    QCOMPARE(getSlideNr(), 1);
    // A slide that keeps nothing still counts and still has its curve, only without points. The
    // same flag therefore tells whether the curve is empty and whether a hint was given.
    QCOMPARE(plot.graph(0)->data()->isEmpty(), advice);
    QCOMPARE(hints.size(), advice ? 1 : 0);
    if (advice) {
        const QString text = hints.at(0).at(0).toString();
        QVERIFY2(text.startsWith(QStringLiteral("Nessun punto tenuto: in 19 frame su 19 c'erano "
                                                "macchie del colore del marcatore di circa ")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("più grandi dell'intervallo ammesso (5–200 px²)")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Provare la scala del marcatore %1 in File → "
                                              "Impostazioni analisi…")
                                   .arg(QLocale().toString(2.3, 'f', 1))),
                 qPrintable(text));
    }
}

// Each list holds fragments of one wording, and its first entry must also open the text. The step
// travels as an int and is cast back in the test, so the enumeration needs no meta-type of its
// own.
void TestSettingsDialogs::adviceNamesTheFailedStep_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("seen"); // colours measured, and ranges suggested
    QTest::addColumn<QStringList>("window");
    QTest::addColumn<QStringList>("tool");

    const auto noMarker = static_cast<int>(FailedStep::NoMarker);
    const auto noEdges = static_cast<int>(FailedStep::NoStoneEdges);
    const auto rejected = static_cast<int>(FailedStep::Rejected);
    QTest::newRow("no marker, nothing seen")
        << noMarker << false << QStringList{"Nessun marcatore trovato in 200 frame"}
        << QStringList{"no marker found in 200 frames"};
    // The lightness seen, 72 for the marker and 16 for the stone, lies below the ranges 80–180 and
    // 30–90. The ranges to try start 10 lower than what was seen, at 62 and 6; the test supplies
    // them and checks only the wording.
    QTest::newRow("no marker, a dark one seen")
        << noMarker << true
        << QStringList{"Nessun marcatore trovato in 200 frame, ma in 40 dei 100 frame esaminati",
                       "luminosità 72 (intervallo 80–180)",
                       "Accanto, la pietra: luminosità 16 "
                       "(intervallo 30–90)",
                       "Provare in File → Impostazioni analisi…: luminosità del marcatore "
                       "62–180, luminosità della pietra 6–90."}
        << QStringList{"no marker found in 200 frames, but 40 of the 100 frames searched",
                       "lightness 72 (range 80-180)",
                       "the stone beside it: lightness 16 (range 30-90)",
                       "try --marker-lightness 62-180 --stone-lightness 6-90"};
    // The marker was found here, so its colours are not in question and only the stone's range is
    // suggested.
    QTest::newRow("no stone edges")
        << noEdges << true
        << QStringList{"Nessun punto tenuto: marcatore trovato in 150 frame su 200, ma nessun "
                       "bordo della pietra sulla sua riga in 150 frame.",
                       "Accanto al marcatore, la pietra: luminosità 16 (intervallo 30–90)",
                       "luminosità della pietra 6–90"}
        << QStringList{"no record kept of 200 frames: a marker was found in 150 frames, but no "
                       "stone edges on its row in 150 frames",
                       "the stone beside the marker: lightness 16 (range 30-90)",
                       "--stone-lightness 6-90"};
    QTest::newRow("every marker rejected")
        << rejected << false
        << QStringList{"Nessun punto tenuto su 200 frame: ogni marcatore è stato scartato"}
        << QStringList{"no record kept of 200 frames: every marker was rejected"};
}

// Each step that can fail is named in both wordings, with the colours seen
// against their ranges and the ranges to try.
void TestSettingsDialogs::adviceNamesTheFailedStep()
{
    QFETCH(int, step);
    QFETCH(bool, seen);
    QFETCH(QStringList, window);
    QFETCH(QStringList, tool);

    // The test fills in only what the step needs. The ranges in use are not set, so the 80–180 and
    // 30–90 in the expected texts are the ones a new diagnosis starts with.
    SlideDiagnosis d;
    d.step = static_cast<FailedStep>(step);
    d.framesFed = 200;
    if (d.step == FailedStep::NoStoneEdges) {
        d.markerFrames = 150;
        d.edgelessFrames = 150;
    }
    if (seen) {
        // The three values are hue, lightness and saturation; the 16 is the lightness that both
        // wordings quote.
        d.stone = {60, 16, 20};
        d.suggested.stoneLightness = {6, 90};
        if (d.step == FailedStep::NoMarker) {
            d.probedFrames = 100;
            d.blobFrames = 40;
            d.marker = {175, 72, 120};
            d.suggested.markerLightness = {62, 180};
        }
    }
    // Both wordings come from the same diagnosis, with a default size hint, so the advice rests on
    // the step and the colours and not on the marker's size.
    const QString windowText = slideAdvice(d, MarkerSizeHint());
    const QString toolText = slideAdviceForTool(d, MarkerSizeHint());
    for (const QString& part : window)
        QVERIFY2(windowText.contains(part), qPrintable(windowText));
    for (const QString& part : tool)
        QVERIFY2(toolText.contains(part), qPrintable(toolText));
    QCOMPARE(windowText.startsWith(window.first()), true);
    QCOMPARE(toolText.startsWith(tool.first()), true);
    // The fragments can only show what is present. These two lines also show that no ranges are
    // proposed when no colours were measured.
    QCOMPARE(windowText.contains(QStringLiteral("Provare")), seen);
    QCOMPARE(toolText.contains(QStringLiteral("try --")), seen);
}

// Creates the QApplication that the widgets need and runs the test class. The included .moc is
// needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSettingsDialogs)
#include "test_settingsdialogs.moc"

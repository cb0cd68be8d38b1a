// The window's menus: the File menu, the camera menu built from the cameras
// found at start-up, and choosing a camera. Cameras are presented through the
// enumeration hook; the settings store lives in a temporary folder.

#include "CameraList.h"
#include "CameraTesting.h"
#include "ModalBoxes.h"
#include "SettingsStore.h"
#include "SorvaneCore.h"
#include "StateWait.h"
#include "StdoutCapture.h"
#include "mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

using cameratesting::kDefaultGone;
using cameratesting::kNoHardware;
using cameratesting::storedValue;
using modalboxes::Answer;
using modalboxes::BoxAnswerer;

namespace {

const QString kNoCameraMenu = QStringLiteral("critical: Impossibile trovare una camera collegata.");
const QString kTooMany = QStringLiteral(
    "warning: Il numero massimo di camere gestibili é 4.\nSolo le prime 4 sono gestibili.");
const QString kRestart =
    QStringLiteral("question: Riavviare il programma per poter utilizzare la nuova camera");

QList<CameraDevice> presented;

// Cameras as a USB system shows them: each one's capture node is followed by
// its metadata node, which the enumeration skips.
QList<CameraDevice> cameras(int count)
{
    QList<CameraDevice> list;
    for (int k = 0; k < count; ++k)
        list.append({QStringLiteral("Webcam %1").arg(QChar('A' + k)),
                     QStringLiteral("/dev/video%1").arg(2 * k)});
    return list;
}

QString entry(int camera)
{
    return QStringLiteral("&Webcam %1").arg(QChar('A' + camera));
}

QStringList menuTitles(MainWindow& window)
{
    QStringList titles;
    for (QAction* action : window.menuBar()->actions())
        titles << action->text();
    return titles;
}

QMenu* menuTitled(MainWindow& window, const QString& title)
{
    for (QAction* action : window.menuBar()->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// The actions of the camera menu, the second of the menu bar when there is
// one.
QList<QAction*> cameraMenuActions(MainWindow& window)
{
    // Its title as written, or as a test's translator marks it.
    for (QAction* action : window.menuBar()->actions())
        if (action->text().endsWith(QStringLiteral("&Seleziona camera")))
            return action->menu()->actions();
    return QList<QAction*>();
}

// The camera entries of the camera menu: its actions before the separator,
// those of the cameras' group (without "Telecamera di rete…", the first
// entry when no camera is found).
QList<QAction*> cameraEntries(MainWindow& window)
{
    QList<QAction*> entries;
    for (QAction* action : cameraMenuActions(window)) {
        if (action->isSeparator())
            break;
        if (action->actionGroup() != nullptr)
            entries << action;
    }
    return entries;
}

QStringList texts(const QList<QAction*>& actions, bool onlyChecked = false)
{
    QStringList list;
    for (QAction* action : actions) {
        if (!onlyChecked || action->isChecked())
            list << action->text();
    }
    return list;
}

QAction* cameraEntry(MainWindow& window, int camera)
{
    for (QAction* action : cameraEntries(window)) {
        if (action->text() == entry(camera))
            return action;
    }
    return nullptr;
}

// Looks texts up as "context|text" for the application's own two contexts.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char* = nullptr,
                      int = -1) const override
    {
        const QString ctx = QString::fromLatin1(context);
        if (ctx != QLatin1String("QObject") && ctx != QLatin1String("MainWindow"))
            return QString();
        return ctx + QLatin1Char('|') + QString::fromUtf8(sourceText);
    }
    bool isEmpty() const override { return false; }
};

} // namespace

Q_DECLARE_METATYPE(modalboxes::Answer)

class TestMenus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cameraMenu_data();
    void cameraMenu();
    void cameraNamesShowAsTheyAre();
    void fileMenu();
    void chooseCamera_data();
    void chooseCamera();
    void chooseWhileCapturing_data();
    void chooseWhileCapturing();
    void liveViewDevice_data();
    void liveViewDevice();
    void translatedTexts();

private:
    void writeStore(const QVariant& value);
    // Builds the window; the capture loop is told to end at once so that a
    // nested event loop cannot enter it.
    std::unique_ptr<MainWindow> buildWindow(bool stopCapture = true);
    // Lets the event loop run, with it the capture loop, until the window is
    // closed: by the code under test, or once `closeWhen` holds, looked at
    // from inside the running capture loop.
    void runUntilClosed(MainWindow& window, const std::function<bool()>& closeWhen);

    std::unique_ptr<QTemporaryDir> dir;
    QString storeFile;
};

void TestMenus::init()
{
    resetCoreForTesting();
    presented.clear();
    setCameraEnumerator([] { return presented; });
    dir = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir->path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir->path());
    storeFile = dir->path() + QLatin1Char('/') + QString::fromLatin1(kSettingsOrganization) +
                QStringLiteral("/Sorvane.conf");
    // Camera 0 in use, as at process start: one camera and a fresh profile.
    presented = cameras(1);
    QCOMPARE(getDefaultCamera(), 0);
    presented.clear();
}

void TestMenus::cleanup()
{
    resetCoreForTesting();
}

void TestMenus::writeStore(const QVariant& value)
{
    if (!value.isValid())
        return;
    QDir().mkpath(QFileInfo(storeFile).path());
    QFile f(storeFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[General]\ndefaultCamera=" + value.toString().toUtf8() + "\n");
}

std::unique_ptr<MainWindow> TestMenus::buildWindow(bool stopCapture)
{
    auto window = std::make_unique<MainWindow>();
    if (stopCapture)
        stopLoop();
    return window;
}

void TestMenus::runUntilClosed(MainWindow& window, const std::function<bool()>& closeWhen)
{
    WhenReady close(closeWhen, [&window] { window.close(); });
    // The capture loop runs inside this wait and ends once the window closes.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 120000);
}

namespace {

// The capture loop has opened its source, or reported that it could not: it
// is running, and the next event is handled inside one of its waits.
bool captureLoopRuns(const StdoutCapture& out)
{
    return out.text().find("Could not open reference") != std::string::npos;
}

} // namespace

void TestMenus::cameraMenu_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<int>("inUse");

    const QVariant none;
    QTest::newRow("no camera") << 0 << none << QStringList{kNoCameraMenu} << QStringList()
                               << QStringList() << 0;
    // The stored default is not even read without a camera.
    QTest::newRow("no camera, stored 2")
        << 0 << QVariant(2) << QStringList{kNoCameraMenu} << QStringList() << QStringList() << 0;
    QTest::newRow("one camera") << 1 << none << QStringList() << QStringList{entry(0)}
                                << QStringList{entry(0)} << 0;
    QTest::newRow("two cameras, default 1")
        << 2 << QVariant(1) << QStringList() << QStringList{entry(1), entry(0)}
        << QStringList{entry(1)} << 1;
    QTest::newRow("four cameras, default 3")
        << 4 << QVariant(3) << QStringList() << QStringList{entry(3), entry(2), entry(1), entry(0)}
        << QStringList{entry(3)} << 3;
    QTest::newRow("five cameras") << 5 << none << QStringList{kTooMany}
                                  << QStringList{entry(3), entry(2), entry(1), entry(0)}
                                  << QStringList{entry(0)} << 0;
    // Camera 4 has no entry but is still the camera in use.
    QTest::newRow("five cameras, default 4")
        << 5 << QVariant(4) << QStringList{kTooMany}
        << QStringList{entry(3), entry(2), entry(1), entry(0)} << QStringList{entry(0)} << 4;
    QTest::newRow("five cameras, default gone")
        << 5 << QVariant(7) << QStringList{kTooMany, kDefaultGone}
        << QStringList{entry(3), entry(2), entry(1), entry(0)} << QStringList{entry(0)} << 0;
    QTest::newRow("two cameras, default gone")
        << 2 << QVariant(2) << QStringList{kDefaultGone} << QStringList{entry(1), entry(0)}
        << QStringList{entry(0)} << 0;
    QTest::newRow("default below zero") << 2 << QVariant(-1) << QStringList()
                                        << QStringList{entry(1), entry(0)} << QStringList() << -1;
    QTest::newRow("default is text")
        << 2 << QVariant("uno") << QStringList() << QStringList{entry(1), entry(0)}
        << QStringList{entry(0)} << 0;
}

void TestMenus::cameraMenu()
{
    QFETCH(int, count);
    QFETCH(QVariant, stored);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, checked);
    QFETCH(int, inUse);

    writeStore(stored);
    presented = cameras(count);

    BoxAnswerer answerer;
    auto window = buildWindow();
    QCOMPARE(answerer.summary(), boxes);
    for (const modalboxes::SeenBox& box : answerer.boxes()) {
        QCOMPARE(box.parent, static_cast<QWidget*>(nullptr));
        QCOMPARE(box.title, QString());
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    // The camera menu is there without a camera too: it offers the network
    // cameras. The slides' keys and the view after it.
    QCOMPARE(menuTitles(*window),
             (QStringList{QStringLiteral("&File"), QStringLiteral("&Seleziona camera"),
                          QStringLiteral("S&lide"), QStringLiteral("&Vista")}));

    const QList<QAction*> actions = cameraEntries(*window);
    QCOMPARE(texts(actions), entries);
    QCOMPARE(texts(actions, true), checked);
    for (QAction* action : actions) {
        QVERIFY(action->isCheckable());
        QVERIFY(action->actionGroup() != nullptr);
        QCOMPARE(action->actionGroup(), actions.first()->actionGroup());
        QVERIFY(action->actionGroup()->isExclusive());
    }
    // After the entries, a separator and the format of the camera in use;
    // then (a separator first when there are entries) the network cameras
    // (none used yet) and hands-free slides.
    const QList<QAction*> all = cameraMenuActions(*window);
    const int network = count > 0 ? 4 : 3;
    QCOMPARE(all.size(), (count > 0 ? actions.size() + 2 : 0) + network);
    if (count > 0) {
        QVERIFY(all.at(actions.size())->isSeparator());
        QAction* format = all.at(actions.size() + 1);
        QCOMPARE(format->text(), QStringLiteral("&Formato…"));
        QVERIFY(!format->isCheckable());
        QCOMPARE(format->actionGroup(), static_cast<QActionGroup*>(nullptr));
        QVERIFY(all.at(actions.size() + 2)->isSeparator());
    }
    QCOMPARE(all.at(all.size() - 3)->text(), QStringLiteral("Telecamera di &rete…"));
    QVERIFY(all.at(all.size() - 2)->isSeparator());
    QCOMPARE(all.last()->text(), QStringLiteral("Slide &automatiche"));
    QVERIFY(all.last()->isCheckable());
    QVERIFY(!all.last()->isChecked());
    QCOMPARE(getCamera(), inUse);
    // Building the menus never writes the store.
    QCOMPARE(storedValue(storeFile),
             stored.isValid() ? stored.toString() : QStringLiteral("<none>"));
}

void TestMenus::cameraNamesShowAsTheyAre()
{
    presented = {{QStringLiteral("Mic & Cam"), QStringLiteral("/dev/video0")}};
    BoxAnswerer answerer;
    auto window = buildWindow();
    const QList<QAction*> actions = cameraEntries(*window);
    QCOMPARE(actions.size(), 1);
    // Shown as "Mic & Cam", with M as the mnemonic.
    QCOMPARE(actions.first()->text(), QStringLiteral("&Mic && Cam"));
    QCOMPARE(QKeySequence::mnemonic(actions.first()->text()), QKeySequence(Qt::ALT | Qt::Key_M));
}

void TestMenus::fileMenu()
{
    presented = cameras(1);
    auto window = buildWindow();
    QMenu* menu = menuTitled(*window, QStringLiteral("&File"));
    QVERIFY(menu != nullptr);
    QList<QAction*> actions = menu->actions();
    QCOMPARE(actions.size(), 13);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("&Apri video…"));
    QCOMPARE(actions.at(0)->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(actions.at(1)->text(), QStringLiteral("Apri da&ti…"));
    QCOMPARE(actions.at(2)->text(), QStringLiteral("Sessioni rece&nti"));
    QVERIFY(actions.at(2)->menu() != nullptr);
    QCOMPARE(actions.at(3)->text(), QStringLiteral("&Salva grafico"));
    QCOMPARE(actions.at(3)->statusTip(), QStringLiteral("Salvare grafico come immagine .png"));
    QCOMPARE(actions.at(4)->text(), QStringLiteral("Esporta &dati…"));
    QCOMPARE(actions.at(4)->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    QCOMPARE(actions.at(5)->text(), QStringLiteral("Esporta &riepilogo…"));
    QCOMPARE(actions.at(6)->text(), QStringLiteral("Re&port della sessione…"));
    // The table's entry, and the rest, one place further down.
    actions.removeAt(6);
    QCOMPARE(actions.at(6)->text(), QStringLiteral("Tabella delle s&lide"));
    QVERIFY(actions.at(6)->isCheckable());
    // Checked once the dock is shown with the window.
    QTRY_VERIFY(actions.at(6)->isChecked());
    QCOMPARE(actions.at(7)->text(), QStringLiteral("Apri &cartella sessioni"));
    QCOMPARE(actions.at(8)->text(), QStringLiteral("&Impostazioni analisi…"));
    QCOMPARE(actions.at(9)->text(), QStringLiteral("Re&gistra le slide della camera"));
    QVERIFY(actions.at(9)->isCheckable());
    QVERIFY(actions.at(9)->isChecked());
    for (int k : {0, 1, 3, 4, 5, 7, 8, 9})
        QVERIFY(!actions.at(k)->statusTip().isEmpty());
    QVERIFY(actions.at(10)->isSeparator());
    QCOMPARE(actions.at(11)->text(), QStringLiteral("&Esci"));
    QCOMPARE(actions.at(11)->statusTip(), QStringLiteral("Exit the application"));

    // Every entry has a mnemonic of its own.
    QSet<QKeySequence> mnemonics;
    for (QAction* action : actions)
        if (!action->isSeparator())
            mnemonics.insert(QKeySequence::mnemonic(action->text()));
    QCOMPARE(mnemonics.size(), 11);
    QVERIFY(!mnemonics.contains(QKeySequence::mnemonic(QStringLiteral("Re&port della sessione…"))));

    // Both exports wait for a slide on the plot: with none, they are not
    // offered.
    QVERIFY(!actions.at(4)->isEnabled());
    QVERIFY(!actions.at(5)->isEnabled());
    // Opening videos, opening data and saving ask for a file name; each
    // dialog is cancelled.
    for (int k : {0, 1, 3}) {
        BoxAnswerer answerer;
        actions.at(k)->trigger();
        QCOMPARE(answerer.otherDialogs(), QStringList{QStringLiteral("QFileDialog")});
        QVERIFY(answerer.boxes().isEmpty());
        QVERIFY(window->isVisible());
    }
    {
        // The analysis settings open their dialog; it is cancelled.
        BoxAnswerer answerer;
        actions.at(8)->trigger();
        QCOMPARE(answerer.otherDialogs(), QStringList{QStringLiteral("AnalysisSettingsDialog")});
        QVERIFY(answerer.boxes().isEmpty());
        QVERIFY(window->isVisible());
    }

    // The table's entry hides the table's dock and shows it again.
    auto* dock = window->findChild<QDockWidget*>(QStringLiteral("slideTableDock"));
    QVERIFY(dock != nullptr);
    actions.at(6)->trigger();
    QVERIFY(!dock->isVisible());
    actions.at(6)->trigger();
    QVERIFY(dock->isVisible());

    // The rotation view lies beside the table, both seen at once; neither
    // floats off when its title is dragged. Its context menu fits it again
    // and saves it as a picture, asking for a file name (cancelled).
    auto* rotationDock = window->findChild<QDockWidget*>(QStringLiteral("rotationDock"));
    QVERIFY(rotationDock != nullptr);
    QVERIFY(window->tabifiedDockWidgets(dock).isEmpty());
    QCOMPARE(window->dockWidgetArea(rotationDock), Qt::BottomDockWidgetArea);
    QTRY_VERIFY(rotationDock->isVisible() && dock->isVisible());
    QTRY_VERIFY2(!rotationDock->geometry().intersects(dock->geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 / %5,%6 %7x%8")
                                .arg(dock->x())
                                .arg(dock->y())
                                .arg(dock->width())
                                .arg(dock->height())
                                .arg(rotationDock->x())
                                .arg(rotationDock->y())
                                .arg(rotationDock->width())
                                .arg(rotationDock->height())));
    for (QDockWidget* d : {dock, rotationDock})
        QVERIFY(!d->features().testFlag(QDockWidget::DockWidgetFloatable));
    QWidget* rotation = rotationDock->widget();
    QCOMPARE(rotation->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(rotation->actions().size(), 2);
    {
        BoxAnswerer answerer;
        rotation->actions().last()->trigger();
        QCOMPARE(answerer.otherDialogs(), QStringList{QStringLiteral("QFileDialog")});
        QVERIFY(answerer.boxes().isEmpty());
    }

    // Recording the camera slides is a setting kept in the store.
    actions.at(9)->trigger();
    QVERIFY(!actions.at(9)->isChecked());
    QCOMPARE(openSettingsStore()->value(QStringLiteral("recording/cameraSlides")), QVariant(false));
    actions.at(9)->trigger();
    QCOMPARE(openSettingsStore()->value(QStringLiteral("recording/cameraSlides")), QVariant(true));

    QCOMPARE(getStato(), 0);

    actions.at(11)->trigger();
    QVERIFY(!window->isVisible());
}

void TestMenus::chooseCamera_data()
{
    QTest::addColumn<int>("countNow");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("storedAfter");
    QTest::addColumn<int>("inUse");
    QTest::addColumn<bool>("open");

    // The window starts with two cameras and a fresh profile: camera 0 in use.
    QTest::newRow("cancel") << 2 << true << 1 << Answer::Cancel << QStringList{kRestart} << "1" << 1
                            << true;
    QTest::newRow("escape") << 2 << true << 1 << Answer::Escape << QStringList{kRestart} << "1" << 1
                            << true;
    QTest::newRow("ok closes") << 2 << true << 1 << Answer::Ok << QStringList{kRestart} << "1" << 1
                               << false;
    QTest::newRow("entry already checked")
        << 2 << true << 0 << Answer::Cancel << QStringList{kRestart} << "0" << 0 << true;
    QTest::newRow("camera unplugged since start")
        << 1 << true << 1 << Answer::Ok << QStringList{kNoHardware} << "<none>" << 0 << true;
    QTest::newRow("every camera unplugged")
        << 0 << true << 0 << Answer::Ok << QStringList{kNoHardware} << "<none>" << 0 << true;
    QTest::newRow("store cannot be written")
        << 2 << false << 1 << Answer::Ok << QStringList() << "<unreadable>" << 0 << true;
}

void TestMenus::chooseCamera()
{
    QFETCH(int, countNow);
    QFETCH(bool, writable);
    QFETCH(int, chosen);
    QFETCH(Answer, answer);
    QFETCH(QStringList, boxes);
    QFETCH(QString, storedAfter);
    QFETCH(int, inUse);
    QFETCH(bool, open);

    if (!writable)
        QVERIFY(QDir().mkpath(storeFile)); // a folder where the file belongs
    presented = cameras(2);
    auto window = buildWindow();
    QCOMPARE(getCamera(), 0);
    QAction* action = cameraEntry(*window, chosen);
    QVERIFY(action != nullptr);

    presented = cameras(countNow);
    setStato(1); // a run is under way
    {
        BoxAnswerer answerer({answer});
        action->trigger();
        QCOMPARE(answerer.summary(), boxes);
        for (const modalboxes::SeenBox& box : answerer.boxes()) {
            if (box.icon == QMessageBox::Question) {
                QCOMPARE(box.parent, static_cast<QWidget*>(window.get()));
                QCOMPARE(box.title, QStringLiteral("Sorvane"));
                QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
            } else {
                QCOMPARE(box.parent, static_cast<QWidget*>(nullptr));
            }
        }
    }
    // Choosing a camera ends the run, whatever happens next.
    QCOMPARE(getStato(), 0);
    QCOMPARE(storedValue(storeFile), storedAfter);
    QCOMPARE(getCamera(), inUse);
    QCOMPARE(window->isVisible(), open);
    // The toolkit moves the check to the chosen entry, stored or not.
    QCOMPARE(texts(cameraEntries(*window), true), QStringList{entry(chosen)});

    // The next start uses what was stored.
    window.reset();
    resetCoreForTesting();
    presented = cameras(2);
    BoxAnswerer quiet;
    window = buildWindow();
    QCOMPARE(getCamera(), storedAfter == QLatin1String("1") ? 1 : 0);
    QCOMPARE(texts(cameraEntries(*window), true), QStringList{entry(getCamera())});
}

void TestMenus::chooseWhileCapturing_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("ok") << Answer::Ok;
    QTest::newRow("cancel") << Answer::Cancel;
}

// The choice arrives, as in the program, from inside the running capture loop.
void TestMenus::chooseWhileCapturing()
{
    QFETCH(Answer, answer);

    presented = cameras(2);
    StdoutCapture out;
    BoxAnswerer answerer({answer});
    auto window = buildWindow(false);
    QAction* action = cameraEntry(*window, 1);
    QVERIFY(action != nullptr);

    // Chosen once the loop runs; the window is closed once the choice, and
    // the box it asks, are over.
    bool openAfterAnswer = false;
    int runStateAfterAnswer = -1;
    WhenReady choose([&out] { return captureLoopRuns(out); },
                     [&] {
                         setStato(1);
                         action->trigger();
                         runStateAfterAnswer = getStato();
                         openAfterAnswer = window->isVisible();
                     });
    runUntilClosed(*window, [&choose] { return choose.done(); });
    QVERIFY(choose.done());

    QCOMPARE(answerer.summary(), QStringList{kRestart});
    QCOMPARE(runStateAfterAnswer, 0);
    QCOMPARE(openAfterAnswer, answer == Answer::Cancel);
    QCOMPARE(storedValue(storeFile), QStringLiteral("1"));
}

void TestMenus::liveViewDevice_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("opened");

    QTest::newRow("no camera") << 0 << QVariant() << "0";
    QTest::newRow("first camera") << 2 << QVariant(0) << "0";
    // Camera 1's node comes after camera 0's metadata node.
    QTest::newRow("second camera") << 2 << QVariant(1) << "2";
}

// The live view opens the device that the enumeration names for the camera in
// use. Nothing is attached here, so the capture reports the device it tried.
void TestMenus::liveViewDevice()
{
    QFETCH(int, count);
    QFETCH(QVariant, stored);
    QFETCH(QString, opened);

    if (QFile::exists(QStringLiteral("/dev/video0"))) {
        // QSKIP spelled out: clang's -Wpedantic refuses Qt 5's QSKIP(statement,
        // ...) given the reason alone.
        QTest::qSkip("a camera is attached: the capture would open it", __FILE__, __LINE__);
        return;
    }
    writeStore(stored);
    presented = cameras(count);
    BoxAnswerer answerer;
    auto window = buildWindow(false);
    QString output;
    {
        StdoutCapture capture;
        runUntilClosed(*window, [&capture] { return captureLoopRuns(capture); });
        output = QString::fromStdString(capture.text());
    }
    QVERIFY2(output.contains(QStringLiteral("Could not open reference %1\n").arg(opened)),
             qPrintable(output));
    QCOMPARE(output.count(QStringLiteral("Could not open reference")), 1);
}

// The camera module's texts are looked up under "QObject", the window's under
// "MainWindow"; camera descriptions are not looked up.
void TestMenus::translatedTexts()
{
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);

    {
        BoxAnswerer answerer;
        buildWindow();
        QCOMPARE(answerer.summary(),
                 QStringList{"critical: MainWindow|Impossibile trovare una camera collegata."});
    }

    writeStore(9);
    presented = cameras(5);
    BoxAnswerer answerer({Answer::Ok, Answer::Ok, Answer::Cancel});
    auto window = buildWindow();
    QStringList titles = menuTitles(*window);
    QMenu* fileMenu = menuTitled(*window, QStringLiteral("MainWindow|&File"));
    QAction* camera0 = cameraEntry(*window, 0);
    QVERIFY(fileMenu != nullptr && camera0 != nullptr);
    camera0->trigger();
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(titles, (QStringList{"MainWindow|&File", "MainWindow|&Seleziona camera",
                                  "MainWindow|S&lide", "MainWindow|&Vista"}));
    QCOMPARE(texts(fileMenu->actions()),
             (QStringList{"MainWindow|&Apri video…", "MainWindow|Apri da&ti…",
                          "MainWindow|Sessioni rece&nti", "MainWindow|&Salva grafico",
                          "MainWindow|Esporta &dati…", "MainWindow|Esporta &riepilogo…",
                          "MainWindow|Re&port della sessione…", "MainWindow|Tabella delle s&lide",
                          "MainWindow|Apri &cartella sessioni", "MainWindow|&Impostazioni analisi…",
                          "MainWindow|Re&gistra le slide della camera", "", "MainWindow|&Esci"}));
    QCOMPARE(answerer.summary(),
             (QStringList{"warning: MainWindow|Il numero massimo di camere gestibili é 4.\nSolo "
                          "le prime 4 sono gestibili.",
                          "critical: QObject|La camera di default non é collegata",
                          "question: MainWindow|Riavviare il programma per poter utilizzare la "
                          "nuova camera"}));
    QCOMPARE(answerer.boxes().last().title, QStringLiteral("MainWindow|Sorvane"));
}

QTEST_MAIN(TestMenus)
#include "test_menus.moc"

// Network cameras in the window: "Telecamera di rete…" tries an address and
// says why one gives no video, leaving the program as it was; a camera that
// answers shows in the live view, becomes the default camera and an entry of
// the camera menu, and is the camera of the next start; a camera that drops
// is said in the status bar, and so is its return; "Slide automatiche" says
// what the watch waits for; the closed window ends the application. The camera is the tests' MJPEG server on
// 127.0.0.1.

#include "CameraAddress.h"
#include "NetworkCameraDialog.h"
#include "PacedMjpegServer.h"
#include "SlideSession.h"
#include "SorvaneCore.h"
#include "StateWait.h"
#include "WindowTesting.h"
#include "mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using windowtesting::actionWithText;
using windowtesting::buttonWithCaption;
using windowtesting::prepareForWindow;

namespace {

const QString kAddressEntry = QStringLiteral("Telecamera di &rete…");
const QString kHandsFreeEntry = QStringLiteral("Slide &automatiche");

// Empty ice, then a frame with the ice a little darker: a live view that
// shows frames can be told from one that shows none.
std::vector<QByteArray> icePictures()
{
    std::vector<cv::Mat> frames;
    for (int i = 0; i < 30; ++i)
        frames.emplace_back(480, 640, CV_8UC3, cv::Scalar(230, 228, 221));
    return numberedPictures(frames);
}

NetworkCameraDialog* openDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<NetworkCameraDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

QString dialogStatus(NetworkCameraDialog* dialog)
{
    auto* status = dialog->findChild<QLabel*>(QStringLiteral("status"));
    return status != nullptr ? status->text() : QString();
}

void typeAddress(NetworkCameraDialog* dialog, const QString& address)
{
    auto* box = dialog->findChild<QComboBox*>(QStringLiteral("address"));
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), address);
    dialog->findChild<QPushButton*>(QStringLiteral("connect"))->click();
}

QString statusWidgetText(QWidget& window, const char* name)
{
    auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
    return label != nullptr && label->isVisibleTo(&window) ? label->text() : QString();
}

} // namespace

// The window's capture loop runs inside the wait for its close: every step
// of a test runs from a timer inside the loop's waits (WhenReady) as soon as
// what it waits for holds, and the last one closes the window.
class TestNetworkCameras : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> settingsDir;

    std::unique_ptr<MainWindow> newWindow(const CameraLaunch& launch = {})
    {
        auto window = std::make_unique<MainWindow>(nullptr, QStringList(), launch);
        window->show();
        return window;
    }

    // Closes the window once `when` holds, and waits for its capture loop
    // to end.
    bool closeWhen(std::unique_ptr<MainWindow>& window, const std::function<bool()>& when)
    {
        MainWindow* w = window.get();
        WhenReady close(when, [w] { w->close(); });
        const bool closed = QTest::qWaitFor([w] { return !w->isVisible(); }, 120000);
        window.reset();
        return closed;
    }

private slots:
    void init()
    {
        resetCoreForTesting();
        settingsDir = std::make_unique<QTemporaryDir>();
        prepareForWindow(settingsDir->path());
        setNetworkCameraTiming(loadedMachineTiming());
    }

    void cleanup() { resetCoreForTesting(); }

    // An address that gives no video is said in the dialog, in the user's
    // words; the dialog stays for the address to be corrected; Annulla
    // leaves the program as it was: nothing stored, START and STOP work.
    void wrongAddressSaysWhy_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("said");
        QTest::newRow("nothing listens")
            << QStringLiteral("http://127.0.0.1:%1/video").arg(closedPort())
            << "nessuna telecamera risponde a questo indirizzo e porta";
        QTest::newRow("wrong path") << QStringLiteral("server:/elsewhere")
                                    << "la telecamera non conosce questo percorso (errore 404)";
        QTest::newRow("not an address")
            << "camera.local:8080" << "non è l'indirizzo di una telecamera di rete";
    }

    void wrongAddressSaysWhy()
    {
        QFETCH(QString, address);
        QFETCH(QString, said);
        PacedMjpegServer server(icePictures(), {30, PacedMjpegServer::AfterEnd::Hold, "/video"});
        QVERIFY(server.start());
        if (address.startsWith(QLatin1String("server:")))
            address = server.url(address.mid(7).toLatin1());

        auto window = newWindow();
        QAction* entry = actionWithText(*window, kAddressEntry);
        QVERIFY(entry != nullptr);
        QPushButton* start = buttonWithCaption(*window, QStringLiteral("START"));
        QVERIFY(start != nullptr);
        QString shown;
        QString caption;
        WhenReady open([] { return true; }, [entry] { entry->trigger(); });
        WhenReady type([] { return openDialog() != nullptr; },
                       [&] { typeAddress(openDialog(), address); });
        WhenReady answer(
            [&] {
                NetworkCameraDialog* dialog = openDialog();
                return type.done() && dialog != nullptr && !dialog->trying() &&
                       !dialogStatus(dialog).isEmpty();
            },
            [&] {
                shown = dialogStatus(openDialog());
                openDialog()->reject();
            });
        // The program goes on: a slide starts (and, with no camera, ends).
        WhenReady slide([&] { return open.done() && answer.done(); },
                        [&] {
                            start->click();
                            caption = start->text();
                        });
        QVERIFY(closeWhen(window, [&] { return slide.done() && getSlideNr() == 1; }));
        QVERIFY2(shown.contains(said), qPrintable(shown));
        QCOMPARE(caption, QStringLiteral("STOP"));
        QCOMPARE(defaultCameraAddress(), QString());
        QCOMPARE(recentCameraAddresses(), QStringList());
        QCOMPARE(networkCameraAddress(), QString());
    }

    // A camera that answers: the live view shows it, it is stored as the
    // default camera and offered first in the menu, checked; the next start
    // opens it.
    void cameraThatAnswers()
    {
        PacedMjpegServer server(icePictures(), {30, PacedMjpegServer::AfterEnd::Hold, "/video"});
        QVERIFY(server.start());
        auto window = newWindow();
        QAction* entry = actionWithText(*window, kAddressEntry);
        QLabel* picture = window->findChild<QLabel*>();
        WhenReady open([] { return true; }, [entry] { entry->trigger(); });
        WhenReady type([] { return openDialog() != nullptr; },
                       [&] { typeAddress(openDialog(), server.url()); });
        QString cameraName;
        bool checked = false;
        QVERIFY(closeWhen(window, [&] {
            if (!open.done() || networkCameraAddress() != server.url() ||
                picture->pixmap(Qt::ReturnByValue).isNull())
                return false;
            cameraName = SlideSession::current().cameraName();
            QAction* recent = actionWithText(*window, server.url());
            checked = recent != nullptr && recent->isChecked();
            return true;
        }));
        QCOMPARE(defaultCameraAddress(), server.url());
        QCOMPARE(recentCameraAddresses(), QStringList{server.url()});
        QCOMPARE(cameraName, server.url());
        QVERIFY(checked);

        // The next start: the network camera, without a question.
        resetCoreForTesting();
        setNetworkCameraTiming(loadedMachineTiming());
        window = newWindow();
        QAction* recent = actionWithText(*window, server.url());
        QVERIFY(recent != nullptr);
        QVERIFY(recent->isChecked());
        QVERIFY(closeWhen(window, [&] {
            return networkCameraAddress() == server.url() && !getOrigin().empty();
        }));
    }

    // A camera that drops is said in the status bar until it is back, and
    // its return is told.
    void dropSaidInTheStatusBar()
    {
        PacedMjpegServer server(icePictures(), {30, PacedMjpegServer::AfterEnd::Hold, "/video"});
        QVERIFY(server.start());
        CameraLaunch launch;
        launch.address = server.url();
        auto window = newWindow(launch);
        MainWindow& w = *window;
        QString lost;
        QString back;
        WhenReady drop([] { return !getOrigin().empty(); }, [&server] { server.drop(); });
        WhenReady resume(
            [&] {
                return drop.done() &&
                       statusWidgetText(w, "networkCamera").contains(QStringLiteral("persa"));
            },
            [&] {
                lost = statusWidgetText(w, "networkCamera");
                server.resume();
            });
        QVERIFY(closeWhen(window, [&] {
            if (!resume.done() ||
                !w.statusBar()->currentMessage().contains(QStringLiteral("di nuovo collegata")) ||
                getOrigin().empty())
                return false;
            back = statusWidgetText(w, "networkCamera");
            return true;
        }));
        QVERIFY2(lost.contains(QStringLiteral("Telecamera di rete %1 persa").arg(server.url())),
                 qPrintable(lost));
        QVERIFY(lost.contains(QStringLiteral("nuovo tentativo ogni")));
        QCOMPARE(back, QString());
    }

    // "Slide automatiche", off at start, says in the status bar that it
    // waits for the stone once the picture has been clear; given on the
    // command line it is on from the start.
    void handsFreeWaitsForTheStone_data()
    {
        QTest::addColumn<bool>("fromCommandLine");
        QTest::newRow("menu") << false;
        QTest::newRow("--auto") << true;
    }

    void handsFreeWaitsForTheStone()
    {
        QFETCH(bool, fromCommandLine);
        PacedMjpegServer server(icePictures(), {30, PacedMjpegServer::AfterEnd::Hold, "/video"});
        QVERIFY(server.start());
        CameraLaunch launch;
        launch.address = server.url();
        launch.handsFree = fromCommandLine;
        auto window = newWindow(launch);
        MainWindow& w = *window;
        QAction* handsFree = actionWithText(w, kHandsFreeEntry);
        QVERIFY(handsFree != nullptr);
        QCOMPARE(handsFree->isChecked(), fromCommandLine);
        QString before;
        QString armed;
        WhenReady on([] { return !getOrigin().empty(); },
                     [&] {
                         before = statusWidgetText(w, "handsFree");
                         if (!fromCommandLine)
                             handsFree->trigger();
                     });
        WhenReady off(
            [&] {
                return on.done() &&
                       statusWidgetText(w, "handsFree") == QStringLiteral("In attesa della pietra…");
            },
            [&] {
                armed = statusWidgetText(w, "handsFree");
                handsFree->trigger();
            });
        QVERIFY(closeWhen(window, [&] {
            return off.done() && statusWidgetText(w, "handsFree").isEmpty();
        }));
        QCOMPARE(before.isEmpty(), !fromCommandLine);
        QCOMPARE(armed, QStringLiteral("In attesa della pietra…"));
        QCOMPARE(getSlideNr(), 0);
    }

    // The program's window, closed while its capture loop runs, ends the
    // application's event loop, also when the quit that closing it posted
    // has been taken away, as any event loop entered after the close takes
    // it away: the capture loop's waits while it finishes the slide under
    // way. (Last: the application's loop is run, and ended, here.)
    void closedWindowEndsTheApplication()
    {
        PacedMjpegServer server(icePictures(), {30, PacedMjpegServer::AfterEnd::Hold, "/video"});
        QVERIFY(server.start());
        CameraLaunch launch;
        launch.address = server.url();
        auto window = newWindow(launch);
        MainWindow& w = *window;
        w.endApplicationWhenClosed();
        WhenReady close([] { return !getOrigin().empty(); },
                        [&w] {
                            w.close();
                            QCoreApplication::removePostedEvents(QCoreApplication::instance(),
                                                                 QEvent::Quit);
                        });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(close.done());
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TestNetworkCameras)
#include "test_networkcameras.moc"

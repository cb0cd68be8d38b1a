// The capture as the window drives it, on sources that break: damaged, empty
// and foreign files, grey, floating-point and still sources, frame sizes that
// change, huge and tiny frames, an odd file name, a camera that is gone, and a
// settings store with odd values or that cannot be written. Nothing may crash
// or hang, and the part of a slide that could be read is plotted.

#include "CameraList.h"
#include "CameraTesting.h"
#include "HostileFiles.h"
#include "ModalBoxes.h"
#include "ReferenceAnalysis.h"
#include "SorvaneCore.h"
#include "StdoutCapture.h"
#include "WindowTesting.h"
#include "mainwindow.h"
#include "SettingsStore.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <qcustomplot.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <sstream>

using cameratesting::kDefaultGone;
using modalboxes::BoxAnswerer;
using windowtesting::actionWithText;
using windowtesting::buttonWithCaption;
using windowtesting::Driver;
using Points = QList<QPair<double, double>>;

namespace {

// A curve's points as (row, relative position), ordered.
Points curvePoints(QCustomPlot& plot, int index)
{
    Points points;
    const QSharedPointer<QCPGraphDataContainer> data = plot.graph(index)->data();
    for (auto it = data->constBegin(); it != data->constEnd(); ++it)
        points << qMakePair(it->key, it->value);
    std::sort(points.begin(), points.end());
    return points;
}

Points recordPoints(const std::vector<PuntoTracciato>& records)
{
    Points points;
    for (const PuntoTracciato& p : records)
        points << qMakePair(static_cast<double>(p.y), static_cast<double>(p.distanzaRelativa));
    std::sort(points.begin(), points.end());
    return points;
}

bool showsPicture(const QLabel& label)
{
    return !label.pixmap(Qt::ReturnByValue).isNull();
}

} // namespace

class TestRobustnessCapture : public QObject
{
    Q_OBJECT

    QTemporaryDir files;
    std::vector<hostile::SourceCase> cases;
    std::unique_ptr<QTemporaryDir> config;

    // A fresh, empty settings store, or one below a regular file that cannot
    // be created.
    QString useFreshSettings(bool writable = true)
    {
        config = std::make_unique<QTemporaryDir>();
        QString path = config->path() + QStringLiteral("/config");
        if (!writable) {
            QFile blocker(path);
            if (!blocker.open(QIODevice::WriteOnly))
                qFatal("cannot create %s", qPrintable(path));
            path += QStringLiteral("/inside");
        }
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
        return path;
    }

private slots:
    void initTestCase()
    {
        cases = hostile::writeSourceCases(files.path().toStdString());
        // Cameras whose devices do not exist: opening them fails, as for a
        // camera unplugged after it was listed.
        setCameraEnumerator([] {
            return QList<CameraDevice>{
                {QStringLiteral("Camera A"), QStringLiteral("/dev/video61")},
                {QStringLiteral("Camera B"), QStringLiteral("/dev/video62")}};
        });
    }

    void cleanupTestCase()
    {
        setCameraEnumerator({});
        resetCoreForTesting();
    }

    void init()
    {
        resetCoreForTesting();
        useFreshSettings();
    }

    void brokenSources_data()
    {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < cases.size(); ++i)
            QTest::newRow(cases[i].name.c_str()) << static_cast<int>(i);
    }

    void brokenSources()
    {
        // As the window does it: open the source, show its first frame live,
        // then run a slide until the frames run out.
        QFETCH(int, index);
        const hostile::SourceCase& source = cases[static_cast<std::size_t>(index)];
        const QString path = QString::fromStdString(source.source);
        QLabel label;
        label.resize(400, 300);
        QCustomPlot plot;
        StdoutCapture out;

        QCOMPARE(startCamera(path), source.opens);
        writeImage(label);
        const int type = getOrigin().type();
        QCOMPARE(showsPicture(label), source.opens && (type == CV_8UC3 || type == CV_8UC1));

        setStato(1);
        QCOMPARE(sorvaneAnalysis(label, plot), 0);
        QCOMPARE(getStato(), 0);
        QCOMPARE(getSlideNr(), 1);
        QCOMPARE(plot.graphCount(), 1);

        // The run went on from the frame the live view showed; every record
        // that the readable frames give is plotted.
        const std::vector<PuntoTracciato> expected = referenceRun(source.source, 1);
        QVERIFY2(static_cast<int>(expected.size()) >= source.minKept,
                 qPrintable(QStringLiteral("only %1 records").arg(expected.size())));
        QCOMPARE(curvePoints(plot, 0), recordPoints(expected));
        qInfo("%d records plotted", static_cast<int>(expected.size()));

        // The live view afterwards finds the source used up.
        QVERIFY(!readCamera());
        writeImage(label);
        QVERIFY(!showsPicture(label));
    }

    void cameraGoneKeepsTheWindowWorking()
    {
        // The listed camera cannot be opened, so every read fails. START is
        // clicked twice and the plot reset while the loop runs: START starts
        // no slide, an empty one least of all, and says why in the status
        // bar; Reset with nothing to take off asks nothing; the window closes
        // normally.
        StdoutCapture out;
        BoxAnswerer boxes;
        MainWindow w;
        w.show();
        QPushButton* start = buttonWithCaption(w, QStringLiteral("START"));
        QPushButton* reset = buttonWithCaption(w, QStringLiteral("Reset"));
        auto* plot = w.findChild<QCustomPlot*>(QStringLiteral("widget_grafico"));
        auto* label = w.findChild<QLabel*>();
        QVERIFY(start && reset && plot && label);

        int stage = 0;
        QList<int> curves;
        QStringList said;
        Driver script(
            w,
            [&] {
                switch (stage) {
                case 0:
                    if (out.text() != "Could not open reference 61\n")
                        return false;
                    start->click();
                    break;
                case 1:
                case 2:
                    curves << plot->graphCount() << getSlideNr() << getStato();
                    said << w.statusBar()->currentMessage();
                    if (stage == 1)
                        start->click();
                    else
                        reset->click();
                    break;
                default:
                    curves << plot->graphCount() << getSlideNr();
                    w.close();
                    return true;
                }
                ++stage;
                return false;
            },
            1200, 50);
        QTRY_VERIFY_WITH_TIMEOUT(script.finished, 120000);
        QVERIFY(!script.gaveUp);
        QCOMPARE(curves, (QList<int>{0, 0, 0, 0, 0, 0, 0, 0}));
        for (const QString& text : said)
            QVERIFY2(text.contains(QStringLiteral("START non avvia una slide")), qPrintable(text));
        QCOMPARE(boxes.summary(), QStringList());
        QVERIFY(!w.isVisible());
        QVERIFY(!showsPicture(*label));
        QVERIFY(!readCamera());
    }

    void storedDefaultCamera_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("camera");
        QTest::addColumn<QStringList>("boxes");
        const QStringList none;
        QTest::newRow("text") << "abc" << 0 << none;
        QTest::newRow("number and text") << "1x" << 0 << none;
        QTest::newRow("fraction") << "1.5" << 0 << none;
        QTest::newRow("too many digits") << "99999999999999999999" << 0 << none;
        QTest::newRow("largest int") << "2147483647" << 0 << QStringList{kDefaultGone};
        QTest::newRow("negative") << "-1" << -1 << none;
        QTest::newRow("most negative int") << "-2147483648" << -2147483647 - 1 << none;
    }

    void storedDefaultCamera()
    {
        // The window reads the stored default while it builds its menus and
        // opens the capture with it; whatever is stored, it starts, runs its
        // loop and closes.
        QFETCH(QString, stored);
        QFETCH(int, camera);
        QFETCH(QStringList, boxes);
        {
            QSettings settings(QString::fromLatin1(kSettingsOrganization),
                               QStringLiteral("Sorvane"));
            settings.setValue(QStringLiteral("defaultCamera"), stored);
        }
        StdoutCapture out;
        BoxAnswerer answerer;
        MainWindow w;
        w.show();
        QCOMPARE(getCamera(), camera);
        QCOMPARE(answerer.summary(), boxes);
        // An index outside the menu checks no entry.
        QAction* a = actionWithText(w, QStringLiteral("&Camera A"));
        QAction* b = actionWithText(w, QStringLiteral("&Camera B"));
        QVERIFY(a && b);
        QCOMPARE(a->isChecked(), camera == 0);
        QCOMPARE(b->isChecked(), camera == 1);

        auto* label = w.findChild<QLabel*>();
        Driver script(
            w,
            [&] {
                // A machine with a camera may open one for a negative index.
                if (out.text().empty() && !showsPicture(*label))
                    return false;
                w.close();
                return true;
            },
            1200, 50);
        QTRY_VERIFY_WITH_TIMEOUT(script.finished, 120000);
        QVERIFY(!script.gaveUp);
        QVERIFY(!w.isVisible());
        // The store keeps what it had.
        QSettings settings(QString::fromLatin1(kSettingsOrganization), QStringLiteral("Sorvane"));
        QCOMPARE(settings.value(QStringLiteral("defaultCamera")).toString(), stored);
    }

    void settingsThatCannotBeWritten()
    {
        // The configuration folder cannot be created: the camera chosen in
        // the menu is not stored, nothing is asked, and the window goes on.
        useFreshSettings(false);
        StdoutCapture out;
        BoxAnswerer answerer;
        MainWindow w;
        w.show();
        QAction* b = actionWithText(w, QStringLiteral("&Camera B"));
        QPushButton* start = buttonWithCaption(w, QStringLiteral("START"));
        QVERIFY(b && start);
        int stage = 0;
        Driver script(
            w,
            [&] {
                if (stage == 0) {
                    if (out.text().empty())
                        return false;
                    b->trigger();
                    start->click();
                    ++stage;
                    return false;
                }
                // The camera gives no frame: START said so, and the window
                // goes on.
                if (!w.statusBar()->currentMessage().contains(QStringLiteral("START")) ||
                    getStato() != 0)
                    return false;
                w.close();
                return true;
            },
            1200, 50);
        QTRY_VERIFY_WITH_TIMEOUT(script.finished, 120000);
        QVERIFY(!script.gaveUp);
        QCOMPARE(answerer.summary(), QStringList());
        QCOMPARE(getCamera(), 0);
        QVERIFY(!w.isVisible());
    }

    void deviceNumbersOutOfRange_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("largest int") << QStringLiteral("2147483647");
        QTest::newRow("most negative int") << QStringLiteral("-2147483648");
        QTest::newRow("beyond int, taken as a name") << QStringLiteral("99999999999");
    }

    void deviceNumbersOutOfRange()
    {
        QFETCH(QString, source);
        StdoutCapture out;
        QVERIFY(!startCamera(source));
        QCOMPARE(out.text(), "Could not open reference " + source.toStdString() + "\n");
        QVERIFY(!readCamera());
    }
};

QTEST_MAIN(TestRobustnessCapture)
#include "test_robustness_capture.moc"

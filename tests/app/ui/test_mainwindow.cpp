// The main window as built: its minimum size, layout, buttons, plot view and
// icon, and the capture loop it starts 200 ms after construction and ends when
// it closes.

#include "ProblemList.h"
#include "SorvaneCore.h"
#include "StateWait.h"
#include "StdoutCapture.h"
#include "WindowTesting.h"
#include "mainwindow.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

#include <qcustomplot.h>

using windowtesting::buttonWithCaption;
using windowtesting::prepareForWindow;

class TestMainWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir settingsDir;
    QTemporaryDir workDir;
    QString startDir;

private slots:
    void initTestCase()
    {
        prepareForWindow(settingsDir.path());
        startDir = QDir::currentPath();
        QDir::setCurrent(workDir.path());
    }

    void cleanupTestCase()
    {
        QDir::setCurrent(startDir);
        resetCoreForTesting();
    }

    void init() { resetCoreForTesting(); }

    void layoutAndControls()
    {
        MainWindow w;

        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        QCOMPARE(w.minimumWidth(), int(desktop.width() * 0.5));
        QCOMPARE(w.minimumHeight(), int(desktop.height() * 0.3));
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QCOMPARE(w.windowTitle(), QString());

        auto* layout = qobject_cast<QGridLayout*>(w.centralWidget()->layout());
        QVERIFY(layout);
        auto* plot = w.findChild<QCustomPlot*>(QStringLiteral("widget_grafico"));
        auto* label = w.findChild<QLabel*>();
        QVERIFY(plot && label);
        QVERIFY(label->text().isEmpty());

        // Picture and plot share no column: they lie side by side in a
        // splitter across the picture's rows and all five columns.
        auto* views = w.findChild<QSplitter*>();
        QVERIFY(views);
        QCOMPARE(views->orientation(), Qt::Horizontal);
        QCOMPARE(views->count(), 2);
        QCOMPARE(views->widget(0), label);
        QCOMPARE(views->widget(1), plot);

        struct Cell
        {
            QWidget* widget;
            int row, column, rowSpan, columnSpan;
        };
        const Cell cells[] = {
            {buttonWithCaption(w, "START"), 0, 0, 1, 1}, {views, 1, 0, 3, 5},
            {buttonWithCaption(w, "Reset"), 0, 2, 1, 1}, {buttonWithCaption(w, "Fit"), 0, 3, 1, 1},
            {buttonWithCaption(w, "Save"), 0, 4, 1, 1},  {w.findChild<ProblemList*>(), 4, 0, 1, 5},
        };
        QCOMPARE(layout->count(), 6);
        for (const Cell& cell : cells) {
            QVERIFY(cell.widget);
            const int index = layout->indexOf(cell.widget);
            QVERIFY2(index >= 0, qPrintable(cell.widget->metaObject()->className()));
            int row, column, rowSpan, columnSpan;
            layout->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            QCOMPARE(row, cell.row);
            QCOMPARE(column, cell.column);
            QCOMPARE(rowSpan, cell.rowSpan);
            QCOMPARE(columnSpan, cell.columnSpan);
        }

        for (const char* caption : {"Reset", "START", "Fit", "Save", "Test"}) {
            QPushButton* button = buttonWithCaption(w, caption);
            QVERIFY2(button, caption);
            QCOMPARE(button->maximumWidth(), button->sizeHint().width());
        }
        QPushButton* test = buttonWithCaption(w, "Test");
        QVERIFY(!test->isVisibleTo(&w));
        QCOMPARE(test->parentWidget(), &w);
        QCOMPARE(layout->indexOf(test), -1);

        QCOMPARE(plot->xAxis->range(), QCPRange(-1.0, 1.0));
        QVERIFY(plot->yAxis->rangeReversed());
        QVERIFY(plot->xAxis->tickLabels());
        QVERIFY(!plot->yAxis->tickLabels());
        QVERIFY(plot->interactions().testFlag(QCP::iRangeDrag));
        QVERIFY(plot->interactions().testFlag(QCP::iRangeZoom));
        QCOMPARE(plot->graphCount(), 0);
        w.close();
    }

    void iconFromTheWorkingDirectory_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("stone.ico present") << true;
        QTest::newRow("stone.ico missing") << false;
    }

    void iconFromTheWorkingDirectory()
    {
        QFETCH(bool, present);
        QFile::remove(QStringLiteral("stone.ico"));
        if (present) {
            const QString source = QStringLiteral(SORVANE_SOURCE_DIR "/data/stone.ico");
            QVERIFY2(QFile::copy(source, QStringLiteral("stone.ico")), qPrintable(source));
        }
        MainWindow w;
        // A missing file leaves an icon that names the file but has no picture.
        QCOMPARE(!w.windowIcon().availableSizes().isEmpty(), present);
        w.close();
    }

    void startsTheCaptureLoopAndEndsItOnClose()
    {
        StdoutCapture out;
        bool loopRan = false;
        {
            MainWindow w;
            w.show();
            // Building and showing the window opens nothing: the loop starts
            // from the event loop.
            QVERIFY(out.text().empty());
            // Closed once the loop has reported its source, that is while it
            // runs: the close is handled inside one of the loop's waits, and
            // the loop then returns.
            WhenReady close([&out] { return !out.text().empty(); },
                            [&] {
                                loopRan = out.text() == "Could not open reference 0\n";
                                w.close();
                            });
            QTRY_VERIFY_WITH_TIMEOUT(close.done(), 120000);
            QVERIFY(!w.isVisible());
        }
        QVERIFY2(loopRan, out.text().c_str());
        QVERIFY(!readCamera());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"

// The run and plot controls of the main window: START/STOP, Reset, Fit and
// Save, clicked on a real window.

#include "CameraList.h"
#include "DisplayPlot.h"
#include "ModalBoxes.h"
#include "SlideSession.h"
#include "SorvaneCore.h"
#include "WindowTesting.h"
#include "mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <qcustomplot.h>

#include <functional>

using windowtesting::buttonWithCaption;
using windowtesting::prepareForWindow;

using modalboxes::DialogAnswerer;
using modalboxes::SeenBox;
using modalboxes::SeenDialog;

namespace {

// Adds a slide as a finished run does: handed to the window's slides'
// owner, which draws it on the plot with the current slide number and counts
// it.
void addSlide(QCustomPlot* plot, QVector<double> y)
{
    Q_UNUSED(plot)
    PlotSlide slide;
    for (double row : y) {
        PuntoTracciato p;
        p.setVal(150, static_cast<int>(row), 100, 300, 0);
        slide.records.push_back(p);
    }
    SlideSession::current().addFinished(slide);
}

} // namespace

class TestControls : public QObject
{
    Q_OBJECT

    QTemporaryDir settingsDir;
    QString startDir;
    QScopedPointer<QTemporaryDir> workDir;
    QScopedPointer<MainWindow> window;
    QCustomPlot* plot = nullptr;

    QPushButton* button(const char* caption)
    {
        return buttonWithCaption(*window, QString::fromLatin1(caption));
    }

    QStringList filesInWorkDir() const
    {
        return QDir(workDir->path())
            .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase()
    {
        prepareForWindow(settingsDir.path());
        startDir = QDir::currentPath();
    }

    void cleanupTestCase()
    {
        QDir::setCurrent(startDir);
        resetCoreForTesting();
    }

    // Each case gets a fresh window in a fresh working directory. Its capture
    // loop, started by the window's timer, is ended before it begins: every
    // control works on the shared state alone.
    void init()
    {
        resetCoreForTesting();
        workDir.reset(new QTemporaryDir);
        QVERIFY(workDir->isValid());
        QDir::setCurrent(workDir->path());
        window.reset(new MainWindow);
        stopLoop();
        QCoreApplication::processEvents();
        plot = window->findChild<QCustomPlot*>(QStringLiteral("widget_grafico"));
        QVERIFY(plot);
    }

    void cleanup()
    {
        window.reset();
        QDir::setCurrent(startDir);
        workDir.reset();
    }

    // The run state alone decides what a click does; the caption follows.
    void startStop_data()
    {
        QTest::addColumn<int>("stateBefore");
        QTest::addColumn<QString>("captionBefore");
        QTest::addColumn<int>("stateAfter");
        QTest::addColumn<QString>("captionAfter");

        QTest::newRow("idle: start") << 0 << "START" << 1 << "STOP";
        QTest::newRow("running: stop") << 1 << "STOP" << 0 << "START";
        QTest::newRow("run ended by itself: start again") << 0 << "STOP" << 1 << "STOP";
        QTest::newRow("stray state counts as idle") << 2 << "START" << 1 << "STOP";
    }

    void startStop()
    {
        QFETCH(int, stateBefore);
        QFETCH(QString, captionBefore);
        QFETCH(int, stateAfter);
        QFETCH(QString, captionAfter);

        QPushButton* start = button("START");
        QVERIFY(start);
        start->setText(captionBefore);
        setStato(stateBefore);
        start->click();
        QCOMPARE(getStato(), stateAfter);
        QCOMPARE(start->text(), captionAfter);
        QCOMPARE(getSlideNr(), 0);
    }

    // Reset and Fit put the plot back into its reading view after the user
    // dragged, zoomed and changed it; Reset also removes the slides and
    // numbers the next one 0, Fit keeps them and the slide number. Neither
    // touches the run state.
    void resetAndFit_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("slides");
        QTest::addColumn<int>("curvesAfter");
        QTest::addColumn<int>("slideNrAfter");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");

        QTest::newRow("Fit with three slides") << "Fit" << 3 << 3 << 3 << 20.0 << 400.0;
        QTest::newRow("Reset with three slides") << "Reset" << 3 << 0 << 0 << 1000.0 << 2000.0;
        QTest::newRow("Fit on an empty plot") << "Fit" << 0 << 0 << 0 << 1000.0 << 2000.0;
        QTest::newRow("Reset on an empty plot") << "Reset" << 0 << 0 << 0 << 1000.0 << 2000.0;
    }

    void resetAndFit()
    {
        QFETCH(QString, caption);
        QFETCH(int, slides);
        QFETCH(int, curvesAfter);
        QFETCH(int, slideNrAfter);
        QFETCH(double, top);
        QFETCH(double, bottom);

        const QVector<double> rows[] = {{20, 150}, {60, 400}, {100, 300}};
        for (int k = 0; k < slides; ++k)
            addSlide(plot, rows[k]);
        setStato(1);

        // What dragging, zooming and other views leave behind.
        plot->xAxis->setRange(0.2, 0.3);
        plot->yAxis->setRange(1000, 2000);
        plot->yAxis->setRangeReversed(false);
        plot->xAxis->setTickLabels(false);
        plot->yAxis->setTickLabels(true);
        plot->xAxis->setTicks(false);
        plot->xAxis->setVisible(false);
        plot->setInteractions(QCP::Interactions());

        QSignalSpy replots(plot, &QCustomPlot::afterReplot);
        QPushButton* control = buttonWithCaption(*window, caption);
        QVERIFY(control);
        {
            // Reset asks before it takes slides off; the answer here is
            // yes. With nothing to take off it asks nothing.
            modalboxes::BoxAnswerer answerer;
            control->click();
            QCOMPARE(answerer.boxes().size(), caption == QLatin1String("Reset") && slides > 0);
        }

        QCOMPARE(plot->graphCount(), curvesAfter);
        QCOMPARE(getSlideNr(), slideNrAfter);
        QCOMPARE(getStato(), 1);
        QCOMPARE(plot->xAxis->range().lower, -1.0);
        QCOMPARE(plot->xAxis->range().upper, 1.0);
        QCOMPARE(plot->yAxis->range().lower, top);
        QCOMPARE(plot->yAxis->range().upper, bottom);
        QVERIFY(plot->yAxis->rangeReversed());
        QVERIFY(plot->xAxis->tickLabels());
        QVERIFY(!plot->yAxis->tickLabels());
        QVERIFY(plot->xAxis->ticks());
        QVERIFY(plot->xAxis->visible());
        QVERIFY(plot->interactions().testFlag(QCP::iRangeDrag));
        QVERIFY(plot->interactions().testFlag(QCP::iRangeZoom));
        QVERIFY(!replots.isEmpty());

        // The next slide takes the look of the slide number left.
        addSlide(plot, {10, 20});
        QCOMPARE(plot->graph(curvesAfter)->pen().color(),
                 slideNrAfter <= 2 ? QColor(slideNrAfter * 100, 200, 20, 200) : QColor(Qt::black));
    }

    // Reset asks first; cancelled, nothing changes. Said yes, every slide
    // goes, and Ctrl+Z brings every one back: the same curves with their
    // looks, the same rows of the table with what the user said of them,
    // the same legend, the same numbering for the next slide.
    void resetAsksAndUndoBringsEverythingBack()
    {
        const QVector<double> rows[] = {{20, 150}, {60, 400}, {100, 300}, {30, 90}, {40, 80}};
        for (const QVector<double>& r : rows)
            addSlide(plot, r);
        SlideModel& model = SlideSession::current().model();
        model.setName(1, QStringLiteral("Giulia in-turn più lento"));
        model.setPlayer(1, QStringLiteral("Giulia"));
        model.setShot(1, QStringLiteral("draw"));
        model.setVisible(3, false);
        model.setReference(2);
        const auto look = [&] {
            QStringList seen;
            for (int g = 0; g < plot->graphCount(); ++g) {
                const QCPGraph* graph = plot->graph(g);
                seen << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(graph->pen().color().name(QColor::HexArgb))
                            .arg(int(graph->pen().style()))
                            .arg(graph->brush().color().name(QColor::HexArgb))
                            .arg(int(graph->brush().style()))
                            .arg(graph->visible())
                            .arg(graph->name())
                            .arg(graph->data()->size());
            }
            seen << QString::number(plot->legend->itemCount());
            for (int row = 0; row < model.rowCount(); ++row) {
                QStringList cells;
                for (int column = 0; column < SlideModel::ColumnCount; ++column)
                    cells << model.index(row, column).data().toString();
                seen << cells.join(QLatin1Char('|'));
            }
            seen << QString::number(model.referenceRow()) << QString::number(getSlideNr())
                 << QString::number(model.nextNumber());
            return seen;
        };
        const QStringList before = look();
        QPushButton* reset = button("Reset");
        {
            modalboxes::BoxAnswerer no({modalboxes::Answer::Cancel});
            reset->click();
            QCOMPARE(no.boxes().size(), 1);
            QCOMPARE(no.boxes().first().icon, QMessageBox::Question);
            QVERIFY2(no.boxes().first().text.contains(QStringLiteral("5 slide")),
                     qPrintable(no.boxes().first().text));
        }
        QCOMPARE(look(), before);
        {
            modalboxes::BoxAnswerer yes;
            reset->click();
            QCOMPARE(yes.boxes().size(), 1);
        }
        QCOMPARE(plot->graphCount(), 0);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(getSlideNr(), 0);

        // Ctrl+Z, in the window, whatever has the focus.
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.data()));
        QTest::keyClick(window.data(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(look(), before);

        // Backspace deletes the newest slide; Ctrl+Z brings it back.
        QTest::keyClick(window.data(), Qt::Key_Backspace);
        QCOMPARE(model.rowCount(), 4);
        QTest::keyClick(window.data(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(look(), before);
    }

    // A video whose slide is on the plot, or given twice, is added again
    // only when the user says so; the others are added at once.
    void aVideoOpenedTwiceAsks()
    {
        PlotSlide slide;
        PuntoTracciato p;
        p.setVal(150, 20, 100, 300, 0);
        slide.records.push_back(p);
        const QString on = QDir(workDir->path()).filePath(QStringLiteral("lancio.mp4"));
        slide.file = QFile::encodeName(on);
        slide.source = on;
        SlideSession::current().addFinished(slide);
        const QString other = QDir(workDir->path()).filePath(QStringLiteral("altro.mp4"));
        {
            modalboxes::BoxAnswerer no({modalboxes::Answer::Cancel});
            window->openVideoFiles({on, other, other});
            QCOMPARE(no.boxes().size(), 1);
            QVERIFY2(no.boxes().first().text.contains(QStringLiteral("lancio.mp4")),
                     qPrintable(no.boxes().first().text));
            QVERIFY2(no.boxes().first().text.contains(QStringLiteral("altro.mp4")),
                     qPrintable(no.boxes().first().text));
        }
        QCOMPARE(waitingVideoFiles(), 1);
        setStato(0);
        {
            modalboxes::BoxAnswerer yes;
            window->openVideoFiles({on});
            QCOMPARE(yes.boxes().size(), 1);
        }
        QCOMPARE(waitingVideoFiles(), 1);
        setStato(0);
        {
            modalboxes::BoxAnswerer none;
            window->openVideoFiles({other});
            QCOMPARE(none.boxes().size(), 0);
        }
        QCOMPARE(waitingVideoFiles(), 1);
        setStato(0);
    }

    // START with no source giving frames starts no slide and says why; with
    // a source that gives them it starts one.
    void startWithoutASource()
    {
        QPushButton* start = button("START");
        runListener()->frameRead(cv::Mat());
        start->click();
        QCOMPARE(getStato(), 0);
        QCOMPARE(start->text(), QStringLiteral("START"));
        QVERIFY2(window->statusBar()->currentMessage().contains(QStringLiteral("START non avvia")),
                 qPrintable(window->statusBar()->currentMessage()));
        // Space does as START does.
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.data()));
        runListener()->frameRead(cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(0)));
        QTest::keyClick(window.data(), Qt::Key_Space);
        QCOMPARE(getStato(), 1);
        QCOMPARE(start->text(), QStringLiteral("STOP"));
        QTest::keyClick(window.data(), Qt::Key_Space);
        QCOMPARE(getStato(), 0);
        QCOMPARE(getSlideNr(), 0);
    }

    // The plot is written as a PNG picture of its on-screen size at the click,
    // under the name given with ".png" appended unless the name ends with it,
    // in any case.
    void saveWritesThePlot_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");

        QTest::newRow("plain name") << "plot"
                                    << "plot.png";
        QTest::newRow("ending .png") << "plot.png"
                                     << "plot.png";
        QTest::newRow("ending .PNG") << "plot.PNG"
                                     << "plot.PNG";
        QTest::newRow("ending .Png") << "grafico.Png"
                                     << "grafico.Png";
        QTest::newRow(".png inside the name") << "a.png.old"
                                              << "a.png.old.png";
        QTest::newRow("another suffix") << "plot.jpg"
                                        << "plot.jpg.png";
    }

    void saveWritesThePlot()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);

        addSlide(plot, {20, 150});
        const QSize atClick = plot->size();
        const QImage picture = plot->toPixmap().toImage();
        QVERIFY(!atClick.isEmpty());

        // A slide is added while the dialog is open: the picture is the one
        // taken at the click.
        DialogAnswerer answerer(workDir->filePath(name), [this] { addSlide(plot, {60, 400}); });
        QPushButton* save = button("Save");
        QVERIFY(save);
        save->click();

        QCOMPARE(answerer.dialogs.size(), 1);
        const SeenDialog& dialog = answerer.dialogs.first();
        QCOMPARE(dialog.title, QStringLiteral("Salva immagine con nome"));
        QCOMPARE(dialog.directory, QDir(workDir->path()).absolutePath());
        QCOMPARE(dialog.filters, QStringList{QStringLiteral("Immagini (*.png)")});
        QCOMPARE(dialog.mode, QFileDialog::AcceptSave);
        QCOMPARE(dialog.parent, window.data());
        QVERIFY(answerer.boxes.isEmpty());

        QCOMPARE(filesInWorkDir(), QStringList{written});
        QFile file(workDir->filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
        file.close();
        QImage saved;
        QVERIFY(saved.load(file.fileName(), "png"));
        QCOMPARE(saved.size(), atClick);
        QCOMPARE(saved.convertToFormat(QImage::Format_ARGB32),
                 picture.convertToFormat(QImage::Format_ARGB32));
        QVERIFY(plot->toPixmap().toImage() != picture);
    }

    // A file that cannot be written: the critical box, and nothing else
    // changes.
    void saveFailureIsReported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("folder is a regular file") << "blocker/plot";
        QTest::newRow("folder does not exist") << "missing/plot";
    }

    void saveFailureIsReported()
    {
        QFETCH(QString, name);

        QFile blocker(workDir->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        addSlide(plot, {20, 150});
        addSlide(plot, {30, 160});
        setStato(1);

        DialogAnswerer answerer(workDir->filePath(name));
        button("Save")->click();

        QCOMPARE(answerer.dialogs.size(), 1);
        QCOMPARE(answerer.boxes.size(), 1);
        const SeenBox& box = answerer.boxes.first();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Sorvane"));
        QCOMPARE(box.text, QStringLiteral("Impossibile salvare l'immagine"));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.parent, window.data());

        QCOMPARE(filesInWorkDir(), QStringList{QStringLiteral("blocker")});
        QCOMPARE(QFileInfo(blocker).size(), 0);
        QCOMPARE(plot->graphCount(), 2);
        QCOMPARE(getSlideNr(), 2);
        QCOMPARE(getStato(), 1);
    }

    // A cancelled dialog writes nothing (not even a file named ".png" in the
    // working directory) and shows nothing.
    void saveCancelled()
    {
        addSlide(plot, {20, 150});
        DialogAnswerer answerer(QString{});
        button("Save")->click();

        QCOMPARE(answerer.dialogs.size(), 1);
        QVERIFY(answerer.boxes.isEmpty());
        QCOMPARE(filesInWorkDir(), QStringList{});
        QCOMPARE(plot->graphCount(), 1);
    }
};

QTEST_MAIN(TestControls)
#include "test_controls.moc"

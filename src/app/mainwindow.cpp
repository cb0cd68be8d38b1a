/*
 * Builds the program's window and turns its buttons and menus into calls on the core and the plot.
 * The constructor applies the stored analysis settings, creates the menus, the buttons and the
 * plot, and last arms a timer whose startVideo hands the video label and the plot to videoStart.
 * The START button and a camera change act through the shared run state, while Reset and Fit work
 * on the plot directly through applyPlotSettings. Closing the window and destroying it both call
 * stopLoop.
 */
#include "mainwindow.h"

#include "AnalysisSettingsDialog.h"
#include "CameraFormatDialog.h"
#include "CameraList.h"
#include "CoreNotices.h"
#include "DisplayPlot.h"
#include "InstallPaths.h"
#include "SorvaneCore.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <qcustomplot.h>

namespace {

// A box of the program's own: no parent window, no title, the OK button.
void showOwnBox(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box;
    box.setIcon(icon);
    box.setText(text);
    // exec() blocks until the box is dismissed, so createMenus, and the constructor that called
    // it, go on only after the user has answered.
    box.exec();
}

QPushButton* makeButton(const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    // No button grows wider than its caption needs.
    button->setMaximumWidth(button->sizeHint().width());
    return button;
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    // The window may not shrink below half the desktop's width and 30 % of its
    // height (products truncated).
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // The virtual geometry spans all screens of the desktop: two of 1920 x 1080 side by side give
    // 3840 x 1080, hence a minimum of 1920 x 324.
    setMinimumHeight(static_cast<int>(desktop.height() * 0.3));
    setMinimumWidth(static_cast<int>(desktop.width() * 0.5));

    showMaximized();

    setWindowIcon(findWindowIcon(QCoreApplication::applicationDirPath()));

    // The settings are in place before the timer below can start the video.
    setAnalysisSettings(loadStoredAnalysisSettings());
    // With this window as the context object, Qt drops the connection when the window goes and
    // runs the lambda in the window's thread. The message has no timeout, so it stays until
    // another replaces it.
    connect(&CoreNotices::instance(), &CoreNotices::cameraModeRefused, this,
            [this](const QString& message) { statusBar()->showMessage(message); });
    connect(&CoreNotices::instance(), &CoreNotices::slideHint, this,
            [this](const QString& message) { statusBar()->showMessage(message); });

    createMenus();

    button_reset = makeButton(QStringLiteral("Reset"), this);
    button_start = makeButton(QStringLiteral("START"), this);
    button_resize = makeButton(QStringLiteral("Fit"), this);
    button_save = makeButton(QStringLiteral("Save"), this);
    button_test = makeButton(QStringLiteral("Test"), this);
    button_test->setVisible(false);

    connect(button_reset, &QPushButton::clicked, this, &MainWindow::on_button_reset_clicked);
    connect(button_start, &QPushButton::clicked, this, &MainWindow::on_button_start_clicked);
    connect(button_resize, &QPushButton::clicked, this, &MainWindow::on_button_resize_clicked);
    connect(button_save, &QPushButton::clicked, this, &MainWindow::on_button_save_clicked);

    widget_grafico = new QCustomPlot(this);
    label_video = new QLabel(this);

    auto* central = new QWidget(this);
    auto* layout = new QGridLayout(central);
    // The layout belongs to central, so each widget added becomes central's child and is deleted
    // with it.
    layout->addWidget(button_start, 0, 0, 1, 1);
    layout->addWidget(label_video, 1, 0, 3, 3);
    layout->addWidget(button_reset, 0, 2, 1, 1);
    layout->addWidget(button_resize, 0, 3, 1, 1);
    layout->addWidget(button_save, 0, 4, 1, 1);
    layout->addWidget(widget_grafico, 1, 2, 3, 3);

    // Gives the still empty plot its drag, zoom and -1 to 1 range before the first slide arrives.
    configurePlotView(widget_grafico);

    setCentralWidget(central);

    // The timer fires only once events are being processed, so the constructor has finished and
    // the label and plot that startVideo dereferences exist.
    QTimer::singleShot(200, this, &MainWindow::startVideo);
}

MainWindow::~MainWindow()
{
    // Covers a window destroyed without a close event; after a normal close this is a second call.
    stopLoop();
}

void MainWindow::startVideo()
{
    // The stored camera choice is an index into the menu's list; it is mapped to a capture device
    // number and passed on as decimal text.
    videoStart(QString::number(captureDeviceForCamera(getCamera()), 10), *label_video,
               *widget_grafico);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    stopLoop();
    event->accept();
}

void MainWindow::createMenus()
{
    exitAction = new QAction(tr("&Esci"), this);
    exitAction->setStatusTip(tr("Exit the application"));
    connect(exitAction, &QAction::triggered, this, &MainWindow::close);

    saveAction = new QAction(tr("&Salva grafico"), this);
    saveAction->setStatusTip(tr("Salvare grafico come immagine .png"));
    connect(saveAction, &QAction::triggered, this, &MainWindow::on_button_save_clicked);

    analysisSettingsAction = new QAction(tr("&Impostazioni analisi…"), this);
    analysisSettingsAction->setStatusTip(tr("Scala e colori del marcatore per le prossime slide"));
    connect(analysisSettingsAction, &QAction::triggered, this,
            &MainWindow::on_analysisSettings_triggered);

    fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addAction(saveAction);
    fileMenu->addAction(analysisSettingsAction);
    fileMenu->addSeparator();
    fileMenu->addAction(exitAction);

    const QList<QString> cameras = cameraScan();
    // Without a camera the window keeps its File menu but gets no camera menu, and the camera
    // group and actions stay null.
    if (cameras.isEmpty()) {
        showOwnBox(QMessageBox::Critical, tr("Impossibile trovare una camera collegata."));
        return;
    }

    int i = cameras.size() - 1;
    cameraGroup = new QActionGroup(this);
    // i is the highest index offered, not a count: six cameras give 5, which is cut to 3 after the
    // warning, leaving entries 0 to 3.
    if (i > 3) {
        i = 3;
        showOwnBox(
            QMessageBox::Warning,
            tr("Il numero massimo di camere gestibili é 4.\nSolo le prime 4 sono gestibili."));
    }

    // A stored default beyond the cameras found falls back to the first: with two cameras i is 1,
    // so a default of 3 becomes 0. This changes only which entry is checked, not the stored value.
    int d = getDefaultCamera();
    if (d > i)
        d = 0;

    cameraMenu = menuBar()->addMenu(tr("&Seleziona camera"));

    cameraActions.fill(nullptr);
    // Runs downwards, so the highest index stands at the top of the menu; each action is still
    // stored under its own camera index.
    for (int k = i; k >= 0; --k) {
        // The description's first character is the entry's mnemonic; an "&"
        // inside the description is doubled so that it shows as itself.
        QString description = cameras.at(k);
        description.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = new QAction(QStringLiteral("&") + description, this);
        action->setCheckable(true);
        // k is captured by value, so each entry keeps its own index. triggered comes from the
        // user's choice and not from setChecked, so checking the default entry below does not ask
        // for a restart.
        connect(action, &QAction::triggered, this, [this, k] { on_toggle_camera_clicked(k); });
        // The group is exclusive by default: checking one camera unchecks the one before.
        cameraGroup->addAction(action);
        cameraMenu->addAction(action);
        cameraActions[static_cast<std::size_t>(k)] = action;
    }

    // A stored default below zero checks no entry.
    if (d >= 0 && d <= 3)
        cameraActions[static_cast<std::size_t>(d)]->setChecked(true);

    cameraFormatAction = new QAction(tr("&Formato…"), this);
    cameraFormatAction->setStatusTip(tr("Formato, dimensioni e frequenza della camera in uso"));
    connect(cameraFormatAction, &QAction::triggered, this, &MainWindow::on_cameraFormat_triggered);
    cameraMenu->addSeparator();
    cameraMenu->addAction(cameraFormatAction);
}

void MainWindow::on_analysisSettings_triggered()
{
    AnalysisSettingsDialog::edit(this);
}

void MainWindow::on_cameraFormat_triggered()
{
    // The camera in use: the one the capture opened, else the default one.
    const int opened = openedCameraDevice();
    CameraFormatDialog::edit(this, opened >= 0 ? opened : captureDeviceForCamera(getCamera()));
}

void MainWindow::on_toggle_camera_clicked(int camera)
{
    // The run state is cleared before the selection changes, even if the change is then refused or
    // the restart declined.
    setStato(0);
    cambiaSelezioneCamera(camera);
}

void MainWindow::cambiaSelezioneCamera(int nuovaSelezione)
{
    // When setCamera reports failure there is nothing to restart for, so no question is asked.
    if (!setCamera(nuovaSelezione))
        return;
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("Sorvane"), tr("Riavviare il programma per poter utilizzare la nuova camera"),
        QMessageBox::Ok | QMessageBox::Cancel);
    // Cancel leaves the new selection set and the window open; OK goes through closeEvent, which
    // stops the loop first.
    if (answer == QMessageBox::Ok)
        close();
}

void MainWindow::on_button_start_clicked()
{
    // The run state alone decides, never the caption.
    if (getStato() == 1) {
        button_start->setText(QStringLiteral("START"));
        setStato(0);
    } else {
        button_start->setText(QStringLiteral("STOP"));
        setStato(1);
    }
}

// Shared by Reset and Fit. Clearing comes before the axes are fitted, so that they do not follow
// curves about to vanish, and the redraw is asked for here because configurePlotView does none.
void MainWindow::applyPlotSettings(bool clearSlides)
{
    if (clearSlides)
        widget_grafico->clearGraphs();
    configurePlotView(widget_grafico);
    widget_grafico->replot(QCustomPlot::rpRefreshHint);
    // DisplayPlot counts on the plot holding as many curves as the slide number says, so an
    // emptied plot needs the number back at 0; the next slide then takes the first look again.
    if (clearSlides)
        setSlideNr(0);
}

void MainWindow::on_button_reset_clicked()
{
    applyPlotSettings(true);
}

void MainWindow::on_button_resize_clicked()
{
    applyPlotSettings(false);
}

void MainWindow::on_button_save_clicked()
{
    // The picture is taken at the click, before the dialog opens.
    const QImage immagine = widget_grafico->toPixmap(0, 0, 1.0).toImage();
    QString fileName =
        QFileDialog::getSaveFileName(this, tr("Salva immagine con nome"),
                                     saveDialogFolder(QDir::currentPath()), tr("Immagini (*.png)"));
    // A cancelled dialog answers with an empty name: write nothing, say nothing.
    if (fileName.isEmpty())
        return;
    // "slide" becomes "slide.png", while "slide.png" stays as typed. The format is named in the
    // save call, so it does not depend on the file name.
    if (!fileName.contains(QStringLiteral(".png")))
        fileName += QStringLiteral(".png");
    const bool saveOK = immagine.save(fileName, "png");
    if (!saveOK)
        QMessageBox::critical(this, tr("Sorvane"), tr("Impossibile salvare l'immagine"),
                              QMessageBox::Ok);
}

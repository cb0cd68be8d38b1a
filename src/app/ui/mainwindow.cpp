#include "mainwindow.h"

#include "AnalysisSettingsDialog.h"
#include "CameraAddress.h"
#include "CameraFormatDialog.h"
#include "CameraList.h"
#include "CoreNotices.h"
#include "DisplayPlot.h"
#include "IceKeys.h"
#include "InstallPaths.h"
#include "NetworkCameraActions.h"
#include "PlotLegend.h"
#include "ProblemList.h"
#include "ReviewControl.h"
#include "RotationView.h"
#include "SessionReport.h"
#include "SettingsStore.h"
#include "SlideCommands.h"
#include "SlideFileActions.h"
#include "SlidePlotSync.h"
#include "SlideRecorder.h"
#include "SlideSession.h"
#include "SlideTableDock.h"
#include "StatusMeters.h"
#include "WindowLayout.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include <qcustomplot.h>

#include <cstdio>

namespace {

// A box of the program's own: no parent window, no title, the OK button.
void showOwnBox(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box;
    box.setIcon(icon);
    box.setText(text);
    box.exec();
}

QPushButton* makeButton(const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    // No button grows wider than its caption needs.
    button->setMaximumWidth(button->sizeHint().width());
    return button;
}

// How long a passing note stays in the status bar.
constexpr int kNoteMs = 10000;

// Whether camera slides are recorded (true when not set).
const QString kRecordCameraKey = QStringLiteral("recording/cameraSlides");

// The local files among dropped URLs.
QStringList localFiles(const QMimeData* data)
{
    QStringList files;
    if (data == nullptr || !data->hasUrls())
        return files;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

} // namespace

MainWindow::MainWindow(QWidget* parent, const QStringList& videoFiles, const CameraLaunch& launch)
    : QMainWindow(parent), session_(SlideSession::current()), launch_(launch)
{
    // The network camera to start with: the one given, or the default one
    // unless a camera of this machine was given.
    startAddress_ = launch_.address;
    if (startAddress_.isEmpty() && launch_.index < 0)
        startAddress_ = defaultCameraAddress();
    // The window may not shrink below half the desktop's width and 30 % of its
    // height (products truncated).
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    setMinimumHeight(static_cast<int>(desktop.height() * 0.3));
    setMinimumWidth(static_cast<int>(desktop.width() * 0.5));

    showMaximized();

    setWindowIcon(findWindowIcon(QCoreApplication::applicationDirPath()));

    // A new session: its slides, written to a session file of their own.
    session_.startSessionFile(
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
            .filePath(QStringLiteral("sessions")),
        QDateTime::currentDateTime());
    setAnalysisSettings(loadStoredAnalysisSettings());
    const CoreNotices* notices = &CoreNotices::instance();
    connect(notices, &CoreNotices::cameraModeRefused, this,
            [this](const QString& message) { showStatusMessage(message); });
    connect(notices, &CoreNotices::slideHint, this,
            [this](const QString& message) { showStatusMessage(message); });
    connect(notices, &CoreNotices::recordingStopped, this, &MainWindow::recordingStopped);

    commands_ = new SlideCommands(session_, this);
    connect(commands_, &SlideCommands::note, this,
            [this](const QString& text) { showStatusMessage(text, kNoteMs); });
    connect(commands_, &SlideCommands::resetDone, this, [this] {
        configurePlotView(widget_grafico);
        widget_grafico->replot(QCustomPlot::rpRefreshHint);
        // The last slide's line and its advice go with its curve.
        slideMeter_->clear();
    });
    keys_ = new IceKeys(this);
    connect(keys_, &IceKeys::startStopRequested, this, &MainWindow::on_button_start_clicked);

    createMenus(!videoFiles.isEmpty());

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
    widget_grafico->setObjectName(QStringLiteral("widget_grafico"));
    label_video = new QLabel(this);
    // The picture is scaled to the space it gets, never the other way round,
    // so the user can narrow it to widen the plot.
    label_video->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    // Picture and plot side by side, never one over the other; the handle
    // between them moves the border. Three fifths for the picture, two for
    // the plot, whatever the window's size: a 16:9 picture still fits its
    // width at 1920x1080.
    auto* viewSplitter = new QSplitter(Qt::Horizontal, this);
    viewSplitter->addWidget(label_video);
    viewSplitter->addWidget(widget_grafico);
    viewSplitter->setChildrenCollapsible(false);
    viewSplitter->setStretchFactor(0, 3);
    viewSplitter->setStretchFactor(1, 2);
    viewSplitter->setSizes({3000, 2000});

    problems_ = new ProblemList(this);

    auto* central = new QWidget(this);
    auto* layout = new QGridLayout(central);
    layout->addWidget(button_start, 0, 0, 1, 1);
    layout->addWidget(viewSplitter, 1, 0, 3, 5);
    layout->addWidget(problems_, 4, 0, 1, 5);
    layout->setRowStretch(2, 1);
    layout->addWidget(button_reset, 0, 2, 1, 1);
    layout->addWidget(button_resize, 0, 3, 1, 1);
    layout->addWidget(button_save, 0, 4, 1, 1);

    configurePlotView(widget_grafico);
    widget_grafico->legend->setVisible(false);

    setCentralWidget(central);
    createStatusBar();
    createSlideViews();
    createSlideMenus();
    // Where the user left the docks; else the table under the plot, the
    // rotation view beside it.
    layout_->restore();

    setAcceptDrops(true);
    setRunListener(this);
    if (launch_.handsFree)
        networkActions_->setHandsFree(true);
    openVideoFiles(videoFiles);

    QTimer::singleShot(200, this, &MainWindow::startVideo);
}

MainWindow::~MainWindow()
{
    if (runListener() == this)
        setRunListener(nullptr);
    stopLoop();
    // The views of the slides go before the window's other parts.
    delete slideTable_;
    delete reviewControl_;
    delete plotSync_;
}

void MainWindow::createSlideViews()
{
    // The slides' table, docked under the plot, with the rotation view (the
    // marker's angle against time) in a tab beside it; the plot, its legend
    // and the rotation view kept in step with the session's slides.
    rotationView_ = new RotationView(this);
    rotationDock_ = new QDockWidget(tr("Rotazione"), this);
    rotationDock_->setObjectName(QStringLiteral("rotationDock"));
    rotationDock_->setWidget(rotationView_);
    // Save writes the slide plot; the rotation view is saved from its own
    // context menu, which also fits it to its lines again.
    auto* fitRotation = new QAction(tr("&Adatta"), rotationView_);
    connect(fitRotation, &QAction::triggered, rotationView_, &RotationView::fit);
    rotationView_->addAction(fitRotation);
    auto* saveRotation = new QAction(tr("Salva grafico di rotazione…"), rotationView_);
    connect(saveRotation, &QAction::triggered, this, [this] { savePlotPicture(*rotationView_); });
    rotationView_->addAction(saveRotation);
    rotationView_->setContextMenuPolicy(Qt::ActionsContextMenu);
    plotSync_ = new SlidePlotSync(session_, *widget_grafico, rotationView_, this);
    slideTable_ = new SlideTableDock(*plotSync_, *commands_, this);
    connect(slideTable_, &SlideTableDock::note, this,
            [this](const QString& text) { showStatusMessage(text, kNoteMs); });
    layout_ = new WindowLayout(*this, *slideTable_, *rotationDock_);
    report_ = new SessionReport(*plotSync_, this);
    report_->setSessionStart(QDateTime::currentDateTime());
    connect(reportAction_, &QAction::triggered, report_, &SessionReport::writeAsked);
    connect(report_, &SessionReport::note, this,
            [this](const QString& text) { showStatusMessage(text, kNoteMs); });
    QAction* tableAction = slideTable_->toggleViewAction();
    tableAction->setText(tr("Tabella delle s&lide"));
    fileMenu->insertAction(sessionsAction_, tableAction);

    reviewControl_ =
        new ReviewControl(session_, *label_video, *widget_grafico, rotationView_, this);
    connect(slideTable_, &SlideTableDock::reviewRequested, reviewControl_, &ReviewControl::start);
    connect(slideTable_, &SlideTableDock::reanalyseRequested, reviewControl_,
            &ReviewControl::reanalyse);
    connect(reviewControl_, &ReviewControl::note, this,
            [this](const QString& text) { showStatusMessage(text, kNoteMs); });
    connect(reviewControl_, &ReviewControl::videoQueued, this, &MainWindow::showRunState);

    connect(&session_, &SlideSession::slideFinished, this,
            [this](int row) { slideMeter_->slideFinished(session_.slide(row)); });
}

void MainWindow::createSlideMenus()
{
    // The slides' keys, each shown with its entry.
    QMenu* slides = menuBar()->addMenu(tr("S&lide"));
    slides->addAction(keys_->startStopAction());
    slides->addSeparator();
    slides->addAction(commands_->deleteLastAction());
    slides->addAction(slideTable_->deleteAction());
    slides->addAction(commands_->undoAction());
    slides->addSeparator();
    slides->addAction(commands_->resetAction());
    auto* fit = new QAction(tr("Adatta i &grafici (Fit)"), this);
    fit->setStatusTip(tr("Riportare il grafico delle slide e la rotazione alla vista normale"));
    connect(fit, &QAction::triggered, this, &MainWindow::on_button_resize_clicked);
    slides->addAction(fit);

    QMenu* view = menuBar()->addMenu(tr("&Vista"));
    QAction* legend = view->addAction(tr("Le&genda del grafico"));
    legend->setCheckable(true);
    legend->setChecked(true);
    legend->setStatusTip(tr("Mostrare sotto il grafico la legenda delle slide"));
    connect(legend, &QAction::toggled, this,
            [this](bool shown) { plotSync_->legend().setFolded(!shown); });
    view->addAction(slideTable_->toggleViewAction());
    QAction* rotation = rotationDock_->toggleViewAction();
    rotation->setText(tr("&Rotazione"));
    view->addAction(rotation);
    view->addSeparator();
    view->addAction(layout_->restoreAction());
}

void MainWindow::createStatusBar()
{
    slideMeter_ = new SlideMeter(this);
    captureMeter_ = new CaptureMeter(!cameraNames_.isEmpty() || !startAddress_.isEmpty(), this);
    sessionWarning_ = new SessionWarning(session_, this);
    networkMeter_ = new NetworkCameraMeter(this);
    handsFreeMeter_ = new HandsFreeMeter(this);
    connect(networkMeter_, &NetworkCameraMeter::backAgain, this,
            [this](const QString& text) { showStatusMessage(text, kNoteMs); });
    statusBar()->addWidget(slideMeter_, 1);
    statusBar()->addPermanentWidget(handsFreeMeter_);
    statusBar()->addPermanentWidget(networkMeter_);
    statusBar()->addPermanentWidget(sessionWarning_);
    statusBar()->addPermanentWidget(captureMeter_);
    // A passing message (a menu's status tip, a note) takes the slide's
    // place while it lasts, also when it came before the window was shown.
    connect(statusBar(), &QStatusBar::messageChanged, slideMeter_,
            [this](const QString& message) { slideMeter_->setVisible(message.isEmpty()); });
}

SlideReview* MainWindow::review() const
{
    return reviewControl_->review();
}

ReviewPanel* MainWindow::reviewPanel() const
{
    return reviewControl_->panel();
}

QString MainWindow::sessionFile() const
{
    return session_.sessionFile();
}

QString MainWindow::sessionFolder() const
{
    return session_.sessionFilesFolder();
}

void MainWindow::showStatusMessage(const QString& text, int timeoutMs)
{
    statusBar()->showMessage(text, timeoutMs);
}

void MainWindow::openVideoFiles(const QStringList& paths)
{
    QStringList files;
    for (const QString& path : paths)
        files << QFileInfo(path).absoluteFilePath();
    files = askAboutDuplicates(files);
    if (files.isEmpty())
        return;
    fileActions_->setOpenFolder(QFileInfo(files.last()).absolutePath());
    analyseVideoFiles(files);
    showRunState();
}

QStringList MainWindow::askAboutDuplicates(const QStringList& paths)
{
    // A video is a duplicate when a slide on the plot comes from it, or it
    // waits for its slide, or it came before in the same list.
    QStringList fresh;
    QStringList twice;
    QStringList seen;
    const auto sameName = [](const QString& path) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return canonical.isEmpty() ? path : canonical;
    };
    for (const QString& path : paths) {
        const QString name = sameName(path);
        if (session_.rowWithVideo(path) >= 0 || seen.contains(name))
            twice << path;
        else
            fresh << path;
        seen << name;
    }
    if (twice.isEmpty())
        return paths;
    QStringList names;
    for (const QString& path : twice)
        names << QFileInfo(path).fileName();
    QMessageBox box(QMessageBox::Question, tr("Sorvane"),
                    twice.size() == 1 ? tr("Il video %1 è già nel grafico.").arg(names.first())
                                      : tr("%1 video sono già nel grafico: %2.")
                                            .arg(twice.size())
                                            .arg(names.join(QStringLiteral(", "))),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setInformativeText(tr("Aggiungerli di nuovo li conta due volte nelle statistiche."));
    box.button(QMessageBox::Ok)->setText(tr("Aggiungi di nuovo"));
    box.button(QMessageBox::Cancel)
        ->setText(fresh.isEmpty() ? tr("Non aggiungere") : tr("Solo i video nuovi"));
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok ? paths : fresh;
}

void MainWindow::showRunState()
{
    button_start->setText(getStato() == 1 ? QStringLiteral("STOP") : QStringLiteral("START"));
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QStringList files = localFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    openVideoFiles(files);
}

void MainWindow::startVideo()
{
    if (!startAddress_.isEmpty()) {
        session_.setCameraName(cameraAddressForDisplay(startAddress_));
        videoStart(startAddress_, *label_video, *widget_grafico);
    } else {
        const int camera = launch_.index >= 0 ? launch_.index : getCamera();
        session_.setCameraName(cameraNames_.value(camera, tr("camera %1").arg(camera)));
        videoStart(QString::number(captureDeviceForCamera(camera), 10), *label_video,
                   *widget_grafico);
    }
    emit captureEnded();
}

void MainWindow::endApplicationWhenClosed()
{
    // Closing the last window posts the application's quit. But the loop
    // goes on to finish the slide under way, and every event loop it
    // enters takes a posted quit away: the program then stayed, with no
    // window. So the application is ended here, from its own loop, once the
    // capture loop is over.
    connect(
        this, &MainWindow::captureEnded, this,
        [this] {
            if (!isVisible())
                QCoreApplication::quit();
        },
        Qt::QueuedConnection);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    stopLoop();
    layout_->save();
    event->accept();
}

void MainWindow::createMenus(bool videosGiven)
{
    auto* openAction = new QAction(tr("&Apri video…"), this);
    openAction->setShortcut(QKeySequence::Open);
    openAction->setStatusTip(tr("Analizzare video registrati, una slide per file"));
    connect(openAction, &QAction::triggered, this, &MainWindow::on_open_clicked);

    // The entries of the session's slides as files, and what they do.
    SlideFileActions::Entries files;
    files.openData = new QAction(tr("Apri da&ti…"), this);
    files.openData->setStatusTip(tr(
        "Caricare nel grafico le slide di un file CSV: esportazione, sessione o sorvane-analyze"));
    files.recent = new QMenu(tr("Sessioni rece&nti"), this);
    files.exportData = new QAction(tr("Esporta &dati…"), this);
    files.exportData->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    files.exportData->setStatusTip(tr("Scrivere i dati delle slide del grafico in un file CSV"));
    files.exportSummary = new QAction(tr("Esporta &riepilogo…"), this);
    files.exportSummary->setStatusTip(
        tr("Scrivere velocità, rotazione e direzione delle slide del grafico in un file CSV"));
    files.report = new QAction(tr("Re&port della sessione…"), this);
    files.report->setStatusTip(
        tr("Scrivere un PDF con grafici, tabella e statistiche delle slide, da stampare"));
    reportAction_ = files.report;
    files.sessionsFolder = new QAction(tr("Apri &cartella sessioni"), this);
    files.sessionsFolder->setStatusTip(tr("Aprire la cartella dei file di sessione"));
    sessionsAction_ = files.sessionsFolder;
    fileActions_ = new SlideFileActions(session_, files, this);
    connect(fileActions_, &SlideFileActions::note, this,
            [this](const QString& text) { showStatusMessage(text, kNoteMs); });

    exitAction = new QAction(tr("&Esci"), this);
    exitAction->setStatusTip(tr("Exit the application"));
    connect(exitAction, &QAction::triggered, this, &MainWindow::close);

    saveAction = new QAction(tr("&Salva grafico"), this);
    saveAction->setStatusTip(tr("Salvare grafico come immagine .png"));
    connect(saveAction, &QAction::triggered, this, &MainWindow::on_button_save_clicked);

    auto* settingsAction = new QAction(tr("&Impostazioni analisi…"), this);
    settingsAction->setStatusTip(tr("Scala e colori del marcatore per le prossime slide"));
    connect(settingsAction, &QAction::triggered, this,
            [this] { AnalysisSettingsDialog::edit(this); });

    // Camera slides are recorded unless the user turned it off.
    auto* recordAction = new QAction(tr("Re&gistra le slide della camera"), this);
    recordAction->setCheckable(true);
    recordAction->setChecked(openSettingsStore()->value(kRecordCameraKey, true).toBool());
    recordAction->setStatusTip(
        tr("Scrivere il video di ogni slide della camera nella cartella della sessione"));
    setCameraSlidesRecorded(recordAction->isChecked());
    connect(recordAction, &QAction::toggled, this, [](bool on) {
        setCameraSlidesRecorded(on);
        openSettingsStore()->setValue(kRecordCameraKey, on);
    });

    fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addAction(openAction);
    fileMenu->addAction(files.openData);
    fileMenu->addMenu(files.recent);
    fileMenu->addAction(saveAction);
    fileMenu->addAction(files.exportData);
    fileMenu->addAction(files.exportSummary);
    fileMenu->addAction(files.report);
    fileMenu->addAction(files.sessionsFolder);
    fileMenu->addAction(settingsAction);
    fileMenu->addAction(recordAction);
    fileMenu->addSeparator();
    fileMenu->addAction(exitAction);

    cameraNames_ = cameraScan();
    if (cameraNames_.isEmpty()) {
        // Videos to analyse do not wait for the box to be closed: the status
        // bar tells it instead, where the camera's picture is described. A
        // network camera or a camera given needs no camera of this machine.
        if (!videosGiven && startAddress_.isEmpty() && launch_.index < 0)
            showOwnBox(QMessageBox::Critical, tr("Impossibile trovare una camera collegata."));
        // The camera menu still offers the network cameras.
        cameraMenu = menuBar()->addMenu(tr("&Seleziona camera"));
        cameraGroup = new QActionGroup(this);
    } else {
        createCameraMenu(cameraNames_);
    }
    networkActions_ = new NetworkCameraActions(*cameraMenu, *cameraGroup, *this);
    networkActions_->setDefault(startAddress_);
    connect(networkActions_, &NetworkCameraActions::note, this,
            [this](const QString& text) { showStatusMessage(text, kNoteMs); });
    // The choice ended the slide under way; the capture names the camera's
    // slides after it once it takes it.
    connect(networkActions_, &NetworkCameraActions::cameraChosen, this, &MainWindow::showRunState);
}

void MainWindow::createCameraMenu(const QStringList& cameras)
{
    int i = cameras.size() - 1;
    cameraGroup = new QActionGroup(this);
    if (i > 3) {
        i = 3;
        showOwnBox(
            QMessageBox::Warning,
            tr("Il numero massimo di camere gestibili é 4.\nSolo le prime 4 sono gestibili."));
    }

    // With a network camera as the default (or a camera given on the command
    // line) no stored camera of this machine is read: its entry is checked
    // only when it is the camera in use.
    int d = -1;
    if (launch_.index >= 0)
        d = launch_.index;
    else if (startAddress_.isEmpty())
        d = getDefaultCamera();
    if (d > i)
        d = 0;

    cameraMenu = menuBar()->addMenu(tr("&Seleziona camera"));

    cameraActions_.fill(nullptr);
    for (int k = i; k >= 0; --k) {
        // The description's first character is the entry's mnemonic; an "&"
        // inside the description is doubled so that it shows as itself.
        QString description = cameras.at(k);
        description.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = new QAction(QStringLiteral("&") + description, this);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, k] { on_toggle_camera_clicked(k); });
        cameraGroup->addAction(action);
        cameraMenu->addAction(action);
        cameraActions_[static_cast<std::size_t>(k)] = action;
    }

    // A stored default below zero checks no entry.
    if (d >= 0 && d <= 3)
        cameraActions_[static_cast<std::size_t>(d)]->setChecked(true);

    auto* formatAction = new QAction(tr("&Formato…"), this);
    formatAction->setStatusTip(tr("Formato, dimensioni e frequenza della camera in uso"));
    connect(formatAction, &QAction::triggered, this, &MainWindow::on_cameraFormat_triggered);
    cameraMenu->addSeparator();
    cameraMenu->addAction(formatAction);
}

void MainWindow::on_cameraFormat_triggered()
{
    // The camera in use: the one the capture opened, else the default one.
    const int opened = openedCameraDevice();
    CameraFormatDialog::edit(this, opened >= 0 ? opened : captureDeviceForCamera(getCamera()));
}

void MainWindow::on_toggle_camera_clicked(int camera)
{
    setStato(0);
    showRunState();
    cambiaSelezioneCamera(camera);
}

void MainWindow::cambiaSelezioneCamera(int nuovaSelezione)
{
    if (!setCamera(nuovaSelezione))
        return;
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("Sorvane"), tr("Riavviare il programma per poter utilizzare la nuova camera"),
        QMessageBox::Ok | QMessageBox::Cancel);
    if (answer == QMessageBox::Ok)
        close();
}

void MainWindow::on_button_start_clicked()
{
    // The run state alone decides, never the caption. Stopping also drops the
    // videos still waiting. A camera that gives no frame gives no slide:
    // START then says so and starts nothing.
    if (getStato() != 1 && sourceGivesFrames_ == 0 && waitingVideoFiles() == 0) {
        showStatusMessage(
            cameraNames_.isEmpty()
                ? tr("Nessuna camera collegata: START non avvia una slide. Aprire un video con "
                     "File → Apri video… (Ctrl+O).")
                : tr("La camera non dà immagini: START non avvia una slide. Controllare il "
                     "collegamento, o aprire un video con File → Apri video… (Ctrl+O)."),
            kNoteMs);
        return;
    }
    setStato(getStato() == 1 ? 0 : 1);
    showRunState();
}

void MainWindow::on_button_reset_clicked()
{
    // The session's slides go, once the user says so, their curves with
    // them, and the next slide is slide 0 again; the session file keeps them
    // all, and Undo brings them back.
    if (session_.rowCount() == 0) {
        configurePlotView(widget_grafico);
        widget_grafico->replot(QCustomPlot::rpRefreshHint);
        slideMeter_->clear();
        return;
    }
    commands_->askAndReset();
}

void MainWindow::on_button_resize_clicked()
{
    configurePlotView(widget_grafico);
    widget_grafico->replot(QCustomPlot::rpRefreshHint);
    rotationView_->fit();
}

void MainWindow::on_button_save_clicked()
{
    savePlotPicture(*widget_grafico);
}

void MainWindow::savePlotPicture(QCustomPlot& plot)
{
    // The picture is taken at the click, before the dialog opens.
    const QImage immagine = plot.toPixmap(0, 0, 1.0).toImage();
    QString fileName =
        QFileDialog::getSaveFileName(this, tr("Salva immagine con nome"),
                                     saveDialogFolder(QDir::currentPath()), tr("Immagini (*.png)"));
    // A cancelled dialog answers with an empty name: write nothing, say nothing.
    if (fileName.isEmpty())
        return;
    // A picture's name ends with ".png", in any case: "grafico.PNG" stays,
    // "grafico" and "a.png.old" get it.
    if (!fileName.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".png");
    const bool saveOK = immagine.save(fileName, "png");
    if (!saveOK)
        QMessageBox::critical(this, tr("Sorvane"), tr("Impossibile salvare l'immagine"),
                              QMessageBox::Ok);
}

void MainWindow::on_open_clicked()
{
    const QString folder = fileActions_->openFolder();
    const QStringList files = QFileDialog::getOpenFileNames(
        this, tr("Apri video"), folder.isEmpty() ? QDir::currentPath() : folder,
        tr("Video (*.mp4 *.MP4 *.mov *.MOV *.m4v *.avi *.AVI *.mkv *.webm *.mpg *.mpeg *.wmv "
           "*.3gp);;Tutti i file (*)"));
    openVideoFiles(files);
}

void MainWindow::frameRead(const cv::Mat& frame)
{
    sourceGivesFrames_ = frame.empty() ? 0 : 1;
    captureMeter_->frameRead(frame);
}

void MainWindow::slideStarted(const QString& file)
{
    Q_UNUSED(file)
    // The slide's frames take the picture.
    reviewControl_->end();
    slideMeter_->slideStarted();
    showRunState();
}

void MainWindow::slideProgress(int frames, int records)
{
    slideMeter_->slideProgress(session_.model().nextNumber(), frames, records);
}

void MainWindow::slideDropped(int dropped)
{
    slideMeter_->slideDropped(dropped);
}

void MainWindow::videoFailed(const QString& file, VideoProblem problem)
{
    // Listed, never in a box: the next file starts at once.
    showStatusMessage(problems_->addVideoProblem(file, problem), kNoteMs);
}

void MainWindow::videoEndedEarly(const QString& file, const VideoEnding& ending)
{
    showStatusMessage(problems_->addVideoEnding(file, ending), kNoteMs);
}

void MainWindow::runEnded()
{
    showRunState();
}

void MainWindow::recordingStopped(const QString& path, bool diskFull, const QString& error)
{
    const QString file = QDir::toNativeSeparators(path);
    const QString text =
        diskFull
            ? tr("Registrazione fermata: meno di %1 MB liberi sul disco di %2. La slide continua "
                 "senza video.")
                  .arg(SlideRecorder::kFreeSpaceMargin / (1024 * 1024))
                  .arg(file)
            : tr("Registrazione fermata: impossibile scrivere %1 (%2). La slide continua senza "
                 "video.")
                  .arg(file, error);
    std::fprintf(stderr, "Sorvane: recording %s stopped: %s\n", file.toLocal8Bit().constData(),
                 diskFull ? "too little free space" : error.toLocal8Bit().constData());
    showStatusMessage(text);
}

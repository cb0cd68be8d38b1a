#include "mainwindow.h"

#include "AnalysisSettingsDialog.h"
#include "CameraFormatDialog.h"
#include "CameraList.h"
#include "CoreNotices.h"
#include "DisplayPlot.h"
#include "InstallPaths.h"
#include "OutputFile.h"
#include "ProblemList.h"
#include "RecentSessions.h"
#include "ReviewPanel.h"
#include "RotationView.h"
#include "SettingsStore.h"
#include "SlideAdvice.h"
#include "SlideCsv.h"
#include "SlideFileOpener.h"
#include "SlidePlotSync.h"
#include "SlideRecorder.h"
#include "SlideReview.h"
#include "SlideSummary.h"
#include "SlideTableDock.h"
#include "SorvaneCore.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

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
// The slide's line in the status bar is redrawn at most this often.
constexpr qint64 kProgressEveryMs = 100;
// The capture's rate is measured over at least this long.
constexpr qint64 kRateOverMs = 1000;

// Where the window's docks were left.
const QString kWindowStateKey = QStringLiteral("window/state");
// Whether camera slides are recorded (true when not set).
const QString kRecordCameraKey = QStringLiteral("recording/cameraSlides");

// The summary's columns: sorvane-analyze's, then the slide's source and
// start.
QByteArray summaryHeader()
{
    return slidesummary::header() + ",source,started\n";
}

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

MainWindow::MainWindow(QWidget* parent, const QStringList& videoFiles)
    : QMainWindow(parent),
      session_(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                   .filePath(QStringLiteral("sessions")),
               QDateTime::currentDateTime(), SlideModel::exportHeader())
{
    // The window may not shrink below half the desktop's width and 30 % of its
    // height (products truncated).
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    setMinimumHeight(static_cast<int>(desktop.height() * 0.3));
    setMinimumWidth(static_cast<int>(desktop.width() * 0.5));

    showMaximized();

    setWindowIcon(findWindowIcon(QCoreApplication::applicationDirPath()));

    setAnalysisSettings(loadStoredAnalysisSettings());
    connect(&CoreNotices::instance(), &CoreNotices::cameraModeRefused, this,
            [this](const QString& message) { statusBar()->showMessage(message); });
    connect(&CoreNotices::instance(), &CoreNotices::slideHint, this,
            [this](const QString& message) { statusBar()->showMessage(message); });
    connect(&CoreNotices::instance(), &CoreNotices::recordingStopped, this,
            &MainWindow::recordingStopped);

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
    // between them moves the border.
    viewSplitter_ = new QSplitter(Qt::Horizontal, this);
    viewSplitter_->addWidget(label_video);
    review_ = new SlideReview(this);
    viewSplitter_->addWidget(widget_grafico);
    viewSplitter_->setChildrenCollapsible(false);
    // Three fifths for the picture, two for the plot, whatever the window's
    // size: a 16:9 picture still fits its width at 1920x1080.
    viewSplitter_->setStretchFactor(0, 3);
    viewSplitter_->setStretchFactor(1, 2);
    viewSplitter_->setSizes({3000, 2000});

    problems_ = new ProblemList(this);

    auto* central = new QWidget(this);
    auto* layout = new QGridLayout(central);
    layout->addWidget(button_start, 0, 0, 1, 1);
    layout->addWidget(viewSplitter_, 1, 0, 3, 5);
    layout->addWidget(problems_, 4, 0, 1, 5);
    layout->setRowStretch(2, 1);
    layout->addWidget(button_reset, 0, 2, 1, 1);
    layout->addWidget(button_resize, 0, 3, 1, 1);
    layout->addWidget(button_save, 0, 4, 1, 1);

    configurePlotView(widget_grafico);
    widget_grafico->legend->setVisible(false);

    setCentralWidget(central);
    createStatusBar();

    // The slides' table, docked under the plot, and the plot and legend kept
    // in step with it.
    // The rotation view, the marker's angle against time, is the table's
    // neighbour: a tab beside it.
    rotationView_ = new RotationView(this);
    auto* rotationDock = new QDockWidget(tr("Rotazione"), this);
    rotationDock->setObjectName(QStringLiteral("rotationDock"));
    rotationDock->setWidget(rotationView_);
    // Save writes the slide plot; the rotation view is saved from its own
    // context menu.
    auto* saveRotation = new QAction(tr("Salva grafico di rotazione…"), rotationView_);
    connect(saveRotation, &QAction::triggered, this, [this] { savePlotPicture(*rotationView_); });
    rotationView_->addAction(saveRotation);
    rotationView_->setContextMenuPolicy(Qt::ActionsContextMenu);
    plotSync_ = new SlidePlotSync(slides_, *widget_grafico, rotationView_, this);
    slideTable_ = new SlideTableDock(*plotSync_, this);
    // The review's slider lies along the picture's bottom edge, inside the
    // picture's own space; the reviewed frame is drawn above it.
    reviewPanel_ = new ReviewPanel(*review_, *label_video, *widget_grafico, rotationView_, this);
    auto* pictureLayout = new QVBoxLayout(label_video);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->addStretch(1);
    pictureLayout->addWidget(reviewPanel_);
    connect(slideTable_, &SlideTableDock::reviewRequested, this, &MainWindow::startReview);
    connect(slideTable_, &SlideTableDock::reanalyseRequested, this, &MainWindow::reanalyse);
    connect(reviewPanel_, &ReviewPanel::endRequested, this, &MainWindow::endReview);
    // A slide that goes from the table ends its review.
    connect(&slides_, &QAbstractItemModel::rowsRemoved, this, &MainWindow::endReview);
    connect(&slides_, &QAbstractItemModel::modelReset, this, &MainWindow::endReview);
    addDockWidget(Qt::BottomDockWidgetArea, slideTable_);
    tabifyDockWidget(slideTable_, rotationDock);
    slideTable_->raise();
    // Where the user left it; else a third of the screen's height, once the
    // maximised window is laid out.
    if (!restoreState(openSettingsStore()->value(kWindowStateKey).toByteArray()))
        QTimer::singleShot(0, this, [this, desktop] {
            resizeDocks({slideTable_}, {desktop.height() / 3}, Qt::Vertical);
        });
    QAction* tableAction = slideTable_->toggleViewAction();
    tableAction->setText(tr("Tabella delle s&lide"));
    fileMenu->insertAction(sessionsAction_, tableAction);
    connect(&slides_, &QAbstractItemModel::rowsInserted, this, &MainWindow::updateExportAction);
    connect(&slides_, &QAbstractItemModel::rowsRemoved, this, &MainWindow::updateExportAction);
    connect(&slides_, &QAbstractItemModel::modelReset, this, &MainWindow::updateExportAction);
    updateExportAction();

    setAcceptDrops(true);
    setRunListener(this);
    openVideoFiles(videoFiles);

    QTimer::singleShot(200, this, &MainWindow::startVideo);
}

MainWindow::~MainWindow()
{
    if (runListener() == this)
        setRunListener(nullptr);
    stopLoop();
    // The views of the slides go before the slides.
    delete slideTable_;
    delete plotSync_;
}

void MainWindow::createStatusBar()
{
    slideStatus_ = new QLabel(this);
    captureStatus_ = new QLabel(this);
    sessionWarningIcon_ = new QLabel(this);
    const int iconSide = slideStatus_->fontMetrics().height();
    sessionWarningIcon_->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSide, iconSide));
    sessionWarning_ = new QLabel(this);
    sessionWarning_->setObjectName(QStringLiteral("sessionWarning"));
    sessionWarningIcon_->setVisible(false);
    sessionWarning_->setVisible(false);
    statusBar()->addWidget(slideStatus_, 1);
    statusBar()->addPermanentWidget(sessionWarningIcon_);
    statusBar()->addPermanentWidget(sessionWarning_);
    statusBar()->addPermanentWidget(captureStatus_);
    showCapture();
    // A passing message (a menu's status tip, a note) takes the slide's
    // place while it lasts, also when it came before the window was shown.
    connect(statusBar(), &QStatusBar::messageChanged, slideStatus_,
            [this](const QString& message) { slideStatus_->setVisible(message.isEmpty()); });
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
    if (files.isEmpty())
        return;
    openFolder_ = QFileInfo(files.last()).absolutePath();
    analyseVideoFiles(files);
    showRunState();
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
    cameraSource_ = cameraNames_.value(getCamera(), tr("camera %1").arg(getCamera()));
    videoStart(QString::number(captureDeviceForCamera(getCamera()), 10), *label_video,
               *widget_grafico);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    stopLoop();
    openSettingsStore()->setValue(kWindowStateKey, saveState());
    event->accept();
}

void MainWindow::createMenus(bool videosGiven)
{
    openAction_ = new QAction(tr("&Apri video…"), this);
    openAction_->setShortcut(QKeySequence::Open);
    openAction_->setStatusTip(tr("Analizzare video registrati, una slide per file"));
    connect(openAction_, &QAction::triggered, this, &MainWindow::on_open_clicked);

    exportAction_ = new QAction(tr("Esporta &dati…"), this);
    exportAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    exportAction_->setStatusTip(tr("Scrivere i dati delle slide del grafico in un file CSV"));
    connect(exportAction_, &QAction::triggered, this, &MainWindow::on_export_clicked);

    summaryAction_ = new QAction(tr("Esporta &riepilogo…"), this);
    summaryAction_->setStatusTip(
        tr("Scrivere velocità, rotazione e direzione delle slide del grafico in un file CSV"));
    connect(summaryAction_, &QAction::triggered, this, &MainWindow::on_exportSummary_clicked);

    openDataAction_ = new QAction(tr("Apri da&ti…"), this);
    openDataAction_->setStatusTip(tr(
        "Caricare nel grafico le slide di un file CSV: esportazione, sessione o sorvane-analyze"));
    connect(openDataAction_, &QAction::triggered, this, &MainWindow::on_openData_clicked);

    sessionsAction_ = new QAction(tr("Apri &cartella sessioni"), this);
    sessionsAction_->setStatusTip(tr("Aprire la cartella dei file di sessione"));
    connect(sessionsAction_, &QAction::triggered, this, &MainWindow::on_sessions_clicked);

    exitAction = new QAction(tr("&Esci"), this);
    exitAction->setStatusTip(tr("Exit the application"));
    connect(exitAction, &QAction::triggered, this, &MainWindow::close);

    saveAction = new QAction(tr("&Salva grafico"), this);
    saveAction->setStatusTip(tr("Salvare grafico come immagine .png"));
    connect(saveAction, &QAction::triggered, this, &MainWindow::on_button_save_clicked);

    analysisSettingsAction_ = new QAction(tr("&Impostazioni analisi…"), this);
    analysisSettingsAction_->setStatusTip(tr("Scala e colori del marcatore per le prossime slide"));
    connect(analysisSettingsAction_, &QAction::triggered, this,
            &MainWindow::on_analysisSettings_triggered);

    recordAction_ = new QAction(tr("Re&gistra le slide della camera"), this);
    recordAction_->setCheckable(true);
    recordAction_->setChecked(openSettingsStore()->value(kRecordCameraKey, true).toBool());
    recordAction_->setStatusTip(
        tr("Scrivere il video di ogni slide della camera nella cartella della sessione"));
    connect(recordAction_, &QAction::toggled, this,
            [](bool on) { openSettingsStore()->setValue(kRecordCameraKey, on); });

    fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addAction(openAction_);
    fileMenu->addAction(openDataAction_);
    recentMenu_ = fileMenu->addMenu(tr("Sessioni rece&nti"));
    connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
    fileMenu->addAction(saveAction);
    fileMenu->addAction(exportAction_);
    fileMenu->addAction(summaryAction_);
    fileMenu->addAction(sessionsAction_);
    fileMenu->addAction(analysisSettingsAction_);
    fileMenu->addAction(recordAction_);
    fileMenu->addSeparator();
    fileMenu->addAction(exitAction);

    const QList<QString> cameras = cameraScan();
    cameraNames_ = cameras;
    if (cameras.isEmpty()) {
        // Videos to analyse do not wait for the box to be closed: the status
        // bar tells it instead, where the camera's picture is described.
        if (!videosGiven)
            showOwnBox(QMessageBox::Critical, tr("Impossibile trovare una camera collegata."));
        return;
    }

    int i = cameras.size() - 1;
    cameraGroup = new QActionGroup(this);
    if (i > 3) {
        i = 3;
        showOwnBox(
            QMessageBox::Warning,
            tr("Il numero massimo di camere gestibili é 4.\nSolo le prime 4 sono gestibili."));
    }

    int d = getDefaultCamera();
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

    cameraFormatAction_ = new QAction(tr("&Formato…"), this);
    cameraFormatAction_->setStatusTip(tr("Formato, dimensioni e frequenza della camera in uso"));
    connect(cameraFormatAction_, &QAction::triggered, this, &MainWindow::on_cameraFormat_triggered);
    cameraMenu->addSeparator();
    cameraMenu->addAction(cameraFormatAction_);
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
    // videos still waiting.
    setStato(getStato() == 1 ? 0 : 1);
    showRunState();
}

void MainWindow::applyPlotSettings(bool clearSlides)
{
    if (clearSlides) {
        widget_grafico->clearGraphs();
        widget_grafico->legend->setVisible(false);
        slides_.clear();
    }
    configurePlotView(widget_grafico);
    widget_grafico->replot(QCustomPlot::rpRefreshHint);
    if (clearSlides) {
        setSlideNr(0);
        updateExportAction();
    }
}

void MainWindow::updateExportAction()
{
    exportAction_->setEnabled(slides_.rowCount() > 0);
    summaryAction_->setEnabled(slides_.rowCount() > 0);
}

void MainWindow::on_button_reset_clicked()
{
    applyPlotSettings(true);
    // The last slide's line and its advice go with its curve.
    slideStatus_->clear();
    statusBar()->clearMessage();
}

void MainWindow::on_button_resize_clicked()
{
    applyPlotSettings(false);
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
    if (!fileName.contains(QStringLiteral(".png")))
        fileName += QStringLiteral(".png");
    const bool saveOK = immagine.save(fileName, "png");
    if (!saveOK)
        QMessageBox::critical(this, tr("Sorvane"), tr("Impossibile salvare l'immagine"),
                              QMessageBox::Ok);
}

void MainWindow::on_open_clicked()
{
    const QString folder = openFolder_.isEmpty() ? QDir::currentPath() : openFolder_;
    const QStringList files = QFileDialog::getOpenFileNames(
        this, tr("Apri video"), folder,
        tr("Video (*.mp4 *.MP4 *.mov *.MOV *.m4v *.avi *.AVI *.mkv *.webm *.mpg *.mpeg *.wmv "
           "*.3gp);;Tutti i file (*)"));
    openVideoFiles(files);
}

QString MainWindow::sourceOf(const QString& file) const
{
    return file.isEmpty() ? cameraSource_ : file;
}

PlotSlide MainWindow::plotSlideOf(const FinishedSlide& slide) const
{
    PlotSlide s;
    s.file = QFile::encodeName(slide.file);
    s.source = sourceOf(slide.file);
    s.started = slide.started;
    s.frames = slide.frames;
    s.fps = slide.figures.fps;
    s.records = slide.kept;
    s.times = slide.figures.times;
    s.motion = slide.figures.motion;
    for (const analysis::MotionRecord& r : s.motion.records)
        s.angles.push_back(r.angle);
    s.style = slide.slideNr;
    s.video = slide.file.isEmpty() ? slide.recording : slide.file;
    return s;
}

void MainWindow::on_openData_clicked()
{
    const QString folder = openFolder_.isEmpty() ? QDir::currentPath() : openFolder_;
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Apri dati"), folder, tr("Dati CSV (*.csv *.CSV);;Tutti i file (*)"));
    if (!path.isEmpty())
        openDataFile(path);
}

void MainWindow::openDataFile(const QString& path)
{
    // The figures are fitted with the settings of the slides to come.
    const analysis::AnalysisSettings settings = analysisSettings();
    analysis::MotionOptions options;
    options.stoneDiameter = settings.stoneDiameter;
    options.markerScale = settings.markerScale;
    SlideFileOpener::open(path, *plotSync_, options, this);
}

void MainWindow::fillRecentMenu()
{
    recentMenu_->clear();
    const QStringList paths = recentSessions();
    if (paths.isEmpty()) {
        recentMenu_->addAction(tr("Nessuna sessione recente"))->setEnabled(false);
        return;
    }
    for (const QString& path : paths) {
        QString text = QDir::toNativeSeparators(path);
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = recentMenu_->addAction(text);
        action->setEnabled(QFileInfo(path).isFile());
        connect(action, &QAction::triggered, this, [this, path] { openDataFile(path); });
    }
}

void MainWindow::saveCsv(const QString& title, const QByteArray& csv, const QString& failure)
{
    QString fileName =
        QFileDialog::getSaveFileName(this, title, QDir::currentPath(), tr("Dati CSV (*.csv)"));
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".csv");

    // Written beside its place and renamed into it when whole.
    OutputFile file(QFile::encodeName(fileName));
    const bool written = file.open() && file.write(csv) && file.commit();
    if (!written)
        QMessageBox::critical(this, tr("Sorvane"),
                              failure.arg(QDir::toNativeSeparators(fileName), file.errorString()),
                              QMessageBox::Ok);
}

void MainWindow::on_export_clicked()
{
    const QByteArray csv = slides_.exportCsv();
    saveCsv(tr("Esporta dati"), csv, tr("Impossibile esportare i dati in %1:\n%2"));
}

void MainWindow::on_exportSummary_clicked()
{
    if (slides_.rowCount() == 0) {
        QMessageBox::information(this, tr("Sorvane"),
                                 tr("Nessuna slide nel grafico: non c'è niente da riepilogare."),
                                 QMessageBox::Ok);
        return;
    }
    // The notes are the tool's, so that both summaries read alike.
    QByteArray csv = summaryHeader();
    for (int row = 0; row < slides_.rowCount(); ++row) {
        const PlotSlide& s = slides_.slide(row);
        csv += slidesummary::row(s.number, s.file, s.frames, static_cast<int>(s.records.size()),
                                 SlideModel::figuresOf(s), motionNoteForTool(s.motion),
                                 ',' + slidecsv::field(s.source) + ',' +
                                     slidecsv::startedText(s.started));
    }
    saveCsv(tr("Esporta riepilogo"), csv, tr("Impossibile esportare il riepilogo in %1:\n%2"));
}

void MainWindow::on_sessions_clicked()
{
    const QString folder = session_.folder();
    if (!QDir().mkpath(folder) || !QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        showStatusMessage(
            tr("Impossibile aprire la cartella %1").arg(QDir::toNativeSeparators(folder)), kNoteMs);
}

void MainWindow::showCapture()
{
    if (captureWidth_ < 0) {
        captureStatus_->setText(cameraNames_.isEmpty() ? tr("Nessuna camera collegata")
                                                       : tr("Nessuna immagine"));
        return;
    }
    if (captureRate_.isEmpty())
        captureStatus_->setText(tr("%1×%2").arg(captureWidth_).arg(captureHeight_));
    else
        captureStatus_->setText(
            tr("%1×%2 · %3 fps").arg(captureWidth_).arg(captureHeight_).arg(captureRate_));
}

void MainWindow::frameRead(const cv::Mat& frame)
{
    if (frame.empty()) {
        if (captureWidth_ >= 0) {
            captureWidth_ = captureHeight_ = -1;
            captureRate_.clear();
            captureClock_.invalidate();
            showCapture();
        }
        return;
    }
    if (frame.cols != captureWidth_ || frame.rows != captureHeight_) {
        captureWidth_ = frame.cols;
        captureHeight_ = frame.rows;
        captureRate_.clear();
        captureClock_.invalidate();
        showCapture();
    }
    // The rate counts the frames that follow the first of each measure.
    if (!captureClock_.isValid()) {
        captureClock_.start();
        captureFrames_ = 0;
        return;
    }
    ++captureFrames_;
    const qint64 elapsed = captureClock_.elapsed();
    if (elapsed < kRateOverMs)
        return;
    captureRate_ =
        QLocale().toString(captureFrames_ * 1000.0 / static_cast<double>(elapsed), 'f', 1);
    captureClock_.start();
    captureFrames_ = 0;
    showCapture();
}

void MainWindow::startReview(int row)
{
    if (row < 0 || row >= slides_.rowCount())
        return;
    const QString name = slides_.displayName(row);
    // The picture belongs to a slide under way.
    if (getStato() == 1) {
        showStatusMessage(tr("%1: da rivedere quando la slide in corso è finita").arg(name),
                          kNoteMs);
        return;
    }
    if (!review_->active()) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        livePicture_ = label_video->pixmap();
#else
        livePicture_ = label_video->pixmap(Qt::ReturnByValue);
#endif
        liveAlignment_ = label_video->alignment();
    }
    const QString video = slideVideo(row);
    if (!video.isEmpty()) {
        if (review_->start(slides_.slide(row), row, label_video->size()) ==
            SlideReview::Refusal::None) {
            setLivePictureHeld(true);
            label_video->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            reviewPanel_->showFrame();
            reviewPanel_->slider()->setFocus();
            return;
        }
        showStatusMessage(
            tr("%1: il video %2 non si può leggere").arg(name, QDir::toNativeSeparators(video)),
            kNoteMs);
    }
    endReview();
}

QString MainWindow::slideVideo(int row)
{
    const PlotSlide& slide = slides_.slide(row);
    const QString name = slides_.displayName(row);
    if (slide.video.isEmpty()) {
        showStatusMessage(tr("%1: la slide non ha un video").arg(name), kNoteMs);
        return QString();
    }
    if (!QFileInfo(slide.video).isFile()) {
        showStatusMessage(
            tr("%1: il video %2 non c'è più").arg(name, QDir::toNativeSeparators(slide.video)),
            kNoteMs);
        return QString();
    }
    return slide.video;
}

void MainWindow::reanalyse(int row)
{
    if (row < 0 || row >= slides_.rowCount())
        return;
    const QString video = slideVideo(row);
    if (video.isEmpty())
        return;
    // As a recorded video opened again: a slide of its own, from its first
    // frame, with the settings now in use.
    analyseVideoFiles({video});
    showRunState();
}

void MainWindow::endReview()
{
    const bool wasActive = review_->active() || livePictureHeld();
    review_->stop();
    reviewPanel_->clear();
    if (!wasActive)
        return;
    // The picture from before the review, until the live view's next frame.
    label_video->setPixmap(livePicture_);
    label_video->setAlignment(liveAlignment_);
    livePicture_ = QPixmap();
    setLivePictureHeld(false);
}

void MainWindow::slideStarted(const QString& file)
{
    Q_UNUSED(file)
    // The slide's frames take the picture.
    endReview();
    slideClock_.start();
    progressShownAt_ = -1;
    showRunState();
}

void MainWindow::slideProgress(int frames, int records)
{
    const qint64 elapsed = slideClock_.elapsed();
    if (progressShownAt_ >= 0 && elapsed - progressShownAt_ < kProgressEveryMs)
        return;
    progressShownAt_ = elapsed;
    const QString fps =
        elapsed > 0 ? QLocale().toString(frames * 1000.0 / static_cast<double>(elapsed), 'f', 1)
                    : QStringLiteral("–");
    slideStatus_->setText(tr("Slide %1 · frame %2 · %3 punti · %4 fps")
                              .arg(slides_.nextNumber())
                              .arg(frames)
                              .arg(records)
                              .arg(fps));
}

void MainWindow::slideFinished(const FinishedSlide& slide)
{
    // The slide reaches the disk before anything else happens to it.
    // A recorded camera slide names its recording there, so that it can be
    // measured again.
    PlotSlide logged = plotSlideOf(slide);
    if (!slide.recording.isEmpty())
        logged.source = slide.recording;
    QString error;
    const bool written = session_.append(SlideModel::slideRows(logged, sessionSlides_), &error);
    showSessionState(written, error);
    ++sessionSlides_;
    // The session file is among the recent ones from its first slide on.
    if (written && !sessionListed_ && !session_.filePath().isEmpty()) {
        sessionListed_ = true;
        addRecentSession(session_.filePath());
    }
}

void MainWindow::showSessionState(bool written, const QString& error)
{
    const QString place = QDir::toNativeSeparators(
        session_.filePath().isEmpty() ? session_.folder() : session_.filePath());
    if (written) {
        if (sessionFailing_)
            std::fprintf(stderr, "Sorvane: the session file %s is written again\n",
                         place.toLocal8Bit().constData());
        sessionFailing_ = false;
        sessionWarningIcon_->setVisible(false);
        sessionWarning_->setVisible(false);
        return;
    }
    // Every failed write is logged once; the warning stays until a write
    // works again, the slides held meanwhile being written then.
    std::fprintf(stderr, "Sorvane: cannot write the session file %s: %s\n",
                 place.toLocal8Bit().constData(), error.toLocal8Bit().constData());
    sessionFailing_ = true;
    const QString text = tr("Impossibile scrivere il file di sessione %1: %2").arg(place, error);
    sessionWarning_->setText(tr("File di sessione non scritto: %1").arg(error));
    sessionWarning_->setToolTip(text);
    sessionWarningIcon_->setToolTip(text);
    sessionWarningIcon_->setVisible(true);
    sessionWarning_->setVisible(true);
}

void MainWindow::slideDrawn(const FinishedSlide& slide)
{
    // The curve just drawn is the plot's last one; its slide joins the table,
    // which names it in the legend.
    plotSync_->addDrawnSlide(plotSlideOf(slide));
    const PlotSlide& s = slides_.slide(slides_.rowCount() - 1);
    const int kept = static_cast<int>(s.records.size());

    if (kept == 0) {
        slideStatus_->setText(tr("Nessun marcatore trovato in %1 frame").arg(s.frames));
        return;
    }
    const QString counts = tr("Slide %1: %2 punti tenuti su %3 frame analizzati")
                               .arg(s.number)
                               .arg(kept)
                               .arg(s.frames);
    const QString figures = SlidePlotSync::figuresText(s.motion);
    if (!figures.isEmpty())
        slideStatus_->setText(counts + QStringLiteral(" · ") + figures);
    else
        slideStatus_->setText(
            tr("%1 · nessuna misura del moto: %2").arg(counts, motionNote(s.motion)));
}

QString MainWindow::problemText(VideoProblem problem) const
{
    switch (problem) {
    case VideoProblem::Missing:
        return tr("il file non esiste");
    case VideoProblem::Directory:
        return tr("è una cartella, non un video");
    case VideoProblem::Unreadable:
        return tr("il file non si può leggere");
    case VideoProblem::Empty:
        return tr("il file è vuoto");
    case VideoProblem::NotVideo:
        return tr("non è un video");
    case VideoProblem::NoFrames:
        return tr("nessun frame leggibile");
    case VideoProblem::Broken:
        return tr("il video è danneggiato: la slide tiene i frame letti fino al guasto");
    case VideoProblem::None:
        break;
    }
    return QString();
}

void MainWindow::videoFailed(const QString& file, VideoProblem problem)
{
    // Listed, never in a box: the next file starts at once.
    reportVideoProblem(
        problem != VideoProblem::Broken,
        tr("Video %1: %2").arg(QDir::toNativeSeparators(file), problemText(problem)));
}

void MainWindow::videoEndedEarly(const QString& file, const VideoEnding& ending)
{
    const QLocale locale;
    const QString reached = locale.toString(ending.reachedSeconds, 'f', 2);
    const QString declared = locale.toString(ending.declaredSeconds, 'f', 2);
    const QString text =
        ending.end == VideoEnd::Truncated
            ? tr("Video %1: troncato, il file finisce dopo %2 dei %3 byte dichiarati; decodifica "
                 "fermata a %4 s di %5 s (frame %6). La slide tiene i frame letti.")
                  .arg(QDir::toNativeSeparators(file), QString::number(ending.length.fileBytes),
                       QString::number(ending.length.declaredBytes), reached, declared,
                       QString::number(ending.frames))
            : tr("Video %1: danneggiato, decodifica fermata a %2 s di %3 s (frame %4) dentro il "
                 "file. La slide tiene i frame letti.")
                  .arg(QDir::toNativeSeparators(file), reached, declared,
                       QString::number(ending.frames));
    reportVideoProblem(false, text);
}

void MainWindow::reportVideoProblem(bool error, const QString& text)
{
    problems_->add(error ? ProblemList::Severity::Error : ProblemList::Severity::Warning, text);
    showStatusMessage(text, kNoteMs);
}

void MainWindow::runEnded()
{
    showRunState();
}

QString MainWindow::cameraRecordingPath()
{
    if (!recordAction_->isChecked())
        return QString();
    // Named after the slide's row in the session file.
    return QDir(session_.sessionFolder())
        .filePath(QStringLiteral("slide-%1.mkv").arg(sessionSlides_));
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

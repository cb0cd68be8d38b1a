#pragma once

#include "SorvaneCore.h"

#include <QMainWindow>
#include <QStringList>

#include <array>

class CaptureMeter;
class HandsFreeMeter;
class IceKeys;
class NetworkCameraActions;
class NetworkCameraMeter;
class QDockWidget;
class SessionReport;
class SlideCommands;
class WindowLayout;
class ProblemList;
class QAction;
class QActionGroup;
class QCloseEvent;
class QCustomPlot;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class ReviewControl;
class ReviewPanel;
class RotationView;
class SessionWarning;
class SlideFileActions;
class SlideMeter;
class SlidePlotSync;
class SlideReview;
class SlideSession;
class SlideTableDock;

// The camera the command line chose, and whether its slides start by
// themselves.
struct CameraLaunch
{
    // A camera's index (as in the camera menu), or -1 for the default one.
    int index = -1;
    // A network camera's address, in place of the index.
    QString address;
    bool handsFree = false;
};

// The one window: it builds the run and plot buttons, the live picture, the
// plot of the session's slides with their table and rotation view, the menus
// and the status bar, and connects them to the parts that do the work: the
// capture loop (capture), the session's slides (SlideSession), the review
// (ReviewControl), the slides as files (SlideFileActions) and the meters. It
// starts the capture loop 200 ms after construction.
class MainWindow : public QMainWindow, private RunListener
{
    Q_OBJECT

public:
    // videoFiles: recorded videos to analyse, one slide each, as soon as the
    // capture loop runs. With videos to analyse, a missing camera is told in
    // the status bar instead of a box that would hold them up.
    // launch: the camera given on the command line, if any.
    explicit MainWindow(QWidget* parent = nullptr, const QStringList& videoFiles = {},
                        const CameraLaunch& launch = {});
    ~MainWindow() override;

    // Queues recorded videos, one slide each, after any waiting ones.
    void openVideoFiles(const QStringList& paths);
    // Shows text in the status bar for timeoutMs milliseconds (0: until the
    // next message).
    void showStatusMessage(const QString& text, int timeoutMs = 0);
    // The slide under review and its panel, for tests and tools.
    SlideReview* review() const;
    ReviewPanel* reviewPanel() const;
    // The session file (empty until its first slide) and its folder.
    QString sessionFile() const;
    QString sessionFolder() const;
    // Makes the application end once this window has closed and its capture
    // loop has ended: for the program, whose event loop runs the window.
    void endApplicationWhenClosed();

signals:
    // The capture loop ended (the window closed, or the program is ending).
    void captureEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QPushButton* button_start = nullptr;
    QPushButton* button_reset = nullptr;
    QPushButton* button_resize = nullptr;
    QPushButton* button_save = nullptr;
    // Hidden at once, outside the layout and connected to nothing: kept
    // because the window's children include it.
    QPushButton* button_test = nullptr;
    QCustomPlot* widget_grafico = nullptr;
    QLabel* label_video = nullptr;
    QAction* saveAction = nullptr;
    QAction* exitAction = nullptr;
    // The File menu's entry the slide table's entry goes before.
    QAction* sessionsAction_ = nullptr;
    QAction* reportAction_ = nullptr;
    QMenu* fileMenu = nullptr;
    QMenu* cameraMenu = nullptr;
    QActionGroup* cameraGroup = nullptr;
    // The camera menu's entries by camera index; null past the cameras found.
    std::array<QAction*, 4> cameraActions_{};
    // The cameras found when the menus were built.
    QStringList cameraNames_;

    SlideSession& session_;
    SlidePlotSync* plotSync_ = nullptr;
    SlideTableDock* slideTable_ = nullptr;
    RotationView* rotationView_ = nullptr;
    ReviewControl* reviewControl_ = nullptr;
    SlideFileActions* fileActions_ = nullptr;
    // The problems of recorded videos, listed without holding the batch up.
    ProblemList* problems_ = nullptr;
    SlideCommands* commands_ = nullptr;
    WindowLayout* layout_ = nullptr;
    IceKeys* keys_ = nullptr;
    SessionReport* report_ = nullptr;
    QDockWidget* rotationDock_ = nullptr;
    // Whether the source gave a frame when last read: 1 yes, 0 no, -1 not
    // read yet.
    int sourceGivesFrames_ = -1;
    SlideMeter* slideMeter_ = nullptr;
    CaptureMeter* captureMeter_ = nullptr;
    SessionWarning* sessionWarning_ = nullptr;
    NetworkCameraMeter* networkMeter_ = nullptr;
    HandsFreeMeter* handsFreeMeter_ = nullptr;
    // The camera menu's network cameras and hands-free slides.
    NetworkCameraActions* networkActions_ = nullptr;
    CameraLaunch launch_;
    // The network camera the capture starts with; empty for a camera of
    // this machine.
    QString startAddress_;

    void createMenus(bool videosGiven);
    void createCameraMenu(const QStringList& cameras);
    void createStatusBar();
    void createSlideViews();
    // The Slide and View menus, after the camera's.
    void createSlideMenus();
    // The videos among paths that the plot or the queue has already, asked
    // about: the paths to open.
    QStringList askAboutDuplicates(const QStringList& paths);
    // The caption of START/STOP for the run state now.
    void showRunState();
    // Asks where to write a PNG of this plot and writes it; says so when it
    // cannot.
    void savePlotPicture(QCustomPlot& plot);

    // What the capture loop reports.
    void frameRead(const cv::Mat& frame) override;
    void slideStarted(const QString& file) override;
    void slideProgress(int frames, int records) override;
    void slideDropped(int dropped) override;
    void videoFailed(const QString& file, VideoProblem problem) override;
    void videoEndedEarly(const QString& file, const VideoEnding& ending) override;
    void runEnded() override;
    // A camera slide's recording stopped or did not start.
    void recordingStopped(const QString& path, bool diskFull, const QString& error);

private slots:
    void on_button_start_clicked();
    void on_button_reset_clicked();
    void on_button_resize_clicked();
    void on_button_save_clicked();
    void on_open_clicked();
    // A camera menu entry: camera is its index.
    void on_toggle_camera_clicked(int camera);
    void cambiaSelezioneCamera(int nuovaSelezione);
    void on_cameraFormat_triggered();
    void startVideo();
};

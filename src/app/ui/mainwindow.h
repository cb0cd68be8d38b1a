#pragma once

#include "SessionLog.h"
#include "SlideModel.h"
#include "SorvaneCore.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPixmap>
#include <QStringList>
#include <QVector>

#include <array>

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
class RotationView;
class SlidePlotSync;
class SlideTableDock;
class ProblemList;
class ReviewPanel;
class SlideReview;

// The one window: the run and plot buttons, the live picture, the plot of the
// slides with their legend, the menus and the status bar. It starts the
// capture loop 200 ms after construction, and it follows the loop's slides:
// each finished one goes to the session file before its curve is drawn.
class MainWindow : public QMainWindow, private RunListener
{
    Q_OBJECT

public:
    // videoFiles: recorded videos to analyse, one slide each, as soon as the
    // capture loop runs. With videos to analyse, a missing camera is told in
    // the status bar instead of a box that would hold them up.
    explicit MainWindow(QWidget* parent = nullptr, const QStringList& videoFiles = {});
    ~MainWindow() override;

    // Queues recorded videos, one slide each, after any waiting ones.
    void openVideoFiles(const QStringList& paths);
    // Shows text in the status bar for timeoutMs milliseconds (0: until the
    // next message).
    void showStatusMessage(const QString& text, int timeoutMs = 0);
    // The slide under review and its panel, for tests and tools.
    SlideReview* review() const { return review_; }
    ReviewPanel* reviewPanel() const { return reviewPanel_; }
    // The session file; empty until the first slide has been written.
    QString sessionFile() const { return session_.filePath(); }
    QString sessionFolder() const { return session_.folder(); }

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
    QSplitter* viewSplitter_ = nullptr;
    QLabel* slideStatus_ = nullptr;
    QLabel* captureStatus_ = nullptr;
    // Shown while the session file cannot be written: an icon, and the
    // reason beside it.
    QLabel* sessionWarningIcon_ = nullptr;
    QLabel* sessionWarning_ = nullptr;
    // The problems of recorded videos, listed without holding the batch up.
    ProblemList* problems_ = nullptr;
    QAction* openAction_ = nullptr;
    QAction* exportAction_ = nullptr;
    QAction* summaryAction_ = nullptr;
    QAction* sessionsAction_ = nullptr;
    QAction* saveAction = nullptr;
    QAction* exitAction = nullptr;
    QAction* analysisSettingsAction_ = nullptr;
    QAction* cameraFormatAction_ = nullptr;
    // Whether camera slides are recorded (stored in the settings).
    QAction* recordAction_ = nullptr;
    // The camera menu's entries by camera index; null past the cameras found.
    std::array<QAction*, 4> cameraActions_{};
    QMenu* fileMenu = nullptr;
    QMenu* cameraMenu = nullptr;
    QActionGroup* cameraGroup = nullptr;

    // The cameras found when the menus were built, and the one the capture
    // opens (named in the data of its slides).
    QStringList cameraNames_;
    QString cameraSource_;
    QString openFolder_;

    SessionLog session_;
    int sessionSlides_ = 0;
    bool sessionFailing_ = false;
    // The slides now on the plot, by curve index: the plot, its legend, the
    // slide table, the export and the summary read them there.
    SlideModel slides_;
    SlidePlotSync* plotSync_ = nullptr;
    SlideTableDock* slideTable_ = nullptr;
    RotationView* rotationView_ = nullptr;
    // A slide under review, and what the window shows of it.
    SlideReview* review_ = nullptr;
    ReviewPanel* reviewPanel_ = nullptr;
    QPixmap livePicture_;
    Qt::Alignment liveAlignment_;
    QAction* openDataAction_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    bool sessionListed_ = false;

    // The slide under way, for the status bar.
    QElapsedTimer slideClock_;
    qint64 progressShownAt_ = -1;
    // The capture's frames, for its measured rate.
    QElapsedTimer captureClock_;
    int captureFrames_ = 0;
    int captureWidth_ = -1;
    int captureHeight_ = -1;
    QString captureRate_;

    // Applies the plot's reading configuration; Reset also clears the slides.
    void applyPlotSettings(bool clearSlides);
    void createMenus(bool videosGiven);
    void createStatusBar();
    // The caption of START/STOP for the run state now.
    void showRunState();
    void showCapture();
    QString sourceOf(const QString& file) const;
    // A finished slide as the model keeps it.
    PlotSlide plotSlideOf(const FinishedSlide& slide) const;
    // Asks where to write a CSV (dialog title) and writes it whole; says why
    // when it cannot (failure: the text with the file and the reason).
    void saveCsv(const QString& title, const QByteArray& csv, const QString& failure);
    // Asks where to write a PNG of this plot and writes it; says so when it
    // cannot.
    void savePlotPicture(QCustomPlot& plot);
    QString problemText(VideoProblem problem) const;

    // What the capture loop reports.
    void frameRead(const cv::Mat& frame) override;
    void slideStarted(const QString& file) override;
    void slideProgress(int frames, int records) override;
    void slideFinished(const FinishedSlide& slide) override;
    void slideDrawn(const FinishedSlide& slide) override;
    void videoFailed(const QString& file, VideoProblem problem) override;
    void videoEndedEarly(const QString& file, const VideoEnding& ending) override;
    // Lists a problem of a recorded video and tells it in the status bar.
    void reportVideoProblem(bool error, const QString& text);
    // Shows or hides the session file's warning after a write.
    void showSessionState(bool written, const QString& error);
    // Export is offered only while the plot has slides.
    void updateExportAction();
    void runEnded() override;
    QString cameraRecordingPath() override;
    // A camera slide's recording stopped or did not start.
    void recordingStopped(const QString& path, bool diskFull, const QString& error);

private slots:
    void on_button_start_clicked();
    void on_button_reset_clicked();
    void on_button_resize_clicked();
    void on_button_save_clicked();
    void on_open_clicked();
    void on_export_clicked();
    void on_openData_clicked();
    // Puts the picture into the review of the slide at the model's row; says
    // why in the status bar when it cannot.
    void startReview(int row);
    // A slide's video that is there to be read; empty, with the reason in
    // the status bar, when there is none.
    QString slideVideo(int row);
    // Ends the review; the live view takes the picture back.
    void endReview();
    // Measures the slide's video again, with the analysis settings of the
    // next slides, as a new slide; the slide itself stays as it is.
    void reanalyse(int row);
    // Loads a CSV of slides onto the plot and into the table.
    void openDataFile(const QString& path);
    void fillRecentMenu();
    void on_exportSummary_clicked();
    void on_sessions_clicked();
    // A camera menu entry: camera is its index.
    void on_toggle_camera_clicked(int camera);
    void cambiaSelezioneCamera(int nuovaSelezione);
    void on_analysisSettings_triggered();
    void on_cameraFormat_triggered();
    void startVideo();
};

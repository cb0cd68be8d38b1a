#include "SorvaneCore.h"

#include "CameraNegotiation.h"
#include "ColourTable.h"
#include "CoreNotices.h"
#include "DisplayPlot.h"
#include "EventWait.h"
#include "FrameAnalysis.h"
#include "FrameDisplay.h"
#include "SlideAdvice.h"
#include "SlideClock.h"
#include "CameraPictures.h"
#include "SlidePlotSync.h"
#include "SlideRecorder.h"
#include "SlideSession.h"
#include "UprightVideo.h"
#include "VideoFileSource.h"

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QThreadPool>

#include <opencv2/videoio.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <iostream>
#include <limits>
#include <memory>

namespace {

// The module state shared by the capture loop, the frame analysis and the
// analysis run. It lives for the whole process.
int stato = 0;
bool uscita = false;
cv::Size s;
// The source: a camera is a plain device capture, any other source is read
// as players show it. At most one of the two is open.
cv::VideoCapture captVideo;
UprightVideo videoFile;
cv::Mat origin;
cv::Mat img_output;
// Recorded videos waiting for their slide, in order.
std::deque<QString> waitingFiles;
RunListener* listener = nullptr;

// The analysis settings of the next slides, with their colour table held so
// that a slide starts without building it; and the last settings asked for,
// whose table is built on a worker thread when needed.
analysis::AnalysisSettings activeSettings;
std::shared_ptr<const MarkerColourTable> activeColours;
analysis::AnalysisSettings requestedSettings;
int settingsRequest = 0;

// The camera device the capture opened (-1 for a file or nothing), its mode
// before anything was asked of it, and a change of its stored mode waiting
// for the live view.
int openedDevice = -1;
CameraMode openedMode;
bool modeChangePending = false;
// What the camera granted when its mode was last set up.
ModeOutcome cameraOutcome;

// The label's picture belongs to a review: the live view leaves it alone.
bool pictureHeld = false;

// The recordings of camera slides that ended, while their threads still
// write what waits.
std::vector<std::unique_ptr<SlideRecorder>> endedRecordings;

// Whether camera slides are recorded.
bool recordCameraSlides = false;

// A test's stand-in for the camera driver's capture times, or null.
CaptureControl* cameraClock = nullptr;

constexpr int kLiveWaitMs = 500;
constexpr int kRunWaitMs = 1;

// Reads the source's next frame into frame; false, with frame empty, when
// there is none.
bool readSource(cv::Mat& frame)
{
    if (videoFile.isOpened())
        return videoFile.read(frame);
    return captVideo.read(frame);
}

// Seconds on a steady clock: when a frame was read.
double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The time of the frame the open capture read last (seconds, any origin):
// a camera's capture time as its driver stamped it (the V4L2 buffer's
// timestamp), a file's presentation time. NaN when there is none.
double sourceFrameTime()
{
    if (cameraClock != nullptr)
        return cameraClock->get(cv::CAP_PROP_POS_MSEC) / 1000.0;
    if (videoFile.isOpened())
        return videoFile.get(cv::CAP_PROP_POS_MSEC) / 1000.0;
    if (captVideo.isOpened()) {
        OpenCvCaptureControl control(captVideo);
        return control.get(cv::CAP_PROP_POS_MSEC) / 1000.0;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// A finished slide as its owner keeps it: its kept records with the figures
// computed once with the slide's own settings (each record's time, the frame
// rate, the motion). file is the video's path, empty for a camera slide.
struct FinishedSlide
{
    QString file;
    QDateTime started;
    int frames = 0;
    cv::Size frameSize;
    // The camera's video of the slide; empty when none was started.
    QString recording;
};

PlotSlide slideOf(const FinishedSlide& finished, SlideTracker& slide,
                  const analysis::SlideClock& clock)
{
    PlotSlide done;
    done.file = QFile::encodeName(finished.file);
    done.source = finished.file;
    done.video = finished.file.isEmpty() ? finished.recording : finished.file;
    done.started = finished.started;
    done.frames = finished.frames;
    done.frameSize = finished.frameSize;
    done.records = slide.finish();
    // A file's frames without timestamps are counted at its nominal rate; a
    // camera's, at the times they were read.
    const analysis::SlideFigures figures = analysis::slideFigures(
        done.records, slide.markersFound(done.records), clock.frameTimes(), finished.frameSize,
        slide.settings(), !finished.file.isEmpty() && clock.usesFallback());
    done.fps = figures.fps;
    done.times = figures.times;
    done.motion = figures.motion;
    for (const analysis::MotionRecord& r : done.motion.records)
        done.angles.push_back(r.angle);
    return done;
}

// Shows a frame in the label, scaled to the label's current size with its
// proportions kept and without smoothing: the picture of MatToQImage,
// QPixmap::fromImage and QPixmap::scaled, built from the sampled pixels only.
void showInLabel(QLabel& label_video, const cv::Mat& mat)
{
    label_video.setPixmap(scaledFramePixmap(mat, label_video.width(), label_video.height()));
}

// The loops' wait. When the application quits without the window having
// closed, the wait can no longer block: end the loops as a close would.
void waitInLoop(int ms)
{
    if (!waitDispatchingEvents(ms))
        stopLoop();
}

void notifyFrameRead(const cv::Mat& frame)
{
    if (listener != nullptr)
        listener->frameRead(frame);
}

void notifyProgress(const SlideTracker& slide)
{
    if (listener != nullptr)
        listener->slideProgress(slide.frames(), static_cast<int>(slide.trace().size()));
}

// Hands the finished slide to its owner, which writes it to the session
// file, draws it on the plot the run was handed as the next curve (through
// DisplayPlot, with slideNr) and counts it.
void plotSlide(QCustomPlot& widget_grafico, PlotSlide slide)
{
    SlideSession& owner = SlideSession::current();
    SlidePlotSync::on(owner, widget_grafico);
    owner.addFinished(std::move(slide));
}

// A slide that kept nothing says which step failed and which settings would
// let it succeed: blobs of the wrong size, no marker, or no stone edges.
void adviseOnSlide(const SlideTracker& slide, std::size_t kept)
{
    const MarkerSizeHint hint = slide.markerSizeHint(kept);
    const SlideDiagnosis diagnosis = slide.diagnosis(kept);
    if (diagnosis.step == FailedStep::None)
        return;
    emit CoreNotices::instance().slideHint(slideAdvice(diagnosis, hint));
}

// After a slide: the next waiting video follows while the run is still
// requested; otherwise the run is over, and the waiting videos are dropped.
void afterSlide()
{
    if (stato == 1 && !uscita && !waitingFiles.empty())
        return;
    waitingFiles.clear();
    const bool endedByItself = stato == 1;
    stato = 0;
    if (endedByItself && listener != nullptr)
        listener->runEnded();
}

// Tells the window, on the GUI thread, that a recording stopped.
void reportRecordingStop(const QString& path, SlideRecorder::Stop reason, const QString& error)
{
    CoreNotices* notices = &CoreNotices::instance();
    const bool diskFull = reason == SlideRecorder::Stop::DiskFull;
    QMetaObject::invokeMethod(
        notices,
        [notices, path, diskFull, error] { emit notices->recordingStopped(path, diskFull, error); },
        Qt::QueuedConnection);
}

// The recording of a camera slide about to start, when camera slides are
// recorded; null otherwise.
std::unique_ptr<SlideRecorder> startRecording()
{
    // Recordings whose files are closed are done with.
    endedRecordings.erase(
        std::remove_if(endedRecordings.begin(), endedRecordings.end(),
                       [](const std::unique_ptr<SlideRecorder>& r) { return r->done(); }),
        endedRecordings.end());
    if (!recordCameraSlides)
        return nullptr;
    QString whyNot;
    const QString path = SlideSession::current().cameraRecordingPath(&whyNot);
    if (path.isEmpty()) {
        reportRecordingStop(SlideSession::current().sessionFilesFolder(),
                            SlideRecorder::Stop::WriteError, whyNot);
        return nullptr;
    }
    auto recorder = std::make_unique<SlideRecorder>(
        path, [path](SlideRecorder::Stop reason, const QString& error) {
            reportRecordingStop(path, reason, error);
        });
    if (!recorder->started()) {
        reportRecordingStop(path, recorder->stopReason(),
                            recorder->stopReason() == SlideRecorder::Stop::WriteError
                                ? QStringLiteral("cannot create the folder")
                                : QString());
        return nullptr;
    }
    return recorder;
}

// A slide from the open capture: its first frame was read when it was opened
// (startCamera) and shown by the live view; it fixes the centre column, and
// the slide's frames, counted from 0, are the ones read after it. Videos
// queued meanwhile end it, so that they can follow.
void cameraSlide(QLabel& label_video, QCustomPlot& widget_grafico)
{
    SlideTracker slide(s, activeSettings);
    FinishedSlide finished;
    finished.started = QDateTime::currentDateTime();
    if (listener != nullptr)
        listener->slideStarted(QString());
    // Each frame's time is when it was captured: the driver's stamp, or when
    // the read returned if the driver gives none that can be used.
    analysis::SlideClock clock;
    // Its frames go to the recording as read, before the analysis draws on
    // them.
    std::unique_ptr<SlideRecorder> recorder = startRecording();
    if (recorder != nullptr)
        finished.recording = recorder->path();
    // The recording's hook: a camera that sends JPEG pictures is read as its
    // pictures, which the recording writes as they came.
    CameraPictures pictures;
    if (recorder != nullptr && !videoFile.isOpened())
        pictures.start(captVideo);
    const auto read = [&pictures](cv::Mat& frame) {
        if (pictures.active() && pictures.read(frame))
            return true;
        return !pictures.active() && readSource(frame);
    };
    const auto record = [&recorder, &pictures](double sourceTime, double readAt) {
        if (recorder == nullptr)
            return;
        if (pictures.active())
            recorder->addPicture(pictures.picture(), sourceTime, readAt);
        else
            recorder->add(origin, sourceTime, readAt);
    };
    bool more = true;
    while (getStato() == 1 && more && !uscita && waitingFiles.empty()) {
        if (read(origin)) {
            const double readAt = steadySeconds();
            const double sourceTime = sourceFrameTime();
            clock.addFrame(sourceTime, readAt);
            record(sourceTime, readAt);
            if (finished.frameSize.empty())
                finished.frameSize = origin.size();
        }
        notifyFrameRead(origin);
        more = slide.feed(origin, img_output);
        showInLabel(label_video, img_output);
        notifyProgress(slide);
        waitInLoop(kRunWaitMs);
    }
    pictures.stop();
    if (recorder != nullptr) {
        // The thread writes what waits and closes the file on its own.
        recorder->finish();
        endedRecordings.push_back(std::move(recorder));
    }
    finished.frames = slide.frames();
    PlotSlide done = slideOf(finished, slide, clock);
    const std::size_t kept = done.records.size();
    plotSlide(widget_grafico, std::move(done));
    adviseOnSlide(slide, kept);
    afterSlide();
}

// Tells what became of a video that gave no slide: its problem, or, for a
// file too short even to open, its truncation.
void reportUnreadVideo(const QString& file, const VideoReport& report)
{
    if (listener == nullptr)
        return;
    if (report.ending.end != VideoEnd::Whole)
        listener->videoEndedEarly(file, report.ending);
    else
        listener->videoFailed(file, report.problem);
}

// A slide from the next waiting video, from its first frame (which fixes the
// centre column) to its end, as sorvane-analyze measures a file: both read
// it through VideoFileSource, and both report what became of it from its
// VideoReport.
void fileSlide(QLabel& label_video, QCustomPlot& widget_grafico)
{
    FinishedSlide finished;
    finished.file = waitingFiles.front();
    waitingFiles.pop_front();
    VideoFileSource video;
    if (!video.open(QFile::encodeName(finished.file))) {
        reportUnreadVideo(finished.file, video.report());
        afterSlide();
        return;
    }

    SlideTracker slide(cv::Size(), activeSettings);
    finished.started = QDateTime::currentDateTime();
    if (listener != nullptr)
        listener->slideStarted(finished.file);
    // Each frame's time is its presentation timestamp; the nominal rate only
    // stands in when those cannot be used.
    analysis::SlideClock clock;
    const double nominalFps = video.nominalFps();
    bool more = true;
    while (getStato() == 1 && more && !uscita) {
        // The end of the file is no news about the capture: only frames are.
        if (video.read(origin)) {
            clock.addFrame(video.time(), clock.frames() / nominalFps);
            if (finished.frameSize.empty())
                finished.frameSize = origin.size();
            notifyFrameRead(origin);
        }
        const std::size_t stored = slide.trace().size();
        more = slide.feed(origin, img_output);
        // Until the analysis annotates a frame, the frame itself is shown.
        if (more && slide.trace().size() == stored)
            img_output = origin;
        showInLabel(label_video, img_output);
        notifyProgress(slide);
        waitInLoop(kRunWaitMs);
    }
    // The picture keeps the last frame shown after the reader has gone.
    origin = origin.clone();
    if (img_output.data == origin.data)
        img_output = origin;
    const VideoReport report = video.report();

    finished.frames = slide.frames();
    if (finished.frames == 0) {
        // Not one frame could be decoded: no slide.
        reportUnreadVideo(finished.file, report);
        afterSlide();
        return;
    }
    PlotSlide done = slideOf(finished, slide, clock);
    const std::size_t kept = done.records.size();
    plotSlide(widget_grafico, std::move(done));
    adviseOnSlide(slide, kept);
    if (report.problem == VideoProblem::Broken && listener != nullptr) {
        listener->videoFailed(finished.file, VideoProblem::Broken);
    } else if (!more && report.ending.end != VideoEnd::Whole && listener != nullptr) {
        // The file's end was reached before the end it declares.
        listener->videoEndedEarly(finished.file, report.ending);
    }
    afterSlide();
}

} // namespace

void setStato(int valore)
{
    stato = valore;
    if (valore == 0)
        waitingFiles.clear();
}

int getStato()
{
    return stato;
}

int getSlideNr()
{
    return SlideSession::current().slideNr();
}

void videoStart(QString openPath, QLabel& label_video, QCustomPlot& widget_grafico)
{
    // The loop runs whether or not the source opened: every read then fails
    // and the label stays empty until the window closes.
    startCamera(openPath);
    while (!uscita) {
        if (getStato() == 1) {
            // Slides follow one another while a run stays requested: the
            // videos waiting run back to back.
            do {
                sorvaneAnalysis(label_video, widget_grafico);
            } while (getStato() == 1 && !uscita);
        } else {
            const bool modeChanged = applyPendingCameraMode();
            // The first frame in the new mode gives the frame size, as the
            // first frame of the source did.
            if (readCamera() && modeChanged)
                s = origin.size();
            notifyFrameRead(origin);
            // With no source open (no camera), the picture keeps the last
            // frame shown, a file slide's last analysed frame included.
            if ((captVideo.isOpened() || videoFile.isOpened()) && !pictureHeld)
                writeImage(label_video);
        }
        waitInLoop(kLiveWaitMs);
    }
    waitForRecordings();
}

void setCameraSlidesRecorded(bool recorded)
{
    recordCameraSlides = recorded;
}

bool cameraSlidesRecorded()
{
    return recordCameraSlides;
}

void waitForRecordings()
{
    endedRecordings.clear();
}

bool startCamera(QString openPath)
{
    bool isInt = false;
    const int deviceID = openPath.toInt(&isInt, 10);
    captVideo.release();
    videoFile.release();
    openedDevice = -1;
    if (isInt)
        captVideo.open(deviceID);
    else
        videoFile.open(openPath.toUtf8().toStdString(), cv::CAP_ANY);
    if (!captVideo.isOpened() && !videoFile.isOpened()) {
        std::cout << "Could not open reference " << openPath.toUtf8().constData() << std::endl;
        return false;
    }
    if (isInt) {
        // A camera's stored mode is asked for before its first frame.
        OpenCvCaptureControl control(captVideo);
        openedMode = readCaptureMode(control);
        openedDevice = deviceID;
        configureCamera(control, deviceID);
    }
    readSource(origin);
    if (origin.empty())
        return false;
    s = origin.size();
    return true;
}

bool readCamera()
{
    readSource(origin);
    return !origin.empty();
}

void writeImage(QLabel& label_video)
{
    img_output = origin;
    showInLabel(label_video, img_output);
}

void setLivePictureHeld(bool held)
{
    pictureHeld = held;
}

bool livePictureHeld()
{
    return pictureHeld;
}

void requestCameraModeChange()
{
    modeChangePending = true;
}

int openedCameraDevice()
{
    return captVideo.isOpened() ? openedDevice : -1;
}

bool cameraModeChangePending()
{
    return modeChangePending;
}

bool applyPendingCameraMode()
{
    if (!modeChangePending)
        return false;
    modeChangePending = false;
    if (openedDevice < 0 || !captVideo.isOpened())
        return false;
    OpenCvCaptureControl control(captVideo);
    configureCamera(control, openedDevice, openedMode);
    return true;
}

ModeOutcome configureCamera(CaptureControl& capture, int captureDevice, const CameraMode& fallback)
{
    cameraOutcome = configureCameraCapture(capture, captureDevice, fallback);
    CoreNotices& notices = CoreNotices::instance();
    if (cameraOutcome.granted.isValid())
        emit notices.cameraModeGranted(cameraModeText(cameraOutcome.granted));
    if (cameraOutcome.refused)
        emit notices.cameraModeRefused(cameraOutcome.message);
    return cameraOutcome;
}

ModeOutcome lastCameraModeOutcome()
{
    return cameraOutcome;
}

void stopLoop()
{
    uscita = true;
    captVideo.release();
    videoFile.release();
}

int frameProcessing(int& frameNum, std::vector<cv::KeyPoint>& bestKeyPoint,
                    std::vector<PuntoTracciato>& traccia, int& idTraccia)
{
    return analyseFrame(origin, s, img_output, frameNum, bestKeyPoint, traccia, idTraccia);
}

int sorvaneAnalysis(QLabel& label_video, QCustomPlot& widget_grafico)
{
    if (getStato() == 1 && !waitingFiles.empty())
        fileSlide(label_video, widget_grafico);
    else
        cameraSlide(label_video, widget_grafico);
    return 0;
}

void analyseVideoFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    for (const QString& path : paths)
        waitingFiles.push_back(path);
    stato = 1;
}

int waitingVideoFiles()
{
    return static_cast<int>(waitingFiles.size());
}

void setRunListener(RunListener* newListener)
{
    listener = newListener;
}

RunListener* runListener()
{
    return listener;
}

analysis::AnalysisSettings analysisSettings()
{
    return activeSettings;
}

bool analysisSettingsPending()
{
    return requestedSettings != activeSettings;
}

void setAnalysisSettings(const analysis::AnalysisSettings& settings)
{
    CoreNotices* notices = &CoreNotices::instance();
    requestedSettings = settings;
    const int request = ++settingsRequest;
    if (std::shared_ptr<const MarkerColourTable> built = builtMarkerColourTable(settings)) {
        activeColours = std::move(built);
        activeSettings = settings;
        emit notices->analysisSettingsApplied();
        return;
    }
    // Building the table takes longer than a frame: a worker builds it, and
    // the slides keep the settings in use until it is ready. Of several
    // changes in a row only the last one is taken.
    QThreadPool::globalInstance()->start([settings, request, notices] {
        std::shared_ptr<const MarkerColourTable> colours = markerColourTable(settings);
        QMetaObject::invokeMethod(
            notices,
            [settings, request, notices, colours] {
                if (request != settingsRequest)
                    return;
                activeColours = colours;
                activeSettings = settings;
                emit notices->analysisSettingsApplied();
            },
            Qt::QueuedConnection);
    });
}

cv::Size getFrameSize()
{
    return s;
}

cv::Mat getOrigin()
{
    return origin;
}

cv::Mat getImgOutput()
{
    return img_output;
}

void resetCoreForTesting()
{
    waitForRecordings();
    pictureHeld = false;
    captVideo.release();
    videoFile.release();
    origin.release();
    img_output.release();
    s = cv::Size();
    waitingFiles.clear();
    stato = 0;
    SlideSession::current().clearForTesting();
    recordCameraSlides = false;
    uscita = false;
    openedDevice = -1;
    openedMode = CameraMode();
    modeChangePending = false;
    cameraOutcome = ModeOutcome();
    ++settingsRequest;
    activeSettings = requestedSettings = analysis::AnalysisSettings();
    activeColours = markerColourTable(activeSettings);
    cameraClock = nullptr;
}

void setCameraClockForTesting(CaptureControl* clock)
{
    cameraClock = clock;
}

void setOriginForTesting(const cv::Mat& frame)
{
    origin = frame;
}

void setFrameSizeForTesting(cv::Size size)
{
    s = size;
}

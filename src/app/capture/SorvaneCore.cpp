#include "SorvaneCore.h"

#include "CameraAddress.h"
#include "CameraNegotiation.h"
#include "ColourTable.h"
#include "CoreNotices.h"
#include "DisplayPlot.h"
#include "EventWait.h"
#include "FrameAnalysis.h"
#include "FrameDisplay.h"
#include "NetworkCamera.h"
#include "SlideAdvice.h"
#include "SlideClock.h"
#include "CameraPictures.h"
#include "SlidePlotSync.h"
#include "SlideRecorder.h"
#include "SlideSession.h"
#include "SlideTrigger.h"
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
// The source: a camera is a plain device capture, a network camera is read
// on a thread of its own, any other source is read as players show it. At
// most one of the three is open.
cv::VideoCapture captVideo;
UprightVideo videoFile;
std::unique_ptr<NetworkCamera> stream;
// A network camera chosen while the loop runs, taken at its next live pass.
std::unique_ptr<NetworkCamera> pendingStream;
// The network camera's connection whose frames the loop took last (a new
// one is a new opening: its first frame gives the frame size again), and
// its status as told last.
int streamConnection = 0;
NetworkCamera::Status toldStatus;
bool statusTold = false;
NetworkCamera::Timing streamTiming;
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

// Hands-free slides: the watch while they are on, the frames it handed to
// the slide it started, and whether the next camera slide is one.
std::unique_ptr<SlideTrigger> trigger;
std::deque<HeldFrame> preRoll;
bool watchStartsSlide = false;
int toldHandsFree = -2;

constexpr int kLiveWaitMs = 500;
constexpr int kRunWaitMs = 1;
// How long the loop waits at most for a network camera's next frame before
// it looks again at what the window asked for.
constexpr int kFrameWaitMs = 100;

// The wait that a network camera's frames end early. It lives for the whole
// process on the GUI thread.
WakeableWait& frameWait()
{
    static WakeableWait* wait = new WakeableWait;
    return *wait;
}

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

// Tells the window what became of the network camera in use when it
// changed since it was last told.
void tellStreamStatus()
{
    if (stream == nullptr)
        return;
    const NetworkCamera::Status now = stream->status();
    if (statusTold && now.state == toldStatus.state && now.problem == toldStatus.problem &&
        now.connection == toldStatus.connection)
        return;
    // Opening again after a loss is still the loss, told once.
    if (statusTold && toldStatus.state == NetworkCamera::State::Lost &&
        now.state == NetworkCamera::State::Opening)
        return;
    toldStatus = now;
    statusTold = true;
    emit CoreNotices::instance().networkCameraChanged(
        stream->address(), static_cast<int>(now.state), static_cast<int>(now.problem),
        now.detail);
}

void tellHandsFree()
{
    const int state = trigger == nullptr ? -1 : static_cast<int>(trigger->state());
    if (state == toldHandsFree)
        return;
    toldHandsFree = state;
    emit CoreNotices::instance().handsFreeStateChanged(state);
}

// The network camera's frame the loop took: a frame of a new connection is
// the first of a new opening, whose size becomes the frame size.
void noteStreamFrame(const StreamFrame& frame)
{
    if (frame.connection != streamConnection || s.empty())
        s = frame.frame.size();
    if (frame.connection != streamConnection && trigger != nullptr)
        trigger->restart();
    streamConnection = frame.connection;
}

// Makes camera the source in use (it may be streaming already).
void adoptStream(std::unique_ptr<NetworkCamera> camera)
{
    captVideo.release();
    videoFile.release();
    openedDevice = -1;
    stream = std::move(camera);
    streamConnection = 0;
    statusTold = false;
    // The wait is made here, on the GUI thread, before the camera's thread
    // can wake it.
    frameWait();
    stream->setNotify([](bool) { frameWait().wake(); });
    stream->setKeepAll(trigger != nullptr);
    if (trigger != nullptr)
        trigger->restart();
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
    // Frames a network camera's queue let go during the slide; -1 when the
    // source has no such queue.
    int dropped = -1;
    // The frames were read behind the camera (ReadBacklog), so that their
    // read times are not the camera's.
    bool readBehind = false;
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
    done.dropped = finished.dropped;
    done.records = slide.finish();
    // A file's frames without timestamps are counted at its nominal rate; a
    // camera's, at the times they were read.
    const analysis::SlideFigures figures = analysis::slideFigures(
        done.records, slide.markersFound(done.records), clock.frameTimes(), finished.frameSize,
        slide.settings(), !finished.file.isEmpty() && clock.usesFallback());
    done.fps = figures.fps;
    done.times = figures.times;
    done.motion = figures.motion;
    // Read times that measure the reader, not the camera, stretch the slide.
    if (finished.readBehind && clock.usesFallback() && !figures.times.empty())
        done.motion.caveats.readBehind = true;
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

// What the next frame of a network camera's slide is.
enum class StreamNext {
    Frame,   // one was taken
    Stopped, // the slide was asked to end (or the loop to exit) first
    Dropped, // the stream dropped: the slide ends with the frames before
};

// Takes the slide's next frame from the network camera, waiting for it with
// the window's events dispatched. The slide's frames are those of one
// connection: a frame of a later one means that the stream dropped in
// between.
StreamNext nextStreamFrame(StreamFrame& frame, int& connection)
{
    for (;;) {
        tellStreamStatus();
        const int next = stream->nextConnection();
        if (next != 0) {
            if (connection != 0 && next != connection)
                return StreamNext::Dropped;
            stream->take(frame);
            connection = frame.connection;
            return StreamNext::Frame;
        }
        const NetworkCamera::Status status = stream->status();
        if (status.state != NetworkCamera::State::Streaming ||
            (connection != 0 && status.connection != connection))
            return StreamNext::Dropped;
        if (getStato() != 1 || uscita || !waitingFiles.empty())
            return StreamNext::Stopped;
        if (!frameWait().wait(kFrameWaitMs))
            stopLoop();
    }
}

// A slide from the open capture: its first frame was read when it was opened
// (startCamera) and shown by the live view; it fixes the centre column, and
// the slide's frames, counted from 0, are the ones read after it. Videos
// queued meanwhile end it, so that they can follow. A slide that the
// hands-free watch started begins with the frames the watch kept from the
// stone's entry on, and ends when the watch says the stone has left. A
// network camera's slide ends when the stream drops, with the frames before.
void cameraSlide(QLabel& label_video, QCustomPlot& widget_grafico)
{
    const bool byWatch = watchStartsSlide;
    watchStartsSlide = false;
    std::deque<HeldFrame> held;
    held.swap(preRoll);
    SlideTracker slide(s, activeSettings);
    FinishedSlide finished;
    finished.started = QDateTime::currentDateTime();
    // A slide that begins with frames kept from before started with them.
    if (!held.empty())
        finished.started = finished.started.addMSecs(
            -std::llround(std::max(0.0, steadySeconds() - held.front().readAt) * 1000.0));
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
    if (recorder != nullptr && !videoFile.isOpened() && stream == nullptr)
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
    // A network camera's slide: every frame from now on, on the connection
    // it has now; the frames let go from now on are the slide's dropped ones.
    int connection = 0;
    std::int64_t droppedBefore = 0;
    if (stream != nullptr) {
        stream->setKeepAll(true);
        // A slide started by hand begins with the frames that come after
        // it; the watch's slide goes on with those that came after its own.
        if (!byWatch)
            stream->discardWaiting();
        const NetworkCamera::Status status = stream->status();
        connection = held.empty() ? status.connection : held.back().connection;
        if (status.state != NetworkCamera::State::Streaming && held.empty())
            connection = -1;
        droppedBefore = stream->dropped();
    }
    bool more = true;
    bool stoneLeft = false;
    bool dropped = false;
    ReadBacklog backlog;
    while (getStato() == 1 && more && !uscita && waitingFiles.empty() && !stoneLeft) {
        // A frame kept by the watch, or taken from the network camera, comes
        // with its own times and the camera's picture.
        HeldFrame taken;
        bool own = false;
        const bool kept = !held.empty();
        if (kept) {
            taken = std::move(held.front());
            held.pop_front();
            own = true;
        } else if (stream != nullptr) {
            StreamFrame f;
            const StreamNext next =
                connection < 0 ? StreamNext::Dropped : nextStreamFrame(f, connection);
            if (next == StreamNext::Dropped)
                dropped = true;
            if (next != StreamNext::Frame)
                break;
            noteStreamFrame(f);
            taken.frame = std::move(f.frame);
            taken.picture = std::move(f.picture);
            taken.sourceTime = f.sourceTime;
            taken.readAt = f.arrival;
            taken.time = f.arrival;
            taken.waited = f.waited;
            own = true;
        }
        if (own) {
            origin = taken.frame;
            backlog.add(taken.readAt, taken.waited);
            clock.addFrame(taken.sourceTime, taken.readAt);
            if (recorder != nullptr) {
                if (!taken.picture.empty())
                    recorder->addPicture(taken.picture, taken.sourceTime, taken.readAt);
                else
                    recorder->add(origin, taken.sourceTime, taken.readAt);
            }
            if (finished.frameSize.empty())
                finished.frameSize = origin.size();
        } else if (read(origin)) {
            const double readAt = steadySeconds();
            const double sourceTime = sourceFrameTime();
            clock.addFrame(sourceTime, readAt);
            record(sourceTime, readAt);
            if (finished.frameSize.empty())
                finished.frameSize = origin.size();
            taken.time = std::isfinite(sourceTime) ? sourceTime : readAt;
        }
        // The watch looks at the frames after those it kept, before the
        // analysis draws on them.
        if (byWatch && !kept && trigger != nullptr && !origin.empty())
            stoneLeft = trigger->slideFrame(origin, taken.time, s);
        notifyFrameRead(origin);
        const std::size_t stored = slide.trace().size();
        more = slide.feed(origin, img_output);
        // A frame of its own is shown as it is until the analysis annotates
        // one.
        if (own && more && slide.trace().size() == stored)
            img_output = origin;
        showInLabel(label_video, img_output);
        notifyProgress(slide);
        if (listener != nullptr && stream != nullptr && own)
            listener->frameShown(taken.readAt);
        if (stream != nullptr && listener != nullptr)
            listener->slideDropped(static_cast<int>(stream->dropped() - droppedBefore));
        waitInLoop(kRunWaitMs);
    }
    pictures.stop();
    if (recorder != nullptr) {
        // The thread writes what waits and closes the file on its own.
        recorder->finish();
        endedRecordings.push_back(std::move(recorder));
    }
    if (stream != nullptr) {
        finished.dropped = static_cast<int>(stream->dropped() - droppedBefore);
        finished.readBehind = backlog.behind();
        stream->setKeepAll(trigger != nullptr);
        tellStreamStatus();
    }
    if (trigger != nullptr) {
        if (dropped)
            trigger->restart();
        else
            trigger->slideEnded(byWatch && stoneLeft);
    }
    finished.frames = slide.frames();
    PlotSlide done = slideOf(finished, slide, clock);
    const std::size_t kept = done.records.size();
    plotSlide(widget_grafico, std::move(done));
    adviseOnSlide(slide, kept);
    afterSlide();
    tellHandsFree();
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
    // The frames come screened for the slide's colour table, and copied
    // for the annotated picture.
    video.prepareFrames(slide.rowMargins(), true);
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
        more = slide.feed(origin, img_output, video.prep());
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

namespace {

// Takes the network camera chosen while the loop ran, at a live pass.
void applyPendingStream()
{
    if (pendingStream == nullptr)
        return;
    adoptStream(std::move(pendingStream));
    // Camera slides from now on come from it.
    SlideSession::current().setCameraName(cameraAddressForDisplay(stream->address()));
    StreamFrame first;
    if (stream->takeNewest(first)) {
        noteStreamFrame(first);
        origin = first.frame;
    }
    tellStreamStatus();
}

// The hands-free watch's pass: every frame a network camera sent since the
// last pass (one frame read from another source) goes to the watch, the
// newest is shown, and when the stone has come in the watch's slide is
// requested. Frames are read into matrices of their own, which the watch may
// keep. False when another source gave no frame (a camera gone, a file at its
// end): the loop then waits as the live view does.
bool watchPass(QLabel& label_video, bool modeChanged)
{
    trigger->setSettings(activeSettings);
    bool shown = false;
    bool read = true;
    if (stream != nullptr) {
        stream->setKeepAll(true);
        StreamFrame f;
        while (getStato() != 1 && stream->take(f)) {
            noteStreamFrame(f);
            origin = f.frame;
            shown = true;
            notifyFrameRead(origin);
            HeldFrame frame{f.frame,      f.picture, f.sourceTime, f.arrival,
                            f.connection, f.arrival, f.waited};
            if (trigger->watch(std::move(frame), s)) {
                preRoll = trigger->takePreRoll();
                watchStartsSlide = true;
                stato = 1;
            }
        }
        tellStreamStatus();
        if (!shown && stream->status().state != NetworkCamera::State::Streaming &&
            !origin.empty()) {
            origin.release();
            shown = true;
        }
    } else if (captVideo.isOpened() || videoFile.isOpened()) {
        cv::Mat frame;
        readSource(frame);
        const double readAt = steadySeconds();
        const double sourceTime = sourceFrameTime();
        origin = frame;
        shown = true;
        notifyFrameRead(origin);
        read = !frame.empty();
        // The first frame in a new mode gives the frame size.
        if (modeChanged && !frame.empty())
            s = frame.size();
        if (!frame.empty()) {
            HeldFrame held{frame, cv::Mat(), sourceTime, readAt, 0,
                           std::isfinite(sourceTime) ? sourceTime : readAt};
            if (trigger->watch(std::move(held), s)) {
                preRoll = trigger->takePreRoll();
                watchStartsSlide = true;
                stato = 1;
            }
        }
    } else {
        // No source open: nothing to watch.
        read = false;
    }
    if (shown && !pictureHeld)
        writeImage(label_video);
    tellHandsFree();
    return read;
}

} // namespace

void videoStart(QString openPath, QLabel& label_video, QCustomPlot& widget_grafico)
{
    // The loop runs whether or not the source opened: every read then fails
    // and the label stays empty until the window closes.
    startCamera(openPath);
    while (!uscita) {
        // The live view waits half a second between frames; the hands-free
        // watch looks at every frame.
        bool watching = false;
        if (getStato() == 1) {
            // Slides follow one another while a run stays requested: the
            // videos waiting run back to back.
            do {
                sorvaneAnalysis(label_video, widget_grafico);
            } while (getStato() == 1 && !uscita);
        } else if (trigger != nullptr) {
            applyPendingStream();
            watching = watchPass(label_video, applyPendingCameraMode());
        } else {
            applyPendingStream();
            const bool modeChanged = applyPendingCameraMode();
            // The first frame in the new mode gives the frame size, as the
            // first frame of the source did.
            if (readCamera() && modeChanged)
                s = origin.size();
            notifyFrameRead(origin);
            tellStreamStatus();
            // With no source open (no camera), the picture keeps the last
            // frame shown, a file slide's last analysed frame included.
            if ((captVideo.isOpened() || videoFile.isOpened() || stream != nullptr) &&
                !pictureHeld)
                writeImage(label_video);
        }
        if (!watching) {
            waitInLoop(kLiveWaitMs);
        } else if (stream != nullptr) {
            if (!frameWait().wait(kFrameWaitMs))
                stopLoop();
        } else {
            waitInLoop(kRunWaitMs);
        }
    }
    waitForRecordings();
    // The network camera's thread ends with the loop.
    stream.reset();
    pendingStream.reset();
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
    stream.reset();
    streamConnection = 0;
    openedDevice = -1;
    if (!isInt && isNetworkCameraAddress(openPath)) {
        // A network camera is opened on its own thread, which goes on trying
        // when it does not answer at once; the window waits for its first
        // frame no longer than the first opening takes.
        adoptStream(std::make_unique<NetworkCamera>(openPath, NetworkCamera::Notify(),
                                                    streamTiming));
        StreamFrame first;
        while (!uscita && !stream->takeNewest(first)) {
            const NetworkCamera::Status status = stream->status();
            if (status.connection > 1 || status.state == NetworkCamera::State::Lost ||
                status.state == NetworkCamera::State::Failed)
                break;
            if (!frameWait().wait(kFrameWaitMs))
                break;
        }
        tellStreamStatus();
        if (first.frame.empty()) {
            std::cout << "Could not open reference " << openPath.toUtf8().constData()
                      << std::endl;
            return false;
        }
        noteStreamFrame(first);
        origin = first.frame;
        return true;
    }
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
    if (stream != nullptr) {
        // The live view shows the newest frame; while frames come, a pass
        // that finds none new keeps the one before.
        StreamFrame newest;
        if (stream->takeNewest(newest)) {
            noteStreamFrame(newest);
            origin = newest.frame;
        } else if (stream->status().state != NetworkCamera::State::Streaming) {
            origin.release();
        }
        return !origin.empty();
    }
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
    // The network camera's thread stops at once; the object goes when the
    // loop ends, after the slide that used it.
    if (stream != nullptr)
        stream->requestStop();
    pendingStream.reset();
}

void useNetworkCamera(std::unique_ptr<NetworkCamera> camera)
{
    if (camera == nullptr)
        return;
    pendingStream = std::move(camera);
    frameWait();
    pendingStream->setNotify([](bool) { frameWait().wake(); });
    frameWait().wake();
}

bool networkCameraPending()
{
    return pendingStream != nullptr;
}

QString networkCameraAddress()
{
    return stream != nullptr ? stream->address() : QString();
}

std::int64_t networkCameraDropped()
{
    return stream != nullptr ? stream->dropped() : 0;
}

void setNetworkCameraTiming(const NetworkCamera::Timing& timing)
{
    streamTiming = timing;
}

NetworkCamera::Timing networkCameraTiming()
{
    return streamTiming;
}

void setHandsFreeSlides(bool on)
{
    if (on == (trigger != nullptr))
        return;
    if (on)
        trigger = std::make_unique<SlideTrigger>(activeSettings);
    else
        trigger.reset();
    preRoll.clear();
    if (stream != nullptr)
        stream->setKeepAll(on || stato == 1);
    tellHandsFree();
}

bool handsFreeSlides()
{
    return trigger != nullptr;
}

int handsFreeState()
{
    return trigger == nullptr ? -1 : static_cast<int>(trigger->state());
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
    stream.reset();
    pendingStream.reset();
    streamConnection = 0;
    statusTold = false;
    streamTiming = NetworkCamera::Timing();
    trigger.reset();
    preRoll.clear();
    watchStartsSlide = false;
    toldHandsFree = -2;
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

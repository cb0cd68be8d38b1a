#pragma once

#include "AnalysisSettings.h"
#include "CameraNegotiation.h"
#include "DisplayPlot.h"
#include "FrameAnalysis.h"
#include "NetworkCamera.h"
#include "PuntoTracciato.h"
#include "SlideFigures.h"
#include "SlideTracker.h"
#include "VideoFileSource.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QCustomPlot;

// The analysis core: the capture source and the state that the capture loop,
// the frame analysis and the slide analysis run share. The state lives in this
// module for the whole process; other modules reach it only through these
// operations.

// Run state: 1 while an analysis run is requested or under way, else 0.
// Setting 0 also drops the video files still waiting for their slide.
void setStato(int valore);
int getStato();
// The slide number slideNr: the number of slides on the plot since start or
// since the last Reset, which the next slide's curve takes as its index and
// look. The slides' owner (SlideSession::current()) keeps it as its number of
// slides: a finished run hands its slide there, and Reset, Delete and Undo go
// there too.
int getSlideNr();

// Opens openPath (a decimal text opens that camera device, a network
// camera's address that camera, any other text a file or stream) and runs
// the capture loop until stopLoop() is called.
void videoStart(QString openPath, QLabel& label_video, QCustomPlot& widget_grafico);
// Opens the capture source and reads its first frame; true when that frame has
// pixel data. Prints "Could not open reference <openPath>" when it cannot open.
// A camera is read as it delivers its frames; a video file as players show it,
// turned upright by the rotation its container states (UprightVideo). A
// network camera (isNetworkCameraAddress) is read on a thread of its own
// (NetworkCamera): the call waits, with the window's events dispatched, for
// its first frame as long as its first opening lasts, and the camera goes
// on trying afterwards when it did not answer.
bool startCamera(QString openPath);
// Reads the next frame into the current frame; true when it has pixel data.
bool readCamera();
// Shows the current frame in the label, scaled to its size.
void writeImage(QLabel& label_video);
// While held, the live view reads frames but leaves the label's picture
// alone (a slide under review shows there).
void setLivePictureHeld(bool held);
bool livePictureHeld();
// Ends the loops at their next check and releases the capture. Harmless twice.
void stopLoop();

// A network camera opened elsewhere (the window's trial of an address)
// becomes the source in use at the loop's next live pass, never during a
// slide; the source before is closed then.
void useNetworkCamera(std::unique_ptr<NetworkCamera> camera);
bool networkCameraPending();
// The address of the network camera in use; empty when the source is none.
QString networkCameraAddress();
// Frames the network camera's queue let go so far (0 without one).
std::int64_t networkCameraDropped();
// The deadlines and the retry of the network cameras that startCamera opens.
void setNetworkCameraTiming(const NetworkCamera::Timing& timing);
NetworkCamera::Timing networkCameraTiming();

// Hands-free slides (off until set): while on, the live view gives every
// frame to a watch (SlideTrigger) that starts a slide when the stone with
// its marker has come into the picture, beginning with the frames kept from
// its entry, and ends it when the stone has left. Such a slide is a camera
// slide like any other. START and STOP work as ever; a slide started by hand
// ends only by hand. handsFreeState: -1 off, else SlideTrigger::State.
void setHandsFreeSlides(bool on);
bool handsFreeSlides();
int handsFreeState();

// Asks the live view to set the camera's capture mode again from the stored
// choice (after the user changed it): at the next live frame, never during a
// slide. Nothing happens when the source is not a camera.
void requestCameraModeChange();
bool cameraModeChangePending();
// The camera device the capture has open; -1 when its source is not a camera
// or is closed.
int openedCameraDevice();
// Does what requestCameraModeChange asked for; true when the mode was set
// again. The capture loop calls it before each live frame.
bool applyPendingCameraMode();
// Sets up the mode of the camera the capture opened (configureCameraCapture),
// reports it through CoreNotices and keeps it for lastCameraModeOutcome().
ModeOutcome configureCamera(CaptureControl& capture, int captureDevice,
                            const CameraMode& fallback = CameraMode());
// What the camera in use granted when its mode was last set up; the granted
// mode is invalid before any camera was configured.
ModeOutcome lastCameraModeOutcome();

// The analysis settings of the next slides (a slide keeps those it started
// with).
analysis::AnalysisSettings analysisSettings();
// Makes settings those of the next slides. When the colour table of their
// marker colours is not built yet, a worker thread builds it and the slides
// keep the settings in use until it is ready; CoreNotices then reports
// analysisSettingsApplied (at once when the table is ready).
void setAnalysisSettings(const analysis::AnalysisSettings& settings);
// True while settings asked for are not in use yet.
bool analysisSettingsPending();

// keyPointLessThan (FrameAnalysis.h), cleanTrace (SlideTracker.h) and
// traceToCurve (DisplayPlot.h) live with the code they belong to; this header
// makes them visible to its callers.

// Analyses the current frame: finds the spot, accepts or rejects it against
// bestKeyPoint, measures the stone on the spot's row, fills traccia[idTraccia]
// (and advances idTraccia) and writes the annotated frame. Returns -1 for an
// empty frame, 0 otherwise. The caller guarantees idTraccia < traccia.size().
int frameProcessing(int& frameNum, std::vector<cv::KeyPoint>& bestKeyPoint,
                    std::vector<PuntoTracciato>& traccia, int& idTraccia);

// One analysis run (one slide, a SlideTracker): analyses frames until the run
// is stopped, the source ends or the loop exits, then hands the cleaned trace
// to the slides' owner, which draws it on widget_grafico as the next curve
// (DisplayPlot, with slideNr) and counts it. The slide comes from the next
// waiting video when one waits and a run is requested, otherwise from the
// open capture. Afterwards the run state stays 1 only while more videos wait.
// Returns 0.
int sorvaneAnalysis(QLabel& label_video, QCustomPlot& widget_grafico);

// Queues recorded videos, one slide each, in order, and requests a run: the
// capture loop analyses each file from its first frame to its end, then goes
// back to the live view. A camera slide under way ends (and is kept) so that
// the files can follow.
void analyseVideoFiles(const QStringList& paths);
// The files queued that have not started their slide yet.
int waitingVideoFiles();

// What the capture loop tells the window. Every call comes on the GUI thread
// from inside the loop, between two frames.
class RunListener
{
public:
    virtual ~RunListener() = default;
    // A frame was read from the source in use; empty when the read failed.
    virtual void frameRead(const cv::Mat& frame) = 0;
    // A slide began: file is empty for the camera.
    virtual void slideStarted(const QString& file) = 0;
    // After each frame of a slide: frames fed so far, records stored so far.
    virtual void slideProgress(int frames, int records) = 0;
    // A video gave no slide (or its slide ended at a decoder failure).
    virtual void videoFailed(const QString& file, VideoProblem problem) = 0;
    // A video's decoding stopped before the end its container declares
    // (truncated or damaged): its slide holds the frames before; with no
    // frame at all (ending.frames 0) the file was too short to open, and
    // gave no slide.
    virtual void videoEndedEarly(const QString& file, const VideoEnding& ending)
    {
        Q_UNUSED(file)
        Q_UNUSED(ending)
    }

    // The run state went back to 0 without anyone asking.
    virtual void runEnded() = 0;

    // A network camera's frame that arrived at `arrival` (steady seconds,
    // NetworkCamera::now()) was handed to the label during a slide.
    virtual void frameShown(double arrival) { Q_UNUSED(arrival) }
    // After each frame of a network camera's slide: the frames its queue let
    // go since the slide began.
    virtual void slideDropped(int dropped) { Q_UNUSED(dropped) }
};

// The one listener, or null.
void setRunListener(RunListener* listener);
RunListener* runListener();

// Whether camera slides are recorded (off until set): each camera slide's
// frames are written to the file the slides' owner names
// (SlideSession::cameraRecordingPath).
void setCameraSlidesRecorded(bool recorded);
bool cameraSlidesRecorded();

// Waits until the recordings of the slides ended so far are written and
// closed. The capture loop does so when it ends.
void waitForRecordings();

// Read-only views of the module's frames, for the window's tools and tests.
cv::Size getFrameSize();
cv::Mat getOrigin();
cv::Mat getImgOutput();

// Puts the module back in its state at process start (capture closed, frames
// empty, flags cleared, the slides' owner without slides or session file).
// Only tests call it: the program enters the capture loop once per process
// and never clears the exit flag.
void resetCoreForTesting();
// Makes camera slides take each frame's capture time from clock's
// cv::CAP_PROP_POS_MSEC, read once after each frame, as they take it from a
// camera's driver, whatever the source; null restores the source's own.
// resetCoreForTesting restores it too.
void setCameraClockForTesting(CaptureControl* clock);
// Lets a test hand a frame to frameProcessing without a capture source.
void setOriginForTesting(const cv::Mat& frame);
void setFrameSizeForTesting(cv::Size size);

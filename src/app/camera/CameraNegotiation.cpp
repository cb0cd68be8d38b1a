/*
 * Brings an open capture to the mode stored for its camera and reports what it ended up with. The
 * results of set() are ignored while asking: a mode counts as granted only when reading the
 * capture back gives it. If the device no longer offers the stored mode, or the capture does not
 * take it, the capture keeps or is asked to return to another mode, and the outcome carries a
 * message for the user.
 */
#include "CameraNegotiation.h"

#include "CameraEnumeration.h"
#include "CameraModeStore.h"

#include <QObject>

#include <opencv2/videoio.hpp>

#include <cmath>
#include <optional>

bool OpenCvCaptureControl::set(int property, double value)
{
    return capture_.set(property, value);
}

double OpenCvCaptureControl::get(int property)
{
    return capture_.get(property);
}

CameraMode readCaptureMode(CaptureControl& capture)
{
    CameraMode mode;
    double code = capture.get(cv::CAP_PROP_FOURCC);
    // A code with its top bit set can arrive as a negative number when it passed through a signed
    // int; adding 2^32 restores the unsigned value, so -1 becomes 4294967295.
    if (code < 0)
        code += 4294967296.0;
    mode.fourcc = code >= 0 && code < 4294967296.0 ? static_cast<quint32>(code) : 0;
    mode.width = static_cast<int>(std::lround(capture.get(cv::CAP_PROP_FRAME_WIDTH)));
    mode.height = static_cast<int>(std::lround(capture.get(cv::CAP_PROP_FRAME_HEIGHT)));
    const double fps = capture.get(cv::CAP_PROP_FPS);
    mode.fps = std::isfinite(fps) && fps > 0.0 ? fps : 0.0;
    return mode;
}

namespace {

// The pixel format first: a driver picks the sizes and rates from those of
// the format in use. Then the size, whose rates the rate is chosen from.
void askFor(CaptureControl& capture, const CameraMode& mode)
{
    if (mode.fourcc != 0)
        capture.set(cv::CAP_PROP_FOURCC, static_cast<double>(mode.fourcc));
    if (mode.width > 0 && mode.height > 0) {
        capture.set(cv::CAP_PROP_FRAME_WIDTH, mode.width);
        capture.set(cv::CAP_PROP_FRAME_HEIGHT, mode.height);
    }
    if (mode.fps > 0.0)
        capture.set(cv::CAP_PROP_FPS, mode.fps);
}

} // namespace

ModeOutcome applyCameraMode(CaptureControl& capture, const CameraMode& wanted)
{
    ModeOutcome outcome;
    outcome.wanted = wanted;
    // Read before askFor changes anything, since this is what a refusal goes back to.
    const CameraMode before = readCaptureMode(capture);
    askFor(capture, wanted);
    outcome.granted = readCaptureMode(capture);
    if (sameMode(outcome.granted, wanted))
        return outcome;
    outcome.refused = true;
    askFor(capture, before);
    // Read again rather than assumed to equal before, as the capture may not return to it exactly.
    outcome.granted = readCaptureMode(capture);
    return outcome;
}

ModeOutcome configureCameraCapture(CaptureControl& capture, int captureDevice,
                                   const CameraMode& fallback)
{
    CameraOffer offer;
    std::optional<CameraMode> stored;
    // A failed query leaves stored empty, so the capture is then treated like one without a choice
    // and the query's error is not reported.
    if (queryCamera(videoDeviceNode(captureDevice), offer))
        stored = storedCameraMode(offer.identity);

    ModeOutcome outcome;
    if (stored && offer.offers(*stored)) {
        outcome = applyCameraMode(capture, *stored);
        if (outcome.refused)
            outcome.message =
                QObject::tr("La camera ha rifiutato il formato %1: resta il suo formato (%2).")
                    .arg(cameraModeText(*stored), cameraModeText(outcome.granted));
    } else {
        // Nothing to ask for: the capture keeps its mode, or returns to the
        // one it had before a choice now withdrawn.
        outcome.granted = readCaptureMode(capture);
        // An invalid fallback, such as a default CameraMode, means there is no earlier mode to
        // return to.
        if (fallback.isValid() && !sameMode(outcome.granted, fallback))
            outcome.granted = applyCameraMode(capture, fallback).granted;
        if (stored) {
            outcome.wanted = *stored;
            outcome.refused = true;
            outcome.message =
                QObject::tr("La camera non offre più il formato memorizzato %1: resta il suo "
                            "formato (%2).")
                    .arg(cameraModeText(*stored), cameraModeText(outcome.granted));
        }
    }
    return outcome;
}

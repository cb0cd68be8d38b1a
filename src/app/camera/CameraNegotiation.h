#pragma once

#include "CameraMode.h"

namespace cv {
class VideoCapture;
}

// Asking an open capture for a mode, in the order drivers need, and reading
// back what it granted. The capture is reached through a replaceable seam, so
// tests can record the calls and grant or refuse.

// The capture seam: the properties of an open capture. The real one is a
// cv::VideoCapture's set and get; tests record the calls and grant or refuse.
class CaptureControl
{
public:
    virtual ~CaptureControl() = default;
    virtual bool set(int property, double value) = 0;
    virtual double get(int property) = 0;
};

class OpenCvCaptureControl : public CaptureControl
{
public:
    explicit OpenCvCaptureControl(cv::VideoCapture& capture) : capture_(capture) {}
    bool set(int property, double value) override;
    double get(int property) override;

private:
    cv::VideoCapture& capture_;
};

// The capture's current mode, read back (format, width, height, rate).
CameraMode readCaptureMode(CaptureControl& capture);

struct ModeOutcome
{
    CameraMode wanted;  // what was asked for; invalid when nothing was
    CameraMode granted; // what the capture reports afterwards
    bool refused = false;
    // For the user: why the wanted mode is not in use. Empty when it is, or
    // when nothing was asked for.
    QString message;
};

// Asks the capture for the wanted mode in the order drivers need (the pixel
// format, then width and height, then the rate) and reads back what it
// granted. When that is not the wanted mode the capture is refused: the mode
// it had before is asked for again, in the same order, and read back.
ModeOutcome applyCameraMode(CaptureControl& capture, const CameraMode& wanted);

// Sets up camera device captureDevice's capture once it is open and before
// its first frame: asks the device who it is and what it offers, and applies
// the mode stored for it when the camera still offers it. With nothing stored
// nothing is set, unless fallback is valid (a choice withdrawn while the
// capture runs): then the capture returns to fallback.
ModeOutcome configureCameraCapture(CaptureControl& capture, int captureDevice,
                                   const CameraMode& fallback = CameraMode());

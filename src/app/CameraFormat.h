#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace cv {
class VideoCapture;
}

// The camera's capture mode: what the device offers (asked of its V4L2 node),
// the user's choice kept per camera in the settings, and the order in which
// the capture is asked for it when it opens. The device and the capture are
// both reached through replaceable seams, so tests can present a camera.

// One capture mode: pixel format, frame size and frame rate.
struct CameraMode
{
    quint32 fourcc = 0; // the V4L2 pixel format, the same code as OpenCV's FOURCC
    int width = 0;
    int height = 0;
    double fps = 0.0;

    bool isValid() const { return fourcc != 0 && width > 0 && height > 0 && fps > 0.0; }
};

// The same format and size, and rates within a hundredth of each other (a
// driver reports 30 fps as 30.0003 or 29.97 as 29.97002).
bool sameMode(const CameraMode& a, const CameraMode& b);
// "MJPG"; "----" for a code whose characters are not printable.
QString fourccText(quint32 fourcc);
// The code of four printable ASCII characters, 0 for any other text.
quint32 fourccFromText(const QString& text);
// "MJPG 1920×1080, 60 fps".
QString cameraModeText(const CameraMode& mode);

// Who the camera is, as it says itself (VIDIOC_QUERYCAP).
struct CameraIdentity
{
    QString card;    // the device's name, such as "HD Pro Webcam C920"
    QString busInfo; // where it is attached, such as "usb-0000:00:14.0-2"; may be empty

    // The key of its settings: the name and, when there is one, the bus path,
    // so two cameras of one model keep their own choices and another camera
    // plugged into the same port does not inherit one.
    QString key() const;
    QString text() const; // "HD Pro Webcam C920 (usb-0000:00:14.0-2)"
};

// What a device offers: every mode, format by format in the device's order,
// sizes and rates as it lists them, with the formats' descriptions.
struct CameraOffer
{
    CameraIdentity identity;
    QList<CameraMode> modes;
    QMap<quint32, QString> formatNames;

    bool offers(const CameraMode& mode) const;
};

// The device seam: one open V4L2 device node. The real one opens the node and
// passes each request to ioctl; tests answer the requests themselves.
class VideoDevice
{
public:
    virtual ~VideoDevice() = default;
    // One ioctl request: 0 on success, else the error number (errno).
    virtual int control(unsigned long request, void* argument) = 0;
};

// Opens a device node; null, with *error set to the error number, when it
// cannot.
using VideoDeviceOpener =
    std::function<std::unique_ptr<VideoDevice>(const QString& node, int* error)>;

// Replaces the device opener (the real one by default); an empty function
// restores the default.
void setVideoDeviceOpener(VideoDeviceOpener opener);

// The device node of a capture device number: "/dev/video<n>".
QString videoDeviceNode(int captureDevice);

// Asks the node who it is and what it offers (VIDIOC_QUERYCAP, then
// VIDIOC_ENUM_FMT, VIDIOC_ENUM_FRAMESIZES and VIDIOC_ENUM_FRAMEINTERVALS for
// video capture). Stepwise and continuous sizes and rates are offered as
// their ends and the usual values between them. False, with error set (for
// the user), when the node cannot be opened or is not a video capture device.
bool queryCamera(const QString& node, CameraOffer& offer, QString* error = nullptr);

// The mode stored for a camera in the window's settings, if any.
std::optional<CameraMode> storedCameraMode(const CameraIdentity& camera);
// Stores the mode for a camera, or removes it when there is none (the
// camera's own default). True when the store took it.
bool storeCameraMode(const CameraIdentity& camera, const std::optional<CameraMode>& mode);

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
// capture runs): then the capture returns to fallback. The outcome is
// reported through CoreNotices and kept for lastCameraModeOutcome().
ModeOutcome configureCameraCapture(CaptureControl& capture, int captureDevice,
                                   const CameraMode& fallback = CameraMode());

// The outcome of the last configureCameraCapture; the granted mode is invalid
// before any camera was configured.
ModeOutcome lastCameraModeOutcome();

#pragma once

#include "CameraMode.h"

#include <QString>

#include <functional>
#include <memory>

// What a camera offers, asked of its V4L2 device node. The device is reached
// through a replaceable seam, so tests can present a camera.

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

#pragma once

#include <QList>
#include <QMap>
#include <QString>

// The camera's capture modes as values: a mode, who a camera is, and what it
// offers. Enumeration (CameraEnumeration), the stored choice (CameraModeStore)
// and the negotiation with the capture (CameraNegotiation) share them.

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

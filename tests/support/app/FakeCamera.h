#pragma once

#include "CameraEnumeration.h"
#include "CameraNegotiation.h"

#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

// A camera for the capture-mode code without hardware: a V4L2 device node
// that answers the identity and enumeration requests as a driver does, and a
// capture that records what it is asked in order and grants what it can.
namespace fakecamera {

// The rates of one frame size: discrete ones, or a stepwise range of frame
// intervals from the fastest rate down to the slowest.
struct FakeSize
{
    int width = 0;
    int height = 0;
    QList<double> rates; // discrete rates, in the order the driver lists them
    double fastest = 0;  // when rates is empty: a stepwise range of rates
    double slowest = 0;
};

struct FakeFormat
{
    quint32 fourcc = 0;
    QString description;
    QList<FakeSize> sizes; // discrete sizes
    // When set: one stepwise size range instead of the discrete sizes, whose
    // every size has the rates of stepRates.
    bool stepwise = false;
    QSize minSize;
    QSize maxSize;
    QSize step;
    QList<double> stepRates;
};

struct FakeDevice
{
    QString card;
    QString busInfo;
    bool videoCapture = true;
    QList<FakeFormat> formats;
};

// A USB camera: YUYV 640x480 at 30 fps, and MJPG at 640x480, 1280x720 and
// 1920x1080, each at 60 and 30 fps.
FakeDevice hdCamera(const QString& card = QStringLiteral("HD USB Camera"),
                    const QString& busInfo = QStringLiteral("usb-0000:00:14.0-1"));

// Makes the device opener present these nodes; any other node does not
// exist (ENOENT).
void presentDevices(const QMap<QString, FakeDevice>& nodes);
// Restores the real opener.
void removeDevices();

CameraMode mode(const char* fourcc, int width, int height, double fps);

// A capture that starts in `initial` and can take the modes of `grantable`.
// Like a driver it changes what it can and keeps the rest: a format it has
// (the size kept when the format has it, else the format's first), a size of
// the current format (the rate kept when the size has it, else its first), a
// rate of the current size. Every call is recorded: "get FOURCC",
// "set FOURCC MJPG", "set WIDTH 1920", "set HEIGHT 1080", "set FPS 60".
class FakeCapture : public CaptureControl
{
public:
    FakeCapture(const CameraMode& initial, QList<CameraMode> grantable);

    bool set(int property, double value) override;
    double get(int property) override;

    const QStringList& calls() const { return calls_; }
    const CameraMode& current() const { return current_; }

private:
    bool has(const CameraMode& m) const;

    CameraMode current_;
    QList<CameraMode> grantable_;
    int pendingWidth_ = 0;
    QStringList calls_;
};

// The calls of reading a capture's mode back.
QStringList readBackCalls();
// The calls of asking for a mode.
QStringList askCalls(const CameraMode& m);

} // namespace fakecamera

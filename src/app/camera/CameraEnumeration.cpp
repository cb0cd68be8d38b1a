/*
 * Turns a V4L2 device node into a CameraOffer, sending its questions through a VideoDevice that
 * comes from the installed opener or, without one, wraps a file descriptor. queryCamera opens the
 * node, checks that it captures video and reads its identity, then nests three enumerations: pixel
 * formats, the sizes of a format, the rates of that size. A mode is appended only in the innermost
 * loop, so a format or size without a usable rate adds none. The opener is a file-level variable
 * shared by all queries and read without a lock.
 */
#include "CameraEnumeration.h"

#include <QFile>
#include <QObject>

#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Enumeration ends at the first refused index; these bound it as well, so a
// driver that never refuses cannot keep the window waiting.
constexpr quint32 kMaxFormats = 64;
constexpr quint32 kMaxSizes = 256;
constexpr quint32 kMaxIntervals = 64;
// Frame sizes and rates offered from within a stepwise or continuous range,
// besides its ends.
const int kUsualSizes[][2] = {{160, 120},   {320, 240},   {640, 360},   {640, 480},
                              {800, 600},   {1024, 768},  {1280, 720},  {1280, 960},
                              {1600, 1200}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
const int kUsualRates[] = {5, 10, 15, 20, 24, 25, 30, 50, 60, 90, 120};
// A V4L2 device node, asked with ioctl.
class NodeDevice : public VideoDevice
{
public:
    explicit NodeDevice(int fd) : fd_(fd) {}
    ~NodeDevice() override { ::close(fd_); }
    // The object owns the descriptor, so copying is deleted: a second copy would close the same
    // number again, perhaps after the system had given it to another open file.
    NodeDevice(const NodeDevice&) = delete;
    NodeDevice& operator=(const NodeDevice&) = delete;

    int control(unsigned long request, void* argument) override
    {
        // A signal can interrupt ioctl before it has done its work; the request is then sent
        // again, so callers do not take EINTR for the end of an enumeration.
        int result;
        do
            result = ::ioctl(fd_, request, argument);
        while (result == -1 && errno == EINTR);
        return result == -1 ? errno : 0;
    }

private:
    int fd_;
};

std::unique_ptr<VideoDevice> openNode(const QString& node, int* error)
{
    // Asking a node that the capture holds open is allowed: enumeration does
    // not touch its streaming.
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error != nullptr)
            *error = errno;
        return nullptr;
    }
    return std::make_unique<NodeDevice>(fd);
}

VideoDeviceOpener deviceOpener;

// A fixed-size text field of a V4L2 structure, which may fill it without an
// ending zero.
QString fieldText(const __u8* field, std::size_t size)
{
    const auto* chars = reinterpret_cast<const char*>(field);
    return QString::fromUtf8(chars, static_cast<int>(strnlen(chars, size))).trimmed();
}

// V4L2 states seconds per frame, so the rate is the fraction turned over: 1/30 gives 30,
// 1001/30000 about 29.97. A zero numerator gives 0, which the callers treat as no rate.
double ratePerSecond(const v4l2_fract& interval)
{
    return interval.numerator == 0 ? 0.0
                                   : static_cast<double>(interval.denominator) /
                                         static_cast<double>(interval.numerator);
}

bool fitsStep(quint32 value, quint32 low, quint32 high, quint32 step)
{
    // The bounds are tested first, so value - low cannot wrap below zero, and step <= 1 keeps a
    // zero step away from the modulo. With low 160 and step 16, 640 fits (480 % 16 is 0) and 600
    // does not (440 % 16 is 8).
    return value >= low && value <= high && (step <= 1 || (value - low) % step == 0);
}

QList<QPair<int, int>> frameSizes(VideoDevice& device, quint32 fourcc)
{
    QList<QPair<int, int>> sizes;
    for (quint32 index = 0; index < kMaxSizes; ++index) {
        v4l2_frmsizeenum size;
        std::memset(&size, 0, sizeof size);
        size.index = index;
        size.pixel_format = fourcc;
        if (device.control(VIDIOC_ENUM_FRAMESIZES, &size) != 0)
            break;
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.append(
                {static_cast<int>(size.discrete.width), static_cast<int>(size.discrete.height)});
            continue;
        }
        // A range is the only entry: its ends and the usual sizes on its grid.
        const v4l2_frmsize_stepwise& r = size.stepwise;
        const quint32 stepW = size.type == V4L2_FRMSIZE_TYPE_CONTINUOUS ? 1 : r.step_width;
        const quint32 stepH = size.type == V4L2_FRMSIZE_TYPE_CONTINUOUS ? 1 : r.step_height;
        sizes.append({static_cast<int>(r.min_width), static_cast<int>(r.min_height)});
        for (const auto& usual : kUsualSizes) {
            const auto w = static_cast<quint32>(usual[0]);
            const auto h = static_cast<quint32>(usual[1]);
            // Usual sizes that equal an end are left out, as the ends are appended on their own; a
            // size is thus not listed twice.
            if (fitsStep(w, r.min_width, r.max_width, stepW) &&
                fitsStep(h, r.min_height, r.max_height, stepH) &&
                !(w == r.min_width && h == r.min_height) &&
                !(w == r.max_width && h == r.max_height))
                sizes.append({usual[0], usual[1]});
        }
        if (r.max_width != r.min_width || r.max_height != r.min_height)
            sizes.append({static_cast<int>(r.max_width), static_cast<int>(r.max_height)});
        break;
    }
    return sizes;
}

QList<double> frameRates(VideoDevice& device, quint32 fourcc, int width, int height)
{
    QList<double> rates;
    for (quint32 index = 0; index < kMaxIntervals; ++index) {
        v4l2_frmivalenum interval;
        std::memset(&interval, 0, sizeof interval);
        interval.index = index;
        interval.pixel_format = fourcc;
        interval.width = static_cast<quint32>(width);
        interval.height = static_cast<quint32>(height);
        if (device.control(VIDIOC_ENUM_FRAMEINTERVALS, &interval) != 0)
            break;
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            const double rate = ratePerSecond(interval.discrete);
            if (rate > 0.0)
                rates.append(rate);
            continue;
        }
        // A range of intervals: the fastest and slowest rate and the usual
        // rates between them, fastest first.
        const double fastest = ratePerSecond(interval.stepwise.min);
        const double slowest = ratePerSecond(interval.stepwise.max);
        if (fastest > 0.0)
            rates.append(fastest);
        for (auto usual = std::rbegin(kUsualRates); usual != std::rend(kUsualRates); ++usual)
            if (*usual < fastest - 0.01 && *usual > slowest + 0.01)
                rates.append(*usual);
        if (slowest > 0.0 && slowest < fastest - 0.01)
            rates.append(slowest);
        break;
    }
    return rates;
}

} // namespace

void setVideoDeviceOpener(VideoDeviceOpener opener)
{
    deviceOpener = std::move(opener);
}

QString videoDeviceNode(int captureDevice)
{
    return QStringLiteral("/dev/video%1").arg(captureDevice);
}

bool queryCamera(const QString& node, CameraOffer& offer, QString* error)
{
    // Cleared before anything can fail, so a caller that gets false is left with an empty offer,
    // not an earlier camera's.
    offer = CameraOffer();
    int openError = 0;
    const std::unique_ptr<VideoDevice> device =
        deviceOpener ? deviceOpener(node, &openError) : openNode(node, &openError);
    if (!device) {
        if (error != nullptr)
            *error = QString::fromLocal8Bit(std::strerror(openError));
        return false;
    }

    v4l2_capability caps;
    std::memset(&caps, 0, sizeof caps);
    const int capsError = device->control(VIDIOC_QUERYCAP, &caps);
    if (capsError != 0) {
        if (error != nullptr)
            *error = QString::fromLocal8Bit(std::strerror(capsError));
        return false;
    }
    // capabilities describes the whole physical device, device_caps the opened node alone. One
    // camera may have several nodes, such as one for metadata, and only the node's own flags tell
    // which delivers video; drivers that do not report device_caps are judged by the general
    // flags.
    const quint32 nodeCaps =
        (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    if (!(nodeCaps & V4L2_CAP_VIDEO_CAPTURE)) {
        if (error != nullptr)
            *error = QObject::tr("non è un dispositivo di acquisizione video");
        return false;
    }
    offer.identity.card = fieldText(caps.card, sizeof caps.card);
    offer.identity.busInfo = fieldText(caps.bus_info, sizeof caps.bus_info);

    for (quint32 index = 0; index < kMaxFormats; ++index) {
        v4l2_fmtdesc format;
        std::memset(&format, 0, sizeof format);
        format.index = index;
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (device->control(VIDIOC_ENUM_FMT, &format) != 0)
            break;
        offer.formatNames.insert(format.pixelformat,
                                 fieldText(format.description, sizeof format.description));
        for (const auto& size : frameSizes(*device, format.pixelformat))
            for (const double rate :
                 frameRates(*device, format.pixelformat, size.first, size.second))
                offer.modes.append({format.pixelformat, size.first, size.second, rate});
    }
    // Success means a capture node answered; modes may still be empty when it lists no formats,
    // sizes or rates.
    return true;
}

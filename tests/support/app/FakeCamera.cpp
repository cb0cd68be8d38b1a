/*
 * Plays a camera at two levels: a V4L2 node that answers identity and enumeration requests from a
 * FakeDevice, and a capture that moves between the modes of a list. presentDevices installs an
 * opener that builds a new FakeNode for each successful open, until removeDevices undoes it. The
 * two levels share no state: a FakeCapture knows the modes it was given, not the devices
 * presented. Its set and get log every call, and readBackCalls and askCalls build the same lines
 * for comparison, so the wording must change in all of them together.
 */
#include "FakeCamera.h"

#include <opencv2/videoio.hpp>

#include <linux/videodev2.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

namespace fakecamera {

namespace {

// Clearing the field first leaves zeros after a shorter text; a longer one is cut at the field's
// size, counted in UTF-8 bytes.
void copyText(__u8* field, std::size_t size, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::memset(field, 0, size);
    std::memcpy(field, bytes.constData(), std::min(size, static_cast<std::size_t>(bytes.size())));
}

// The frame interval of a rate: 1/30 for 30 fps, 1000/29970 for 29.97.
v4l2_fract intervalOf(double rate)
{
    v4l2_fract f;
    // A rate within the tolerance of a whole number gets the numerator 1; others keep three
    // decimals, so 7.5 fps becomes 1000/7500.
    if (std::fabs(rate - std::round(rate)) < 1e-9) {
        f.numerator = 1;
        f.denominator = static_cast<__u32>(std::lround(rate));
    } else {
        f.numerator = 1000;
        f.denominator = static_cast<__u32>(std::lround(rate * 1000));
    }
    return f;
}

class FakeNode : public VideoDevice
{
public:
    explicit FakeNode(FakeDevice device) : device_(std::move(device)) {}

    // Gives the error code as its result, 0 for success, instead of -1 with errno set as ioctl()
    // does.
    int control(unsigned long request, void* argument) override
    {
        switch (request) {
        case VIDIOC_QUERYCAP:
            return queryCap(*static_cast<v4l2_capability*>(argument));
        case VIDIOC_ENUM_FMT:
            return enumFormat(*static_cast<v4l2_fmtdesc*>(argument));
        case VIDIOC_ENUM_FRAMESIZES:
            return enumSize(*static_cast<v4l2_frmsizeenum*>(argument));
        case VIDIOC_ENUM_FRAMEINTERVALS:
            return enumInterval(*static_cast<v4l2_frmivalenum*>(argument));
        default:
            // What V4L2 answers to a request that the driver does not implement.
            return ENOTTY;
        }
    }

private:
    int queryCap(v4l2_capability& caps) const
    {
        std::memset(&caps, 0, sizeof caps);
        copyText(caps.driver, sizeof caps.driver, QStringLiteral("uvcvideo"));
        copyText(caps.card, sizeof caps.card, device_.card);
        copyText(caps.bus_info, sizeof caps.bus_info, device_.busInfo);
        caps.device_caps = device_.videoCapture ? V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING
                                                : V4L2_CAP_META_CAPTURE;
        // In V4L2, capabilities describes the whole physical device and device_caps this one node.
        // A metadata node therefore still shows V4L2_CAP_VIDEO_CAPTURE here, and only device_caps
        // tells it from a capture node.
        caps.capabilities = caps.device_caps | V4L2_CAP_DEVICE_CAPS | V4L2_CAP_VIDEO_CAPTURE;
        return 0;
    }

    // The pointer leads into device_.formats and lives as long as the node; null means that the
    // device lacks the format.
    const FakeFormat* format(quint32 fourcc) const
    {
        for (const FakeFormat& f : device_.formats)
            if (f.fourcc == fourcc)
                return &f;
        return nullptr;
    }

    // Callers count index up from 0 until EINVAL, which marks the end of the list and is not a
    // failure. The two size and interval requests below end the same way.
    int enumFormat(v4l2_fmtdesc& desc) const
    {
        if (desc.type != V4L2_BUF_TYPE_VIDEO_CAPTURE ||
            desc.index >= static_cast<quint32>(device_.formats.size()))
            return EINVAL;
        const FakeFormat& f = device_.formats.at(static_cast<int>(desc.index));
        desc.pixelformat = f.fourcc;
        desc.flags = f.fourcc == v4l2_fourcc('M', 'J', 'P', 'G') ? V4L2_FMT_FLAG_COMPRESSED : 0;
        copyText(desc.description, sizeof desc.description, f.description);
        return 0;
    }

    int enumSize(v4l2_frmsizeenum& size) const
    {
        const FakeFormat* f = format(size.pixel_format);
        if (f == nullptr)
            return EINVAL;
        if (f->stepwise) {
            // A stepwise range is a single entry, so any index after 0 ends the enumeration.
            if (size.index != 0)
                return EINVAL;
            size.type = V4L2_FRMSIZE_TYPE_STEPWISE;
            size.stepwise.min_width = static_cast<__u32>(f->minSize.width());
            size.stepwise.min_height = static_cast<__u32>(f->minSize.height());
            size.stepwise.max_width = static_cast<__u32>(f->maxSize.width());
            size.stepwise.max_height = static_cast<__u32>(f->maxSize.height());
            size.stepwise.step_width = static_cast<__u32>(f->step.width());
            size.stepwise.step_height = static_cast<__u32>(f->step.height());
            return 0;
        }
        if (size.index >= static_cast<quint32>(f->sizes.size()))
            return EINVAL;
        const FakeSize& s = f->sizes.at(static_cast<int>(size.index));
        size.type = V4L2_FRMSIZE_TYPE_DISCRETE;
        size.discrete.width = static_cast<__u32>(s.width);
        size.discrete.height = static_cast<__u32>(s.height);
        return 0;
    }

    int enumInterval(v4l2_frmivalenum& interval) const
    {
        const FakeFormat* f = format(interval.pixel_format);
        if (f == nullptr)
            return EINVAL;
        const int w = static_cast<int>(interval.width);
        const int h = static_cast<int>(interval.height);
        QList<double> rates;
        double fastest = 0;
        double slowest = 0;
        if (f->stepwise) {
            // Any size within the limits is accepted, on the step grid or not.
            if (w < f->minSize.width() || w > f->maxSize.width() || h < f->minSize.height() ||
                h > f->maxSize.height())
                return EINVAL;
            rates = f->stepRates;
        } else {
            const FakeSize* size = nullptr;
            for (const FakeSize& s : f->sizes)
                if (s.width == w && s.height == h)
                    size = &s;
            if (size == nullptr)
                return EINVAL;
            rates = size->rates;
            fastest = size->fastest;
            slowest = size->slowest;
        }
        // No discrete rates: the range is a single entry at index 0. A stepwise format without
        // stepRates also comes here, with fastest still 0, and gets EINVAL.
        if (rates.isEmpty()) {
            if (interval.index != 0 || fastest <= 0)
                return EINVAL;
            interval.type = V4L2_FRMIVAL_TYPE_STEPWISE;
            // Intervals are the inverse of rates, so the fastest rate gives the smallest interval:
            // a range from 60 down to 15 fps has min 1/60 and max 1/15.
            interval.stepwise.min = intervalOf(fastest);
            interval.stepwise.max = intervalOf(slowest);
            interval.stepwise.step = {1, 1000};
            return 0;
        }
        if (interval.index >= static_cast<quint32>(rates.size()))
            return EINVAL;
        interval.type = V4L2_FRMIVAL_TYPE_DISCRETE;
        interval.discrete = intervalOf(rates.at(static_cast<int>(interval.index)));
        return 0;
    }

    FakeDevice device_;
};

// These names end up in the call log; a property without a name here is logged by its number.
QString propertyName(int property)
{
    switch (property) {
    case cv::CAP_PROP_FOURCC:
        return QStringLiteral("FOURCC");
    case cv::CAP_PROP_FRAME_WIDTH:
        return QStringLiteral("WIDTH");
    case cv::CAP_PROP_FRAME_HEIGHT:
        return QStringLiteral("HEIGHT");
    case cv::CAP_PROP_FPS:
        return QStringLiteral("FPS");
    default:
        return QString::number(property);
    }
}

} // namespace

FakeDevice hdCamera(const QString& card, const QString& busInfo)
{
    FakeDevice device;
    device.card = card;
    device.busInfo = busInfo;
    FakeFormat yuyv;
    yuyv.fourcc = v4l2_fourcc('Y', 'U', 'Y', 'V');
    yuyv.description = QStringLiteral("YUYV 4:2:2");
    yuyv.sizes = {{640, 480, {30}, 0, 0}};
    FakeFormat mjpg;
    mjpg.fourcc = v4l2_fourcc('M', 'J', 'P', 'G');
    mjpg.description = QStringLiteral("Motion-JPEG");
    // The order matters to enumeration: 60 fps is listed before 30 for each size. The two zeros
    // are the stepwise range, unused while rates are given.
    mjpg.sizes = {
        {640, 480, {60, 30}, 0, 0}, {1280, 720, {60, 30}, 0, 0}, {1920, 1080, {60, 30}, 0, 0}};
    device.formats = {yuyv, mjpg};
    return device;
}

void presentDevices(const QMap<QString, FakeDevice>& nodes)
{
    // The map is captured by value, so the opener does not depend on the caller's copy, and each
    // node opened gets its own copy of the device.
    setVideoDeviceOpener([nodes](const QString& node, int* error) -> std::unique_ptr<VideoDevice> {
        if (!nodes.contains(node)) {
            *error = ENOENT;
            return nullptr;
        }
        return std::make_unique<FakeNode>(nodes.value(node));
    });
}

void removeDevices()
{
    setVideoDeviceOpener({});
}

CameraMode mode(const char* fourcc, int width, int height, double fps)
{
    return {fourccFromText(QString::fromLatin1(fourcc)), width, height, fps};
}

FakeCapture::FakeCapture(const CameraMode& initial, QList<CameraMode> grantable)
    : current_(initial), grantable_(std::move(grantable))
{}

// Zeros are wildcards: width 0 accepts any size, whatever the height, and a rate of 0 or less
// accepts any rate. {MJPG, 1280, 720, 0} thus asks whether MJPG has that size at all.
bool FakeCapture::has(const CameraMode& m) const
{
    for (const CameraMode& g : grantable_)
        if (g.fourcc == m.fourcc &&
            (m.width == 0 || (g.width == m.width && g.height == m.height)) &&
            (m.fps <= 0 || std::fabs(g.fps - m.fps) < 1e-6))
            return true;
    return false;
}

bool FakeCapture::set(int property, double value)
{
    const QString shown = property == cv::CAP_PROP_FOURCC ? fourccText(static_cast<quint32>(value))
                                                          : QString::number(value);
    // Logged before anything is decided, so refused and ignored requests appear too.
    calls_ << QStringLiteral("set %1 %2").arg(propertyName(property), shown);

    // The first grantable mode that matches what is given (0 = any).
    const auto first = [this](quint32 fourcc, int w, int h) {
        for (const CameraMode& g : grantable_)
            if (g.fourcc == fourcc && (w == 0 || (g.width == w && g.height == h)))
                return g;
        return CameraMode();
    };
    switch (property) {
    case cv::CAP_PROP_FOURCC: {
        const auto code = static_cast<quint32>(value);
        if (!has({code, 0, 0, 0}))
            return false;
        CameraMode next = current_;
        next.fourcc = code;
        // Size first, then rate, since the rates depend on the size. With YUYV granted only at
        // 640x480 and 30 fps, a switch from MJPG 1920x1080 at 60 fps takes the size 640x480, finds
        // no 60 fps there and ends at 30.
        if (!has({code, next.width, next.height, 0})) {
            const CameraMode f = first(code, 0, 0);
            next.width = f.width;
            next.height = f.height;
        }
        if (!has(next))
            next.fps = first(code, next.width, next.height).fps;
        current_ = next;
        return true;
    }
    case cv::CAP_PROP_FRAME_WIDTH:
        // A width alone changes nothing yet: it waits for the height, because only the pair can be
        // looked up. Until then get() still reports the old width.
        pendingWidth_ = static_cast<int>(value);
        return true;
    case cv::CAP_PROP_FRAME_HEIGHT: {
        const int h = static_cast<int>(value);
        // A height without a width set before it, or a pair that the current format lacks, leaves
        // the mode as it was. The result is true all the same, so only reading back shows what was
        // granted.
        if (pendingWidth_ > 0 && has({current_.fourcc, pendingWidth_, h, 0})) {
            current_.width = pendingWidth_;
            current_.height = h;
            if (!has(current_))
                current_.fps = first(current_.fourcc, current_.width, current_.height).fps;
        }
        // Used up whether granted or not, so that a later height cannot pair with an old width.
        pendingWidth_ = 0;
        return true;
    }
    case cv::CAP_PROP_FPS: {
        CameraMode next = current_;
        next.fps = value;
        // An unavailable rate keeps the current one and still returns true, as with the size.
        if (has(next))
            current_ = next;
        return true;
    }
    default:
        return false;
    }
}

// Reading is logged too; current() gives the mode without leaving a trace in the log.
double FakeCapture::get(int property)
{
    calls_ << QStringLiteral("get %1").arg(propertyName(property));
    switch (property) {
    case cv::CAP_PROP_FOURCC:
        return static_cast<double>(current_.fourcc);
    case cv::CAP_PROP_FRAME_WIDTH:
        return current_.width;
    case cv::CAP_PROP_FRAME_HEIGHT:
        return current_.height;
    case cv::CAP_PROP_FPS:
        return current_.fps;
    default:
        return 0;
    }
}

QStringList readBackCalls()
{
    return {QStringLiteral("get FOURCC"), QStringLiteral("get WIDTH"), QStringLiteral("get HEIGHT"),
            QStringLiteral("get FPS")};
}

// The order is the one set() needs: the format before the size, the width before the height, and
// the rate last, as it is judged against the size then current.
QStringList askCalls(const CameraMode& m)
{
    return {QStringLiteral("set FOURCC %1").arg(fourccText(m.fourcc)),
            QStringLiteral("set WIDTH %1").arg(m.width),
            QStringLiteral("set HEIGHT %1").arg(m.height), QStringLiteral("set FPS %1").arg(m.fps)};
}

} // namespace fakecamera

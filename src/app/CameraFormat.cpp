/*
 * Lists the pixel formats, frame sizes and rates that a V4L2 camera offers, keeps one chosen mode
 * per camera in QSettings and applies it to an open capture. configureCameraCapture joins these
 * parts: it queries the node, looks up the stored mode by the identity the query returned, asks
 * for it only if the fresh offer still lists it, and reads back what the capture really uses.
 * Enumeration talks to a VideoDevice and the capture is reached through CaptureControl, so the
 * logic depends on neither concrete class. The opener and the last outcome are file-wide state: an
 * opener must be set before the query that should use it.
 */
#include "CameraFormat.h"

#include "CameraList.h"
#include "CoreNotices.h"

#include <QFile>
#include <QObject>
#include <QSettings>

#include <opencv2/videoio.hpp>

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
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
// Must stay in ascending order: frameRates walks it backwards to list the fastest rate first.
const int kUsualRates[] = {5, 10, 15, 20, 24, 25, 30, 50, 60, 90, 120};
// The largest side and rate a stored choice may have.
constexpr int kLargestSide = 16384;
// Tested as !(fps <= limit), so a NaN read from the settings is refused too; fps > limit would let
// it through.
constexpr double kHighestRate = 1000.0;

// These names are the layout of the saved settings, cameraFormat/<camera key>/pixelFormat and so
// on. Renaming one makes the choices already stored unreadable.
const char* const kFormatGroup = "cameraFormat";
const char* const kPixelFormatKey = "pixelFormat";
const char* const kWidthKey = "width";
const char* const kHeightKey = "height";
const char* const kFpsKey = "fps";

// A V4L2 device node, asked with ioctl.
class NodeDevice : public VideoDevice
{
public:
    // Takes ownership of fd, which the destructor closes.
    explicit NodeDevice(int fd) : fd_(fd) {}
    ~NodeDevice() override { ::close(fd_); }
    // A copy would close the same descriptor a second time, perhaps after the number was given to
    // another file.
    NodeDevice(const NodeDevice&) = delete;
    NodeDevice& operator=(const NodeDevice&) = delete;

    // Returns 0 or the errno value, so callers need not read errno themselves. A call interrupted
    // by a signal is repeated; otherwise an enumeration would take the interruption for the end of
    // its list.
    int control(unsigned long request, void* argument) override
    {
        int result;
        do
            result = ::ioctl(fd_, request, argument);
        while (result == -1 && errno == EINTR);
        return result == -1 ? errno : 0;
    }

private:
    int fd_;
};

// On failure the result is null and errno goes to error, when given. O_CLOEXEC keeps programs
// started by this process from inheriting the descriptor.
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
ModeOutcome lastOutcome;

// A fixed-size text field of a V4L2 structure, which may fill it without an
// ending zero.
QString fieldText(const __u8* field, std::size_t size)
{
    const auto* chars = reinterpret_cast<const char*>(field);
    return QString::fromUtf8(chars, static_cast<int>(strnlen(chars, size))).trimmed();
}

// V4L2 states the time per frame, so the rate is its inverse: 1/30 s gives 30, 1001/30000 s gives
// about 29.97. A zero numerator gives 0, which frameRates does not list.
double ratePerSecond(const v4l2_fract& interval)
{
    return interval.numerator == 0 ? 0.0
                                   : static_cast<double>(interval.denominator) /
                                         static_cast<double>(interval.numerator);
}

// The grid starts at low, not at 0: with low 160, high 1920 and step 64, 800 fits (640 is ten
// steps) while 1024 does not (864 leaves 32). The range test comes first so that the unsigned
// subtraction cannot wrap, and a step of 0 never reaches the modulo.
bool fitsStep(quint32 value, quint32 low, quint32 high, quint32 step)
{
    return value >= low && value <= high && (step <= 1 || (value - low) % step == 0);
}

QList<QPair<int, int>> frameSizes(VideoDevice& device, quint32 fourcc)
{
    QList<QPair<int, int>> sizes;
    for (quint32 index = 0; index < kMaxSizes; ++index) {
        v4l2_frmsizeenum size;
        // The driver expects the reserved fields to be zero, so the whole structure is cleared for
        // each request.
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
        // For a continuous range every size counts, whatever the step fields hold.
        const quint32 stepW = size.type == V4L2_FRMSIZE_TYPE_CONTINUOUS ? 1 : r.step_width;
        const quint32 stepH = size.type == V4L2_FRMSIZE_TYPE_CONTINUOUS ? 1 : r.step_height;
        sizes.append({static_cast<int>(r.min_width), static_cast<int>(r.min_height)});
        // The range's ends are appended outside this loop, so a usual size equal to either end is
        // skipped to avoid listing it twice.
        for (const auto& usual : kUsualSizes) {
            const auto w = static_cast<quint32>(usual[0]);
            const auto h = static_cast<quint32>(usual[1]);
            if (fitsStep(w, r.min_width, r.max_width, stepW) &&
                fitsStep(h, r.min_height, r.max_height, stepH) &&
                !(w == r.min_width && h == r.min_height) &&
                !(w == r.max_width && h == r.max_height))
                sizes.append({usual[0], usual[1]});
        }
        // A range whose two ends are the same size has already been listed by its minimum.
        if (r.max_width != r.min_width || r.max_height != r.min_height)
            sizes.append({static_cast<int>(r.max_width), static_cast<int>(r.max_height)});
        break;
    }
    return sizes;
}

// Rates belong to one format at one exact size, so they are asked anew for each pair. The list is
// empty when the driver refuses the first index.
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
        // The 0.01 margins keep the ends from appearing twice. For intervals from 1/30 s to 1/5 s
        // the list becomes 30, then 25, 24, 20, 15, 10 from this loop, then 5.
        for (auto usual = std::rbegin(kUsualRates); usual != std::rend(kUsualRates); ++usual)
            if (*usual < fastest - 0.01 && *usual > slowest + 0.01)
                rates.append(*usual);
        if (slowest > 0.0 && slowest < fastest - 0.01)
            rates.append(slowest);
        break;
    }
    return rates;
}

// Storing, reading and removing a choice all get their group here; a change to the naming loses
// the choices saved under the old one.
QString settingsGroup(const CameraIdentity& camera)
{
    // A slash would open a subgroup.
    QString key = camera.key();
    key.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QString::fromLatin1(kFormatGroup) + QLatin1Char('/') + key;
}

} // namespace

// Rates may differ by 1% of the larger one, since drivers report fractions: 29.97 and 30 match
// (0.03 against 0.3), 24 and 25 do not (1 against 0.25). Format and size must be equal.
bool sameMode(const CameraMode& a, const CameraMode& b)
{
    return a.fourcc == b.fourcc && a.width == b.width && a.height == b.height &&
           std::fabs(a.fps - b.fps) <= 0.01 * std::max(a.fps, b.fps);
}

// The first character is the lowest byte: 0x56595559 reads as YUYV. Bytes outside printable ASCII
// become a dash, so only printable codes come back unchanged from fourccFromText.
QString fourccText(quint32 fourcc)
{
    QString text;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((fourcc >> (8 * i)) & 0xffu);
        text += c >= 0x20 && c < 0x7f ? QLatin1Char(c) : QLatin1Char('-');
    }
    return text;
}

// Returns 0 for text that is not exactly four printable ASCII characters. Spaces count, so a code
// such as "Y16 " must not be trimmed before it gets here.
quint32 fourccFromText(const QString& text)
{
    if (text.size() != 4)
        return 0;
    quint32 code = 0;
    for (int i = 0; i < 4; ++i) {
        const ushort c = text.at(i).unicode();
        if (c < 0x20 || c >= 0x7f)
            return 0;
        code |= static_cast<quint32>(c) << (8 * i);
    }
    return code;
}

// The rate is shown with two decimals unless it is within 0.005 of a whole number: 30.001 gives
// "30", 29.97003 gives "29.97".
QString cameraModeText(const CameraMode& mode)
{
    return QStringLiteral("%1 %2×%3, %4 fps")
        .arg(fourccText(mode.fourcc))
        .arg(mode.width)
        .arg(mode.height)
        .arg(QString::number(std::round(mode.fps * 100.0) / 100.0, 'f',
                             std::fabs(mode.fps - std::round(mode.fps)) < 0.005 ? 0 : 2));
}

// The bus position tells two cameras of the same model apart, so moving a camera to another port
// can give it another key and thus another stored choice.
QString CameraIdentity::key() const
{
    return busInfo.isEmpty() ? card : card + QLatin1Char('@') + busInfo;
}

QString CameraIdentity::text() const
{
    return busInfo.isEmpty() ? card : QStringLiteral("%1 (%2)").arg(card, busInfo);
}

bool CameraOffer::offers(const CameraMode& mode) const
{
    for (const CameraMode& m : modes)
        if (sameMode(m, mode))
            return true;
    return false;
}

// While no opener is set, queryCamera opens the real node with openNode.
void setVideoDeviceOpener(VideoDeviceOpener opener)
{
    deviceOpener = std::move(opener);
}

QString videoDeviceNode(int captureDevice)
{
    return QStringLiteral("/dev/video%1").arg(captureDevice);
}

// The offer is emptied first and filled only once the node has proved to be a capture device, so a
// failed query leaves nothing of an earlier camera in it. True does not promise any modes: a
// driver may list none.
bool queryCamera(const QString& node, CameraOffer& offer, QString* error)
{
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
    // capabilities describes the whole physical device, device_caps this node alone. A camera can
    // have further nodes, for metadata for example, that deliver no video and must be turned away
    // here.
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
        // The name is kept even when the driver lists no sizes or rates for the format; such a
        // format has no entry in modes.
        offer.formatNames.insert(format.pixelformat,
                                 fieldText(format.description, sizeof format.description));
        for (const auto& size : frameSizes(*device, format.pixelformat))
            for (const double rate :
                 frameRates(*device, format.pixelformat, size.first, size.second))
                offer.modes.append({format.pixelformat, size.first, size.second, rate});
    }
    return true;
}

std::optional<CameraMode> storedCameraMode(const CameraIdentity& camera)
{
    QSettings settings(QString::fromLatin1(kSettingsOrganization),
                       QString::fromLatin1(kSettingsApplication));
    settings.beginGroup(settingsGroup(camera));
    CameraMode mode;
    bool widthOk = false;
    bool heightOk = false;
    bool fpsOk = false;
    // A missing format reads as an empty text and so as code 0; missing numbers clear their ok
    // flags.
    mode.fourcc = fourccFromText(settings.value(QString::fromLatin1(kPixelFormatKey)).toString());
    mode.width = settings.value(QString::fromLatin1(kWidthKey)).toInt(&widthOk);
    mode.height = settings.value(QString::fromLatin1(kHeightKey)).toInt(&heightOk);
    mode.fps = settings.value(QString::fromLatin1(kFpsKey)).toDouble(&fpsOk);
    settings.endGroup();
    // A value that is not a usable mode counts as no choice.
    if (!widthOk || !heightOk || !fpsOk || !mode.isValid() || mode.width > kLargestSide ||
        mode.height > kLargestSide || !(mode.fps <= kHighestRate))
        return std::nullopt;
    return mode;
}

// Without a mode the camera's whole group is removed, which storedCameraMode then reads as no
// choice.
bool storeCameraMode(const CameraIdentity& camera, const std::optional<CameraMode>& mode)
{
    QSettings settings(QString::fromLatin1(kSettingsOrganization),
                       QString::fromLatin1(kSettingsApplication));
    if (mode) {
        settings.beginGroup(settingsGroup(camera));
        settings.setValue(QString::fromLatin1(kPixelFormatKey), fourccText(mode->fourcc));
        settings.setValue(QString::fromLatin1(kWidthKey), mode->width);
        settings.setValue(QString::fromLatin1(kHeightKey), mode->height);
        // Ten significant digits keep a fractional rate well inside sameMode's tolerance:
        // 30000/1001 is stored as 29.97002997.
        settings.setValue(QString::fromLatin1(kFpsKey), QString::number(mode->fps, 'g', 10));
        settings.endGroup();
    } else {
        settings.remove(settingsGroup(camera));
    }
    // Writes the change out now, so that the status below also covers a failed write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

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
    // The code may arrive as a signed 32-bit number, negative when its top bit is set. Adding 2^32
    // restores it: -2147483648 becomes 0x80000000. What still lies outside 32 bits, or is NaN,
    // becomes 0 rather than going through an undefined conversion.
    double code = capture.get(cv::CAP_PROP_FOURCC);
    if (code < 0)
        code += 4294967296.0;
    mode.fourcc = code >= 0 && code < 4294967296.0 ? static_cast<quint32>(code) : 0;
    mode.width = static_cast<int>(std::lround(capture.get(cv::CAP_PROP_FRAME_WIDTH)));
    mode.height = static_cast<int>(std::lround(capture.get(cv::CAP_PROP_FRAME_HEIGHT)));
    const double fps = capture.get(cv::CAP_PROP_FPS);
    // 0 stands for an unknown rate; askFor then leaves the rate alone.
    mode.fps = std::isfinite(fps) && fps > 0.0 ? fps : 0.0;
    return mode;
}

namespace {

// The pixel format first: a driver picks the sizes and rates from those of
// the format in use. Then the size, whose rates the rate is chosen from.
void askFor(CaptureControl& capture, const CameraMode& mode)
{
    // Fields that are zero are not asked for, so restoring a partly known mode touches only its
    // known parts. The results of set are not used: applyCameraMode judges by reading the mode
    // back.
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

// The earlier mode has to be read before anything is asked for, because a refused request may
// still have changed part of it.
ModeOutcome applyCameraMode(CaptureControl& capture, const CameraMode& wanted)
{
    ModeOutcome outcome;
    outcome.wanted = wanted;
    const CameraMode before = readCaptureMode(capture);
    askFor(capture, wanted);
    outcome.granted = readCaptureMode(capture);
    if (sameMode(outcome.granted, wanted))
        return outcome;
    outcome.refused = true;
    askFor(capture, before);
    // Read again instead of assuming the earlier mode, since the driver may not have returned to
    // it exactly.
    outcome.granted = readCaptureMode(capture);
    return outcome;
}

ModeOutcome configureCameraCapture(CaptureControl& capture, int captureDevice,
                                   const CameraMode& fallback)
{
    CameraOffer offer;
    std::optional<CameraMode> stored;
    // When the query fails, stored stays empty and the capture is treated as one without a choice,
    // with no refusal reported.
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
        // Only the granted mode is taken from this attempt: a fallback that the camera turns down
        // is not reported as a refusal of the user's choice.
        if (fallback.isValid() && !sameMode(outcome.granted, fallback))
            outcome.granted = applyCameraMode(capture, fallback).granted;
        // A stored mode that the camera no longer lists counts as refused without being asked for.
        // It stays in the settings, so it is used again once the camera offers it.
        if (stored) {
            outcome.wanted = *stored;
            outcome.refused = true;
            outcome.message =
                QObject::tr("La camera non offre più il formato memorizzato %1: resta il suo "
                            "formato (%2).")
                    .arg(cameraModeText(*stored), cameraModeText(outcome.granted));
        }
    }

    // Stored before the notices go out, so a directly connected slot that calls
    // lastCameraModeOutcome gets this outcome and not the previous one.
    lastOutcome = outcome;
    CoreNotices& notices = CoreNotices::instance();
    if (outcome.granted.isValid())
        emit notices.cameraModeGranted(cameraModeText(outcome.granted));
    if (outcome.refused)
        emit notices.cameraModeRefused(outcome.message);
    return outcome;
}

// Before the first configureCameraCapture this is a default-constructed outcome.
ModeOutcome lastCameraModeOutcome()
{
    return lastOutcome;
}

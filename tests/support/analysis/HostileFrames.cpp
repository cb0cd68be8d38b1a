#include "HostileFrames.h"

#include "Fixtures.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace hostile {

ByteSource::ByteSource(const std::uint8_t* bytes, std::size_t count) : data(bytes), size(count) {}

ByteSource::ByteSource(std::uint32_t seed) : seeded(true), rng(seed) {}

std::uint8_t ByteSource::byte()
{
    if (seeded)
        return static_cast<std::uint8_t>(rng() & 0xFF);
    return pos < size ? data[pos++] : 0;
}

int ByteSource::below(int n)
{
    if (n <= 1)
        return 0;
    if (seeded)
        return std::uniform_int_distribution<int>(0, n - 1)(rng);
    std::uint32_t value = byte();
    if (n > 256)
        value = value << 8 | byte();
    return static_cast<int>(value % static_cast<std::uint32_t>(n));
}

bool ByteSource::exhausted() const
{
    return !seeded && pos >= size;
}

void ByteSource::fill(std::uint8_t* dst, std::size_t n)
{
    if (n == 0)
        return;
    if (seeded) {
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = static_cast<std::uint8_t>(rng() & 0xFF);
        return;
    }
    const std::size_t left = size - std::min(pos, size);
    if (left == 0) {
        std::memset(dst, 0, n);
        return;
    }
    // Take what the input has for this frame, at most one frame's worth, and
    // repeat it over the rest.
    const std::size_t take = std::min(left, n);
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = data[pos + i % take];
    pos += take;
}

namespace {

cv::Scalar jitter(ByteSource& in, const cv::Scalar& colour)
{
    cv::Scalar out;
    for (int k = 0; k < 3; ++k)
        out[k] = std::clamp(colour[k] + in.below(21) - 10, 0.0, 255.0);
    return out;
}

// The scene in another depth and channel count, with values that keep their
// meaning (the full range of the depth, or 0 to 1 for floating point).
cv::Mat convertScene(const cv::Mat& bgr, int depth, int channels)
{
    cv::Mat converted;
    switch (channels) {
    case 1:
        cv::cvtColor(bgr, converted, cv::COLOR_BGR2GRAY);
        break;
    case 2: {
        std::vector<cv::Mat> planes;
        cv::split(bgr, planes);
        cv::merge(std::vector<cv::Mat>{planes[0], planes[2]}, converted);
        break;
    }
    case 4:
        cv::cvtColor(bgr, converted, cv::COLOR_BGR2BGRA);
        break;
    default:
        converted = bgr;
        break;
    }
    if (depth == CV_8U)
        return converted;
    const double scale[] = {1.0, 0.5, 257.0, 128.0, 65793.0, 1.0 / 255, 1.0 / 255, 1.0 / 255};
    cv::Mat out;
    converted.convertTo(out, depth, scale[depth]);
    return out;
}

// Fills every element with values that break careless arithmetic: the ends
// of the depth's range, and for floating point NaN, infinities and the
// smallest subnormal.
void fillExtremes(ByteSource& in, cv::Mat& m)
{
    const int depth = m.depth();
    std::vector<double> values;
    const double inf = std::numeric_limits<double>::infinity();
    switch (depth) {
    case CV_8U:
        values = {0, 255};
        break;
    case CV_8S:
        values = {-128, 127};
        break;
    case CV_16U:
        values = {0, 65535};
        break;
    case CV_16S:
        values = {-32768, 32767};
        break;
    case CV_32S:
        values = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0};
        break;
    default:
        values = {std::numeric_limits<double>::quiet_NaN(),
                  inf,
                  -inf,
                  std::numeric_limits<float>::max(),
                  -std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::denorm_min(),
                  0.0};
        break;
    }
    const int start = in.below(static_cast<int>(values.size()));
    const int channels = m.channels();
    cv::Mat flat = m.reshape(1, m.rows);
    for (int r = 0; r < flat.rows; ++r) {
        for (int c = 0; c < flat.cols; ++c) {
            const double v = values[(start + r * 7 + c * 3 + c / channels) % values.size()];
            switch (depth) {
            case CV_8U:
                flat.at<std::uint8_t>(r, c) = static_cast<std::uint8_t>(v);
                break;
            case CV_8S:
                flat.at<std::int8_t>(r, c) = static_cast<std::int8_t>(v);
                break;
            case CV_16U:
                flat.at<std::uint16_t>(r, c) = static_cast<std::uint16_t>(v);
                break;
            case CV_16S:
                flat.at<std::int16_t>(r, c) = static_cast<std::int16_t>(v);
                break;
            case CV_32S:
                flat.at<int>(r, c) = static_cast<int>(v);
                break;
            case CV_32F:
                flat.at<float>(r, c) = static_cast<float>(v);
                break;
            case CV_64F:
                flat.at<double>(r, c) = v;
                break;
            default: // half floats: all-ones exponent with a payload is NaN
                flat.at<std::uint16_t>(r, c) = static_cast<std::uint16_t>(
                    (start + c) % 2 == 0 ? 0x7E00 : 0x7C00 | static_cast<unsigned>(r % 2) << 15);
                break;
            }
        }
    }
}

} // namespace

cv::Mat makeScene(ByteSource& in, cv::Size size)
{
    cv::Mat scene(size, CV_8UC3, jitter(in, fixtures::kIce));
    const int w = std::max(size.width, 1);
    const int h = std::max(size.height, 1);
    // The stone: anywhere, also partly outside the picture, sometimes wider
    // than the picture.
    const cv::Point stoneCentre(in.below(w + 40) - 20, in.below(h + 40) - 20);
    const int stoneRadius = 10 + in.below(std::max(w, h));
    cv::circle(scene, stoneCentre, stoneRadius, jitter(in, fixtures::kStone), cv::FILLED);
    // Markers: the first on the stone's middle row, the others anywhere.
    const int markers = 1 + in.below(3);
    for (int i = 0; i < markers; ++i) {
        cv::Point at(in.below(w), in.below(h));
        if (i == 0)
            at = {stoneCentre.x + in.below(2 * stoneRadius + 1) - stoneRadius, stoneCentre.y};
        const int radius = 1 + in.below(12);
        cv::circle(scene, at, radius, jitter(in, fixtures::kSpot), cv::FILLED);
    }
    return scene;
}

cv::Mat makeFrame(ByteSource& in)
{
    cv::Size size;
    switch (in.below(8)) {
    case 0:
        size = {0, 0};
        break;
    case 1:
        size = {1 + in.below(3), 1 + in.below(3)};
        break;
    case 2:
    case 3:
        size = {1 + in.below(96), 1 + in.below(96)};
        break;
    case 4: {
        // A line of pixels, across or down.
        const int thin = 1 + in.below(4);
        const int longSide = 1 + in.below(1024);
        size = in.below(2) == 0 ? cv::Size(thin, longSide) : cv::Size(longSide, thin);
        break;
    }
    case 5:
        size = {1 + in.below(640), 1 + in.below(480)};
        break;
    default:
        size = {160 + in.below(240), 120 + in.below(180)};
        break;
    }

    // Half the frames are what a camera delivers; the others any type.
    int depth = CV_8U;
    int channels = 3;
    if (in.below(2) == 0) {
        depth = in.below(8);
        channels = 1 + in.below(4);
    }
    const int type = CV_MAKETYPE(depth, channels);

    if (size.area() == 0)
        return in.below(2) == 0 ? cv::Mat() : cv::Mat(0, 0, type);

    cv::Mat pixels;
    switch (in.below(5)) {
    case 0:
        pixels.create(size, type);
        in.fill(pixels.data, pixels.total() * pixels.elemSize());
        break;
    case 1:
        pixels.create(size, type);
        pixels.setTo(cv::Scalar(in.byte(), in.byte(), in.byte(), in.byte()));
        break;
    case 2:
        pixels.create(size, type);
        fillExtremes(in, pixels);
        break;
    default:
        pixels = convertScene(makeScene(in, size), depth, channels);
        break;
    }

    // Rows that do not follow each other in memory: the frame is a region of
    // a larger buffer, at an offset, so its step is larger than its rows.
    if (in.below(4) != 0)
        return pixels;
    const int left = in.below(8);
    const int top = in.below(4);
    cv::Mat parent(size.height + top + in.below(4), size.width + left + 1 + in.below(8), type,
                   cv::Scalar::all(77));
    cv::Mat region = parent(cv::Rect(left, top, size.width, size.height));
    pixels.copyTo(region);
    return region;
}

} // namespace hostile

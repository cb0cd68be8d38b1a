#include "FrameDisplay.h"

#include "MatToQImage.h"

#include <QImage>
#include <QtEndian>

#include <cstdint>
#include <cstring>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

QPixmap plainScaled(const cv::Mat& frame, int width, int height)
{
    const QPixmap pixmap = QPixmap::fromImage(MatToQImage(frame));
    if (pixmap.isNull())
        return pixmap;
    return pixmap.scaled(width, height, Qt::KeepAspectRatio, Qt::FastTransformation);
}

// A pixel's coordinates fit in its 24 colour bits: 12 for x, 12 for y.
constexpr int kCoordinateBits = 12;
constexpr int kMaxSide = 1 << kCoordinateBits;
constexpr int kCoordinateMask = kMaxSide - 1;

// Which frame pixels the scaling to a label samples, and the format of the
// image it makes.
struct Sampling
{
    cv::Size frameSize;
    QSize labelSize;
    bool usable = false;
    QSize target;
    QImage::Format format = QImage::Format_Invalid;
    std::vector<int> columns; // frame column shown in each target column
    std::vector<int> rows;    // frame row shown in each target row
};

// A blue-green-red frame whose pixel (x, y) holds x + y * 4096 as its colour
// (blue the low byte).
cv::Mat coordinateFrame(cv::Size size)
{
    cv::Mat frame(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y) {
        uchar* p = frame.ptr<uchar>(y);
        for (int x = 0; x < size.width; ++x) {
            const int code = x | (y << kCoordinateBits);
            p[3 * x] = static_cast<uchar>(code & 0xFF);
            p[3 * x + 1] = static_cast<uchar>((code >> 8) & 0xFF);
            p[3 * x + 2] = static_cast<uchar>(code >> 16);
        }
    }
    return frame;
}

int coordinateCode(QRgb colour)
{
    return (qRed(colour) << 16) | (qGreen(colour) << 8) | qBlue(colour);
}

// The sampled pixels of a blue-green-red frame, as the opaque image that the
// plain chain makes.
QPixmap sampledPixmap(const cv::Mat& frame, const Sampling& s)
{
    QImage image(s.target, QImage::Format_RGB32);
    const int width = s.target.width();
    const int lastColumn = frame.cols - 1;
    for (int oy = 0; oy < s.target.height(); ++oy) {
        const uchar* src = frame.ptr<uchar>(s.rows[static_cast<std::size_t>(oy)]);
        QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(oy));
        for (int ox = 0; ox < width; ++ox) {
            const int column = s.columns[static_cast<std::size_t>(ox)];
            const uchar* p = src + 3 * column;
            if (column < lastColumn) {
                // Blue, green and red read as one little-endian word (with
                // the next pixel's blue on top) are the opaque colour once
                // the top byte is set.
                uint32_t word;
                std::memcpy(&word, p, sizeof word);
                dst[ox] = qFromLittleEndian(word) | 0xFF000000u;
            } else {
                dst[ox] = qRgb(p[2], p[1], p[0]);
            }
        }
    }
    if (image.format() != s.format)
        image = image.convertToFormat(s.format);
    return QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
}

Sampling learnSampling(cv::Size frameSize, int width, int height)
{
    Sampling s;
    s.frameSize = frameSize;
    s.labelSize = QSize(width, height);
    if (frameSize.width > kMaxSide || frameSize.height > kMaxSide)
        return s;
    const cv::Mat coordinates = coordinateFrame(frameSize);
    const QPixmap plain = plainScaled(coordinates, width, height);
    if (plain.isNull())
        return s;
    const QImage shown = plain.toImage();
    const QImage rgb = shown.convertToFormat(QImage::Format_RGB32);
    s.target = shown.size();
    s.format = shown.format();
    for (int ox = 0; ox < rgb.width(); ++ox) {
        const int x = coordinateCode(rgb.pixel(ox, 0)) & kCoordinateMask;
        if (x >= frameSize.width)
            return s;
        s.columns.push_back(x);
    }
    for (int oy = 0; oy < rgb.height(); ++oy) {
        const int y = coordinateCode(rgb.pixel(0, oy)) >> kCoordinateBits;
        if (y >= frameSize.height)
            return s;
        s.rows.push_back(y);
    }
    // The shortcut must give exactly what the plain chain gave, pixel for
    // pixel and in the same format; every target pixel names the frame pixel
    // it shows, so agreeing here means agreeing on every frame of this size.
    s.usable = sampledPixmap(coordinates, s).toImage() == shown;
    return s;
}

// The sampling for the latest frame and label size.
std::shared_ptr<const Sampling> samplingFor(cv::Size frameSize, int width, int height)
{
    static std::mutex mutex;
    static std::shared_ptr<const Sampling> latest;
    const std::lock_guard<std::mutex> lock(mutex);
    if (!latest || latest->frameSize != frameSize || latest->labelSize != QSize(width, height))
        latest = std::make_shared<const Sampling>(learnSampling(frameSize, width, height));
    return latest;
}

} // namespace

QPixmap scaledFramePixmap(const cv::Mat& frame, int width, int height)
{
    if (frame.empty() || frame.type() != CV_8UC3 || width <= 0 || height <= 0)
        return plainScaled(frame, width, height);
    const std::shared_ptr<const Sampling> sampling = samplingFor(frame.size(), width, height);
    if (!sampling->usable)
        return plainScaled(frame, width, height);
    return sampledPixmap(frame, *sampling);
}

// Frames of any size, type, stride and content, decided by the fuzzer's bytes,
// converted for display: 8-bit grey and blue-green-red frames give an image of
// their size with their pixels, every other frame a null image.

#include "FuzzSupport.h"
#include "HostileFrames.h"
#include "MatToQImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::check;
    hostile::ByteSource in(data, size);
    do {
        const cv::Mat frame = hostile::makeFrame(in);
        const QImage image = MatToQImage(frame);
        if (!fuzzsupport::convertible(frame)) {
            check(image.isNull(), "no image from a frame that is not converted");
            continue;
        }
        check(!image.isNull() && image.width() == frame.cols && image.height() == frame.rows,
              "an image of the frame's size");
        // Every pixel of a small frame, the first and last rows of a large one.
        const int step = frame.rows > 64 ? frame.rows - 1 : 1;
        for (int y = 0; y < frame.rows; y += step) {
            for (int x = 0; x < frame.cols; ++x) {
                const QRgb shown = image.pixel(x, y);
                int b = 0;
                int g = 0;
                int r = 0;
                if (frame.channels() == 1) {
                    b = g = r = frame.at<uchar>(y, x);
                } else {
                    const cv::Vec3b v = frame.at<cv::Vec3b>(y, x);
                    b = v[0];
                    g = v[1];
                    r = v[2];
                }
                check(qRed(shown) == r && qGreen(shown) == g && qBlue(shown) == b &&
                          qAlpha(shown) == 255,
                      "the frame's pixels");
            }
        }
    } while (!in.exhausted());
    return 0;
}

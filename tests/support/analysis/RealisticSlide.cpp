/*
 * Draws slide frames with the clutter of a real camera and passes frames through a lossy H.264
 * file. realisticSlideFrames makes one sheet of ice, then clones it for each frame and adds stone,
 * marker, blur and noise in that order. One random generator runs through the ice, the speckles
 * and the noise, so the seed fixes the whole sequence, and a change in what one frame draws from
 * it alters the frames after it.
 */
#include "RealisticSlide.h"

#include "Fixtures.h"
#include "IceTexture.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <cmath>

namespace fixtures {

namespace {

// The ice of the realistic clips: a little darker and cloudier.
const IceLook kRealisticIce{9.0, 2.5, {228, 226, 218}, 200};

// Granite: the stone's dark grey-green with light and dark speckles.
void drawGranite(cv::Mat& frame, cv::Point centre, int radius, cv::RNG& rng)
{
    cv::Mat mask = cv::Mat::zeros(frame.size(), CV_8UC1);
    cv::circle(mask, centre, radius, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
    // Anti-aliased edges can spill a pixel past the radius, hence the wider box; the intersection
    // keeps the row and column indices inside the picture.
    const cv::Rect box =
        cv::Rect(centre.x - radius - 1, centre.y - radius - 1, 2 * radius + 3, 2 * radius + 3) &
        cv::Rect(0, 0, frame.cols, frame.rows);
    for (int y = box.y; y < box.y + box.height; ++y) {
        const uchar* m = mask.ptr<uchar>(y);
        cv::Vec3b* p = frame.ptr<cv::Vec3b>(y);
        for (int x = box.x; x < box.x + box.width; ++x) {
            if (m[x] == 0)
                continue;
            // One pixel in 40 on average gets 35 grey levels on top of the Gaussian grain. Pixels
            // outside the mask draw no random numbers.
            const double speckle = rng.gaussian(9.0) + (rng.uniform(0, 40) == 0 ? 35.0 : 0.0);
            const double a = m[x] / 255.0;
            const cv::Vec3d stone(70 + speckle, 62 + speckle, 54 + speckle);
            for (int c = 0; c < 3; ++c)
                p[x][c] = cv::saturate_cast<uchar>(a * stone[c] + (1 - a) * p[x][c]);
        }
    }
    // The handle: a lighter bar across the top of the stone.
    const cv::Size handle(radius * 2 / 3, std::max(3, radius / 6));
    // The axes are half lengths: radius 96 gives a bar about 128 wide and 32 high.
    cv::ellipse(frame, centre, handle, 0, 0, 360, cv::Scalar(150, 150, 160), cv::FILLED,
                cv::LINE_AA);
}

// Blur along the slide's direction (downwards) over `length` rows.
void motionBlur(cv::Mat& frame, int length)
{
    if (length < 2)
        return;
    cv::Mat kernel = cv::Mat::zeros(length, 1, CV_32F);
    kernel.setTo(1.0f / static_cast<float>(length));
    cv::filter2D(frame, frame, -1, kernel);
}

} // namespace

std::vector<cv::Mat> realisticSlideFrames(cv::Size size, int frames, unsigned seed)
{
    cv::RNG rng(seed);
    const cv::Mat ice = iceTexture(size, rng, kRealisticIce);
    const int radius = size.height / 5;
    const int markerDistance = radius / 2;
    const int markerRadius = std::max(3, size.height / 120);
    const int blur = std::max(2, size.height / 180);
    std::vector<cv::Mat> out;
    for (int i = 0; i < frames; ++i) {
        cv::Mat frame = ice.clone();
        // t runs from 0 to 1; a single frame stays at the top instead of dividing by zero. At
        // height 480 the radius is 96 and the centre row goes from 100 to 380.
        const double t = frames > 1 ? static_cast<double>(i) / (frames - 1) : 0.0;
        const cv::Point centre(size.width / 2 +
                                   static_cast<int>(size.width * 0.05 * std::sin(3 * t)),
                               radius + 4 + static_cast<int>((size.height - 2 * radius - 8) * t));
        drawGranite(frame, centre, radius, rng);
        const double angle = 0.1 * i;
        const cv::Point marker(centre.x + static_cast<int>(markerDistance * std::cos(angle)),
                               centre.y + static_cast<int>(markerDistance * std::sin(angle)));
        cv::circle(frame, marker, markerRadius, kSpot, cv::FILLED, cv::LINE_AA);
        motionBlur(frame, blur);
        out.push_back(withSensorNoise(frame, rng, 3));
    }
    return out;
}

bool writeH264(const std::string& path, const std::vector<cv::Mat>& frames, int repeats, double fps)
{
    if (frames.empty())
        return false;
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('a', 'v', 'c', '1'), fps,
                           frames.front().size());
    if (!writer.isOpened())
        return false;
    for (int r = 0; r < repeats; ++r)
        for (const cv::Mat& frame : frames)
            writer.write(frame);
    return true;
}

std::vector<cv::Mat> writeAndDecodeH264(const std::string& path, const std::vector<cv::Mat>& frames,
                                        int repeats, double fps)
{
    // The writer inside writeH264 is destroyed on return, which completes the file before it is
    // opened here.
    if (!writeH264(path, frames, repeats, fps))
        return {};
    std::vector<cv::Mat> decoded;
    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    cv::Mat frame;
    // Decoding stops at the length of one pass, so with repeats above 1 the later passes are
    // written but not returned.
    while (static_cast<int>(decoded.size()) < static_cast<int>(frames.size()) &&
           capture.read(frame))
        decoded.push_back(frame.clone());
    return decoded;
}

} // namespace fixtures

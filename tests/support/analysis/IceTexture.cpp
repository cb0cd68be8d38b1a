/*
 * Builds an ice picture from smooth noise, per-pixel grain and scratches. Every random value comes
 * from the caller's generator, so the order of the draws is part of the result: adding or moving
 * one changes the picture and whatever the caller draws next.
 */
#include "IceTexture.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace fixtures {

cv::Mat cloudy(cv::Size size, cv::RNG& rng, int cell, double amplitude)
{
    // At least 2 x 2 coarse values, however small the picture; 320 x 240 with a cell of 48 gives 6
    // x 5.
    cv::Mat coarse(std::max(2, size.height / cell), std::max(2, size.width / cell), CV_32F);
    rng.fill(coarse, cv::RNG::NORMAL, 0, amplitude);
    cv::Mat fine;
    cv::resize(coarse, fine, size, 0, 0, cv::INTER_CUBIC);
    return fine;
}

cv::Mat iceTexture(cv::Size size, cv::RNG& rng, const IceLook& look)
{
    cv::Mat shade = cloudy(size, rng, 48, look.cloud) + cloudy(size, rng, 8, 3.0);
    cv::Mat grain(size, CV_32F);
    rng.fill(grain, cv::RNG::NORMAL, 0, look.grain);
    shade += grain;
    cv::Mat ice(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y) {
        const float* s = shade.ptr<float>(y);
        cv::Vec3b* p = ice.ptr<cv::Vec3b>(y);
        // One shade value shifts all three channels, and saturation stops bright ice from wrapping
        // round to dark.
        for (int x = 0; x < size.width; ++x)
            p[x] = cv::Vec3b(cv::saturate_cast<uchar>(look.base[0] + s[x]),
                             cv::saturate_cast<uchar>(look.base[1] + s[x]),
                             cv::saturate_cast<uchar>(look.base[2] + s[x]));
    }
    // A width of 320 gives 26 scratches, each 16 to 79 pixels long.
    for (int i = 0; i < size.width / 12; ++i) {
        const cv::Point a(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const double angle = rng.uniform(0.0, CV_PI);
        const int length = rng.uniform(size.width / 20, size.width / 4);
        const cv::Point b(a.x + static_cast<int>(length * std::cos(angle)),
                          a.y + static_cast<int>(length * std::sin(angle)));
        const int tone = rng.uniform(look.darkestScratch, 250);
        cv::line(ice, a, b, cv::Scalar(tone, tone, tone - 6), 1, cv::LINE_AA);
    }
    return ice;
}

} // namespace fixtures

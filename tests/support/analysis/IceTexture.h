#pragma once

#include <opencv2/core.hpp>

namespace fixtures {

// How a generated sheet of ice looks. The generators that draw ice each keep
// their own look, so that the clips they have always made stay the same.
struct IceLook
{
    double cloud = 8.0;            // spread of the coarse shading
    double grain = 2.0;            // spread of the per-pixel grain
    cv::Vec3i base{230, 228, 221}; // the ice's colour (BGR) before shading
    int darkestScratch = 205;      // scratches take a tone in [this, 250)
};

// Smooth random variation: noise at a coarse scale of `cell` pixels, blown up.
cv::Mat cloudy(cv::Size size, cv::RNG& rng, int cell, double amplitude);

// Off-white ice with cloudy shading, grain and long pale scratches.
cv::Mat iceTexture(cv::Size size, cv::RNG& rng, const IceLook& look);

} // namespace fixtures

/*
 * Rounds a container's angle to a whole quarter turn, whose nonzero values select the cv::rotate
 * call.
 */
#include "QuarterTurn.h"

#include <cmath>

int quarterTurn(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    const long whole = std::lround(degrees);
    if (std::fabs(degrees - static_cast<double>(whole)) > 0.5 || whole % 90 != 0)
        return 0;
    // The remainder keeps the sign: -90 becomes 270.
    return static_cast<int>(((whole % 360) + 360) % 360);
}

void turnUpright(const cv::Mat& stored, int rotation, cv::Mat& upright)
{
    switch (rotation) {
    case 90:
        cv::rotate(stored, upright, cv::ROTATE_90_COUNTERCLOCKWISE);
        break;
    case 180:
        cv::rotate(stored, upright, cv::ROTATE_180);
        break;
    // 270 counter-clockwise is 90 clockwise; 0 would also land here, so callers must not pass it.
    default:
        cv::rotate(stored, upright, cv::ROTATE_90_CLOCKWISE);
        break;
    }
}

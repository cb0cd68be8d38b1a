#include "UprightVideo.h"

#include <opencv2/core.hpp>

#include <cmath>

int quarterTurn(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    const long whole = std::lround(degrees);
    if (std::fabs(degrees - static_cast<double>(whole)) > 0.5 || whole % 90 != 0)
        return 0;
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
    default:
        cv::rotate(stored, upright, cv::ROTATE_90_CLOCKWISE);
        break;
    }
}

bool UprightVideo::open(const std::string& path, int apiPreference)
{
    release();
    if (!capture_.open(path, apiPreference))
        return false;
    if (capture_.getBackendName() == "FFMPEG") {
        capture_.set(cv::CAP_PROP_ORIENTATION_AUTO, 0);
        rotation_ = quarterTurn(capture_.get(cv::CAP_PROP_ORIENTATION_META));
    }
    return true;
}

void UprightVideo::release()
{
    capture_.release();
    stored_.release();
    rotation_ = 0;
}

bool UprightVideo::read(cv::Mat& frame)
{
    // cv::VideoCapture::read is its grab and retrieve, one after the other.
    if (!grab()) {
        frame.release();
        return false;
    }
    return retrieve(frame);
}

bool UprightVideo::grab()
{
    return capture_.grab();
}

bool UprightVideo::retrieve(cv::Mat& frame)
{
    // Frames that need no turn go straight into the caller's matrix.
    if (rotation_ == 0) {
        if (!capture_.retrieve(frame))
            frame.release();
        return !frame.empty();
    }
    if (!capture_.retrieve(stored_) || stored_.empty()) {
        frame.release();
        return false;
    }
    turnUpright(stored_, rotation_, frame);
    return true;
}

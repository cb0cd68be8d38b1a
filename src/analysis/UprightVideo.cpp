/*
 * Wraps a cv::VideoCapture so that its frames come out upright: open settles the angle in
 * rotation_ once per file, and retrieve then either fills the caller's matrix directly or passes
 * the frame through stored_ and turnUpright.
 */
#include "UprightVideo.h"

#include <opencv2/core.hpp>

bool UprightVideo::open(const std::string& path, int apiPreference)
{
    // Resets rotation_ to 0 too, so a failed open or a back-end other than FFMPEG does not keep
    // the previous file's angle.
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

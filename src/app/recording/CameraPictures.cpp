/*
 * Switches a camera capture to handing over its undecoded JPEG bytes and decodes them here,
 * keeping both bytes and frame. start() turns the capture's conversion off and stop() turns it on
 * again; in between, read() fetches a picture and take() decides between it, the last good one, or
 * giving up. The capture is borrowed, so it must outlive the reading or stop() must come first.
 */
#include "CameraPictures.h"

#include <opencv2/imgcodecs.hpp>

bool CameraPictures::start(cv::VideoCapture& capture)
{
    // A capture taken earlier gets its conversion back before the new one is looked at.
    stop();
    if (!capture.isOpened() || capture.getBackendName() != "V4L2")
        return false;
    const int fourcc = static_cast<int>(capture.get(cv::CAP_PROP_FOURCC));
    if (fourcc != cv::VideoWriter::fourcc('M', 'J', 'P', 'G'))
        return false;
    if (!capture.set(cv::CAP_PROP_CONVERT_RGB, 0)) {
        capture.set(cv::CAP_PROP_CONVERT_RGB, 1);
        return false;
    }
    capture_ = &capture;
    return true;
}

void CameraPictures::stop()
{
    if (capture_ != nullptr)
        capture_->set(cv::CAP_PROP_CONVERT_RGB, 1);
    capture_ = nullptr;
    picture_.release();
    goodPicture_.release();
}

bool CameraPictures::decode(const cv::Mat& picture, cv::Mat& frame)
{
    if (picture.empty() || picture.depth() != CV_8U || picture.channels() != 1) {
        frame.release();
        return false;
    }
    // The capture's own call (cv::imdecode in colour), on the picture's bytes
    // as one row. Into a frame of its own: a picture that cannot be decoded
    // would leave a frame given to it as it was.
    const cv::Mat bytes =
        picture.isContinuous() ? picture.reshape(1, 1) : picture.clone().reshape(1, 1);
    frame = cv::imdecode(bytes, cv::IMREAD_COLOR);
    return !frame.empty();
}

CameraPictures::Taken CameraPictures::take(const cv::Mat& picture, cv::Mat& frame)
{
    if (decode(picture, frame)) {
        // Deep copies, so they keep their bytes whatever happens to the caller's picture.
        picture.copyTo(picture_);
        picture.copyTo(goodPicture_);
        return Taken::Decoded;
    }
    if (goodPicture_.empty() || !decode(goodPicture_, frame)) {
        picture_.release();
        frame.release();
        return Taken::NoPictures;
    }
    goodPicture_.copyTo(picture_);
    return Taken::StoodIn;
}

bool CameraPictures::read(cv::Mat& frame)
{
    cv::Mat picture;
    // A failed read leaves capture_ and goodPicture_ alone, so a later call can carry on.
    if (capture_ == nullptr || !capture_->read(picture)) {
        picture_.release();
        frame.release();
        return false;
    }
    if (take(picture, frame) != Taken::NoPictures)
        return true;
    stop();
    return false;
}

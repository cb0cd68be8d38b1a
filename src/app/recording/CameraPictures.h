#pragma once

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

// A camera that sends JPEG pictures (MJPG), read as the pictures it sends, so
// that a slide's recording writes them as they came instead of encoding each
// frame again. OpenCV's V4L2 capture turns such a picture into the frame with
// cv::imdecode; read() makes the frame with the same call, so the frames are
// those that the capture gives itself (a picture that cannot be decoded
// gives no frame).
class CameraPictures
{
public:
    // Starts reading capture's pictures when it is a V4L2 camera sending
    // MJPG; false, with nothing changed, otherwise.
    bool start(cv::VideoCapture& capture);
    // The capture converts its frames itself again.
    void stop();
    bool active() const { return capture_ != nullptr; }

    // Reads the camera's next picture and decodes it into frame. False, with
    // frame empty, when there is none or it cannot be decoded.
    bool read(cv::Mat& frame);
    // The picture of the frame read last: the bytes that the camera sent, one
    // row of CV_8U.
    const cv::Mat& picture() const { return picture_; }

    // A picture as the camera's capture would turn it into a frame.
    static bool decode(const cv::Mat& picture, cv::Mat& frame);

private:
    cv::VideoCapture* capture_ = nullptr;
    cv::Mat picture_;
};

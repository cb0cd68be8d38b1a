#pragma once

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

// A camera that sends JPEG pictures (MJPG), read as the pictures it sends, so
// that a slide's recording writes them as they came instead of encoding each
// frame again. OpenCV's V4L2 capture turns such a picture into the frame with
// cv::imdecode; read() makes the frame with the same call, so the frames are
// those that the capture gives itself. A picture that cannot be decoded
// (a camera sends a damaged one now and then) gives the last good picture's
// frame again, as the capture does; when the first picture already cannot be
// decoded, the camera's pictures are not what is expected and the capture
// is handed back to converting its frames itself.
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
    // frame empty, when the capture gives none, or when the first picture
    // cannot be decoded: then active() is false and the capture converts its
    // frames itself again.
    bool read(cv::Mat& frame);
    // The picture of the frame read last: the bytes that the camera sent, one
    // row of CV_8U.
    const cv::Mat& picture() const { return picture_; }

    // A picture as the camera's capture would turn it into a frame.
    static bool decode(const cv::Mat& picture, cv::Mat& frame);

    // What became of a picture that the camera sent (read() takes each).
    enum class Taken {
        Decoded,
        // It could not be decoded; the last good picture stands in.
        StoodIn,
        // The first picture could not be decoded: no frame.
        NoPictures,
    };
    // Takes picture as the camera's next one: frame and picture() become
    // its own, or the last good picture's.
    Taken take(const cv::Mat& picture, cv::Mat& frame);

private:
    cv::VideoCapture* capture_ = nullptr;
    cv::Mat picture_;
    // The last picture that decoded, stood in for one that does not.
    cv::Mat goodPicture_;
};

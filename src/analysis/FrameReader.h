#pragma once

#include <opencv2/core.hpp>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Reads a video's frames on a thread of its own, so that decoding overlaps
// the analysis: while the caller works on one frame, the next one is decoded.
// Its conversion into a picture waits until the caller is done with the
// frame before, and goes into the same buffer. One frame buffer serves the
// whole video, which keeps the memory that frames pass through small and
// warm in the caches however long the video is.
class FrameReader
{
public:
    // grab decodes the next frame and returns false at the end; retrieve
    // converts the frame grabbed last into its argument and returns false
    // when there is none (cv::VideoCapture::grab and retrieve). Either may
    // throw cv::Exception, which ends the reading like the end of the video
    // and is handed on by next().
    using Grab = std::function<bool()>;
    using Retrieve = std::function<bool(cv::Mat&)>;
    // The time of the frame retrieved last (cv::CAP_PROP_POS_MSEC, which the
    // next grab changes): asked on the reading thread right after each
    // retrieve, so that it travels with its frame.
    using Stamp = std::function<double()>;

    FrameReader(Grab grab, Retrieve retrieve, Stamp stamp = {});
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    // Gives back the frame handed out before (its pixels then receive a later
    // frame: a caller that needs them longer keeps a copy), waits for the
    // next frame and hands it out in frame. At the end, frame is empty and
    // the result is false; failure then holds the message of the exception
    // that ended the reading, or is empty.
    bool next(cv::Mat& frame, std::string& failure);
    // The same, with the frame's time in stamp (NaN without a Stamp).
    bool next(cv::Mat& frame, double& stamp, std::string& failure);

private:
    void run();

    Grab grab_;
    Retrieve retrieve_;
    Stamp stamp_;
    std::mutex mutex_;
    std::condition_variable changed_;
    cv::Mat buffer_;
    double bufferStamp_ = 0.0;
    bool ready_ = false;     // buffer_ holds a frame not yet handed out
    bool handedOut_ = false; // the caller is working on buffer_
    bool ended_ = false;
    bool stopping_ = false;
    std::string failure_;
    std::thread thread_;
};

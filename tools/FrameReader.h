#pragma once

#include <opencv2/core.hpp>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Reads a video's frames on a thread of its own, a few frames ahead of the
// analysis, so that decoding and analysing overlap. The frames come out in
// order; at most `depth` of them wait at once, and their buffers are used
// again, so memory stays bounded however long the video is.
class FrameReader
{
public:
    // read fills its argument with the next frame and returns false at the
    // end; it may throw cv::Exception, which ends the reading like the end
    // of the video and is handed on by next().
    using ReadFrame = std::function<bool(cv::Mat&)>;

    FrameReader(ReadFrame read, std::size_t depth = 4);
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    // Waits for the next frame and swaps it into frame (frame's old buffer is
    // used again for a later frame). At the end, frame is empty and the
    // result is false; failure then holds the message of the exception that
    // ended the reading, or is empty.
    bool next(cv::Mat& frame, std::string& failure);

private:
    void run();

    ReadFrame read_;
    std::size_t depth_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<cv::Mat> ready_;
    std::vector<cv::Mat> spare_;
    bool ended_ = false;
    bool stopping_ = false;
    std::string failure_;
    std::thread thread_;
};

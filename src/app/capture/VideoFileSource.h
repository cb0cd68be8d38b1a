#pragma once

#include <QString>

#include "UprightVideo.h"

#include <opencv2/core.hpp>

// Why a video file gave no slide, or why its slide ended early.
enum class VideoProblem {
    None,
    Missing,    // no such file
    Directory,  // a folder, not a file
    Unreadable, // the file cannot be read
    Empty,      // a file of no bytes
    NotVideo,   // no decoder recognises it
    NoFrames,   // it opened, but not one frame could be decoded
    Broken,     // the decoder failed part way: the frames before were read
};

// A recorded video read frame by frame from its first frame to its end,
// upright as players show it (UprightVideo), as sorvane-analyze reads it. The
// window reads video files through this class only.
class VideoFileSource
{
public:
    // Opens path; false, with problem() saying why, when it cannot be a video.
    bool open(const QString& path);
    // Reads the next frame into frame. At the end of the file, or when the
    // decoder fails (problem() is then Broken), frame is left empty and the
    // result is false.
    bool read(cv::Mat& frame);
    VideoProblem problem() const { return problem_; }

private:
    UprightVideo capture_;
    VideoProblem problem_ = VideoProblem::None;
};

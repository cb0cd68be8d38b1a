#pragma once

#include <QString>

#include "UprightVideo.h"
#include "VideoEnding.h"
#include "VideoFileCheck.h"

#include <opencv2/core.hpp>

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
    // How far the frames read reach, and whether that is the end the file
    // declares (VideoEnding); judged when asked, after the last read.
    const DecodedReach& reach() const { return reach_; }
    VideoEnding ending() const;

private:
    UprightVideo capture_;
    VideoProblem problem_ = VideoProblem::None;
    QByteArray name_;
    DecodedReach reach_;
};

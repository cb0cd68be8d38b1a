#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <vector>

// Clips written as phones write them: H.264 from libx264 with B-frames
// (x264's default of three), each frame with its own presentation time, so
// that the rate may vary and frames may be missing, in MP4 or Matroska.
namespace fixtures {

struct PhoneClipOptions
{
    // Consecutive B-frames (0: none, as a camera streaming live).
    int bFrames = 3;
    // The constant rate factor: 18 is near what phones keep.
    int crf = 18;
    // The time base the times are written in, as phones' MP4 files use
    // 1/90000 and Matroska 1/1000 (1 ms). Each time is rounded to it.
    int timeBaseDenominator = 90000;
    // The rate the stream states (as a phone states 30 or 60 whatever it
    // delivered); 0: from the first two frames.
    double statedFps = 0.0;
};

// Writes frames (8-bit BGR, all of one size with even sides) at times
// (seconds from the first frame, strictly increasing) to path; the container
// follows the name's extension (.mp4, .mkv, .mov). The times written, after
// rounding to the time base, go to written when given. False when the
// encoder or the file cannot be made.
bool writePhoneClip(const std::string& path, const std::vector<cv::Mat>& frames,
                    const std::vector<double>& times,
                    const PhoneClipOptions& options = PhoneClipOptions(),
                    std::vector<double>* written = nullptr);

// The times of a phone that records at `fps` with jitter of up to `jitter`
// seconds (uniform) and drops each frame with probability `dropShare`: one
// time per frame kept, from 0, `frames` in all.
std::vector<double> phoneFrameTimes(int frames, double fps, double jitter, double dropShare,
                                    unsigned seed = 1);

} // namespace fixtures

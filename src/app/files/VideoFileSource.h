#pragma once

#include "VideoEnding.h"
#include "VideoFileCheck.h"

#include <QByteArray>
#include <QString>

#include <opencv2/core.hpp>

#include <memory>
#include <string>

class FfmpegVideoFile;
class FrameReader;
class FrameTimeRepair;
class FramePrep;
struct RowMargins;

// What became of a recorded video read as a slide, judged once its reading
// ended, in the same way for the window and sorvane-analyze (each words it
// its own way).
struct VideoReport
{
    // None; why the video gave no slide (Missing, Directory, Unreadable,
    // Empty, NotVideo, NoFrames); or Broken: the decoder failed part way,
    // the frames before it being read (failure says how, failedAtFrame
    // where; no frame read at all when failedAtFrame is 0).
    VideoProblem problem = VideoProblem::None;
    // For Unreadable: the errno of the failed look or open.
    int errorNumber = 0;
    std::string failure;
    int failedAtFrame = 0;
    // Whether the frames read reach the end the container declares: a
    // Truncated or Damaged video's slide keeps the frames before. A file too
    // short even to open is NotVideo with a Truncated ending of no frames.
    VideoEnding ending;
};

// A recorded video read frame by frame from its first frame to its end,
// upright as players show it, decoded straight into the frame buffer
// (FfmpegVideoFile), the next frame decoded on a thread of its own while one
// is analysed (FrameReader). The one way from a
// video file to a slide's frames: the window's analysis run and
// sorvane-analyze both read their videos through it.
class VideoFileSource
{
public:
    VideoFileSource();
    ~VideoFileSource();
    VideoFileSource(const VideoFileSource&) = delete;
    VideoFileSource& operator=(const VideoFileSource&) = delete;

    // Opens path (a name as the system's bytes); false, with report() saying
    // why, when it cannot be a video.
    bool open(const QByteArray& path);
    // Reads the next frame into frame (its pixels are the reader's until the
    // next read: a caller that keeps them longer copies them). At the end of
    // the file, or when the decoder fails, frame is left empty and the
    // result is false.
    bool read(cv::Mat& frame);
    // The frames are prepared for the analysis as they are decoded, from a
    // frame decoded soon after the call on (FfmpegVideoFile::prepareFrames):
    // their rows screened with these margins (SlideTracker::rowMargins), and
    // their pixels copied for the annotated picture when copies is set.
    void prepareFrames(const RowMargins& margins, bool copies);
    // What was prepared of the frame read last, valid as long as its pixels
    // are (for SlideTracker::feed); null when the last read gave no frame.
    const FramePrep* prep() const;
    // The presentation time of the frame read last (seconds, from the
    // container's timestamps; NaN when it has none), and the container's
    // nominal frame rate.
    double time() const { return time_; }
    double nominalFps() const { return nominalFps_; }
    // The container's frame count (for some containers only duration x
    // rate); 0 when unknown. A progress total, never a measure of what is
    // missing.
    int declaredFrames() const { return declaredFrames_; }
    // Frames read so far.
    int frames() const { return frames_; }
    // What became of the video, judged from what was read so far; the
    // reading ends here (no frame is read after it).
    VideoReport report();

private:
    std::unique_ptr<FfmpegVideoFile> capture_;
    // The frames' times, on the decoding thread; the reader goes first.
    std::unique_ptr<FrameTimeRepair> repair_;
    double grabbedTime_ = 0.0;
    std::unique_ptr<FrameReader> reader_;
    QByteArray name_;
    VideoFileCheck check_;
    bool opened_ = false;
    bool cutShortUnopened_ = false;
    ContainerLength length_;
    DecodedReach reach_;
    double time_ = 0.0;
    double nominalFps_ = 0.0;
    int declaredFrames_ = 0;
    int frames_ = 0;
    bool hasFrame_ = false;
    std::string failure_;
};

#pragma once

#include "FramePrep.h"

#include <opencv2/core.hpp>

#include <atomic>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

// A video file decoded with FFmpeg's libraries, its frames converted straight
// into the picture buffer that the analysis reads. It decodes, converts and
// times each frame as OpenCV's capture does with the same libraries (its
// FFmpeg back-end: the same packets sent to the same decoder, the same
// bicubic conversion to 8-bit blue-green-red, the same times), so its frames
// are the capture's to the byte; it leaves out the copy of every frame that
// the capture's retrieve makes, and decodes on as many threads as the
// process has cores rather than the machine. Frames come upright, turned by
// the rotation that the container states, as UprightVideo turns them.
class FfmpegVideoFile
{
public:
    FfmpegVideoFile() = default;
    ~FfmpegVideoFile();
    FfmpegVideoFile(const FfmpegVideoFile&) = delete;
    FfmpegVideoFile& operator=(const FfmpegVideoFile&) = delete;

    // Opens path: its first video stream, with a decoder for it. False when
    // nothing could be opened.
    bool open(const std::string& path);
    bool isOpened() const { return codec_ != nullptr; }
    void release();

    // Decodes the next frame; false at the end of the video, or when the
    // decoder gives up on it.
    bool grab();
    // The frame grabbed last, converted and turned upright, in frame. A frame
    // that needs no turn is a view of this reader's own buffer, which the
    // next retrieve writes over; a turned one is written into frame's own.
    // False, frame empty, when there is no frame.
    bool retrieve(cv::Mat& frame);

    // From the next retrieve on, each upright frame is prepared for the
    // analysis as its rows are converted (FramePrep): its rows screened with
    // these margins (none: not screened), and, when copies is set, its
    // pixels copied. May be called from any thread.
    void prepareFrames(RowMargins margins, bool copies);
    // What was prepared of the frame retrieved last, as long as its pixels
    // are the reader's (until the next retrieve); it describes no frame when
    // nothing was. Its copy is a buffer of a few that serve by turns: one
    // that something else still holds is not written.
    const FramePrep& prep() const { return prep_; }

    // The time of the frame grabbed last, in milliseconds from the stream's
    // start, as cv::CAP_PROP_POS_MSEC gives it (0 when the frame has none: a
    // frame that the decoder held back, as many as it has threads, more
    // with B-frames).
    double positionMsec() const;
    // The container's frame count (or its duration times its rate), as
    // cv::CAP_PROP_FRAME_COUNT gives it.
    double frameCount() const;
    // The stream's nominal rate, as cv::CAP_PROP_FPS gives it.
    double fps() const;
    // How far the stored frames are turned counter-clockwise to stand
    // upright: 0, 90, 180 or 270 degrees.
    int rotation() const { return rotation_; }

private:
    double seconds(long long stamp) const;

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    int streamIndex_ = -1;
    AVPacket* packet_ = nullptr;
    AVFrame* picture_ = nullptr;
    // The picture converted last (a reference to the decoder's buffers).
    AVFrame* converted_ = nullptr;
    SwsContext* scale_ = nullptr;
    long long pictureStamp_ = 0;
    bool hasPicture_ = false;
    int width_ = 0;
    int height_ = 0;
    int rotation_ = 0;
    // The conversion's size (the decoder's coded size).
    int scaleWidth_ = 0;
    int scaleHeight_ = 0;
    // The converted picture: its rows as wide as the coded width, aligned as
    // FFmpeg aligns a frame's, and as many as are converted (the visible
    // ones where the conversion allows); frames are views of its top-left
    // corner.
    cv::Mat canvas_;
    int convertedRows_ = 0;
    int canvasStride_ = 0;
    cv::Mat freeCopy();

    // What to prepare (copies << 16 | red << 8 | blue; 0 for nothing), and
    // what was prepared of the frame retrieved last.
    std::atomic<int> preparing_{0};
    FramePrep prep_;
    // The copies' buffers.
    std::vector<cv::Mat> copies_;
};

#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The presentation times that a video file's container gives the frames of
// its first video stream (the stream OpenCV decodes), read from its packets
// with FFmpeg's demuxer: seconds from the stream's start, as OpenCV's
// CAP_PROP_POS_MSEC counts them, in presentation order. Packets that the
// container marks to be dropped (before an edit list's start) are left out.
// Empty when the file cannot be read.
std::vector<double> videoPacketTimes(const std::string& path);

// Each decoded frame's time, from the time its reader reports for it (as
// OpenCV's capture reports it: FfmpegVideoFile) and the container's packet
// times. The report is right for most frames, but for the frames a decoder
// hands out after the file's end (as many as it holds back: about a frame per
// decoding thread, more with B-frames) it is 0 or a guess between two
// packets. A reported time that a packet not yet taken has is that packet's
// (the packets before it gave no frame); any other frame takes the earliest
// packet time not yet taken. Without packets, the reported times are kept
// while they increase.
class FrameTimeRepair
{
public:
    // readPackets gives the packet times (videoPacketTimes); it is called
    // once, at the first frame.
    explicit FrameTimeRepair(std::function<std::vector<double>()> readPackets)
        : read_(std::move(readPackets))
    {}

    // The next frame's time, from the time reported for it (seconds);
    // NaN when it is not known.
    double next(double reported);
    // Whether a frame so far needed the packets' times.
    bool repaired() const { return repaired_; }

private:
    std::function<std::vector<double>()> read_;
    std::vector<double> packets_;
    bool packetsRead_ = false;
    std::size_t taken_ = 0;
    double last_ = 0.0;
    int frames_ = 0;
    bool repaired_ = false;
};

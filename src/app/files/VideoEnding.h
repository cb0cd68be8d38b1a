#pragma once

#include "ContainerLength.h"

#include <string>

// Whether a video's decoded frames reach the end that its container declares
// for its video stream. A video whose decoding stopped more than two frames
// before that end is truncated when the file ends before its container does
// (ContainerLength), and damaged otherwise: the decoder gave up inside the
// file.

// The duration that the container declares for the file's video stream, in
// seconds: the stream's own duration, or the track's duration tag that
// Matroska and WebM writers leave, or the container's duration when the
// stream states none. 0 when none is known or the file cannot be opened.
double declaredVideoSeconds(const std::string& path);

// How far the frames read reach, from their positions as the decoder reports
// them (seconds from the stream's start, as OpenCV's CAP_PROP_POS_MSEC gives
// them). The last frames a decoder hands out after the file's end, to empty
// its queue, report no position of their own (0, or the one before): they
// count a frame interval each.
class DecodedReach
{
public:
    // After each frame read, with its reported position in seconds.
    void frameRead(double position);

    int frames() const { return frames_; }
    // The time at which the last frame read ends: the latest position that
    // advanced, the frames after it at the interval that preceded it (or
    // nominalInterval when there was none), and its own interval.
    double endSeconds(double nominalInterval) const;
    // The interval between the last two frames whose position advanced; 0
    // when fewer than two did.
    double lastInterval() const { return lastInterval_; }

private:
    int frames_ = 0;
    bool any_ = false;
    double latest_ = 0.0;
    double lastInterval_ = 0.0;
    int framesAfterLatest_ = 0;
};

enum class VideoEnd {
    Whole,     // the frames reach the declared end (or none is declared)
    Truncated, // the file ends before its container does, and frames are missing
    Damaged,   // decoding stopped inside the file, before the declared end
};

struct VideoEnding
{
    VideoEnd end = VideoEnd::Whole;
    // The declared duration and where decoding stopped (seconds), the frames
    // decoded, and the file's length against its container's.
    double declaredSeconds = 0.0;
    double reachedSeconds = 0.0;
    int frames = 0;
    ContainerLength length;
};

// Judges the video at path (the system's bytes) from what its decoding
// reached; nominalRate is the stream's frame rate as the capture reports it
// (0 when unknown). The tolerance is two frame intervals: the last interval
// seen, or the nominal one, whichever is longer, so that a variable rate that
// slows at its end and the rounding of timestamps stay whole.
VideoEnding judgeVideoEnding(const std::string& path, const DecodedReach& reach,
                             double nominalRate);

#pragma once

#include <vector>

// The times of one slide's frames. Each frame fed brings its source's own
// time (a video's presentation timestamp, a camera's capture time from its
// driver) and a second measure of it (the nominal frame rate's, or when the
// camera's frame was read). The source's times are used whenever they can
// be; a frame rate then follows from them, not from the frame count.
namespace analysis {

class SlideClock
{
public:
    // Adds the next frame's times (seconds, any origin). A time that is not
    // known is NaN.
    void addFrame(double sourceTime, double fallbackTime);
    int frames() const { return static_cast<int>(source_.size()); }

    // Every frame's time in seconds from the first frame: the source's times
    // (evenedTimes) when they can be used, else the fallback's, else empty.
    std::vector<double> frameTimes() const;
    // Whether frameTimes() are the fallback's: the source's could not be
    // used.
    bool usesFallback() const;

private:
    std::vector<double> source_;
    std::vector<double> fallback_;
};

// Times from the first of `times`, strictly increasing, or empty when they
// cannot be used: a time not finite, a time before the one preceding it, or
// all times equal. A run of equal times (a container that rounds its
// timestamps to a coarser step than its frames) is spread evenly up to the
// next later time; a run at the end continues at the step before it.
std::vector<double> evenedTimes(const std::vector<double>& times);

// Frames over their duration: (frames - 1) / (last time - first time), which
// for a steady rate is that rate. Not a number without two frames.
double framesPerSecond(const std::vector<double>& frameTimes);

} // namespace analysis

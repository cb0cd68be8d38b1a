#pragma once

#include "SlideVideo.h"

#include <opencv2/core.hpp>

#include <vector>

// A generated slide whose motion is known exactly: the stone's centre moves on
// a straight line (any direction), slowing down steadily as ice friction
// slows a stone (until it stops), the marker turns about the centre at a rate
// that may change steadily (either way), and every frame has its own time,
// which may be uneven. The frames are flat (the colours of Fixtures.h) or
// realistic (textured ice, speckled granite, anti-aliased edges), with motion
// blur along the travel or the blur of a shutter open for part of the frame,
// and sensor noise. The camera may look at the ice at an angle along the path:
// the picture's rows squashed by a factor (a tilt), or a perspective view in
// which the stone grows as it comes nearer.
namespace fixtures {

struct MotionSlideOptions
{
    cv::Size frameSize{640, 480};
    double fps = 30.0;
    // Frames drawn; 0: as many as keep the whole stone inside the picture
    // from its start to the bottom margin (or one per frame time given).
    int frames = 0;
    // Frame i is shown at i / fps plus a uniform deviation of at most this
    // many seconds (frame 0 always at 0).
    double timeJitter = 0.0;
    // The frames' times (seconds), when given: one per frame, instead of the
    // above (a camera that drops frames, a variable frame rate).
    std::vector<double> frameTimes;

    // The centre at time 0 (pixels; a negative row: the stone's top touches
    // the top margin), the speed at time 0 (pixels per second) and the
    // direction of travel (degrees from straight down, positive towards the
    // right), all as the picture shows them.
    cv::Point2d start{320.0, -1.0};
    double speed = 300.0;
    double direction = 0.0;
    double margin = 4.0;
    // The steady slowing along the travel (pixels per second squared as the
    // picture shows it; frictionDeceleration gives it for a friction
    // coefficient). The stone stops when its speed reaches 0, and so does its
    // turn.
    double deceleration = 0.0;

    // The stone: its radius across the picture (pixels) and its height over
    // its width (1: round; less: squashed top to bottom).
    double stoneRadius = 90.0;
    double squash = 1.0;
    // The marker: its radius and its distance from the centre (pixels), its
    // angle at time 0 (degrees, 0 = right of the centre, clockwise on the
    // picture) and the turn rate (degrees per second, positive clockwise).
    double markerRadius = 4.0;
    double markerDistance = 45.0;
    double startAngle = 0.0;
    double turnRate = 90.0;
    // The turn rate's steady change (degrees per second squared, positive
    // clockwise): a stone that turns slower as it slows has the opposite sign
    // of turnRate.
    double turnAcceleration = 0.0;

    // Frames (indices from 0) drawn without the marker: the analysis finds
    // none and goes on with the last place found.
    std::vector<int> hiddenMarkerFrames;

    // Realistic texture and anti-aliased edges instead of flat colours.
    bool realistic = false;
    // Motion blur along the travel (pixels; below 2: none) and sensor noise
    // (standard deviation, grey levels).
    double blur = 0.0;
    double noise = 0.0;
    // The share of a frame's interval (1 / fps) that the shutter is open: the
    // frame is the mean of the pictures over that span, centred on the
    // frame's time, so that the stone and its turning marker smear as a
    // camera's exposure smears them. 0: an instant.
    double shutter = 0.0;
    // A perspective view along the path: the picture's scale grows by this
    // share from the picture's top row to its bottom row (the bottom is
    // nearer the camera), about the picture's middle. 0: none. The frames are
    // the straight-down frames warped so; the truth's centre and marker are
    // warped alike, its speed and angles are those on the ice.
    double perspective = 0.0;
    unsigned seed = 1;
};

// The deceleration (pixels per second squared, as the picture shows it along
// the slide's direction) of ice whose friction coefficient is mu, for a
// stone of `metres` diameter drawn as o's stone.
double frictionDeceleration(double mu, const MotionSlideOptions& o, double metres = 0.291);

// What frame `frame` shows.
struct MotionFrameTruth
{
    int frame = 0;
    double time = 0.0;  // seconds
    cv::Point2d centre; // pixels
    double angle = 0.0; // degrees, clockwise on the picture, not wrapped
    cv::Point2d marker; // pixels
    // The speed along the travel as the picture shows it (pixels per second)
    // and the turn rate (degrees per second, positive clockwise) at the
    // frame's time.
    double speed = 0.0;
    double turnRate = 0.0;
    bool markerShown = true;
};

struct MotionSlideTruth
{
    double speed = 0.0;     // pixels per second, at time 0
    double direction = 0.0; // degrees from straight down, positive right
    double turnRate = 0.0;  // degrees per second, positive clockwise, at time 0
    double deceleration = 0.0;     // pixels per second squared
    double turnAcceleration = 0.0; // degrees per second squared
    // The drawn stone's width in pixels: the diameter of the disc of the same
    // area as the pixels drawn (of the horizontal axis for a squashed stone).
    double diameter = 0.0;
    // The stone's height over its width: a squashed stone is a camera that
    // sees the ice's rows shortened by this much.
    double squash = 1.0;
    std::vector<MotionFrameTruth> frames;

    // The speed on the ice in metres per second for a stone `metres` across,
    // at time 0, and of pixelsPerSecond along the travel as the picture
    // shows it.
    double metresPerSecond(double metres) const;
    double metresPerSecond(double metres, double pixelsPerSecond) const;
    // The speed on the ice (m/s) and the turn rate (degrees per second,
    // positive clockwise) at a time, and their means over a span of time.
    double speedAt(double time, double metres = 0.291) const;
    double turnRateAt(double time) const;
    double meanSpeed(double from, double to, double metres = 0.291) const;
    double meanTurnRate(double from, double to) const;
    // The deceleration on the ice (m/s^2, positive when slowing).
    double metresPerSecondSquared(double metres = 0.291) const;
    // When the stone stops (seconds; infinite when it does not slow).
    double stopTime() const;
};

std::vector<cv::Mat> motionSlideFrames(const MotionSlideOptions& options,
                                       MotionSlideTruth* truth = nullptr);

// A slide with the geometry of `base` (frame size, stone, marker, margin, frame
// rate), sliding straight down at the base's speed, turning at its rate.
MotionSlideOptions motionSlideLike(const SlideOptions& base);

// A slide as a coach films it: `metres` of ice along the picture's height,
// the stone (0.291 m) entering at the top at `speed` m/s a little right of
// the middle, slanted 3 degrees left, slowing with friction mu, turning at
// `rate` degrees per second, realistic frames with a shutter open for half
// the frame and noise; the camera's tilt `squash`.
MotionSlideOptions iceSlide(cv::Size size, double fps, double metres, double speed, double mu,
                            double rate, double squash = 1.0);

} // namespace fixtures

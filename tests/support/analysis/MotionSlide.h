#pragma once

#include "SlideVideo.h"

#include <opencv2/core.hpp>

#include <vector>

// A generated slide whose motion is known exactly: the stone's centre moves on
// a straight line (any direction) at a steady speed, the marker turns about
// the centre at a steady rate (either way), and every frame has its own time,
// which may be uneven. The frames are flat (the colours of Fixtures.h) or
// realistic (textured ice, speckled granite, anti-aliased edges), with motion
// blur along the travel and sensor noise; the stone may be squashed into an
// ellipse, as a camera that does not look straight down sees it.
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
    // the top margin), the speed (pixels per second) and the direction of
    // travel (degrees from straight down, positive towards the right).
    cv::Point2d start{320.0, -1.0};
    double speed = 300.0;
    double direction = 0.0;
    double margin = 4.0;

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

    // Realistic texture and anti-aliased edges instead of flat colours.
    bool realistic = false;
    // Motion blur along the travel (pixels; below 2: none) and sensor noise
    // (standard deviation, grey levels).
    double blur = 0.0;
    double noise = 0.0;
    unsigned seed = 1;
};

// What frame `frame` shows.
struct MotionFrameTruth
{
    int frame = 0;
    double time = 0.0;  // seconds
    cv::Point2d centre; // pixels
    double angle = 0.0; // degrees, clockwise on the picture, not wrapped
    cv::Point2d marker; // pixels
};

struct MotionSlideTruth
{
    double speed = 0.0;     // pixels per second
    double direction = 0.0; // degrees from straight down, positive right
    double turnRate = 0.0;  // degrees per second, positive clockwise
    // The drawn stone's width in pixels: the diameter of the disc of the same
    // area as the pixels drawn (of the horizontal axis for a squashed stone).
    double diameter = 0.0;
    // The stone's height over its width: a squashed stone is a camera that
    // sees the ice's rows shortened by this much.
    double squash = 1.0;
    std::vector<MotionFrameTruth> frames;

    // The speed on the ice in metres per second for a stone `metres` across.
    double metresPerSecond(double metres) const;
};

std::vector<cv::Mat> motionSlideFrames(const MotionSlideOptions& options,
                                       MotionSlideTruth* truth = nullptr);

// A slide with the geometry of `base` (frame size, stone, marker, margin, frame
// rate), sliding straight down at the base's speed, turning at its rate.
MotionSlideOptions motionSlideLike(const SlideOptions& base);

} // namespace fixtures

#pragma once

#include "MotionSlide.h"

#include <opencv2/core.hpp>

#include <vector>

// What a camera over the ice sees during a training: empty ice, a stone that
// slides in through the top edge and out through the bottom one, empty ice
// again, the next stone... Each stone moves as a generated motion slide
// (MotionSlide.h), with its truth; the frames between the stones are the
// same ice with the same noise, so that nothing but a stone is ever in the
// picture.
namespace fixtures {

struct StoneSequenceOptions
{
    // Each stone's look and motion. Its start row is not used: every stone
    // comes in from above the picture, its centre in column start.x. With
    // frameTimes empty the frames are 1 / fps apart.
    MotionSlideOptions stone;
    int stones = 3;
    // Frames of empty ice before the first stone, between one stone's last
    // frame in the picture and the next one's first, and after the last.
    int leadFrames = 30;
    int gapFrames = 60;
    int tailFrames = 30;
    // Every other stone turns the other way.
    bool alternateTurn = true;
};

// One stone of the sequence, by the sequence's frame numbers.
struct StoneTruth
{
    // The first frame that shows any of the stone, and the last.
    int entryFrame = 0;
    int exitFrame = 0;
    // The first frame whose marker lies wholly inside the picture.
    int markerFrame = 0;
    // The stone's frames from its entry to its exit: motion.frames[i].frame
    // is i, the sequence's frame entryFrame + i.
    MotionSlideTruth motion;
};

std::vector<cv::Mat> stoneSequenceFrames(const StoneSequenceOptions& options,
                                         std::vector<StoneTruth>* truth = nullptr);

} // namespace fixtures

namespace fixtures {

// A training as a camera of this frame size and rate sees it: stones three
// eighths of the picture's height across (135 pixels at 720p), sliding down
// at 0.83 picture heights a second and turning 150 degrees a second, on
// textured ice with blur and sensor noise; `stones` of them, with a second
// and a half of empty ice between them (and one before and after).
StoneSequenceOptions cameraStones(cv::Size frameSize, double fps, int stones = 3);

} // namespace fixtures

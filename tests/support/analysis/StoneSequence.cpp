/*
 * Joins stretches of empty ice and slides of single stones into one list of frames. Ice and stones
 * both come from motionSlideFrames, steered by the frame times it is given: times long before the
 * slide show bare ice, times from entry to exit show the stone. The length of the list so far
 * turns a slide's own frame numbers into the sequence's.
 */
#include "StoneSequence.h"

#include <algorithm>
#include <cmath>

namespace fixtures {

namespace {

constexpr double kDegree = CV_PI / 180.0;

// Frames of empty ice: the stone (which the generator starts inside the
// picture) at times long before it comes.
std::vector<cv::Mat> emptyIce(const MotionSlideOptions& stone, int count)
{
    if (count <= 0)
        return {};
    MotionSlideOptions o = stone;
    o.speed = std::max(o.speed, 1.0);
    o.direction = 0.0;
    o.frames = 0;
    // Ten picture heights of travel before time 0: 12 s at 720 rows and 600 pixels a second. The
    // floor on speed keeps this division away from zero.
    const double longBefore = -10.0 * o.frameSize.height / o.speed;
    o.frameTimes.assign(static_cast<std::size_t>(count), 0.0);
    for (int i = 0; i < count; ++i)
        o.frameTimes[static_cast<std::size_t>(i)] = longBefore - i / o.fps;
    return motionSlideFrames(o);
}

} // namespace

std::vector<cv::Mat> stoneSequenceFrames(const StoneSequenceOptions& options,
                                         std::vector<StoneTruth>* truth)
{
    std::vector<cv::Mat> frames = emptyIce(options.stone, options.leadFrames);
    std::vector<StoneTruth> stones;
    for (int k = 0; k < options.stones; ++k) {
        MotionSlideOptions o = options.stone;
        if (options.alternateTurn && k % 2 == 1)
            o.turnRate = -o.turnRate;
        const double height = o.stoneRadius * o.squash;
        const double down = o.speed * std::cos(o.direction * kDegree);
        // The generator starts the stone touching the top margin at time 0;
        // the frames' times begin earlier, when its lowest row was just
        // above the picture, and go on until its highest row has left the
        // picture's last one.
        o.start.y = o.margin + height;
        // Both times divide by down, so the stone must move downwards. With squash 1, margin 4,
        // radius 135, 720 rows and 600 pixels a second straight down, before is 0.4575 s and
        // leaves 1.1925 s: 49 frames at 30 fps.
        const double before = (o.start.y + height + 0.5) / down;
        const double leaves = (o.frameSize.height - 0.5 + height - o.start.y) / down;
        o.frames = 0;
        o.frameTimes.clear();
        for (int i = 0;; ++i) {
            // i + 1 skips the moment when the stone is still just outside.
            const double time = (i + 1) / o.fps - before;
            if (time >= leaves)
                break;
            o.frameTimes.push_back(time);
        }
        const int count = static_cast<int>(o.frameTimes.size());
        StoneTruth t;
        std::vector<cv::Mat> slide = motionSlideFrames(o, &t.motion);
        // Taken before the slide is appended: after 30 lead frames, 49 frames run from 30 to 78.
        t.entryFrame = static_cast<int>(frames.size());
        t.exitFrame = t.entryFrame + count - 1;
        // Stays the exit frame when no frame has the marker clear of the top edge.
        t.markerFrame = t.exitFrame;
        for (const MotionFrameTruth& f : t.motion.frames) {
            if (f.marker.y - o.markerRadius * o.squash >= 0.0) {
                t.markerFrame = t.entryFrame + f.frame;
                break;
            }
        }
        frames.insert(frames.end(), slide.begin(), slide.end());
        stones.push_back(std::move(t));
        const std::vector<cv::Mat> gap =
            emptyIce(options.stone, k + 1 < options.stones ? options.gapFrames : options.tailFrames);
        frames.insert(frames.end(), gap.begin(), gap.end());
    }
    if (truth != nullptr)
        *truth = std::move(stones);
    return frames;
}

} // namespace fixtures

namespace fixtures {

StoneSequenceOptions cameraStones(cv::Size frameSize, double fps, int stones)
{
    StoneSequenceOptions o;
    MotionSlideOptions& s = o.stone;
    s.frameSize = frameSize;
    s.fps = fps;
    // Sizes and speed follow the height: 1080 rows give radius 202.5 and 900 pixels a second.
    s.stoneRadius = frameSize.height * 135.0 / 720.0;
    s.markerDistance = s.stoneRadius / 2;
    s.start = cv::Point2d(frameSize.width / 2.0, 0.0);
    s.speed = frameSize.height * 600.0 / 720.0;
    s.turnRate = 150.0;
    s.realistic = true;
    s.blur = frameSize.height / 180.0;
    s.noise = 3.0;
    s.seed = static_cast<unsigned>(frameSize.height + fps);
    o.stones = stones;
    o.leadFrames = static_cast<int>(fps);
    o.gapFrames = static_cast<int>(1.5 * fps);
    o.tailFrames = static_cast<int>(fps);
    return o;
}

} // namespace fixtures

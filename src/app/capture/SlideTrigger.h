#pragma once

#include "AnalysisSettings.h"
#include "FrameAnalysis.h"
#include "PuntoTracciato.h"

#include <opencv2/core.hpp>

#include <cstddef>
#include <deque>
#include <limits>

// Hands-free slides: the watch that starts a slide when the stone with its
// marker comes into the picture and ends it when the stone has left. It only
// looks at frames; the capture loop runs the slide itself, as any other
// slide, from the frames the watch hands it.

// A frame as the watch keeps it, with what the slide and its recording need.
struct HeldFrame
{
    cv::Mat frame;
    // The camera's own JPEG picture of it, when it sent one.
    cv::Mat picture;
    double sourceTime = 0.0;
    double readAt = 0.0;
    // The network camera's connection it came on; 0 for other sources.
    int connection = 0;
    // The time the watch measures with (seconds, rising).
    double time = 0.0;
    // How long the reader waited for the frame (StreamFrame::waited); NaN
    // for sources that cannot tell.
    double waited = std::numeric_limits<double>::quiet_NaN();
};

// Whether one frame, on its own, shows the stone with its marker: the
// frame's analysis, as a slide's first frame, finds a marker and on its row
// a stone wider than analysis::kNarrowestStone, a record the slide would
// keep. Nothing is drawn on the frame.
class StonePresence
{
public:
    explicit StonePresence(const analysis::AnalysisSettings& settings);

    const analysis::AnalysisSettings& settings() const { return tuning_.settings; }

    // centreSize: the source's first frame's size (its half width is the
    // centre column between two markers). record receives the frame's
    // record when the stone is there.
    bool present(const cv::Mat& frame, cv::Size centreSize, PuntoTracciato* record = nullptr);

    // Whether the frame shows the stone's body on its way to where `first`
    // (the first record of its slide) found it: stone-coloured pixels in the
    // stone's columns on the rows between the picture's edge the stone came
    // in by (the nearer one) and the record's row.
    bool onItsWay(const cv::Mat& frame, const PuntoTracciato& first) const;

private:
    FrameTuning tuning_;
    FrameWork work_;
};

class SlideTrigger
{
public:
    // A slide starts when this many frames in a row show the stone.
    static constexpr int kStartFrames = 3;
    // It ends when no frame has shown the stone for this long.
    static constexpr double kEndSeconds = 0.5;
    // After a slide ended otherwise (STOP, a slide started by hand), the
    // picture must be clear this long before the next one can start.
    static constexpr double kClearSeconds = 0.5;
    // A slide started by the watch ends after this long whatever it sees (a
    // stone that stopped in the picture).
    static constexpr double kLongestSlideSeconds = 60.0;
    // The frames kept before a start: at most this long and this much memory
    // (about 40 frames of 1080p).
    static constexpr double kPreRollSeconds = 1.5;
    static constexpr std::size_t kPreRollBytes = 256ULL * 1024 * 1024;

    enum class State {
        Clearing, // waiting for a clear picture
        Armed,    // waiting for the stone
        Running,  // a slide it started runs
    };

    explicit SlideTrigger(const analysis::AnalysisSettings& settings);

    State state() const { return state_; }
    // The settings of the next slides: the watch looks for the marker they
    // look for.
    void setSettings(const analysis::AnalysisSettings& settings);

    // A live frame while no slide runs. True when a slide starts with it:
    // takePreRoll() then hands over the frames from the stone's entry up to
    // this one, to be the slide's first frames.
    bool watch(HeldFrame frame, cv::Size centreSize);
    std::deque<HeldFrame> takePreRoll();

    // Each frame of the slide it started, after the pre-roll, before the
    // slide analyses it: true when the slide ends with this frame.
    bool slideFrame(const cv::Mat& frame, double time, cv::Size centreSize);

    // The slide ended: by this watch's own end (the stone left: the next
    // stone can start one at once) or otherwise (wait for a clear picture).
    void slideEnded(bool byTheWatch);
    // Forgets the frames kept and waits for a clear picture (the source
    // changed or dropped).
    void restart();

private:
    void keep(HeldFrame frame);

    StonePresence presence_;
    State state_ = State::Clearing;
    std::deque<HeldFrame> held_;
    std::size_t heldBytes_ = 0;
    std::deque<HeldFrame> preRoll_;
    // Clearing: since when the picture is clear (NaN: not clear).
    double clearSince_;
    // Armed: the frames in a row showing the stone, and the first one's
    // record.
    int presentRun_ = 0;
    PuntoTracciato firstRecord_;
    // Running: when the slide started and when the stone was last seen.
    double startedAt_ = 0.0;
    double lastSeen_ = 0.0;
    double lastTime_;
};

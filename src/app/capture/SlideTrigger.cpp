#include "SlideTrigger.h"

#include "AnalysisParameters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The first row looked at from the edge, and the rows between it and the
// record: every this many.
constexpr int kEdgeRow = 2;
constexpr int kRowStep = 8;

std::size_t bytesOf(const HeldFrame& f)
{
    return f.frame.total() * f.frame.elemSize() + f.picture.total() * f.picture.elemSize();
}

} // namespace

StonePresence::StonePresence(const analysis::AnalysisSettings& settings)
    : tuning_(frameTuning(settings))
{
    work_.annotate = false;
}

bool StonePresence::present(const cv::Mat& frame, cv::Size centreSize, PuntoTracciato* record)
{
    if (frame.empty())
        return false;
    // A slide's first frame: no marker before it, an empty trace. The frame
    // itself is left as it is: nothing is drawn, and a frame the analysis
    // would convert is converted in a header of its own.
    cv::Mat view = frame;
    cv::Mat unused;
    std::vector<cv::KeyPoint> best;
    std::vector<PuntoTracciato> trace(1);
    int stored = 0;
    analyseFrame(view, centreSize.empty() ? frame.size() : centreSize, unused, 0, best, trace,
                 stored, tuning_, nullptr, &work_);
    if (stored < 1)
        return false;
    const PuntoTracciato& found = trace.front();
    if (found.noBestPoint || found.dimensioneSasso <= analysis::kNarrowestStone)
        return false;
    if (record != nullptr)
        *record = found;
    return true;
}

bool StonePresence::onItsWay(const cv::Mat& frame, const PuntoTracciato& first) const
{
    if (frame.empty() || first.y < 0 || first.y >= frame.rows)
        return false;
    const int width = first.limiteDx - first.limiteSx;
    const int left = std::max(0, first.limiteSx - width / 2);
    const int right = std::min(frame.cols, first.limiteDx + width / 2 + 1);
    const int needed = std::max(4, width / 8);
    if (right <= left)
        return false;
    const bool fromTop = first.y < frame.rows / 2;
    const int edge = fromTop ? kEdgeRow : frame.rows - 1 - kEdgeRow;
    const int step = fromTop ? kRowStep : -kRowStep;
    for (int row = edge; fromTop ? row <= first.y : row >= first.y; row += step) {
        const cv::Mat mask = stoneMaskRow(frame, row, tuning_.settings);
        if (mask.empty())
            continue;
        if (cv::countNonZero(mask.colRange(left, right)) >= needed)
            return true;
    }
    return false;
}

SlideTrigger::SlideTrigger(const analysis::AnalysisSettings& settings)
    : presence_(settings), clearSince_(kNaN), lastTime_(kNaN)
{
}

void SlideTrigger::setSettings(const analysis::AnalysisSettings& settings)
{
    if (settings != presence_.settings())
        presence_ = StonePresence(settings);
}

void SlideTrigger::keep(HeldFrame frame)
{
    heldBytes_ += bytesOf(frame);
    held_.push_back(std::move(frame));
    // The frames showing the stone now are never let go; older ones go past
    // the pre-roll's length or memory.
    const std::size_t keepLast = static_cast<std::size_t>(std::max(presentRun_, 1));
    while (held_.size() > keepLast &&
           (heldBytes_ > kPreRollBytes ||
            held_.back().time - held_.front().time > kPreRollSeconds)) {
        heldBytes_ -= bytesOf(held_.front());
        held_.pop_front();
    }
}

bool SlideTrigger::watch(HeldFrame frame, cv::Size centreSize)
{
    // A clock that goes back (another source) starts the watch again.
    if (std::isfinite(lastTime_) && frame.time < lastTime_)
        restart();
    lastTime_ = frame.time;
    PuntoTracciato record;
    const bool present = presence_.present(frame.frame, centreSize, &record);
    if (state_ == State::Clearing) {
        if (present) {
            clearSince_ = kNaN;
            return false;
        }
        if (!std::isfinite(clearSince_))
            clearSince_ = frame.time;
        if (frame.time - clearSince_ >= kClearSeconds)
            state_ = State::Armed;
        return false;
    }
    if (state_ != State::Armed)
        return false;

    if (!present) {
        presentRun_ = 0;
        keep(std::move(frame));
        return false;
    }
    if (presentRun_ == 0)
        firstRecord_ = record;
    ++presentRun_;
    const double time = frame.time;
    keep(std::move(frame));
    if (presentRun_ < kStartFrames)
        return false;

    // The slide begins where the stone came in: the frames before the first
    // that showed it, as long as they show its body on its way.
    std::size_t first = held_.size() - static_cast<std::size_t>(presentRun_);
    while (first > 0 && presence_.onItsWay(held_[first - 1].frame, firstRecord_))
        --first;
    preRoll_.assign(std::make_move_iterator(held_.begin() + static_cast<std::ptrdiff_t>(first)),
                    std::make_move_iterator(held_.end()));
    held_.clear();
    heldBytes_ = 0;
    presentRun_ = 0;
    state_ = State::Running;
    startedAt_ = preRoll_.front().time;
    lastSeen_ = time;
    return true;
}

std::deque<HeldFrame> SlideTrigger::takePreRoll()
{
    std::deque<HeldFrame> taken;
    taken.swap(preRoll_);
    return taken;
}

bool SlideTrigger::slideFrame(const cv::Mat& frame, double time, cv::Size centreSize)
{
    if (state_ != State::Running)
        return false;
    lastTime_ = time;
    if (presence_.present(frame, centreSize))
        lastSeen_ = time;
    return time - lastSeen_ >= kEndSeconds || time - startedAt_ >= kLongestSlideSeconds;
}

void SlideTrigger::slideEnded(bool byTheWatch)
{
    const bool stoneLeft = byTheWatch && state_ == State::Running && lastTime_ - lastSeen_ >= kEndSeconds;
    preRoll_.clear();
    held_.clear();
    heldBytes_ = 0;
    presentRun_ = 0;
    clearSince_ = kNaN;
    state_ = stoneLeft ? State::Armed : State::Clearing;
}

void SlideTrigger::restart()
{
    preRoll_.clear();
    held_.clear();
    heldBytes_ = 0;
    presentRun_ = 0;
    clearSince_ = kNaN;
    lastTime_ = kNaN;
    state_ = State::Clearing;
}

// The hands-free watch on its own, fed the generator's stones frame by frame
// at 30 frames a second: when it starts a slide, which frames it hands over,
// when the slide ends, and what a slide ended otherwise (STOP) or a stone
// that stays in the picture does to it.

#include "SlideTrigger.h"
#include "StoneSequence.h"

#include <QtTest>

#include <vector>

namespace {

constexpr double kFps = 30.0;

struct Training
{
    std::vector<cv::Mat> frames;
    std::vector<fixtures::StoneTruth> stones;
};

Training training(int stones)
{
    Training t;
    const fixtures::StoneSequenceOptions options =
        fixtures::cameraStones(cv::Size(640, 360), kFps, stones);
    t.frames = fixtures::stoneSequenceFrames(options, &t.stones);
    return t;
}

HeldFrame held(const Training& t, int frame)
{
    HeldFrame h;
    h.frame = t.frames[static_cast<std::size_t>(frame)];
    h.readAt = h.time = frame / kFps;
    h.sourceTime = h.time;
    return h;
}

// Feeds the watch the frames from `from` on until it starts a slide; the
// frame that started it, or -1.
int watchUntilStart(SlideTrigger& trigger, const Training& t, int from, int to = -1)
{
    const int end = to < 0 ? static_cast<int>(t.frames.size()) : to;
    for (int i = from; i < end; ++i)
        if (trigger.watch(held(t, i), cv::Size(640, 360)))
            return i;
    return -1;
}

// Feeds a running slide's frames from `from` on until the watch ends it; the
// frame that ended it, or -1.
int runUntilEnd(SlideTrigger& trigger, const Training& t, int from)
{
    for (int i = from; i < static_cast<int>(t.frames.size()); ++i)
        if (trigger.slideFrame(t.frames[static_cast<std::size_t>(i)], i / kFps, cv::Size(640, 360)))
            return i;
    return -1;
}

} // namespace

class TestSlideTrigger : public QObject
{
    Q_OBJECT

private slots:
    // Each stone starts a slide on its third frame with the marker in the
    // picture; the slide begins with the frames from the stone's entry and
    // ends half a second after the last frame that showed it. Between stones
    // the watch waits again at once.
    void stonesInTurn()
    {
        const Training t = training(2);
        SlideTrigger trigger((analysis::AnalysisSettings()));
        QCOMPARE(trigger.state(), SlideTrigger::State::Clearing);
        int next = 0;
        for (const fixtures::StoneTruth& stone : t.stones) {
            const int started = watchUntilStart(trigger, t, next);
            QCOMPARE(trigger.state(), SlideTrigger::State::Running);
            // The third frame in a row with the stone and its marker.
            QVERIFY(started >= stone.markerFrame + 2);
            QVERIFY(started <= stone.markerFrame + 4);
            const std::deque<HeldFrame> preRoll = trigger.takePreRoll();
            QVERIFY(!preRoll.empty());
            const int first = static_cast<int>(std::lround(preRoll.front().time * kFps));
            const int last = static_cast<int>(std::lround(preRoll.back().time * kFps));
            qInfo("stone entry %d, marker %d: started at %d with frames %d to %d",
                  stone.entryFrame, stone.markerFrame, started, first, last);
            QVERIFY(std::abs(first - stone.entryFrame) <= 2);
            QCOMPARE(last, started);
            QCOMPARE(static_cast<int>(preRoll.size()), last - first + 1);
            QVERIFY(trigger.takePreRoll().empty());

            const int ended = runUntilEnd(trigger, t, started + 1);
            QVERIFY(ended > stone.exitFrame);
            QVERIFY(ended <= stone.exitFrame + static_cast<int>(SlideTrigger::kEndSeconds * kFps) + 3);
            trigger.slideEnded(true);
            QCOMPARE(trigger.state(), SlideTrigger::State::Armed);
            next = ended + 1;
        }
    }

    // STOP during a hands-free slide: the stone still in the picture starts
    // no slide again; once it has left and the picture has been clear, the
    // next stone does.
    void stoppedByHand()
    {
        const Training t = training(2);
        SlideTrigger trigger((analysis::AnalysisSettings()));
        const int started = watchUntilStart(trigger, t, 0);
        QVERIFY(started > 0);
        trigger.takePreRoll();
        // STOP at once, the stone in the middle of the picture.
        trigger.slideEnded(false);
        QCOMPARE(trigger.state(), SlideTrigger::State::Clearing);
        const fixtures::StoneTruth& first = t.stones[0];
        QCOMPARE(watchUntilStart(trigger, t, started + 10, first.exitFrame), -1);
        QCOMPARE(trigger.state(), SlideTrigger::State::Clearing);
        const int next = watchUntilStart(trigger, t, first.exitFrame);
        QVERIFY(next >= t.stones[1].markerFrame);
        QVERIFY(next <= t.stones[1].markerFrame + 4);
    }

    // A stone that stays in the picture: its slide ends after the longest
    // slide's time, and none starts again while it stays.
    void stoneThatStays()
    {
        const Training t = training(1);
        const fixtures::StoneTruth& stone = t.stones[0];
        const int middle = (stone.markerFrame + stone.exitFrame) / 2;
        SlideTrigger trigger((analysis::AnalysisSettings()));
        const int started = watchUntilStart(trigger, t, 0, middle + 1);
        QVERIFY(started > 0 && started <= middle);
        trigger.takePreRoll();
        const cv::Mat still = t.frames[static_cast<std::size_t>(middle)];
        const double from = started / kFps;
        double ended = -1.0;
        for (int i = 1; i < static_cast<int>((SlideTrigger::kLongestSlideSeconds + 5) * kFps); ++i) {
            if (trigger.slideFrame(still, from + i / kFps, cv::Size(640, 360))) {
                ended = from + i / kFps;
                break;
            }
        }
        QVERIFY(ended > 0);
        QVERIFY(ended - t.stones[0].entryFrame / kFps >= SlideTrigger::kLongestSlideSeconds - 0.1);
        trigger.slideEnded(true);
        QCOMPARE(trigger.state(), SlideTrigger::State::Clearing);
        for (int i = 1; i < static_cast<int>(5 * kFps); ++i) {
            HeldFrame h;
            h.frame = still;
            h.time = ended + i / kFps;
            QVERIFY(!trigger.watch(h, cv::Size(640, 360)));
        }
    }

    // The frames kept while waiting are bounded by the pre-roll's time.
    void keepsTheLastSecondAndAHalf()
    {
        const Training t = training(1);
        SlideTrigger trigger((analysis::AnalysisSettings()));
        // Empty ice for a long while, then the stone: the slide begins with
        // the stone's entry, not with the ice before it.
        const cv::Mat ice = t.frames.front();
        const int waited = static_cast<int>(10 * kFps);
        for (int i = 0; i < waited; ++i) {
            HeldFrame h;
            h.frame = ice;
            h.time = i / kFps - 20.0;
            QVERIFY(!trigger.watch(h, cv::Size(640, 360)));
        }
        QCOMPARE(trigger.state(), SlideTrigger::State::Armed);
        const int started = watchUntilStart(trigger, t, 0);
        QVERIFY(started > 0);
        const std::deque<HeldFrame> preRoll = trigger.takePreRoll();
        QVERIFY(preRoll.back().time - preRoll.front().time <= SlideTrigger::kPreRollSeconds);
        QVERIFY(std::abs(static_cast<int>(std::lround(preRoll.front().time * kFps)) -
                         t.stones[0].entryFrame) <= 2);
    }
};

QTEST_GUILESS_MAIN(TestSlideTrigger)
#include "test_slidetrigger.moc"

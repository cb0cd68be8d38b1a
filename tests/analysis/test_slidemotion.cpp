#include "AnalysisParameters.h"
#include "AnalysisSettings.h"
#include "MotionSlide.h"
#include "RealisticSlide.h"
#include "SlideMotion.h"
#include "SlideTracker.h"
#include "SlideVideo.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <vector>

using analysis::MotionProblem;
using analysis::SlideMotion;
using analysis::TurnDirection;

Q_DECLARE_METATYPE(fixtures::MotionSlideOptions)
Q_DECLARE_METATYPE(analysis::MotionProblem)

namespace {

// A slide generated with its truth, run through the frame analysis (in
// memory, or written as H.264 and read back) and fitted.
struct Run
{
    fixtures::MotionSlideTruth truth;
    std::vector<PuntoTracciato> records;
    std::vector<double> times;
    SlideMotion motion;
};

Run runSlide(const fixtures::MotionSlideOptions& options, double markerScale, bool h264)
{
    Run run;
    std::vector<cv::Mat> frames = fixtures::motionSlideFrames(options, &run.truth);
    if (h264) {
        QTemporaryDir dir;
        frames = fixtures::writeAndDecodeH264(
            dir.filePath(QStringLiteral("slide.mp4")).toStdString(), frames, 1, options.fps);
    }
    analysis::AnalysisSettings settings;
    settings.markerScale = markerScale;
    SlideTracker tracker(options.frameSize, settings);
    for (cv::Mat& frame : frames)
        tracker.feed(frame);
    run.records = tracker.finish();
    // The times a container's timestamps would give: the truth's own.
    for (const PuntoTracciato& r : run.records)
        run.times.push_back(run.truth.frames[static_cast<std::size_t>(r.frameNum)].time);
    analysis::MotionOptions motionOptions;
    motionOptions.markerScale = markerScale;
    run.motion = analysis::fitSlideMotion(run.records, run.times, options.frameSize, motionOptions);
    return run;
}

// A slide of the given size whose stone is `radius` pixels across the
// picture, the marker halfway out, moving at `speed` pixels per second.
fixtures::MotionSlideOptions slide(cv::Size size, double fps, double radius, double speed,
                                   double turnRate)
{
    fixtures::MotionSlideOptions o;
    o.frameSize = size;
    o.fps = fps;
    o.stoneRadius = radius;
    o.markerDistance = radius / 2;
    o.start = cv::Point2d(size.width / 2.0, -1);
    o.speed = speed;
    o.turnRate = turnRate;
    o.seed = static_cast<unsigned>(size.height + fps + radius);
    return o;
}

// Blur, noise and texture as a camera gives them.
fixtures::MotionSlideOptions realistic(fixtures::MotionSlideOptions o)
{
    o.realistic = true;
    o.blur = o.frameSize.height / 180.0;
    o.noise = 3.0;
    return o;
}

bool noFigures(const SlideMotion& m)
{
    return !m.speed && !m.direction && !m.turnRate && !m.turnDirection && !m.turns &&
           m.records.empty();
}

double relativeError(double fitted, double truth)
{
    return std::fabs(fitted - truth) / std::fabs(truth);
}

} // namespace

class TestSlideMotion : public QObject
{
    Q_OBJECT

private slots:
    void figuresMatchTruth_data();
    void figuresMatchTruth();
    void refusals_data();
    void refusals();
    void timesThatCannotBeUsed();
    void tooFewRecords();
};

void TestSlideMotion::figuresMatchTruth_data()
{
    QTest::addColumn<fixtures::MotionSlideOptions>("options");
    QTest::addColumn<double>("markerScale");
    QTest::addColumn<bool>("h264");

    QTest::newRow("480p 30 fps flat, clockwise")
        << slide({640, 480}, 30, 90, 300, 150) << 1.0 << false;
    fixtures::MotionSlideOptions o = realistic(slide({1280, 720}, 60, 135, 600, -150));
    o.direction = 5;
    QTest::newRow("720p 60 fps blur noise H.264, counter-clockwise, slanted right")
        << o << 1.0 << true;
    o = realistic(slide({1920, 1080}, 30, 150, 700, 120));
    o.direction = -8;
    o.start.x += 100;
    QTest::newRow("1080p 30 fps blur noise H.264, slanted left") << o << 1.0 << true;
    // A slow stone in a wide view: long enough in sight for a slow turn, and
    // more records than the fit's starts take.
    o = slide({1920, 1080}, 60, 75, 200, 50);
    o.noise = 3;
    QTest::newRow("slow turn, 1080p 60 fps with noise") << o << 1.0 << false;
    QTest::newRow("fast turn, 480p 60 fps blur noise H.264")
        << realistic(slide({640, 480}, 60, 90, 400, -300)) << 1.0 << true;
    o = fixtures::motionSlideLike(fixtures::largeMarkerSlide());
    o.fps = 30;
    o.frames = 0;
    o.speed = 400;
    o.turnRate = 120;
    QTest::newRow("large marker, marker scale 2.2") << o << 2.2 << false;
    // A camera that drops every third frame of 30 and whose frames come up
    // to 5 ms early or late: 22.5 frames a second on average, so a fit that
    // took times from frame counts would be 25% off.
    o = slide({1280, 720}, 30, 135, 450, 100);
    for (int i = 0; i < 24; ++i)
        o.frameTimes.push_back((i + i / 2) / 30.0 + (i % 2 == 1 ? 0.005 : -0.003) * (i > 0));
    QTest::newRow("uneven frame times, dropped frames") << o << 1.0 << false;
    // The stone comes in through the top edge, its marker above the centre:
    // the first markers are cut by the edge, their rows pulled down, and are
    // left out of the fit.
    o = slide({640, 480}, 30, 90, 300, 300);
    o.start.y = 40;
    o.startAngle = -90;
    QTest::newRow("marker coming in through the top edge") << o << 1.0 << false;
}

// The fit of the records of a generated slide gives its truth: the speed and
// the turn rate within 1%, the direction of travel within 0.3 degrees, the
// way of turning, and every record's time and marker angle.
void TestSlideMotion::figuresMatchTruth()
{
    QFETCH(fixtures::MotionSlideOptions, options);
    QFETCH(double, markerScale);
    QFETCH(bool, h264);
    const Run run = runSlide(options, markerScale, h264);
    if (h264 && run.records.empty())
        QSKIP("no H.264 encoder");
    const SlideMotion& m = run.motion;
    QVERIFY2(m.problem == MotionProblem::None,
             qPrintable(QStringLiteral("problem %1, RMS residual %2 px, squash %3 +- %4")
                            .arg(static_cast<int>(m.problem))
                            .arg(m.rmsResidual)
                            .arg(m.squash)
                            .arg(m.squashError)));
    QVERIFY(m.speed && m.direction && m.turnRate && m.turnDirection && m.turns);

    const double speed = run.truth.metresPerSecond(analysis::kStoneDiameter);
    const double duration = run.times.back() - run.times.front();
    const double turns = std::fabs(run.truth.turnRate) * duration / 360.0;
    qInfo("records %zu  speed %.4f / %.4f m/s  direction %.3f / %.3f deg  rate %.2f / %.2f deg/s"
          "  turns %.4f / %.4f  rms %.3f px  squash %.3f",
          run.records.size(), *m.speed, speed, *m.direction, run.truth.direction, *m.turnRate,
          std::fabs(run.truth.turnRate), *m.turns, turns, m.rmsResidual, m.squash);
    QVERIFY(relativeError(*m.speed, speed) < 0.01);
    QVERIFY(std::fabs(*m.direction - run.truth.direction) < 0.3);
    QVERIFY(relativeError(*m.turnRate, std::fabs(run.truth.turnRate)) < 0.01);
    QCOMPARE(*m.turnDirection,
             run.truth.turnRate > 0 ? TurnDirection::Clockwise : TurnDirection::CounterClockwise);
    QVERIFY(relativeError(*m.turns, turns) < 0.01);

    // Each record: the time given, and the marker's angle from the first
    // record's within 2 degrees (a marker misplaced by a pixel at 45 pixels
    // from the centre is 1.3 degrees off); a marker at the picture's edge is
    // left out of the fit and of this check.
    QCOMPARE(m.records.size(), run.records.size());
    const double edge = analysis::kMotionMarkerEdge * markerScale;
    for (std::size_t i = 0; i < run.records.size(); ++i)
        QCOMPARE(m.records[i].markerUsed,
                 run.records[i].y >= edge &&
                     run.records[i].y <= options.frameSize.height - 1 - edge);
    const double firstAngle =
        run.truth.frames[static_cast<std::size_t>(run.records.front().frameNum)].angle;
    double worst = 0.0;
    for (std::size_t i = 0; i < run.records.size(); ++i) {
        QCOMPARE(m.records[i].time, run.times[i]);
        if (!m.records[i].markerUsed)
            continue;
        const double truthAngle =
            run.truth.frames[static_cast<std::size_t>(run.records[i].frameNum)].angle - firstAngle;
        worst = std::max(worst, std::fabs(m.records[i].angle - truthAngle));
    }
    qInfo("worst angle error %.2f deg", worst);
    QVERIFY(worst < 2.0);
}

void TestSlideMotion::refusals_data()
{
    QTest::addColumn<fixtures::MotionSlideOptions>("options");
    QTest::addColumn<MotionProblem>("problem");

    // 10 degrees per second over the second in sight: 10 degrees.
    QTest::newRow("marker barely turns")
        << realistic(slide({640, 480}, 30, 90, 290, 10)) << MotionProblem::TooLittleTurn;
    // The centre 40 pixels in from the left edge: every left limit scan meets
    // the edge.
    fixtures::MotionSlideOptions o = slide({640, 480}, 30, 90, 300, 150);
    o.start.x = 40;
    QTest::newRow("stone cut by the picture's edge") << o << MotionProblem::StoneCut;
    // A camera that looks askew: the stone 15% shorter than wide, seen over
    // a turn (its speed along the slide would be 15% off).
    o = realistic(slide({1920, 1080}, 30, 150, 250, 300));
    o.squash = 0.85;
    QTest::newRow("squashed stone") << o << MotionProblem::NotRound;
}

// Slides whose figures cannot be trusted give their reason and no figure.
void TestSlideMotion::refusals()
{
    QFETCH(fixtures::MotionSlideOptions, options);
    QFETCH(MotionProblem, problem);
    const Run run = runSlide(options, 1.0, false);
    QVERIFY(run.records.size() >= static_cast<std::size_t>(analysis::kMotionMinRecords));
    QCOMPARE(run.motion.problem, problem);
    QVERIFY(noFigures(run.motion));
}

// Times that are not one finite, increasing time per record give no figures.
void TestSlideMotion::timesThatCannotBeUsed()
{
    const Run run = runSlide(slide({640, 480}, 30, 90, 300, 150), 1.0, false);
    QVERIFY(run.motion.problem == MotionProblem::None);
    const cv::Size size(640, 480);

    std::vector<double> times = run.times;
    times.pop_back();
    QCOMPARE(analysis::fitSlideMotion(run.records, times, size).problem, MotionProblem::BadTimes);
    times = run.times;
    times[3] = times[2];
    QCOMPARE(analysis::fitSlideMotion(run.records, times, size).problem, MotionProblem::BadTimes);
    times = run.times;
    times[5] = std::nan("");
    const SlideMotion m = analysis::fitSlideMotion(run.records, times, size);
    QCOMPARE(m.problem, MotionProblem::BadTimes);
    QVERIFY(noFigures(m));
}

// A slide with fewer records than kMotionMinRecords gives no figures.
void TestSlideMotion::tooFewRecords()
{
    const Run run = runSlide(slide({640, 480}, 30, 90, 300, 150), 1.0, false);
    const std::size_t few = static_cast<std::size_t>(analysis::kMotionMinRecords) - 1;
    const std::vector<PuntoTracciato> records(run.records.begin(), run.records.begin() + few);
    const std::vector<double> times(run.times.begin(), run.times.begin() + few);
    const SlideMotion m = analysis::fitSlideMotion(records, times, cv::Size(640, 480));
    QCOMPARE(m.problem, MotionProblem::TooFewRecords);
    QVERIFY(noFigures(m));
    QVERIFY(noFigures(analysis::fitSlideMotion({}, {}, cv::Size(640, 480))));
}

QTEST_GUILESS_MAIN(TestSlideMotion)
#include "test_slidemotion.moc"

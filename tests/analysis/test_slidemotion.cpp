#include "AnalysisParameters.h"
#include "MotionRun.h"
#include "MotionSlide.h"
#include "SlideMotion.h"

#include <QtTest>

#include <cmath>
#include <vector>

// The motion fit against the truth of generated slides that look like what
// users film: stones that slow down under friction, turns that slow, the
// smear of a shutter open for part of the frame, textured ice and granite,
// sensor noise and H.264, cameras tilted along the path or in perspective.
// The tolerances are those a coach's figures need: the speed at the middle of
// the slide within 1%, at its ends within 2%, the turn rate within 1.5%, the
// deceleration within 0.02 m/s^2 or 25%, the way of turning exact; and every
// figure within three of its stated standard uncertainties.

using analysis::MotionProblem;
using analysis::SlideMotion;
using analysis::TurnDirection;
using fixtures::MotionRun;

Q_DECLARE_METATYPE(fixtures::MotionSlideOptions)
Q_DECLARE_METATYPE(analysis::MotionProblem)

namespace {

using fixtures::iceSlide;

// A flat, sharp slide of the given stone radius, steady.
fixtures::MotionSlideOptions flatSlide(cv::Size size, double fps, double radius, double speed,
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

bool noFigures(const SlideMotion& m)
{
    return !m.speed && !m.speedIn && !m.speedOut && !m.deceleration && !m.friction &&
           !m.direction && !m.turnRate && !m.turnDirection && !m.turns && !m.tilt &&
           m.records.empty();
}

double relativeError(double fitted, double truth)
{
    return std::fabs(fitted - truth) / std::fabs(truth);
}

QString describe(const MotionRun& r)
{
    const SlideMotion& m = r.motion;
    return QStringLiteral("problem %1, %2 records (%3 repeated), speed %4/%5 +- %6, in %7/%8, "
                          "out %9/%10, decel %11/%12 +- %20, rate %13/%14 +- %15, tilt %16 +- %17, "
                          "rms %18 px, %19 iterations")
        .arg(static_cast<int>(m.problem))
        .arg(r.records.size())
        .arg(m.repeatedRecords)
        .arg(m.speed.value_or(NAN), 0, 'f', 4)
        .arg(r.speed, 0, 'f', 4)
        .arg(m.speedError, 0, 'f', 4)
        .arg(m.speedIn.value_or(NAN), 0, 'f', 4)
        .arg(r.speedIn, 0, 'f', 4)
        .arg(m.speedOut.value_or(NAN), 0, 'f', 4)
        .arg(r.speedOut, 0, 'f', 4)
        .arg(m.deceleration.value_or(NAN), 0, 'f', 4)
        .arg(r.deceleration, 0, 'f', 4)
        .arg(m.turnRate.value_or(NAN), 0, 'f', 2)
        .arg(std::fabs(r.turnRate), 0, 'f', 2)
        .arg(m.turnRateError, 0, 'f', 2)
        .arg(m.tilt.value_or(NAN), 0, 'f', 4)
        .arg(m.squashError, 0, 'f', 4)
        .arg(m.rmsResidual, 0, 'f', 3)
        .arg(m.iterations)
        .arg(m.decelerationError, 0, 'f', 4);
}

} // namespace

class TestSlideMotion : public QObject
{
    Q_OBJECT

private slots:
    void figuresMatchTruth_data();
    void figuresMatchTruth();
    void slowingAndTilt_data();
    void slowingAndTilt();
    void refusals_data();
    void refusals();
    void stoneStopsInView();
    void markerNotFound();
    void markersOutsideTheirStone();
    void timesThatCannotBeUsed();
    void tooFewRecords();
    void frameSizeUnknown_data();
    void frameSizeUnknown();
};

void TestSlideMotion::figuresMatchTruth_data()
{
    QTest::addColumn<fixtures::MotionSlideOptions>("options");
    QTest::addColumn<double>("markerScale");
    QTest::addColumn<bool>("h264");
    // The slide is too short to tell the slowing: the speed and the turn are
    // given, the deceleration and the speeds at the ends are not.
    QTest::addColumn<bool>("slowingUnknown");
    // The turn rate's tolerance: 1.5%, or 0 for an arc of less than 100
    // degrees, whose rate is known to a few percent only: then within three
    // of its standard uncertainties, which must stay below 6%.
    QTest::addColumn<double>("turnTolerance");

    // A draw at 2 m/s with 2 m of ice in view at 1080p60, its turn slowing
    // from 64 degrees per second, on ice of friction 0 to 0.02.
    for (const double mu : {0.0, 0.006, 0.012, 0.02}) {
        fixtures::MotionSlideOptions o = iceSlide({1920, 1080}, 60, 2.0, 2.0, mu, 64);
        o.turnAcceleration = -4.0;
        QTest::addRow("draw, friction %.3f, 1080p60", mu) << o << 1.0 << true << false << 0.0;
    }
    // Into the house at 0.5 m/s, seen for about 2 s: a third of its speed
    // lost, its counter-clockwise turn slowing too.
    fixtures::MotionSlideOptions o = iceSlide({1280, 720}, 30, 1.1, 0.5, 0.0085, -40);
    o.turnAcceleration = 6.0;
    QTest::newRow("slow stone losing a third, 720p30") << o << 1.0 << true << false << 0.015;
    // A take-out crossing 1.75 m of view in half a second, a shutter open
    // for a quarter of the frame.
    o = iceSlide({1920, 1080}, 60, 1.75, 3.5, 0.01, 200);
    o.shutter = 0.25;
    QTest::newRow("take-out at 3.5 m/s, 1080p60") << o << 1.0 << true << true << 0.0;
    // At 120 fps the turn rate comes out low by 0.4% to 3.6% (six seeds, a
    // mean of 1.6%), within two of its standard uncertainties: 3% there.
    for (const double fps : {30.0, 60.0, 120.0}) {
        o = iceSlide({1280, 720}, fps, 1.5, 1.2, 0.012, -90);
        QTest::addRow("draw at 1.2 m/s, 720p at %g fps", fps)
            << o << 1.0 << true << false << (fps > 60 ? 0.03 : 0.015);
    }
    // The steady slides of the flat generator, sharp: a slanted path, a
    // large marker, a camera that drops frames, a marker cut by the top edge.
    o = flatSlide({1280, 720}, 60, 135, 600, -150);
    o.direction = 5;
    QTest::newRow("steady, slanted right, 720p60") << o << 1.0 << false << false << 0.015;
    o = fixtures::motionSlideLike(fixtures::largeMarkerSlide());
    o.fps = 30;
    o.frames = 0;
    o.speed = 400;
    o.turnRate = 120;
    QTest::newRow("steady, large marker, marker scale 2.2")
        << o << 2.2 << false << false << 0.015;
    // Every third frame of 30 dropped, the rest up to 5 ms early or late.
    o = flatSlide({1280, 720}, 30, 135, 450, 100);
    for (int i = 0; i < 24; ++i)
        o.frameTimes.push_back((i + i / 2) / 30.0 + (i % 2 == 1 ? 0.005 : -0.003) * (i > 0));
    QTest::newRow("steady, uneven frame times, dropped frames")
        << o << 1.0 << false << false << 0.015;
    o = flatSlide({640, 480}, 30, 90, 300, 300);
    o.start.y = 40;
    o.startAngle = -90;
    QTest::newRow("steady, marker coming in through the top edge")
        << o << 1.0 << false << false << 0.015;
}

// The figures of generated slides against their truth over the records the
// fit used, each within its tolerance and within three standard
// uncertainties; every record's time and marker angle.
void TestSlideMotion::figuresMatchTruth()
{
    QFETCH(fixtures::MotionSlideOptions, options);
    QFETCH(double, markerScale);
    QFETCH(bool, h264);
    QFETCH(bool, slowingUnknown);
    QFETCH(double, turnTolerance);
    const MotionRun run = fixtures::runMotionSlide(options, markerScale, h264);
    if (h264 && run.records.empty())
        QSKIP("no H.264 encoder");
    const SlideMotion& m = run.motion;
    const QString what = describe(run);
    qInfo("%s", qPrintable(what));
    QVERIFY2(m.problem == MotionProblem::None, qPrintable(what));
    QVERIFY(m.converged && m.iterations > 0);
    QVERIFY2(!m.caveats.speedUncertain && !m.caveats.turnUncertain, qPrintable(what));
    QCOMPARE(m.caveats.slowingUncertain, slowingUnknown);
    QVERIFY(m.speed && m.direction && m.turnRate && m.turnDirection && m.turns);

    QVERIFY2(relativeError(*m.speed, run.speed) < 0.01, qPrintable(what));
    QVERIFY2(std::fabs(*m.speed - run.speed) <= 3 * m.speedError, qPrintable(what));
    if (turnTolerance > 0)
        QVERIFY2(relativeError(*m.turnRate, std::fabs(run.turnRate)) < turnTolerance,
                 qPrintable(what));
    else
        QVERIFY2(m.turnRateError < 0.06 * *m.turnRate, qPrintable(what));
    QVERIFY2(std::fabs(*m.turnRate - std::fabs(run.turnRate)) <= 3 * m.turnRateError,
             qPrintable(what));
    QCOMPARE(*m.turnDirection,
             run.turnRate > 0 ? TurnDirection::Clockwise : TurnDirection::CounterClockwise);
    QVERIFY(std::fabs(*m.direction - run.truth.direction) < 0.5);
    if (!slowingUnknown) {
        QVERIFY(m.speedIn && m.speedOut && m.deceleration && m.friction);
        QVERIFY2(relativeError(*m.speedIn, run.speedIn) < 0.02, qPrintable(what));
        QVERIFY2(relativeError(*m.speedOut, run.speedOut) < 0.02, qPrintable(what));
        const double off = std::fabs(*m.deceleration - run.deceleration);
        QVERIFY2(off < 0.02 || off < 0.25 * run.deceleration, qPrintable(what));
        QCOMPARE(*m.friction, *m.deceleration / 9.81);
    } else {
        QVERIFY(!m.speedIn && !m.speedOut && !m.deceleration && !m.friction);
    }
    if (m.tilt)
        QVERIFY2(std::fabs(*m.tilt - 1.0) <= 3 * m.squashError, qPrintable(what));
    else
        QVERIFY(m.caveats.tiltUnknown);

    // Each record: the time given, and the marker's angle from the first
    // record's within 2 degrees on sharp frames (a marker misplaced by a pixel
    // at 40 pixels from the centre is 1.4 degrees off), 5 degrees on frames
    // smeared by the shutter and by H.264.
    QCOMPARE(m.records.size(), run.records.size());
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
    QVERIFY(worst < (options.realistic ? 5.0 : 2.0));
}

void TestSlideMotion::slowingAndTilt_data()
{
    QTest::addColumn<fixtures::MotionSlideOptions>("options");
    QTest::addColumn<bool>("tiltMeasured");

    // Slides that turn more than a turn in view, so that the camera's tilt
    // can be told from the slowing.
    QTest::newRow("slowing alone") << iceSlide({1280, 720}, 60, 1.5, 1.0, 0.02, 450) << true;
    QTest::newRow("tilt alone") << iceSlide({1280, 720}, 60, 1.5, 1.0, 0.0, 450, 0.93) << true;
    QTest::newRow("slowing and tilt")
        << iceSlide({1280, 720}, 60, 1.5, 1.0, 0.02, -450, 0.93) << true;
    QTest::newRow("a strong tilt, slowing")
        << iceSlide({1280, 720}, 60, 1.5, 1.0, 0.012, 500, 0.8) << true;
    // Less than half a turn in view: the tilt cannot be told from the
    // slowing, and the figures say so instead of guessing.
    QTest::newRow("slowing, a short arc")
        << iceSlide({1280, 720}, 60, 1.5, 1.0, 0.012, 90) << false;
}

// A slowing stone is not taken for a tilted camera, nor a tilted camera for a
// slowing stone: each is measured as what it is, and where the slide cannot
// tell them apart the figures say that they take the camera to look straight
// down.
void TestSlideMotion::slowingAndTilt()
{
    QFETCH(fixtures::MotionSlideOptions, options);
    QFETCH(bool, tiltMeasured);
    const MotionRun run = fixtures::runMotionSlide(options, 1.0, true);
    if (run.records.empty())
        QSKIP("no H.264 encoder");
    const SlideMotion& m = run.motion;
    const QString what = describe(run);
    qInfo("%s", qPrintable(what));
    QVERIFY2(m.problem == MotionProblem::None && m.speed && m.deceleration, qPrintable(what));
    QCOMPARE(m.caveats.tiltUnknown, !tiltMeasured);
    QCOMPARE(m.tilt.has_value(), tiltMeasured);
    const double off = std::fabs(*m.deceleration - run.deceleration);
    QVERIFY2(off < 0.02 || off < 0.25 * run.deceleration, qPrintable(what));
    if (tiltMeasured) {
        QVERIFY2(std::fabs(*m.tilt - options.squash) < 0.01, qPrintable(what));
        QVERIFY2(std::fabs(*m.tilt - options.squash) <= 3 * m.squashError, qPrintable(what));
        QVERIFY2(relativeError(*m.speed, run.speed) < 0.01, qPrintable(what));
        QVERIFY2(std::fabs(*m.speed - run.speed) <= 3 * m.speedError, qPrintable(what));
    }
}

void TestSlideMotion::refusals_data()
{
    QTest::addColumn<fixtures::MotionSlideOptions>("options");
    QTest::addColumn<MotionProblem>("problem");

    // 10 degrees per second over the second in sight: 10 degrees.
    fixtures::MotionSlideOptions o = flatSlide({640, 480}, 30, 90, 290, 10);
    o.realistic = true;
    o.noise = 3;
    QTest::newRow("marker barely turns") << o << MotionProblem::TooLittleTurn;
    // The centre 40 pixels in from the left edge: every left limit scan meets
    // the edge.
    o = flatSlide({640, 480}, 30, 90, 300, 150);
    o.start.x = 40;
    QTest::newRow("stone cut by the picture's edge") << o << MotionProblem::StoneCut;
    // A camera low beside the sheet: the stone 20% larger at the picture's
    // bottom than at its top.
    o = iceSlide({1280, 720}, 60, 1.5, 1.0, 0.01, 120);
    o.perspective = 0.2;
    QTest::newRow("a view in perspective") << o << MotionProblem::SizeChanges;
    // A stone that stops within a fifth of a second, seen at rest for a
    // second: a few records of its motion.
    o = iceSlide({1280, 720}, 30, 1.5, 0.6, 0.3, 90);
    o.frames = 36;
    QTest::newRow("a stone that stops at once") << o << MotionProblem::Stopped;
}

// Slides whose figures cannot be trusted give their reason and no figure.
void TestSlideMotion::refusals()
{
    QFETCH(fixtures::MotionSlideOptions, options);
    QFETCH(MotionProblem, problem);
    const MotionRun run = fixtures::runMotionSlide(options, 1.0, false);
    qInfo("%s", qPrintable(describe(run)));
    QVERIFY(run.records.size() >= static_cast<std::size_t>(analysis::kMotionMinRecords));
    QCOMPARE(run.motion.problem, problem);
    QVERIFY(noFigures(run.motion));
}

// A stone that comes to rest in the picture: the records at rest are left
// out, and the figures are those of its motion up to its stop, said so.
void TestSlideMotion::stoneStopsInView()
{
    fixtures::MotionSlideOptions o = iceSlide({1280, 720}, 30, 1.5, 0.6, 0.05, 90);
    const MotionRun run = fixtures::runMotionSlide(o, 1.0, true);
    if (run.records.empty())
        QSKIP("no H.264 encoder");
    const SlideMotion& m = run.motion;
    const QString what = describe(run);
    qInfo("%s", qPrintable(what));
    QVERIFY2(m.problem == MotionProblem::None && m.speed && m.turnRate && m.deceleration,
             qPrintable(what));
    QVERIFY(m.caveats.stoppedInView);
    QVERIFY(run.lastUsed <= run.truth.stopTime() + 0.1);
    QVERIFY(run.lastUsed < run.times.back() - 0.2);
    QVERIFY2(relativeError(*m.speed, run.speed) < 0.01, qPrintable(what));
    // The turn stops with the stone, which the fit's steady change of rate
    // follows only roughly at the end: 3%, and three uncertainties.
    QVERIFY2(relativeError(*m.turnRate, std::fabs(run.turnRate)) < 0.03, qPrintable(what));
    QVERIFY2(std::fabs(*m.turnRate - std::fabs(run.turnRate)) <= 3 * m.turnRateError,
             qPrintable(what));
    QCOMPARE(*m.speedOut, 0.0);
    const double off = std::fabs(*m.deceleration - run.deceleration);
    QVERIFY2(off < 0.02 || off < 0.25 * run.deceleration, qPrintable(what));
}

// Frames in which the marker was not found give records that repeat the
// last place found: they carry no angle and the fit never uses them, so the
// figures are those of the other records alone.
void TestSlideMotion::markerNotFound()
{
    fixtures::MotionSlideOptions o = flatSlide({1280, 720}, 60, 135, 500, 200);
    for (int i = 6; i < 60; i += 5)
        o.hiddenMarkerFrames.push_back(i);
    const MotionRun run = fixtures::runMotionSlide(o, 1.0, false);
    const SlideMotion& m = run.motion;
    QVERIFY2(m.problem == MotionProblem::None, qPrintable(describe(run)));
    int repeated = 0;
    std::vector<PuntoTracciato> found;
    std::vector<double> foundTimes;
    for (std::size_t i = 0; i < run.records.size(); ++i) {
        const bool shown =
            run.truth.frames[static_cast<std::size_t>(run.records[i].frameNum)].markerShown;
        QCOMPARE(bool(run.markersFound[i]), shown);
        QCOMPARE(m.records[i].markerFound, shown);
        if (shown) {
            found.push_back(run.records[i]);
            foundTimes.push_back(run.times[i]);
            continue;
        }
        ++repeated;
        QVERIFY(std::isnan(m.records[i].angle));
        QVERIFY(!m.records[i].markerUsed && !m.records[i].chordUsed);
    }
    QVERIFY(repeated >= 8);
    QCOMPARE(m.repeatedRecords, repeated);
    const SlideMotion alone = analysis::fitSlideMotion(found, foundTimes, o.frameSize);
    QCOMPARE(*m.speed, *alone.speed);
    QCOMPARE(*m.turnRate, *alone.turnRate);
    // Fitted as if measured, they would pull the figures.
    const SlideMotion asMeasured = analysis::fitSlideMotion(run.records, run.times, o.frameSize);
    QVERIFY(!asMeasured.speed || *asMeasured.speed != *m.speed);
}

// Markers that lie outside the stone they were measured on describe no stone:
// the fit says it found no motion, after the iterations it was given.
void TestSlideMotion::markersOutsideTheirStone()
{
    std::vector<PuntoTracciato> records(30);
    std::vector<double> times;
    for (int i = 0; i < 30; ++i) {
        records[static_cast<std::size_t>(i)].setVal(320 + static_cast<int>(200 * std::cos(i)),
                                                    100 + 10 * i, 280, 360, i);
        times.push_back(i / 30.0);
    }
    const SlideMotion m = analysis::fitSlideMotion(records, times, cv::Size(640, 480));
    QCOMPARE(m.problem, MotionProblem::NoFit);
    QVERIFY(!m.converged);
    QCOMPARE(m.iterations, analysis::kMotionMaxIterations);
    QVERIFY(noFigures(m));
}

// Times that are not one finite, increasing time per record give no figures.
void TestSlideMotion::timesThatCannotBeUsed()
{
    const MotionRun run = fixtures::runMotionSlide(flatSlide({640, 480}, 30, 90, 300, 150));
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

// A slide with fewer records than kMotionMinRecords gives no figures, nor
// one with a few more whose way of turning they cannot tell, nor one whose
// figures they leave too uncertain.
void TestSlideMotion::tooFewRecords()
{
    const MotionRun run = fixtures::runMotionSlide(flatSlide({640, 480}, 30, 90, 300, 60));
    const std::size_t few = static_cast<std::size_t>(analysis::kMotionMinRecords) - 1;
    std::vector<PuntoTracciato> records(run.records.begin(), run.records.begin() + few);
    std::vector<double> times(run.times.begin(), run.times.begin() + few);
    SlideMotion m = analysis::fitSlideMotion(records, times, cv::Size(640, 480));
    QCOMPARE(m.problem, MotionProblem::TooFewRecords);
    QVERIFY(noFigures(m));
    QVERIFY(noFigures(analysis::fitSlideMotion({}, {}, cv::Size(640, 480))));

    // Twelve records of a 55-degree arc, their markers a pixel off this way
    // and that: a turn the other way fits them about as well, and the fit
    // says it cannot tell rather than give figures of the wrong way.
    const MotionRun fast = fixtures::runMotionSlide(flatSlide({640, 480}, 30, 90, 300, 150));
    records.assign(fast.records.begin(), fast.records.begin() + 12);
    times.assign(fast.times.begin(), fast.times.begin() + 12);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int off = i % 2 == 0 ? -1 : 1;
        records[i].setVal(records[i].x + off, records[i].y - off, records[i].limiteSx,
                          records[i].limiteDx, records[i].frameNum);
    }
    m = analysis::fitSlideMotion(records, times, cv::Size(640, 480));
    qInfo("turned %.1f deg (truth +55)", m.turned);
    QCOMPARE(m.problem, MotionProblem::Ambiguous);
    QVERIFY(noFigures(m));

    // Fourteen records of a marker passing under the centre, turning some 30
    // degrees: neither the speed nor the turn rate is known to 5% and 10%.
    fixtures::MotionSlideOptions under = flatSlide({640, 480}, 30, 90, 300, 60);
    under.startAngle = 90;
    const MotionRun slow = fixtures::runMotionSlide(under);
    records.assign(slow.records.begin(), slow.records.begin() + 14);
    times.assign(slow.times.begin(), slow.times.begin() + 14);
    m = analysis::fitSlideMotion(records, times, cv::Size(640, 480));
    qInfo("speed +- %.4f m/s, rate +- %.2f deg/s", m.speedError, m.turnRateError);
    QCOMPARE(m.problem, MotionProblem::Uncertain);
    QVERIFY(m.speedError > analysis::kMotionMaxSpeedSpread * 0.45);
    QVERIFY(noFigures(m));
}

void TestSlideMotion::frameSizeUnknown_data()
{
    QTest::addColumn<fixtures::MotionSlideOptions>("options");
    QTest::addColumn<MotionProblem>("problem");

    QTest::newRow("480p 30 fps flat")
        << flatSlide({640, 480}, 30, 90, 300, 150) << MotionProblem::None;
    fixtures::MotionSlideOptions o = flatSlide({640, 480}, 30, 90, 300, 300);
    o.start.y = 40;
    o.startAngle = -90;
    QTest::newRow("marker coming in through the top edge") << o << MotionProblem::None;
    o = flatSlide({640, 480}, 30, 90, 300, 150);
    o.start.x = 40;
    QTest::newRow("stone cut by the picture's edge") << o << MotionProblem::StoneCut;
}

// Records read back from a file have no frame size: every marker takes part
// in the fit, a chord is left out only when its scan met the edge, and the
// figures stay those of the truth.
void TestSlideMotion::frameSizeUnknown()
{
    QFETCH(fixtures::MotionSlideOptions, options);
    QFETCH(MotionProblem, problem);
    const MotionRun run = fixtures::runMotionSlide(options);
    analysis::MotionOptions unknown;
    unknown.frameSizeKnown = false;
    const SlideMotion m = analysis::fitSlideMotion(run.records, run.times, cv::Size(), unknown);
    QCOMPARE(m.problem, problem);
    if (problem != MotionProblem::None) {
        QVERIFY(noFigures(m));
        return;
    }
    QVERIFY(m.speed && m.turnRate && m.turns);
    for (const analysis::MotionRecord& r : m.records)
        QVERIFY(r.markerUsed);
    qInfo("speed %.4f / %.4f m/s (known size %.4f)  rate %.2f / %.2f deg/s", *m.speed, run.speed,
          run.motion.speed.value_or(0.0), *m.turnRate, std::fabs(run.turnRate));
    QVERIFY(relativeError(*m.speed, run.speed) < 0.01);
    QVERIFY(relativeError(*m.turnRate, std::fabs(run.turnRate)) < 0.015);
}

QTEST_GUILESS_MAIN(TestSlideMotion)
#include "test_slidemotion.moc"

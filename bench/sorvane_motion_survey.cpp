// The motion fit (SlideMotion.h) on generated slides, against their truth:
// the measurements behind the motion thresholds of AnalysisParameters.h.
// Each line is one slide run through the frame analysis and fitted: the
// truth and the fit's speed, direction of travel, turn rate, way of turning
// and turns, the RMS residual, the reason for refusing (if any), the standard
// errors of speed and turn rate and the fitted squash. The figures come from
// the fit's geometry, whether or not the thresholds let them through; fewer
// records than kMotionMinRecords, or more cut ones than kMotionMaxCutShare,
// give no fit (open those up to survey them). Sweeps:
//   good    the slides the fit must measure (sizes, rates, blur, noise, H.264)
//   squash  a stone squashed top to bottom by a camera that looks askew
//   turn    a marker that turns little during the slide
//   cut     a stone cut by the picture's left edge in a growing share
//   count   short slides: few records
// Run it from the build folder:  ./bench/sorvane_motion_survey SWEEP

#include "AnalysisParameters.h"
#include "AnalysisSettings.h"
#include "MotionSlide.h"
#include "RealisticSlide.h"
#include "SlideMotion.h"
#include "SlideTracker.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Case
{
    std::string name;
    fixtures::MotionSlideOptions slide;
    double markerScale = 1.0;
    bool h264 = false;
};

struct Outcome
{
    analysis::SlideMotion motion;
    fixtures::MotionSlideTruth truth;
    int records = 0;
    double duration = 0.0; // seconds from the first record to the last
};

const char* problemName(analysis::MotionProblem p)
{
    switch (p) {
    case analysis::MotionProblem::None:
        return "-";
    case analysis::MotionProblem::BadTimes:
        return "BadTimes";
    case analysis::MotionProblem::TooFewRecords:
        return "TooFewRecords";
    case analysis::MotionProblem::StoneCut:
        return "StoneCut";
    case analysis::MotionProblem::NoFit:
        return "NoFit";
    case analysis::MotionProblem::NotRound:
        return "NotRound";
    case analysis::MotionProblem::TooLittleTurn:
        return "TooLittleTurn";
    case analysis::MotionProblem::Uncertain:
        return "Uncertain";
    }
    return "?";
}

Outcome run(const Case& c, const QTemporaryDir& dir)
{
    Outcome out;
    std::vector<cv::Mat> frames = fixtures::motionSlideFrames(c.slide, &out.truth);
    if (c.h264)
        frames = fixtures::writeAndDecodeH264(dir.filePath("survey.mp4").toStdString(), frames, 1,
                                              c.slide.fps);
    analysis::AnalysisSettings settings;
    settings.markerScale = c.markerScale;
    SlideTracker tracker(c.slide.frameSize, settings);
    for (cv::Mat& frame : frames)
        tracker.feed(frame);
    const std::vector<PuntoTracciato> records = tracker.finish();
    std::vector<double> times;
    for (const PuntoTracciato& r : records)
        times.push_back(out.truth.frames[static_cast<std::size_t>(r.frameNum)].time);
    analysis::MotionOptions options;
    options.markerScale = c.markerScale;
    out.motion = analysis::fitSlideMotion(records, times, c.slide.frameSize, options);
    out.records = static_cast<int>(records.size());
    if (!times.empty())
        out.duration = times.back() - times.front();
    return out;
}

double percent(double fitted, double truth)
{
    return 100.0 * (fitted - truth) / std::fabs(truth);
}

void printHeader()
{
    std::printf("%-30s %4s %4s | %6s %6s %6s | %6s %6s | %7s %7s %6s | %3s | %5s %5s | %5s %s\n",
                "slide", "rec", "cut", "v m/s", "fit", "err%", "dir", "fit", "deg/s", "fit", "err%",
                "way", "turns", "fit", "rms", "problem, spreads, squash");
}

// The fit's figures from its geometry, whether or not it gave them.
void print(const Case& c, const Outcome& o)
{
    const analysis::SlideMotion& m = o.motion;
    const double v = o.truth.metresPerSecond(analysis::kStoneDiameter);
    const double fitV = m.stoneDiameterPixels > 0
                            ? std::hypot(m.velocity.x, m.velocity.y) * analysis::kStoneDiameter /
                                  m.stoneDiameterPixels
                            : NAN;
    const double dir = std::atan2(m.velocity.x, m.velocity.y) * 180.0 / CV_PI;
    const double rate = o.duration > 0 ? m.turned / o.duration : NAN;
    const double truthTurns = std::fabs(o.truth.turnRate) * o.duration / 360.0;
    const char* way =
        m.turned == 0 ? "?" : ((m.turned > 0) == (o.truth.turnRate > 0) ? "ok" : "NO");
    std::printf("%-30s %4d %4d | %6.3f %6.3f %6.2f | %6.2f %6.2f | %7.1f %7.1f %6.2f | %3s | %5.2f "
                "%5.2f | %5.2f %-13s sd v %.2f%% rate %.2f%% squash %.3f+-%.3f\n",
                c.name.c_str(), o.records, m.cutRecords, v, fitV, percent(fitV, v),
                o.truth.direction, dir, o.truth.turnRate, rate, percent(rate, o.truth.turnRate),
                way, truthTurns, std::fabs(m.turned) / 360.0, m.rmsResidual, problemName(m.problem),
                100 * m.speedError / v, 100 * m.turnRateError / std::fabs(o.truth.turnRate),
                m.squash, m.squashError);
    std::fflush(stdout);
}

fixtures::MotionSlideOptions base(cv::Size size, double fps)
{
    fixtures::MotionSlideOptions o;
    o.frameSize = size;
    o.fps = fps;
    const double k = size.height / 480.0;
    o.stoneRadius = 90 * k;
    o.markerDistance = 45 * k;
    o.markerRadius = 4;
    o.margin = 4 * k;
    o.start = cv::Point2d(size.width / 2.0, -1);
    // 2.5 m/s with a 0.291 m stone of 181 pixels at 480p: about 1550 px/s.
    o.speed = 2.5 / 0.291 * 2 * o.stoneRadius;
    o.turnRate = 100;
    return o;
}

std::vector<Case> goodCases()
{
    std::vector<Case> cases;
    const cv::Size sizes[] = {{640, 480}, {1280, 720}, {1920, 1080}};
    for (const cv::Size size : sizes) {
        for (const double fps : {30.0, 60.0}) {
            for (const double rate : {50.0, -150.0}) {
                for (const bool real : {false, true}) {
                    Case c;
                    c.slide = base(size, fps);
                    // A slower stone gives more records and more turn.
                    c.slide.speed *= 0.4;
                    c.slide.turnRate = rate;
                    c.slide.direction = real ? 4.0 : -2.0;
                    c.slide.start.x = size.width / 2.0 - (real ? 40 : -30) * size.height / 480.0;
                    c.slide.realistic = real;
                    c.slide.blur = real ? size.height / 180.0 : 0.0;
                    c.slide.noise = real ? 3.0 : 0.0;
                    c.slide.seed = static_cast<unsigned>(size.width + fps + rate);
                    c.h264 = real;
                    char name[80];
                    std::snprintf(name, sizeof name, "%dp %gfps %+g%s", size.height, fps, rate,
                                  real ? " real h264" : " flat");
                    c.name = name;
                    cases.push_back(c);
                }
            }
        }
    }
    Case large;
    large.slide = fixtures::motionSlideLike(fixtures::largeMarkerSlide());
    large.slide.fps = 30;
    large.slide.frames = 0;
    large.slide.speed = 600;
    large.slide.turnRate = 120;
    large.markerScale = 2.2;
    large.name = "large marker scale 2.2";
    cases.push_back(large);
    return cases;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string sweep = argc > 1 ? argv[1] : "good";
    QTemporaryDir dir;
    printHeader();
    if (sweep == "good") {
        for (const Case& c : goodCases())
            print(c, run(c, dir));
    } else if (sweep == "squash") {
        for (const double turn : {90.0, 180.0, 360.0}) {
            for (const double squash : {1.0, 0.98, 0.96, 0.94, 0.92, 0.9, 0.85, 0.8}) {
                for (const cv::Size size : {cv::Size(640, 480), cv::Size(1920, 1080)}) {
                    Case c;
                    c.slide = base(size, 30);
                    c.slide.speed *= 0.3;
                    c.slide.squash = squash;
                    c.slide.realistic = true;
                    c.slide.blur = size.height / 180.0;
                    c.slide.noise = 3;
                    c.h264 = true;
                    const double seconds =
                        (size.height - 2 * (c.slide.margin + c.slide.stoneRadius)) / c.slide.speed;
                    c.slide.turnRate = turn / seconds;
                    char name[80];
                    std::snprintf(name, sizeof name, "%dp turn %g squash %.2f", size.height, turn,
                                  squash);
                    c.name = name;
                    print(c, run(c, dir));
                }
            }
        }
    } else if (sweep == "turn") {
        for (const double fps : {30.0, 120.0}) {
            for (const double turn : {10.0, 15.0, 20.0, 25.0, 30.0, 45.0, 60.0, 90.0}) {
                for (const double start : {0.0, 90.0, 200.0, 300.0}) {
                    Case c;
                    c.slide = base(cv::Size(640, 480), fps);
                    c.slide.speed *= 0.5;
                    c.slide.startAngle = start;
                    c.slide.realistic = true;
                    c.slide.blur = 3;
                    c.slide.noise = 3;
                    c.slide.seed = static_cast<unsigned>(turn * 7 + start + fps);
                    c.h264 = true;
                    // The turn over the slide's time.
                    const double seconds = (480 - 8 - 180) / c.slide.speed;
                    c.slide.turnRate = turn / seconds;
                    char name[80];
                    std::snprintf(name, sizeof name, "%gfps turn %g deg from %g", fps, turn, start);
                    c.name = name;
                    print(c, run(c, dir));
                }
            }
        }
    } else if (sweep == "cut") {
        for (const double inside : {0.8, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1, 0.0}) {
            Case c;
            c.slide = base(cv::Size(640, 480), 30);
            c.slide.speed *= 0.3;
            c.slide.turnRate = 300;
            // The stone starts cut by the left edge and slants right: the
            // share `inside` of the slide whole.
            const double seconds = (480 - 8 - 180) / c.slide.speed;
            const double clear = 90 + 12;
            const double startX = 40;
            const double endX = startX + (clear - startX) / std::max(1e-3, 1 - inside);
            c.slide.start.x = startX;
            c.slide.direction = std::atan2((endX - startX) / seconds, c.slide.speed) * 180 / CV_PI;
            c.slide.speed = std::hypot((endX - startX) / seconds, c.slide.speed);
            char name[80];
            std::snprintf(name, sizeof name, "whole share %.1f", inside);
            c.slide.realistic = true;
            c.slide.blur = 3;
            c.slide.noise = 3;
            c.h264 = true;
            c.name = name;
            print(c, run(c, dir));
        }
    } else if (sweep == "count") {
        for (const int frames : {4, 6, 8, 10, 12, 15, 20}) {
            Case c;
            c.slide = base(cv::Size(640, 480), 30);
            c.slide.frames = frames;
            c.slide.turnRate = 150;
            c.slide.speed = 2.5 / 0.291 * 181 * 0.2;
            c.slide.realistic = true;
            c.slide.blur = 3;
            c.slide.noise = 3;
            c.h264 = true;
            char name[80];
            std::snprintf(name, sizeof name, "%d frames", frames);
            c.name = name;
            print(c, run(c, dir));
        }
    } else {
        std::fprintf(stderr, "unknown sweep %s\n", sweep.c_str());
        return 1;
    }
    return 0;
}

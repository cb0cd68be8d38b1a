// The motion fit (SlideMotion.h) on generated slides, against their truth:
// the measurements behind the motion thresholds of AnalysisParameters.h and
// the README's table of what the figures are worth. Each line is one slide
// run through the frame analysis and fitted: the reason for refusing (if
// any) and the caveats, then each figure given against its truth over the
// records used, with its error and, for the speed and the turn rate, that
// error in standard uncertainties (z). Sweeps:
//   physics   the slides of the README's table: friction, a slow stone, a
//             take-out, frame rates, a tilted camera
//   good      sizes, rates, blur, noise, H.264, steady and slowing
//   tilt      a camera that looks at the ice at an angle along the path
//   turn      a marker that turns little during the slide
//   perspective  a view whose scale changes along the path (refused)
//   stop      a stone that comes to rest in the picture
//   count     short slides: few records
// Run it from the build folder:  ./bench/sorvane_motion_survey SWEEP

#include "AnalysisParameters.h"
#include "MotionRun.h"
#include "MotionSlide.h"
#include "SlideMotion.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Scale from the stone's size to metres. The truths and the friction figures are worked out with
// it, so every speed in the table is in m/s.
constexpr double kMetres = analysis::kStoneDiameter;

// One line of the table: a slide to generate and how it is to be analysed.
struct Case
{
    std::string name;
    fixtures::MotionSlideOptions slide;
    // Goes to the analysis along with the slide. make() replaces it with the value that suits the
    // slide's marker.
    double markerScale = 1.0;
    // Cases go through H.264 unless told otherwise; only the bias sweep changes this, on the case
    // that make() returns.
    bool h264 = true;
};

// The switch has no default, so a compiler that warns about unhandled enumerators points at a
// newly added problem. The longest names here have 13 letters, the width of the table's problem
// column.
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
    case analysis::MotionProblem::TooLittleTurn:
        return "TooLittleTurn";
    case analysis::MotionProblem::Ambiguous:
        return "Ambiguous";
    case analysis::MotionProblem::SizeChanges:
        return "SizeChanges";
    case analysis::MotionProblem::Stopped:
        return "Stopped";
    case analysis::MotionProblem::NotRound:
        return "NotRound";
    case analysis::MotionProblem::Uncertain:
        return "Uncertain";
    }
    return "?";
}

// Signed error: below the truth is negative, also for a negative truth, because only the divisor
// loses its sign (0.98 against 1.0 gives -2). The truth must not be 0, which is why the
// deceleration, 0 on a slide without friction, is printed beside its truth with no percentage.
double percent(double fitted, double truth)
{
    return 100.0 * (fitted - truth) / std::fabs(truth);
}

// The widths repeat those of print()'s full line column by column, so a change to one format needs
// the same change in the other. The "sd dec" at the end of a line has no heading.
void printHeader()
{
    std::printf("%-40s %4s %3s %-13s %-5s | %6s %6s %6s %5s | %6s %6s | %6s %6s | %5s %5s | %6s "
                "%6s %6s %5s | %5s %5s | %4s %3s\n",
                "slide", "rec", "rep", "problem", "note", "v m/s", "fit", "err%", "z", "in%", "out%",
                "dec", "fit", "mu", "fit", "deg/s", "fit", "err%", "z", "tilt", "sd", "rms", "it");
}

// Prints one slide in one of four layouts, chosen by which figures the fit gave and not by its
// problem code: the full row, a partial one, "no records", or the measures that explain a refusal.
void print(const Case& c, const fixtures::MotionRun& r)
{
    const analysis::SlideMotion& m = r.motion;
    // One letter per caveat. All five together (TSvwd) just fill the 5-wide note column; a sixth
    // would push the row out of line.
    std::string notes;
    if (m.caveats.tiltUnknown)
        notes += "T";
    if (m.caveats.stoppedInView)
        notes += "S";
    if (m.caveats.speedUncertain)
        notes += "v";
    if (m.caveats.turnUncertain)
        notes += "w";
    if (m.caveats.slowingUncertain)
        notes += "d";
    if (notes.empty())
        notes = "-";
    std::printf("%-40s %4zu %3d %-13s %-5s | ", c.name.c_str(), r.records.size(),
                m.repeatedRecords, problemName(m.problem), notes.c_str());
    // These three figures stand for the whole set: the speeds in and out, the friction and the
    // turn direction are read below without a test of their own, so the fit has to give them
    // together. The tilt may be absent, and then shows as 0.000.
    if (m.speed && m.turnRate && m.deceleration) {
        // The truth carries its direction in its sign, while the fit gives a size and a separate
        // direction. A truth of -90 is therefore compared as 90, and the direction is checked on
        // its own below.
        const double rate = std::fabs(r.turnRate);
        std::printf("%6.3f %6.3f %6.2f %5.1f | %6.2f %6.2f | %6.3f %6.3f | %5.3f %5.3f | %6.1f "
                    "%6.1f %6.2f %5.1f | %5.3f %5.3f | %4.2f %3d",
                    r.speed, *m.speed, percent(*m.speed, r.speed),
                    (*m.speed - r.speed) / m.speedError, percent(*m.speedIn, r.speedIn),
                    percent(*m.speedOut, r.speedOut), r.deceleration, *m.deceleration,
                    r.deceleration / 9.81, *m.friction, rate, *m.turnRate,
                    percent(*m.turnRate, rate), (*m.turnRate - rate) / m.turnRateError,
                    m.tilt ? *m.tilt : 0.0, m.squashError, m.rmsResidual, m.iterations);
        // A positive true rate means clockwise. A fit of the right size but the wrong direction
        // would look perfect in the columns, hence the loud mark after them.
        const bool wayRight =
            (*m.turnDirection == analysis::TurnDirection::Clockwise) == (r.turnRate > 0);
        if (!wayRight)
            std::printf("  WRONG WAY");
        std::printf("  sd dec %.3f", m.decelerationError);
    } else if (m.speed || m.turnRate) {
        // Here the fitted value comes first and the truth after the slash, the reverse of the
        // table's columns.
        std::printf("partly: ");
        if (m.speed)
            std::printf("v %.3f/%.3f (%.2f%%, z %.1f) ", *m.speed, r.speed,
                        percent(*m.speed, r.speed), (*m.speed - r.speed) / m.speedError);
        if (m.turnRate)
            std::printf("rate %.1f/%.1f (%.2f%%, z %.1f) ", *m.turnRate, std::fabs(r.turnRate),
                        percent(*m.turnRate, std::fabs(r.turnRate)),
                        (*m.turnRate - std::fabs(r.turnRate)) / m.turnRateError);
        std::printf("sd dec %.3f", m.decelerationError);
    } else if (r.times.empty()) {
        // This has to be ruled out before the last branch, which reads the first and last record
        // times.
        std::printf("no records");
    } else {
        // With no figure to compare, the line shows how near the fit came. The standard errors are
        // percentages of the truth: 0.02 m/s on a true mean of 1 m/s prints as 2%. The mean speed
        // is taken between the first and last records, the turn rate at half the last record's
        // time.
        std::printf("turned %.0f deg, sd v %.2f%%, sd rate %.2f%%, squash %.3f+-%.3f, size %+.3f+-%.3f, "
                    "rms %.2f",
                    m.turned,
                    100 * m.speedError / r.truth.meanSpeed(r.times.front(), r.times.back(), kMetres),
                    100 * m.turnRateError / std::fabs(r.truth.turnRateAt(r.times.back() / 2)),
                    m.squash, m.squashError, m.sizeChange, m.sizeChangeError, m.rmsResidual);
    }
    std::printf("\n");
    // Output into a pipe or file is buffered, so without this a long sweep would show nothing for
    // a while.
    std::fflush(stdout);
}

using fixtures::iceSlide;

// Grows with the marker between fixed ends: a radius of 4 or less gives 1, 8 gives 2, 12 and more
// gives 3.
double markerScaleOf(const fixtures::MotionSlideOptions& o)
{
    return std::clamp(o.markerRadius / 4.0, 1.0, 3.0);
}

// Copies the options as they stand and derives the marker scale from them, so every change to the
// slide has to come before this call.
Case make(const char* name, const fixtures::MotionSlideOptions& o)
{
    Case c;
    c.name = name;
    c.slide = o;
    c.markerScale = markerScaleOf(o);
    return c;
}

std::vector<Case> physicsCases()
{
    std::vector<Case> cases;
    char name[80];
    for (const double mu : {0.0, 0.006, 0.012, 0.02}) {
        std::snprintf(name, sizeof name, "draw 2 m/s, mu %.3f, 1080p60", mu);
        fixtures::MotionSlideOptions o = iceSlide({1920, 1080}, 60, 2.0, 2.0, mu, 64);
        // Opposite in sign to the turn rate of 64, so the turn dies down during the slide.
        o.turnAcceleration = -4.0;
        cases.push_back(make(name, o));
    }
    {
        // 0.5 m/s into the house, seen for about 2 s, losing a third.
        fixtures::MotionSlideOptions o = iceSlide({1280, 720}, 30, 1.1, 0.5, 0.0085, -40);
        // Positive because this stone's turn rate is negative. The friction takes 0.0085 x 9.81 =
        // 0.083 m/s each second, about 0.17 m/s in 2 s: the third of 0.5 m/s that the name
        // promises.
        o.turnAcceleration = 6.0;
        cases.push_back(make("slow stone loses a third, 720p30", o));
    }
    {
        // A take-out crossing 1.75 m of view in half a second: at half the
        // frame's time open, its marker smears past finding in half the
        // frames; a quarter keeps most.
        fixtures::MotionSlideOptions o = iceSlide({1920, 1080}, 60, 1.75, 3.5, 0.01, 200);
        // At 3.5 m/s and 60 frames per second the stone moves 58 mm per frame, so a quarter smears
        // about 15 mm and a half 29 mm.
        o.shutter = 0.25;
        cases.push_back(make("take-out 3.5 m/s in 0.5 s, 1080p60", o));
    }
    for (const double fps : {30.0, 60.0, 120.0}) {
        std::snprintf(name, sizeof name, "draw 1.2 m/s, mu 0.012, 720p at %g fps", fps);
        fixtures::MotionSlideOptions o = iceSlide({1280, 720}, fps, 1.5, 1.2, 0.012, -90);
        cases.push_back(make(name, o));
    }
    {
        fixtures::MotionSlideOptions o = iceSlide({1280, 720}, 60, 1.5, 1.0, 0.012, 450);
        o.squash = 0.93;
        // Worked out again because the squash was set after iceSlide() had chosen its
        // deceleration; the order of these two lines matters. The next two slides differ from this
        // one only in turn rate, so less and less of a turn is seen.
        o.deceleration = fixtures::frictionDeceleration(0.012, o, kMetres);
        cases.push_back(make("tilt 0.93, mu 0.012, 720p60, 450 deg/s", o));
    }
    {
        fixtures::MotionSlideOptions o = iceSlide({1280, 720}, 60, 1.5, 1.0, 0.012, 150);
        o.squash = 0.93;
        o.deceleration = fixtures::frictionDeceleration(0.012, o, kMetres);
        cases.push_back(make("tilt 0.93, mu 0.012, 720p60, 150 deg/s", o));
    }
    {
        fixtures::MotionSlideOptions o = iceSlide({1280, 720}, 60, 1.5, 1.0, 0.012, 60);
        o.squash = 0.93;
        o.deceleration = fixtures::frictionDeceleration(0.012, o, kMetres);
        cases.push_back(make("tilt 0.93, mu 0.012, 720p60, 60 deg/s", o));
    }
    return cases;
}

// The full grid of size, frame rate, turn and friction: 3 x 2 x 2 x 2 = 24 slides.
std::vector<Case> goodCases()
{
    std::vector<Case> cases;
    const cv::Size sizes[] = {{640, 480}, {1280, 720}, {1920, 1080}};
    for (const cv::Size size : sizes) {
        for (const double fps : {30.0, 60.0}) {
            for (const double rate : {50.0, -150.0}) {
                for (const double mu : {0.0, 0.015}) {
                    fixtures::MotionSlideOptions o = iceSlide(size, fps, 1.6, 1.0, mu, rate);
                    // Ties the noise to the case, so a rerun gives the same slide. The sum has to
                    // stay positive for the conversion to unsigned; the smallest here is 640 + 30
                    // - 150 + 0 = 520.
                    o.seed = static_cast<unsigned>(size.width + fps + rate + 1000 * mu);
                    char name[80];
                    std::snprintf(name, sizeof name, "%dp %gfps %+g deg/s mu %.3f", size.height,
                                  fps, rate, mu);
                    cases.push_back(make(name, o));
                }
            }
        }
    }
    return cases;
}

} // namespace

// Builds the cases of one sweep, then runs them in order. The exit status tells only whether the
// sweep's name was known: poor fits still return 0, as the table is meant to be read.
int main(int argc, char** argv)
{
    const std::string sweep = argc > 1 ? argv[1] : "physics";
    printHeader();
    std::vector<Case> cases;
    char name[80];
    if (sweep == "physics") {
        cases = physicsCases();
    } else if (sweep == "good") {
        cases = goodCases();
    } else if (sweep == "tilt") {
        for (const double squash : {1.0, 0.97, 0.93, 0.88, 0.8}) {
            for (const double rate : {90.0, 200.0, 350.0, 500.0}) {
                for (const double mu : {0.0, 0.012}) {
                    fixtures::MotionSlideOptions o = iceSlide({1280, 720}, 60, 1.5, 1.0, mu, rate);
                    o.squash = squash;
                    // Follows the squash, as in physicsCases().
                    o.deceleration = fixtures::frictionDeceleration(mu, o, kMetres);
                    std::snprintf(name, sizeof name, "tilt %.2f %g deg/s mu %.3f", squash, rate, mu);
                    cases.push_back(make(name, o));
                }
            }
        }
    } else if (sweep == "turn") {
        for (const double turn : {20.0, 30.0, 40.0, 60.0, 90.0}) {
            for (const double start : {0.0, 90.0, 200.0, 300.0}) {
                // The turn rate of 1 is overwritten below, once the time in view is known.
                fixtures::MotionSlideOptions o = iceSlide({1280, 720}, 60, 1.5, 1.0, 0.01, 1);
                o.startAngle = start;
                o.seed = static_cast<unsigned>(turn * 7 + start);
                // The turn over the slide's time in view.
                const double seconds =
                    (720 - 8 - 2 * o.stoneRadius) / (o.speed - 0.5 * o.deceleration);
                // Spreads the wanted turn over the slide: 30 degrees in 1.2 s would be 25 deg/s.
                // The time is an estimate, since speed less half the deceleration is the mean
                // speed of a slide lasting one second.
                o.turnRate = turn / seconds;
                std::snprintf(name, sizeof name, "turn %g deg from %g", turn, start);
                cases.push_back(make(name, o));
            }
        }
    } else if (sweep == "perspective") {
        // A share of 0 is the plain view to compare the others with.
        for (const double share : {0.0, 0.05, 0.1, 0.2, 0.3}) {
            fixtures::MotionSlideOptions o = iceSlide({1280, 720}, 60, 1.5, 1.0, 0.01, 120);
            o.perspective = share;
            std::snprintf(name, sizeof name, "perspective %.2f", share);
            cases.push_back(make(name, o));
        }
    } else if (sweep == "stop") {
        // At mu 0.05 the stone stops after 0.6² / (2 x 0.49) = 0.37 m and 1.2 s; at 0.2 after 0.09
        // m and 0.3 s, some nine frames.
        for (const double mu : {0.05, 0.1, 0.2}) {
            fixtures::MotionSlideOptions o = iceSlide({1280, 720}, 30, 1.5, 0.6, mu, 90);
            std::snprintf(name, sizeof name, "stops, 0.6 m/s mu %.2f", mu);
            cases.push_back(make(name, o));
        }
    } else if (sweep == "bias") {
        // Adds one influence at a time to a frictionless slide, so that a steady error can be
        // traced to its cause: 0 against 1 and 3 against 4 show H.264, 2 against 3 the shutter, 2
        // against 5 the blur. The labels are indexed by variant and must keep the order of the
        // conditions below.
        for (int variant = 0; variant < 6; ++variant) {
            fixtures::MotionSlideOptions o = iceSlide({1920, 1080}, 60, 2.0, 1.5, 0.0, 200);
            const char* what[] = {"flat",          "flat, H.264",        "realistic",
                                  "real, shutter", "real, shutter, H.264", "real, blur 9"};
            o.realistic = variant >= 2;
            o.shutter = variant == 3 || variant == 4 ? 0.5 : 0.0;
            o.blur = variant == 5 ? 9.0 : 0.0;
            o.noise = o.realistic ? 3.0 : 0.0;
            Case c = make(what[variant], o);
            c.h264 = variant == 1 || variant == 4;
            cases.push_back(c);
        }
    } else if (sweep == "seeds") {
        // Only the seed changes within a frame rate, so the spread of the six errors is the random
        // part; z should scatter by about 1 if the stated uncertainties are right.
        for (const double fps : {60.0, 120.0}) {
            for (unsigned seed = 1; seed <= 6; ++seed) {
                fixtures::MotionSlideOptions o = iceSlide({1280, 720}, fps, 1.5, 1.2, 0.012, -90);
                o.seed = seed;
                std::snprintf(name, sizeof name, "720p %g fps seed %u", fps, seed);
                cases.push_back(make(name, o));
            }
        }
    } else if (sweep == "count") {
        for (const int frames : {6, 8, 10, 12, 15, 20, 25}) {
            fixtures::MotionSlideOptions o = iceSlide({1280, 720}, 30, 1.5, 1.0, 0.01, 200);
            // Fewer frames also mean less turn: 6 frames at 30 per second span 5/30 s, about 33
            // degrees at 200 deg/s, and 25 frames span 160.
            o.frames = frames;
            std::snprintf(name, sizeof name, "%d frames", frames);
            cases.push_back(make(name, o));
        }
    } else {
        // The header is already on stdout by now; the message goes to stderr.
        std::fprintf(stderr, "unknown sweep %s\n", sweep.c_str());
        return 1;
    }
    for (const Case& c : cases)
        print(c, fixtures::runMotionSlide(c.slide, c.markerScale, c.h264));
    return 0;
}

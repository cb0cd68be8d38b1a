#pragma once

#include "AnalysisParameters.h"
#include "PuntoTracciato.h"

#include <opencv2/core.hpp>

#include <optional>
#include <vector>

// A slide's motion from its kept records: the stone's speed and how it
// slows, its line through the picture, its turn and how that changes, and
// the camera's tilt along the path.
//
// Each record holds the marker's place and the two limits of the stone on the
// marker's row. The limits are a chord of the stone's outline (its middle on
// the centre's column, its half width set by the radius and the row's
// distance from the centre), and the marker lies on the marker's circle about
// the centre. A camera that looks at the ice at an angle along the path shows
// the ice's rows shortened: the stone and the marker's circle as ellipses of
// height over width `squash`, the path shortened alike. One robust
// least-squares fit over the records whose marker was found finds the
// centre's straight path slowing steadily along its direction, both radii,
// the marker's angle as a + b t + c t^2 / 2 and the squash. The stone's
// diameter in pixels across the picture is the ruler that turns pixels into
// metres.
namespace analysis {

// As seen in the picture, rows growing downwards.
enum class TurnDirection {
    Clockwise,
    CounterClockwise,
};

// Why a slide's motion has no figures: the first of these that holds, in
// this order.
enum class MotionProblem {
    None,
    // The times are not one finite, strictly increasing time per record.
    BadTimes,
    // Fewer than kMotionMinRecords records whose marker was found clear of
    // the picture's edge.
    TooFewRecords,
    // The stone was cut by the picture's left or right edge in more than
    // kMotionMaxCutShare of the records.
    StoneCut,
    // The fit found no motion: it did not converge within its iterations, or
    // to no stone.
    NoFit,
    // The marker turned less than kMotionMinTurn degrees between the first
    // and the last record: the centre's row, and with it the stone's size, is
    // not determined.
    TooLittleTurn,
    // A fit that turns the other way describes the records about as well
    // (within kMotionMirrorShare of the robust cost): too few records or too
    // short an arc to tell the way of turning.
    Ambiguous,
    // The stone's size changes along the path by more than
    // kMotionMaxSizeChange and kMotionSizeChangeSigmas standard errors: a
    // view in perspective, whose scale the fit cannot model.
    SizeChanges,
    // The stone came to rest while the records were taken and the motion
    // before cannot be told from the rest.
    Stopped,
    // The fit's RMS residual exceeds kMotionMaxResidual: no stone's motion
    // describes the records (markers or limits found wrongly, a path that is
    // not straight).
    NotRound,
    // The standard uncertainties of both the speed and the turn rate exceed
    // kMotionMaxSpeedSpread of the speed and kMotionMaxTurnRateSpread of the
    // turn rate (one of them alone leaves the other's figures: caveats).
    Uncertain,
};

// What the figures rest on that the user should know; the figures are given.
struct MotionCaveats
{
    // The slide's arc is too short to tell the camera's tilt from the rest
    // of the motion: the figures take the camera to look straight down.
    bool tiltUnknown = false;
    // The stone came to rest before the last records: the figures are those
    // of its motion up to then, the records at rest left out.
    bool stoppedInView = false;
    // A figure whose standard uncertainty exceeds kMotionMaxSpeedSpread of
    // the speed (the speeds, the slowing and the friction are left out),
    // kMotionMaxTurnRateSpread of the turn rate (the turn rate, its change
    // and the turns are left out; the way of turning stays), or
    // kMotionMaxDecelerationError (the slowing, the friction and the speeds
    // at the ends are left out; the speed stays).
    bool speedUncertain = false;
    bool turnUncertain = false;
    bool slowingUncertain = false;
    // The records' times were counted at the video's nominal frame rate: its
    // frames had no usable timestamps (set by slideFigures).
    bool nominalTimes = false;
    // The rate that they were counted at (frames per second).
    double nominalFps = 0.0;
    // The records' times are those at which a camera's frames were read,
    // and the reader was behind the camera: they may run long, and the speed
    // and the turn rate read low (set by the capture).
    bool readBehind = false;

    bool any() const
    {
        return tiltUnknown || stoppedInView || speedUncertain || turnUncertain ||
               slowingUncertain || nominalTimes || readBehind;
    }
};

struct MotionOptions
{
    // The stone's real diameter (metres).
    double stoneDiameter = kStoneDiameter;
    // The marker scale the records were analysed with
    // (AnalysisSettings::markerScale): how far from the picture's edge a
    // marker is clear of it.
    double markerScale = 1.0;
    // Whether the frame size given is the analysed frames' size. Records read
    // back from a file carry none: then no marker is left out for lying at
    // the picture's edge, and a chord only when its scan met an edge (a limit
    // of 0).
    bool frameSizeKnown = true;
};

// One record's place in the motion.
struct MotionRecord
{
    // Seconds from the slide's first frame, as given.
    double time = 0.0;
    // The marker's angle about the fitted centre (degrees, clockwise on the
    // picture positive, unwrapped), measured from the fitted angle at the
    // first record's time: the first record's angle is near 0, and a
    // counter-clockwise turn gives falling angles. NaN for a record whose
    // marker was not found in its frame (it repeats the last place found).
    double angle = 0.0;
    // Whether its marker was found in its frame.
    bool markerFound = true;
    // Whether its marker took part in the fit (found, and not at the
    // picture's edge).
    bool markerUsed = false;
    // Whether its chord took part in the fit (its marker found, the stone
    // not cut by an edge).
    bool chordUsed = false;
};

struct SlideMotion
{
    // None when the figures below are there; otherwise why none is.
    MotionProblem problem = MotionProblem::None;
    MotionCaveats caveats;

    // The centre's speed on the ice (metres per second) at the middle of the
    // records' time span: for a stone that slows steadily, its mean speed
    // over the span. Then the speeds at the first and the last record used,
    // the deceleration (metres per second squared, positive when slowing)
    // and the friction coefficient it means (deceleration / 9.81 m/s^2).
    std::optional<double> speed;
    std::optional<double> speedIn;
    std::optional<double> speedOut;
    std::optional<double> deceleration;
    std::optional<double> friction;
    // The direction of travel: degrees from straight down the picture,
    // positive towards the picture's right (-180..180).
    std::optional<double> direction;
    // The marker's turn rate at the middle of the time span (degrees per
    // second, positive) and way, and its change (degrees per second squared,
    // positive when the turn quickens).
    std::optional<double> turnRate;
    std::optional<TurnDirection> turnDirection;
    std::optional<double> turnAcceleration;
    // Turns made between the first and the last record.
    std::optional<double> turns;
    // The stone's height over its width as the camera sees it (1: looking
    // straight down), when the slide could measure it.
    std::optional<double> tilt;
    // One entry per record given, in order; empty without figures.
    std::vector<MotionRecord> records;

    // What the fit found, also when its figures are refused for
    // TooLittleTurn, SizeChanges, Stopped, NotRound or Uncertain (otherwise
    // 0): the RMS of its residuals over the used markers' coordinates and the
    // used chords' ends, leaving out the largest kMotionResidualTrim share
    // (pixels); the centre at the first record's time and its velocity there
    // (pixels, pixels per second); the stone's diameter across the picture
    // and the marker's distance from the centre (pixels); the marker's total
    // turn (degrees, signed clockwise).
    double rmsResidual = 0.0;
    cv::Point2d centre;
    cv::Point2d velocity;
    double stoneDiameterPixels = 0.0;
    double markerDistancePixels = 0.0;
    double turned = 0.0;
    // The standard uncertainties of the speed (metres per second) and of the
    // turn rate (degrees per second): the fit's covariance scaled by its
    // residuals and by their correlation from record to record, with the
    // measurement's own bias (kMotionSpeedBias, kMotionTurnRateBias) added.
    double speedError = 0.0;
    double turnRateError = 0.0;
    // The standard uncertainty of the deceleration (metres per second
    // squared), with kMotionDecelerationBias added.
    double decelerationError = 0.0;
    // The stone's fitted height over its width and its standard error (1 and
    // 0 when the slide cannot tell it), and the stone's relative change of
    // size from the first record to the last with its standard error.
    double squash = 1.0;
    double squashError = 0.0;
    double sizeChange = 0.0;
    double sizeChangeError = 0.0;
    // Records whose stone was cut by the picture's edge, and records whose
    // marker was not found in their frame.
    int cutRecords = 0;
    int repeatedRecords = 0;
    // The solver's iterations in the final fit, and whether it converged
    // within kMotionMaxIterations.
    int iterations = 0;
    bool converged = false;
};

// The motion of a finished slide (SlideTracker::finish()'s records), each
// record's time in seconds from the slide's first frame (from the video's
// presentation timestamps or the camera's capture times) in `times`, and the
// size of the frames analysed. markerFound tells, per record, whether its
// marker was found in its frame (SlideTracker::markersFound); empty: all
// were. Records whose marker was not found are never fitted.
SlideMotion fitSlideMotion(const std::vector<PuntoTracciato>& records,
                           const std::vector<bool>& markerFound,
                           const std::vector<double>& times, cv::Size frameSize,
                           const MotionOptions& options = MotionOptions());
SlideMotion fitSlideMotion(const std::vector<PuntoTracciato>& records,
                           const std::vector<double>& times, cv::Size frameSize,
                           const MotionOptions& options = MotionOptions());

} // namespace analysis

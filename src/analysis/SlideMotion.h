#pragma once

#include "AnalysisParameters.h"
#include "PuntoTracciato.h"

#include <opencv2/core.hpp>

#include <optional>
#include <vector>

// A slide's motion from its kept records: the stone's speed, its line through
// the picture and its turn.
//
// Each record holds the marker's place and the two limits of the stone on the
// marker's row. The limits are a chord of the stone's circle (its middle on
// the centre's column, its half width set by the radius and the row's
// distance from the centre), and the marker lies on a circle about the
// centre. One robust least-squares fit over all records finds the centre's
// straight path at a steady velocity, both radii and the marker's angle
// turning at a steady rate. The stone's diameter in pixels is the ruler that
// turns pixels into metres.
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
    // Fewer than kMotionMinRecords records, or records whose marker is clear
    // of the picture's edge.
    TooFewRecords,
    // The stone was cut by the picture's left or right edge in more than
    // kMotionMaxCutShare of the records.
    StoneCut,
    // The fit found no motion (it did not converge, or to no stone).
    NoFit,
    // The marker turned less than kMotionMinTurn degrees between the first
    // and the last record: the centre's row, and with it the stone's size, is
    // not determined.
    TooLittleTurn,
    // The stone does not look round (a camera that does not look straight
    // down on it): the fit's RMS residual exceeds kMotionMaxResidual, or the
    // stone's fitted height over width differs from 1 by more than
    // kMotionMaxSquash and kMotionSquashSigmas standard errors.
    NotRound,
    // The records leave the speed or the turn rate uncertain: one standard
    // error of the fit above kMotionMaxSpeedSpread of the speed or
    // kMotionMaxTurnRateSpread of the turn rate (a short slide, few records).
    Uncertain,
};

struct MotionOptions
{
    // The stone's real diameter (metres).
    double stoneDiameter = kStoneDiameter;
    // The marker scale the records were analysed with
    // (AnalysisSettings::markerScale): how far from the picture's edge a
    // marker is clear of it.
    double markerScale = 1.0;
};

// One record's place in the motion.
struct MotionRecord
{
    // Seconds from the slide's first frame, as given.
    double time = 0.0;
    // The marker's angle about the fitted centre (degrees, clockwise on the
    // picture positive, unwrapped), measured from the fitted angle at the
    // first record's time: the first record's angle is near 0, and a
    // counter-clockwise turn gives falling angles.
    double angle = 0.0;
    // Whether its marker took part in the fit (not at the picture's edge).
    bool markerUsed = false;
    // Whether its chord took part in the fit (the stone not cut by an edge).
    bool chordUsed = false;
};

struct SlideMotion
{
    // None when the figures below are there; otherwise why none is.
    MotionProblem problem = MotionProblem::None;

    // The centre's speed (metres per second).
    std::optional<double> speed;
    // The direction of travel: degrees from straight down the picture,
    // positive towards the picture's right (-180..180).
    std::optional<double> direction;
    // The marker's turn rate (degrees per second, positive) and way.
    std::optional<double> turnRate;
    std::optional<TurnDirection> turnDirection;
    // Turns made between the first and the last record.
    std::optional<double> turns;
    // One entry per record given, in order; empty without figures.
    std::vector<MotionRecord> records;

    // What the fit found, also when its figures are refused for NotRound,
    // TooLittleTurn or Uncertain (otherwise 0): the RMS of its residuals over
    // the used markers' coordinates and the used chords' ends, leaving out the
    // largest kMotionResidualTrim share (pixels); the centre at the first
    // record's time and its velocity (pixels, pixels per second); the stone's
    // diameter and the marker's distance from the centre (pixels); the
    // marker's total turn (degrees, signed clockwise).
    double rmsResidual = 0.0;
    cv::Point2d centre;
    cv::Point2d velocity;
    double stoneDiameterPixels = 0.0;
    double markerDistancePixels = 0.0;
    double turned = 0.0;
    // One standard error of the speed (metres per second) and of the turn
    // rate (degrees per second), from the fit's covariance.
    double speedError = 0.0;
    double turnRateError = 0.0;
    // The stone's height over its width, fitted, and its standard error.
    double squash = 1.0;
    double squashError = 0.0;
    // Records whose stone was cut by the picture's edge.
    int cutRecords = 0;
};

// The motion of a finished slide (SlideTracker::finish()'s records), each
// record's time in seconds from the slide's first frame (from the video's
// presentation timestamps or the camera's capture times) in `times`, and the
// size of the frames analysed.
SlideMotion fitSlideMotion(const std::vector<PuntoTracciato>& records,
                           const std::vector<double>& times, cv::Size frameSize,
                           const MotionOptions& options = MotionOptions());

} // namespace analysis

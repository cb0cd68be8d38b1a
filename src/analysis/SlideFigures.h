#pragma once

#include "AnalysisSettings.h"
#include "PuntoTracciato.h"
#include "SlideMotion.h"

#include <opencv2/core.hpp>

#include <vector>

// What a finished slide gives beyond its records, computed once when it
// finishes so that everything that shows or writes the slide reads the same
// figures: each kept record's time, the slide's frame rate and its motion.
namespace analysis {

struct SlideFigures
{
    // One per kept record: its frame's time in seconds from the slide's
    // first frame. Empty when the slide's frames have no usable times.
    std::vector<double> times;
    // The slide's frames over its duration (framesPerSecond); NaN when it
    // cannot be told.
    double fps = 0.0;
    // Per kept record, whether its frame showed the marker
    // (SlideTracker::markersFound); empty when not known (all did).
    std::vector<bool> markersFound;
    // Whether the times were not the source's own but counted at the
    // container's nominal frame rate (a file without usable timestamps).
    bool nominalTimes = false;
    // The motion fitted to the records at those times (no figures, with
    // MotionProblem::BadTimes, when there are none).
    SlideMotion motion;
};

// The options of the motion fit for records analysed with settings (the
// stone's diameter, the marker scale): the one place where the settings
// reach the fit, for a slide just analysed and for one read back from a file.
MotionOptions motionOptions(const AnalysisSettings& settings);

// The figures of a slide whose kept records (SlideTracker::finish) were
// analysed with `settings` in frames of frameSize, whose markers were found
// or not as markersFound says (SlideTracker::markersFound; empty: all were),
// and whose frames (counted from 0 as the records' frameNum counts them)
// came at frameTimes (SlideClock). nominalTimes: those times were counted at
// a nominal rate (SlideClock::usesFallback for a file).
SlideFigures slideFigures(const std::vector<PuntoTracciato>& kept,
                          const std::vector<bool>& markersFound,
                          const std::vector<double>& frameTimes, cv::Size frameSize,
                          const AnalysisSettings& settings, bool nominalTimes = false);

} // namespace analysis

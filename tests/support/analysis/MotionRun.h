#pragma once

#include "MotionSlide.h"
#include "PuntoTracciato.h"
#include "SlideMotion.h"

#include <vector>

// A generated slide run as the program runs one: its frames (in memory, or
// written as H.264 and decoded back as a camera's or a phone's clip would
// give them) through the frame analysis, its kept records timed by the
// truth's frame times (as a container's timestamps would give them) and
// fitted; with what the truth says the figures should be over the records
// the fit used.
namespace fixtures {

struct MotionRun
{
    MotionSlideTruth truth;
    std::vector<PuntoTracciato> records;
    std::vector<bool> markersFound;
    std::vector<double> times;
    analysis::SlideMotion motion;

    // The times of the first and last record whose marker the fit used
    // (both 0 without figures), and the truth over that span: the speed at
    // its middle, at its ends and the deceleration (m/s, m/s^2, for a stone
    // of kStoneDiameter), and the turn rate at its middle (degrees per
    // second, signed clockwise).
    double firstUsed = 0.0;
    double lastUsed = 0.0;
    double speed = 0.0;
    double speedIn = 0.0;
    double speedOut = 0.0;
    double deceleration = 0.0;
    double turnRate = 0.0;
};

MotionRun runMotionSlide(const MotionSlideOptions& options, double markerScale = 1.0,
                         bool h264 = false);

} // namespace fixtures

/*
 * Looks up each kept record's time by its frame number, fits the motion to the records at those
 * times, and marks the result when the times are nominal.
 */
#include "SlideFigures.h"

#include "SlideClock.h"

namespace analysis {

MotionOptions motionOptions(const AnalysisSettings& settings)
{
    MotionOptions options;
    options.stoneDiameter = settings.stoneDiameter;
    options.markerScale = settings.markerScale;
    return options;
}

SlideFigures slideFigures(const std::vector<PuntoTracciato>& kept,
                          const std::vector<bool>& markersFound,
                          const std::vector<double>& frameTimes, cv::Size frameSize,
                          const AnalysisSettings& settings, bool nominalTimes)
{
    SlideFigures figures;
    figures.fps = framesPerSecond(frameTimes);
    figures.markersFound = markersFound;
    figures.nominalTimes = nominalTimes && !frameTimes.empty();
    for (const PuntoTracciato& p : kept) {
        if (p.frameNum < 0 || static_cast<std::size_t>(p.frameNum) >= frameTimes.size()) {
            // One frame number outside frameTimes drops all the times, since they must match the
            // kept records one to one. The fit then sees differing sizes and reports BadTimes.
            figures.times.clear();
            break;
        }
        figures.times.push_back(frameTimes[static_cast<std::size_t>(p.frameNum)]);
    }
    figures.motion = fitSlideMotion(kept, markersFound, figures.times, frameSize,
                                    motionOptions(settings));
    // Set only after the fit, whose result replaces the whole motion, caveats included.
    figures.motion.caveats.nominalTimes = figures.nominalTimes;
    if (figures.nominalTimes)
        figures.motion.caveats.nominalFps = figures.fps;
    return figures;
}

} // namespace analysis

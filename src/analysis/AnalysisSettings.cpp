/*
 * Derives pixel limits from the marker scale, checks the settings and compares them. The derived
 * values are computed on each call and do not check the scale themselves; problem() reports a
 * scale or range that cannot be used.
 */
#include "AnalysisSettings.h"

#include <cmath>
#include <sstream>

namespace analysis {

float AnalysisSettings::spotMinArea() const
{
    // The area grows with the square of the scale: at scale 2, 5 * 2 * 2 = 20.
    return static_cast<float>(static_cast<double>(kSpotMinArea) * markerScale * markerScale);
}

float AnalysisSettings::spotMaxArea() const
{
    return static_cast<float>(static_cast<double>(kSpotMaxArea) * markerScale * markerScale);
}

int AnalysisSettings::scanStart() const
{
    // Halves round away from zero: scale 0.5 gives 2.5, so 3 columns. The smallest accepted scale,
    // 0.2, still gives 1.
    return static_cast<int>(std::lround(kScanStart * markerScale));
}

namespace {

std::string rangeProblem(const char* name, const Range& range, const Range& bounds)
{
    const std::string prefix = std::string(name) + " range " + std::to_string(range.low) + ".." +
                               std::to_string(range.high);
    // A low bound above bounds.high needs no test here: 200..210 against 0..180 fails on its high
    // end, and 200..100 is caught by the order test below.
    if (range.low < bounds.low || range.high > bounds.high)
        return prefix + " lies outside " + std::to_string(bounds.low) + ".." +
               std::to_string(bounds.high);
    if (range.low > range.high)
        return prefix + " starts above its end";
    return {};
}

} // namespace

std::string AnalysisSettings::problem() const
{
    // Negated so that a NaN, for which both comparisons are false, is refused too.
    if (!(markerScale >= kMinMarkerScale && markerScale <= kMaxMarkerScale)) {
        std::ostringstream text;
        text << "marker scale must be a number from " << kMinMarkerScale << " to "
             << kMaxMarkerScale;
        return text.str();
    }
    // The first problem in this order is returned, so later ones show only once it is corrected.
    for (const std::string& p : {rangeProblem("marker hue", markerHue, kHueBounds),
                                 rangeProblem("marker lightness", markerLightness, kLevelBounds),
                                 rangeProblem("marker saturation", markerSaturation, kLevelBounds),
                                 rangeProblem("stone hue", stoneHue, kHueBounds),
                                 rangeProblem("stone lightness", stoneLightness, kLevelBounds),
                                 rangeProblem("stone saturation", stoneSaturation, kLevelBounds)})
        if (!p.empty())
            return p;
    return {};
}

bool sameMarkerColours(const AnalysisSettings& a, const AnalysisSettings& b)
{
    return a.markerHue == b.markerHue && a.markerLightness == b.markerLightness &&
           a.markerSaturation == b.markerSaturation;
}

bool operator==(const AnalysisSettings& a, const AnalysisSettings& b)
{
    // The scale is compared exactly, so settings with a NaN scale differ even from themselves.
    return a.markerScale == b.markerScale && sameMarkerColours(a, b) && a.stoneHue == b.stoneHue &&
           a.stoneLightness == b.stoneLightness && a.stoneSaturation == b.stoneSaturation;
}

} // namespace analysis

#pragma once

#include "AnalysisParameters.h"

#include <string>

// The analysis values a user may change at run time, for a marker that looks
// larger or smaller than usual (a camera of higher resolution, a closer
// camera) and for lighting that the default colour ranges of the marker and
// of the stone do not suit. Default-constructed, they are exactly the constants of
// AnalysisParameters.h, and the analysis with them is the analysis those
// constants describe.
namespace analysis {

// The marker scale's accepted range.
constexpr double kMinMarkerScale = 0.2;
constexpr double kMaxMarkerScale = 10.0;
// The bounds of OpenCV's 8-bit HLS planes: hue 0..180, the others 0..255.
constexpr Range kHueBounds{0, 180};
constexpr Range kLevelBounds{0, 255};

struct AnalysisSettings
{
    // How many times wider the marker appears than the marker the defaults
    // are tuned for. Its blob's area range grows with the square
    // (kSpotMinArea * s^2 .. kSpotMaxArea * s^2), and the limit scans start
    // round(kScanStart * s) columns from it, outside the larger marker.
    double markerScale = 1.0;
    // The marker's colour ranges, inclusive, on the eroded frame's HLS.
    Range markerHue = kSpotHue;
    Range markerLightness = kSpotLightness;
    Range markerSaturation = kSpotSaturation;
    // The stone's colour ranges, inclusive, on the same HLS: its body is the
    // pixels of its lightness range whose hue or saturation is in range.
    Range stoneHue = kStoneHue;
    Range stoneLightness = kStoneLightness;
    Range stoneSaturation = kStoneSaturation;

    float spotMinArea() const;
    float spotMaxArea() const;
    int scanStart() const;

    // Empty when every value can be used; otherwise which one cannot, in
    // English (the scale outside kMinMarkerScale..kMaxMarkerScale or not a
    // number, a bound outside its plane's range, a low bound above its high).
    std::string problem() const;
};

inline bool operator==(const Range& a, const Range& b)
{
    return a.low == b.low && a.high == b.high;
}
inline bool operator!=(const Range& a, const Range& b)
{
    return !(a == b);
}

// True when both select the same marker colours (the colour table is shared).
bool sameMarkerColours(const AnalysisSettings& a, const AnalysisSettings& b);

bool operator==(const AnalysisSettings& a, const AnalysisSettings& b);
inline bool operator!=(const AnalysisSettings& a, const AnalysisSettings& b)
{
    return !(a == b);
}

} // namespace analysis

#include "SlideDiagnosis.h"

#include "AnalysisParameters.h"
#include "FrameAnalysis.h"
#include "SpotMask.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

using namespace analysis;

int median(std::vector<int> values)
{
    if (values.empty())
        return -1;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The value below which share of the values lie (nearest rank).
int percentile(std::vector<int> values, double share)
{
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::lround(share * (values.size() - 1)));
    return values[rank];
}

bool inside(int value, const Range& range)
{
    return value >= range.low && value <= range.high;
}

std::vector<int> plane(const std::vector<SeenColour>& colours, int SeenColour::*member)
{
    std::vector<int> values;
    for (const SeenColour& c : colours)
        if (c.measured())
            values.push_back(c.*member);
    return values;
}

SeenColour medianOf(const std::vector<SeenColour>& colours)
{
    return {median(plane(colours, &SeenColour::hue)),
            median(plane(colours, &SeenColour::lightness)),
            median(plane(colours, &SeenColour::saturation))};
}

// A lightness or saturation range widened to hold the values seen, when
// their median lies outside it.
Range widenLevel(Range range, const std::vector<int>& values)
{
    if (values.size() < static_cast<std::size_t>(kDiagnosisMinFrames))
        return range;
    const int m = median(values);
    if (m < range.low)
        range.low = std::max(kLevelBounds.low, percentile(values, 0.1) - kSuggestLevelMargin);
    else if (m > range.high)
        range.high = std::min(kLevelBounds.high, percentile(values, 0.9) + kSuggestLevelMargin);
    return range;
}

// A hue range widened to hold the hues seen, when their median lies outside
// it. Hue 0 and hue 180 are the same red, but a range cannot run across
// them: hues seen across that point from the range give a range from that
// point to them instead.
Range widenHue(Range range, const std::vector<int>& values)
{
    if (values.size() < static_cast<std::size_t>(kDiagnosisMinFrames))
        return range;
    const int m = median(values);
    if (inside(m, range))
        return range;
    const int half = kHueBounds.high / 2;
    const int low = percentile(values, 0.1) - kSuggestHueMargin;
    const int high = percentile(values, 0.9) + kSuggestHueMargin;
    if (m < half && range.low >= half)
        return {kHueBounds.low, std::min(high, range.low - 1)};
    if (m >= half && range.high < half)
        return {std::max(low, range.high + 1), kHueBounds.high};
    if (m < range.low)
        range.low = std::max(kHueBounds.low, low);
    else
        range.high = std::min(kHueBounds.high, high);
    return range;
}

// The distance of value from range, 0 inside it.
int distance(int value, const Range& range)
{
    return value < range.low ? range.low - value : std::max(0, value - range.high);
}

void suggestMarker(analysis::AnalysisSettings& s, const std::vector<SeenColour>& seen)
{
    s.markerHue = widenHue(s.markerHue, plane(seen, &SeenColour::hue));
    s.markerLightness = widenLevel(s.markerLightness, plane(seen, &SeenColour::lightness));
    s.markerSaturation = widenLevel(s.markerSaturation, plane(seen, &SeenColour::saturation));
}

// The stone is its lightness range's pixels whose hue or saturation is in
// range: the lightness range is widened as needed, and of hue and
// saturation, when neither holds, the hue when it lies near its range.
void suggestStone(analysis::AnalysisSettings& s, const std::vector<SeenColour>& seen)
{
    s.stoneLightness = widenLevel(s.stoneLightness, plane(seen, &SeenColour::lightness));
    const SeenColour m = medianOf(seen);
    if (!m.measured() || inside(m.hue, s.stoneHue) || inside(m.saturation, s.stoneSaturation))
        return;
    if (distance(m.hue, s.stoneHue) <= kStoneHueReach)
        s.stoneHue = widenLevel(s.stoneHue, plane(seen, &SeenColour::hue));
    else
        s.stoneSaturation = widenLevel(s.stoneSaturation, plane(seen, &SeenColour::saturation));
    s.stoneHue.high = std::min(s.stoneHue.high, kHueBounds.high);
}

} // namespace

SeenColour medianColour(const cv::Mat& hls, const cv::Mat& mask)
{
    std::vector<int> h;
    std::vector<int> l;
    std::vector<int> s;
    for (int y = 0; y < hls.rows; ++y) {
        const cv::Vec3b* p = hls.ptr<cv::Vec3b>(y);
        const uchar* m = mask.empty() ? nullptr : mask.ptr<uchar>(y);
        for (int x = 0; x < hls.cols; ++x) {
            if (m != nullptr && m[x] == 0)
                continue;
            h.push_back(p[x][0]);
            l.push_back(p[x][1]);
            s.push_back(p[x][2]);
        }
    }
    return {median(h), median(l), median(s)};
}

SeenColour colourBesideMarker(const cv::Mat& bgr, cv::Point marker,
                              const analysis::AnalysisSettings& settings)
{
    const cv::Mat hls = computeErodedHlsRow(bgr, marker.y);
    if (hls.empty() || marker.x < 0 || marker.x >= hls.cols)
        return {};
    const int start = settings.scanStart();
    const int span =
        std::max(1, static_cast<int>(std::lround(kBesideColumns * settings.markerScale)));
    cv::Mat mask = cv::Mat::zeros(hls.size(), CV_8UC1);
    for (const int column : {marker.x + start, marker.x - start - span + 1}) {
        const int from = std::max(0, column);
        const int to = std::min(hls.cols, column + span);
        if (from < to)
            mask.colRange(from, to).setTo(255);
    }
    return cv::countNonZero(mask) > 0 ? medianColour(hls, mask) : SeenColour();
}

MarkerProbe probeMarker(const cv::Mat& bgr, int centreX, const analysis::AnalysisSettings& settings)
{
    MarkerProbe probe;
    if (bgr.empty() || bgr.type() != CV_8UC3)
        return probe;
    cv::Mat eroded;
    cv::erode(bgr, eroded, cv::getStructuringElement(cv::MORPH_RECT, {kErodeSize, kErodeSize}));
    cv::Mat hls;
    cv::cvtColor(eroded, hls, cv::COLOR_BGR2HLS);

    const Range hue = settings.markerHue;
    const int period = kHueBounds.high;
    const int minSaturation = settings.markerSaturation.low / 2;
    cv::Mat near(hls.size(), CV_8UC1);
    for (int y = 0; y < hls.rows; ++y) {
        const cv::Vec3b* p = hls.ptr<cv::Vec3b>(y);
        uchar* out = near.ptr<uchar>(y);
        for (int x = 0; x < hls.cols; ++x) {
            const int h = p[x][0];
            // Hue distance from the range around the circle of hues.
            const int below = ((hue.low - h) % period + period) % period;
            const int above = ((h - hue.high) % period + period) % period;
            const bool hueNear = inside(h, hue) || std::min(below, above) <= kProbeHueSlack;
            out[x] = hueNear && p[x][2] >= minSaturation && p[x][1] >= kProbeMinLightness ? 255 : 0;
        }
    }
    cv::Mat mask;
    cv::dilate(near, mask, cv::getStructuringElement(cv::MORPH_RECT, {kDilateSize, kDilateSize}));
    std::vector<cv::KeyPoint> keyPoints = detectSpots(mask, settings);
    if (!chooseSpot(keyPoints, centreX))
        return probe;
    const cv::KeyPoint& spot = keyPoints.front();
    const int radius = std::max(2, static_cast<int>(std::lround(spot.size / 2)));
    const cv::Rect box =
        cv::Rect(static_cast<int>(spot.pt.x) - radius, static_cast<int>(spot.pt.y) - radius,
                 2 * radius + 1, 2 * radius + 1) &
        cv::Rect(0, 0, hls.cols, hls.rows);
    if (box.empty() || cv::countNonZero(near(box)) == 0)
        return probe;
    probe.found = true;
    probe.at = spot.pt;
    probe.marker = medianColour(hls(box), near(box));
    probe.beside = colourBesideMarker(
        bgr, cv::Point(static_cast<int>(spot.pt.x), static_cast<int>(spot.pt.y)), settings);
    return probe;
}

SlideDiagnosis diagnoseSlide(const DiagnosisSamples& samples, int framesFed, int recordsStored,
                             int keptRecords, bool markerSizeApplies,
                             const analysis::AnalysisSettings& settings)
{
    SlideDiagnosis d;
    d.framesFed = framesFed;
    d.current = settings;
    d.suggested = settings;
    d.markerFrames = samples.markerFrames;
    d.edgelessFrames = samples.edgelessFrames;
    d.probedFrames = samples.probedFrames;
    d.blobFrames = static_cast<int>(samples.probedMarker.size());
    if (keptRecords > 0)
        return d;
    if (markerSizeApplies) {
        d.step = FailedStep::MarkerSize;
        return d;
    }
    // A marker seen outside the colour ranges: the marker's ranges to hold
    // it, and the stone's to hold the stone seen beside it.
    std::vector<SeenColour> stone = samples.besideEdgeless;
    if (d.blobFrames >= kDiagnosisMinFrames) {
        d.marker = medianOf(samples.probedMarker);
        suggestMarker(d.suggested, samples.probedMarker);
        stone.insert(stone.end(), samples.probedBeside.begin(), samples.probedBeside.end());
    }
    // Records stored on a marker found in fewer than kDiagnosisMinFrames
    // frames are the analysis carrying its last spot on: the marker was, in
    // effect, not found.
    if (recordsStored == 0 || samples.markerFrames < kDiagnosisMinFrames)
        d.step = FailedStep::NoMarker;
    else if (samples.edgelessFrames > 0)
        d.step = FailedStep::NoStoneEdges;
    else
        d.step = FailedStep::Rejected;
    if (d.step == FailedStep::Rejected)
        return d;
    d.stone = medianOf(stone);
    suggestStone(d.suggested, stone);
    return d;
}

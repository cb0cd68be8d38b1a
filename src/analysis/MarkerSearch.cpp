#include "MarkerSearch.h"

#include "AnalysisParameters.h"
#include "FrameAnalysis.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace analysis;

// Two bits for each of the 2^24 colours.
constexpr std::size_t kStateWords = (std::size_t(1) << 24) / 32;
// The 8-bit hues of colours whose red is below their green or their blue.
constexpr Range kRedFreeHues{30, 150};
// Pixels that cv::cvtColor converts as one block of vector code.
constexpr int kBlockPixels = 256;

// A colour's index: blue, green and red as the low, middle and high byte.
uint32_t colourIndex(const uchar* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

// The same from a word read at p (the byte after the pixel is read too).
uint32_t colourIndexOfWord(const uchar* p)
{
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word & 0xFFFFFFu;
}

} // namespace

NearMarkerColours::NearMarkerColours(const analysis::AnalysisSettings& settings)
    : settings_(settings), states_(kStateWords, 0)
{
    // OpenCV's 8-bit hue of a pixel whose red is not its largest value lies
    // from 30 to 150 (green largest: 30 to 90, blue largest: 90 to 150).
    redScreen_ = true;
    for (int h = kRedFreeHues.low; h <= kRedFreeHues.high; ++h)
        if (nearHls(h, kLevelBounds.high, kLevelBounds.high))
            redScreen_ = false;
}

bool NearMarkerColours::nearHls(int h, int l, int s) const
{
    // probeMarker's test, term by term.
    const Range hue = settings_.markerHue;
    const int period = kHueBounds.high;
    const int minSaturation = settings_.markerSaturation.low / 2;
    const int below = ((hue.low - h) % period + period) % period;
    const int above = ((h - hue.high) % period + period) % period;
    const bool hueNear =
        (h >= hue.low && h <= hue.high) || std::min(below, above) <= kProbeHueSlack;
    return hueNear && s >= minSaturation && l >= kProbeMinLightness;
}

void NearMarkerColours::learnPending()
{
    if (pending_.empty())
        return;
    // cv::cvtColor converts a row's pixels with vector code, and the last few
    // of a row whose width is no multiple of its blocks with scalar code,
    // which may round a colour differently. Each colour is converted both
    // ways: in a row of whole blocks, and alone in a row of its own.
    const int count = static_cast<int>(pending_.size() / 3);
    const int padded = (count + kBlockPixels - 1) / kBlockPixels * kBlockPixels;
    for (int i = count; i < padded; ++i)
        pending_.insert(pending_.end(), pending_.end() - 3, pending_.end());
    cv::Mat vectorHls;
    cv::cvtColor(cv::Mat(1, padded, CV_8UC3, pending_.data()), vectorHls, cv::COLOR_BGR2HLS);
    cv::Mat scalarHls;
    cv::cvtColor(cv::Mat(count, 1, CV_8UC3, pending_.data()), scalarHls, cv::COLOR_BGR2HLS);
    const uchar* c = pending_.data();
    const uchar* v = vectorHls.ptr<uchar>(0);
    for (int i = 0; i < count; ++i, c += 3, v += 3) {
        const uchar* w = scalarHls.ptr<uchar>(i);
        const bool nearVector = nearHls(v[0], v[1], v[2]);
        const bool mixed = nearVector != nearHls(w[0], w[1], w[2]);
        setState(colourIndex(c), mixed ? kAgain : nearVector ? kNear : kFar);
    }
    pending_.clear();
}

void NearMarkerColours::nearMask(const cv::Mat& bgr, cv::Mat& near)
{
    CV_Assert(bgr.type() == CV_8UC3);
    near.create(bgr.size(), CV_8UC1);
    const int cols = bgr.cols;
    const auto at = [cols](int y, int x) {
        return static_cast<uint32_t>(y) * static_cast<uint32_t>(cols) + static_cast<uint32_t>(x);
    };
    static constexpr uchar kMaskOf[4] = {0, 0, 255, 0};
    againAt_.clear();
    mixedAt_.clear();
    for (int y = 0; y < bgr.rows; ++y) {
        const uchar* row = bgr.ptr<uchar>(y);
        uchar* out = near.ptr<uchar>(y);
        int x = 0;
        while (x < cols) {
#if CV_SIMD128
            // Sixteen pixels at a time, passed over when none has its red at
            // least its green and its blue.
            if (redScreen_ && x % 16 == 0 && x + 16 <= cols) {
                cv::v_uint8x16 b;
                cv::v_uint8x16 g;
                cv::v_uint8x16 r;
                cv::v_load_deinterleave(row + 3 * x, b, g, r);
                if (!cv::v_check_any((r >= g) & (r >= b))) {
                    cv::v_store(out + x, cv::v_setzero_u8());
                    x += 16;
                    continue;
                }
            }
#endif
            const uchar* p = row + 3 * x;
            // The last pixel of a row has no byte after it to read.
            const uint32_t index = x + 1 < cols ? colourIndexOfWord(p) : colourIndex(p);
            const unsigned s = state(index);
            out[x] = kMaskOf[s];
            if (s == kNotMet) {
                setState(index, kAgain);
                pending_.insert(pending_.end(), p, p + 3);
            }
            if (s == kNotMet || s == kAgain)
                againAt_.push_back(at(y, x));
            ++x;
        }
    }
    learnPending();
    for (const uint32_t pixel : againAt_) {
        const int y = static_cast<int>(pixel / static_cast<uint32_t>(cols));
        const int x = static_cast<int>(pixel % static_cast<uint32_t>(cols));
        const unsigned s = state(colourIndex(bgr.ptr<uchar>(y) + 3 * x));
        near.ptr<uchar>(y)[x] = kMaskOf[s];
        if (s == kAgain)
            mixedAt_.push_back(pixel);
    }
    // A mixed colour's answer is that of the conversion of its whole row, as
    // probeMarker converts it. Rows come in increasing order.
    cv::Mat hls;
    int converted = -1;
    for (const uint32_t pixel : mixedAt_) {
        const int y = static_cast<int>(pixel / static_cast<uint32_t>(cols));
        const int x = static_cast<int>(pixel % static_cast<uint32_t>(cols));
        if (y != converted) {
            cv::cvtColor(bgr.row(y), hls, cv::COLOR_BGR2HLS);
            converted = y;
        }
        const uchar* v = hls.ptr<uchar>(0) + 3 * x;
        near.ptr<uchar>(y)[x] = nearHls(v[0], v[1], v[2]) ? 255 : 0;
    }
}

MarkerProbe searchMarker(const cv::Mat& bgr, int centreX, NearMarkerColours& colours)
{
    // probeMarker step by step; only the near test is looked up.
    const analysis::AnalysisSettings& settings = colours.settings();
    MarkerProbe probe;
    if (bgr.empty() || bgr.type() != CV_8UC3)
        return probe;
    cv::Mat eroded;
    cv::erode(bgr, eroded, cv::getStructuringElement(cv::MORPH_RECT, {kErodeSize, kErodeSize}));
    cv::Mat near;
    colours.nearMask(eroded, near);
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
        cv::Rect(0, 0, eroded.cols, eroded.rows);
    if (box.empty() || cv::countNonZero(near(box)) == 0)
        return probe;
    probe.found = true;
    probe.at = spot.pt;
    // The box's rows converted whole, as probeMarker converts the frame.
    cv::Mat hls;
    cv::cvtColor(eroded.rowRange(box.y, box.y + box.height), hls, cv::COLOR_BGR2HLS);
    probe.marker = medianColour(hls.colRange(box.x, box.x + box.width), near(box));
    probe.beside = colourBesideMarker(
        bgr, cv::Point(static_cast<int>(spot.pt.x), static_cast<int>(spot.pt.y)), settings);
    return probe;
}

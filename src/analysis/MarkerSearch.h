#pragma once

#include "AnalysisSettings.h"
#include "SlideDiagnosis.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

// The search for the marker outside its colour ranges (probeMarker) at a
// fraction of its cost. probeMarker converts every pixel of the eroded frame
// to HLS to test whether its colour lies near the marker's; at 1080p one
// search cost as much as the analysis of fifty frames. Here the test's answer
// is kept per colour: a frame converts only the colours that no frame before
// it showed, each once. The result is probeMarker's, to the bit.

// The answers of the "near the marker" test of probeMarker (hue at most
// kProbeHueSlack from the marker's hue range, across the red end of the
// circle; saturation at least half the range's lowest; lightness from
// kProbeMinLightness) for the colours met so far. One per slide: it grows as
// colours are met; 4 MB.
class NearMarkerColours
{
public:
    explicit NearMarkerColours(const analysis::AnalysisSettings& settings);

    // near = 255 where the colour of the 8-bit blue-green-red image is near
    // the marker's, 0 elsewhere (CV_8UC1, the image's size).
    void nearMask(const cv::Mat& bgr, cv::Mat& near);

    const analysis::AnalysisSettings& settings() const { return settings_; }

private:
    // Per colour, two bits: not met yet, far, near, or to be looked at
    // again (waiting to be converted, or answered differently by the
    // conversion's vector and scalar code: each pixel of it is then
    // converted where it stands).
    enum State : unsigned { kNotMet = 0, kFar = 1, kNear = 2, kAgain = 3 };
    unsigned state(uint32_t index) const
    {
        return (states_[index >> 5] >> ((index & 31u) << 1)) & 3u;
    }
    void setState(uint32_t index, unsigned value)
    {
        uint64_t& word = states_[index >> 5];
        const unsigned shift = (index & 31u) << 1;
        word = (word & ~(uint64_t(3) << shift)) | (uint64_t(value) << shift);
    }
    // probeMarker's test of one pixel of the eroded frame's HLS.
    bool nearHls(int hue, int lightness, int saturation) const;
    // Converts the colours waiting in pending_ and keeps their answers.
    void learnPending();

    analysis::AnalysisSettings settings_;
    // True when no near hue is one that a pixel whose red is below its green
    // or its blue can have, so that such pixels need no lookup.
    bool redScreen_ = false;
    std::vector<uint64_t> states_;
    std::vector<uchar> pending_;      // colours to convert, 3 bytes each
    std::vector<uint32_t> againAt_;   // pixels to look at again
    std::vector<uint32_t> mixedAt_;   // pixels of mixed colours
};

// probeMarker(bgr, centreX, colours.settings()), with the near test answered
// by colours.
MarkerProbe searchMarker(const cv::Mat& bgr, int centreX, NearMarkerColours& colours);

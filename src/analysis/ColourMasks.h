#pragma once

#include "AnalysisSettings.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>
#include <vector>

// The colour masks of the frame analysis, computed without full-frame colour
// conversions and with exactly the pixels of the plain OpenCV pipeline:
//
//   eroded = cv::erode(bgr, kErodeSize square, erodeAnchor, border ignored)
//   hls    = cv::cvtColor(eroded, cv::COLOR_BGR2HLS)
//   spot   = H in hue AND L in lightness AND S in saturation (the marker's ranges)
//   mask   = cv::dilate(spot, kDilateSize square, dilateAnchor, border ignored)
//   stone  = (H in kStoneHue OR S in kStoneSaturation) AND L in kStoneLightness
//
// (the values are in AnalysisParameters.h; the marker's ranges are those of
// the settings, kSpot* by default). Anchors follow cv::erode and cv::dilate:
// (-1, -1) is the kernel's centre.

// The marker's colour test for every one of the 2^24 blue-green-red colours,
// one bit each, filled from cv::cvtColor and cv::inRange themselves so that a
// lookup gives exactly what the conversion gives. Building one takes about a
// tenth of a second of processor time, spread over one thread per core;
// markerColourTable keeps the tables built.
class MarkerColourTable
{
public:
    explicit MarkerColourTable(const analysis::AnalysisSettings& settings);

    bool contains(uint32_t b, uint32_t g, uint32_t r) const
    {
        const uint32_t index = (b << 16) | (g << 8) | r;
        return (bits_[index >> 6] >> (index & 63u)) & 1u;
    }

    // True when every marker colour has blue and red above green, so that
    // pixels failing that test need no lookup.
    bool screenHolds() const { return screenHolds_; }

    // The smallest red - green and blue - green of any marker colour (both at
    // least 1 when screenHolds()). An eroded pixel takes each channel's
    // minimum over its window, and the frame pixel holding the window's
    // smallest green then has red and blue at least this far above its
    // green: a window without such a pixel erodes to no marker colour.
    int minRedOverGreen() const { return minRedOverGreen_; }
    int minBlueOverGreen() const { return minBlueOverGreen_; }

    // The settings whose marker colour ranges the table holds.
    const analysis::AnalysisSettings& ranges() const { return ranges_; }

private:
    analysis::AnalysisSettings ranges_;
    std::vector<uint64_t> bits_;
    bool screenHolds_ = true;
    int minRedOverGreen_ = 255;
    int minBlueOverGreen_ = 255;
};

// The table for the marker colour ranges of settings: one already built, or
// built now by the calling thread and kept. A caller asking for a table that
// another thread is building waits for it. The default ranges' table is kept
// for the life of the process, a few recent others as long as they are used
// or recent. Safe to call from any thread.
std::shared_ptr<const MarkerColourTable>
markerColourTable(const analysis::AnalysisSettings& settings);

// The table for these ranges when it is built and kept, else null; never
// builds or waits.
std::shared_ptr<const MarkerColourTable>
builtMarkerColourTable(const analysis::AnalysisSettings& settings);
// True when the table for these ranges is built and kept, so that
// markerColourTable returns at once.
bool markerColourTableReady(const analysis::AnalysisSettings& settings);

// The dilated spot mask (CV_8UC1, 0 or 255) of an 8-bit blue-green-red frame.
// The frame is eroded and classified row by row in stripes that run in
// parallel; the colour test is a lookup in the table. Frames of any other type
// go through the plain OpenCV pipeline with the table's ranges. An empty
// frame gives an empty mask. Without a table, the default ranges' table.
cv::Mat computeSpotMask(const cv::Mat& bgr, cv::Point erodeAnchor = cv::Point(-1, -1),
                        cv::Point dilateAnchor = cv::Point(-1, -1));
cv::Mat computeSpotMask(const cv::Mat& bgr, const MarkerColourTable& table,
                        cv::Point erodeAnchor = cv::Point(-1, -1),
                        cv::Point dilateAnchor = cv::Point(-1, -1));
// The same into mask, whose buffer is used again when it has the frame's size
// and is not shared: a run computes one mask per frame without allocating.
// When copy is given it receives a copy of the frame, made stripe by stripe
// while the stripe's rows are still in the cache; its buffer too is used
// again when it has the frame's size and type and is shared with nothing,
// the frame included. When litRows is given it receives rows outside which
// the mask is 0 (an empty range for an empty mask). When it holds, on entry,
// what this call gave last time for the same mask buffer, nothing else having
// written to the buffer since, the rows that were 0 then and stay 0 are not
// written again; cv::Range::all() on entry says that nothing is known.
void computeSpotMask(const cv::Mat& bgr, const MarkerColourTable& table, cv::Mat& mask,
                     cv::Mat* copy = nullptr, cv::Range* litRows = nullptr);

// Row `row` (1 x cols, CV_8UC1, 0 or 255) of the stone mask of the same eroded
// frame, computed from the few frame rows it depends on. An empty Mat when the
// frame is empty or the row lies outside it.
cv::Mat computeStoneMaskRow(const cv::Mat& bgr, int row, cv::Point erodeAnchor = cv::Point(-1, -1));

// Builds the default ranges' colour table now, so that the first frame
// analysed does not wait for it. Safe to call from any thread.
void prepareColourTable();

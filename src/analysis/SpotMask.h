#pragma once

#include <opencv2/core.hpp>

class MarkerColourTable;
class FramePrep;

namespace analysis {
struct AnalysisSettings;
}

// The colour masks of the frame analysis, computed without full-frame colour
// conversions and with exactly the pixels of the plain OpenCV pipeline:
//
//   eroded = cv::erode(bgr, kErodeSize square, default anchor, border ignored)
//   hls    = cv::cvtColor(eroded, cv::COLOR_BGR2HLS)
//   spot   = H in hue AND L in lightness AND S in saturation (the marker's ranges)
//   mask   = cv::dilate(spot, kDilateSize square, default anchor, border ignored)
//   stone  = (H in hue OR S in saturation) AND L in lightness (the stone's ranges)
//
// (the values are in AnalysisParameters.h, which also gives the erode's
// geometry; the colour ranges are those of the settings, kSpot* and kStone*
// by default). OpenCV's default anchor is the kernel's centre.

// The dilated spot mask (CV_8UC1, 0 or 255) of an 8-bit blue-green-red frame.
// The frame is eroded and classified row by row in stripes that run in
// parallel; the colour test is a lookup in the table (ColourTable.h). Frames of
// any other type go through the plain OpenCV pipeline with the table's
// ranges. An empty frame gives an empty mask. Without a table, the default
// ranges' table.
cv::Mat computeSpotMask(const cv::Mat& bgr);
cv::Mat computeSpotMask(const cv::Mat& bgr, const MarkerColourTable& table);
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
// When prep is given, what it holds of this frame is taken (FramePrep): the
// rows it screened without a marker's colour for this table are not read
// again, and its copy of the frame becomes copy (the buffer copy held is
// left to its other owners). The mask is the same either way.
void computeSpotMask(const cv::Mat& bgr, const MarkerColourTable& table, cv::Mat& mask,
                     cv::Mat* copy = nullptr, cv::Range* litRows = nullptr,
                     const FramePrep* prep = nullptr);

// Row `row` (1 x cols, CV_8UC1, 0 or 255) of the stone mask of the same eroded
// frame with the settings' stone ranges, computed from the few frame rows it
// depends on. An empty Mat when the frame is empty or the row lies outside it.
cv::Mat computeStoneMaskRow(const cv::Mat& bgr, int row,
                            const analysis::AnalysisSettings& settings);

// Row `row` (1 x cols, CV_8UC3) of the eroded frame's HLS, the planes that
// both masks test; empty as above.
cv::Mat computeErodedHlsRow(const cv::Mat& bgr, int row);

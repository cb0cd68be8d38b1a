#pragma once

#include "AnalysisSettings.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>
#include <vector>

// The marker's colour test, and the tables that answer it by lookup: built
// once per set of marker colour ranges and kept for the process.

// The marker's colour test of an eroded 8-bit blue-green-red image with
// OpenCV's own calls: cv::cvtColor to HLS and cv::inRange of each plane with
// the ranges' marker hue, lightness and saturation. CV_8UC1, 255 where all
// three hold, 0 elsewhere. A table holds this test's answer for every colour.
cv::Mat markerColoursOf(const cv::Mat& eroded, const analysis::AnalysisSettings& ranges);

// The marker's colour test for every one of the 2^24 blue-green-red colours,
// one bit each, filled from markerColoursOf (cv::cvtColor and cv::inRange
// themselves) so that a lookup gives exactly what the conversion gives.
// Building one takes about a tenth of a second of processor time, spread over
// one thread per core; markerColourTable keeps the tables built.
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

// The default ranges' table, built on the first call (which waits for it) and
// then held for the process, so that asking for it again takes no lock. Safe
// to call from any thread.
const MarkerColourTable& defaultMarkerColourTable();

// Builds the default ranges' colour table now, so that the first frame
// analysed does not wait for it. Safe to call from any thread.
void prepareColourTable();

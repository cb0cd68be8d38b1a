#pragma once

#include "AnalysisSettings.h"

#include <opencv2/core.hpp>

#include <vector>

// Which step of the analysis failed when a slide kept no record, with what
// was measured, and the settings that would let it succeed. The wording for
// the user lives with the window and the tool; here are only counts and
// measured colours (OpenCV's 8-bit HLS of the eroded frame: hue 0..180,
// lightness and saturation 0..255).

// The colours of a few pixels, as medians of each plane; -1 when nothing was
// measured.
struct SeenColour
{
    int hue = -1;
    int lightness = -1;
    int saturation = -1;

    bool measured() const { return lightness >= 0; }
};

// The median HLS of the pixels of a 1-row or many-row CV_8UC3 HLS image
// where mask (CV_8UC1, same size; empty: every pixel) is not zero.
SeenColour medianColour(const cv::Mat& hls, const cv::Mat& mask = cv::Mat());

// The stone's colours on the marker's row: the eroded frame's HLS over the
// columns that each limit scan looks at first (from scanStart to
// kBesideColumns x the marker scale past it on both sides). Not measured when
// the marker lies outside the frame.
SeenColour colourBesideMarker(const cv::Mat& bgr, cv::Point marker,
                              const analysis::AnalysisSettings& settings);

// A search for the marker outside its colour ranges, for a frame where the
// detector found none: blobs of the marker's size whose hue lies near the
// marker's hue range (kProbeHueSlack, across the red end of the circle), whose
// saturation is at least half the range's lowest, of any lightness from
// kProbeMinLightness. found is false when there is none; otherwise the
// colours of the blob chosen as the analysis chooses a spot, and of the stone
// beside it.
struct MarkerProbe
{
    bool found = false;
    cv::Point2f at;
    SeenColour marker;
    SeenColour beside;
};
MarkerProbe probeMarker(const cv::Mat& bgr, int centreX,
                        const analysis::AnalysisSettings& settings);

// What a slide collects frame by frame for its diagnosis.
struct DiagnosisSamples
{
    // Frames in which the detector found a marker.
    int markerFrames = 0;
    // Frames whose record was measured on an accepted marker and whose stone
    // was kNarrowestStone pixels wide or less; and the stone's colours beside
    // the marker in them.
    int edgelessFrames = 0;
    std::vector<SeenColour> besideEdgeless;
    // Frames without a marker that were searched (probeMarker), those where
    // a blob was found, and its colours and the stone's beside it.
    int probedFrames = 0;
    std::vector<SeenColour> probedMarker;
    std::vector<SeenColour> probedBeside;
    // Frames without a marker since the last search.
    int sinceProbe = 0;
};

enum class FailedStep {
    None,         // records were kept
    NoMarker,     // the detector never found a marker
    MarkerSize,   // blobs of the marker's colour, all of the wrong size (MarkerSizeHint)
    NoStoneEdges, // markers found, but no stone wider than kNarrowestStone on their rows
    Rejected,     // markers found, but every one rejected
};

struct SlideDiagnosis
{
    FailedStep step = FailedStep::None;
    int framesFed = 0;
    // NoStoneEdges: frames in which the detector found the marker.
    int markerFrames = 0;
    // NoStoneEdges: frames whose stone had no edges; the stone's colours
    // beside the marker in them.
    int edgelessFrames = 0;
    // NoMarker: frames searched for a marker outside the colour ranges, and
    // those in which one was seen (blobFrames), with its colours.
    int probedFrames = 0;
    int blobFrames = 0;
    SeenColour marker;
    // The stone's colours beside the marker (NoStoneEdges, or NoMarker with
    // blobs seen).
    SeenColour stone;
    // The settings in use and those to try: the colour ranges widened to hold
    // what was seen. Equal when nothing is to be suggested.
    analysis::AnalysisSettings current;
    analysis::AnalysisSettings suggested;

    bool hasSuggestion() const { return suggested != current; }
};

// The diagnosis of a slide fed framesFed frames that stored recordsStored
// records and kept keptRecords of them, with the marker-size advice's verdict
// (MarkerSizeHint::applies).
SlideDiagnosis diagnoseSlide(const DiagnosisSamples& samples, int framesFed, int recordsStored,
                             int keptRecords, bool markerSizeApplies,
                             const analysis::AnalysisSettings& settings);

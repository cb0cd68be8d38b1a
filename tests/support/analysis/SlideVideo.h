#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <vector>

// A generated slide: a dark round stone slides from the top of the picture to
// the bottom over light ice, turning about its centre, with the red marker
// spot on it. Every frame's truth is known, so a run over the video can be
// checked point by point.
namespace fixtures {

struct SlideOptions
{
    cv::Size frameSize{640, 480};
    int frames = 40;
    double fps = 25.0;
    // Four-character code; FFV1 (in .avi or .mkv) is lossless.
    std::string fourcc = "FFV1";
    // Frames (file indices from 0) drawn without the marker.
    std::vector<int> hiddenFrames;
    // The stone: its radius, and how far below the top and above the bottom
    // edge its body starts and ends its slide.
    int stoneRadius = 90;
    int margin = 4;
    // The marker: its radius, its distance from the stone's centre, its angle
    // at frame 0 (radians, 0 = right of the centre, growing clockwise on the
    // picture) and how far the stone turns per frame.
    int markerRadius = 4;
    int markerDistance = 45;
    double startAngle = 0.0;
    double turnPerFrame = 0.05;
};

// What frame `frame` of the file shows, and what the frame analysis records
// for it.
struct SlideFrameTruth
{
    int frame = 0;
    // The stone's centre (pixels).
    int stoneX = 0;
    int stoneY = 0;
    // Whether the marker is drawn, and where its centre lies (also for a
    // hidden marker: where it would be).
    bool markerShown = false;
    int markerX = 0;
    int markerY = 0;
    // The marker's true place across the stone: 0 on the left edge of the
    // round stone on the marker's row, -1 on its right edge.
    double trueRelative = 0.0;

    // The record the analysis stores for this frame: none before the marker
    // has been shown once. A shown marker is accepted when it lies lower than
    // the last accepted one, at most 7 rows higher, or more than 450 rows
    // higher; otherwise the frame is rejected. On a rejected frame, and on a
    // frame with a hidden marker, the analysis goes on with the last accepted
    // marker and measures the stone on that row.
    bool recorded = false;
    bool rejected = false;
    int recordX = 0;
    int recordY = 0;
    // The drawn body's first and last column over rows recordY-2 to
    // recordY+1, the rows that the analysis's erosion merges into row
    // recordY.
    int bodyLeft = 0;
    int bodyRight = 0;
    // The limits the analysis finds for that body (drawing::expectedLimits).
    int limiteSx = 0;
    int limiteDx = 0;
    // -(recordX - limiteSx) / (limiteDx - limiteSx), as the record computes it
    // (single precision).
    float relative = 0.0f;
};

// The truth assumes that the analysis sees every frame from frame 0. A run
// that the capture loop starts reads frame 0 when the source opens and
// analyses from frame 1 on: hide the marker on frame 0 to keep the two alike.

// The frames of the slide and their truth, without writing a file.
std::vector<cv::Mat> slideFrames(const SlideOptions& options,
                                 std::vector<SlideFrameTruth>* truth = nullptr);

// The frames of `truth` from firstFrame on whose records the run keeps after
// its cleaning: recorded, not rejected, and a stone wider than
// analysis::kNarrowestStone pixels.
std::vector<SlideFrameTruth> keptFrames(const std::vector<SlideFrameTruth>& truth, int firstFrame);

// The usual slide as a 1080p camera with the same field of view sees it:
// everything 2.2 times larger, the marker's radius 9 instead of 4.
SlideOptions largeMarkerSlide();

// Writes the slide to path; false when the video cannot be written. The truth
// is filled either way.
bool writeSlideVideo(const std::string& path, const SlideOptions& options,
                     std::vector<SlideFrameTruth>* truth = nullptr);

} // namespace fixtures

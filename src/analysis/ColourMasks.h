#pragma once

#include <opencv2/core.hpp>

// The colour masks of the frame analysis, computed without full-frame colour
// conversions and with exactly the pixels of the plain OpenCV pipeline:
//
//   eroded = cv::erode(bgr, kErodeSize square, erodeAnchor, border ignored)
//   hls    = cv::cvtColor(eroded, cv::COLOR_BGR2HLS)
//   spot   = H in kSpotHue AND L in kSpotLightness AND S in kSpotSaturation
//   mask   = cv::dilate(spot, kDilateSize square, dilateAnchor, border ignored)
//   stone  = (H in kStoneHue OR S in kStoneSaturation) AND L in kStoneLightness
//
// (the values are in AnalysisParameters.h). Anchors follow cv::erode and
// cv::dilate: (-1, -1) is the kernel's centre.

// The dilated spot mask (CV_8UC1, 0 or 255) of an 8-bit blue-green-red frame.
// The frame is eroded and classified row by row in stripes that run in
// parallel; the colour test is a lookup in a table of all 2^24 colours, built
// once from cv::cvtColor and cv::inRange themselves. Frames of any other type
// go through the plain OpenCV pipeline. An empty frame gives an empty mask.
cv::Mat computeSpotMask(const cv::Mat& bgr, cv::Point erodeAnchor = cv::Point(-1, -1),
                        cv::Point dilateAnchor = cv::Point(-1, -1));

// Row `row` (1 x cols, CV_8UC1, 0 or 255) of the stone mask of the same eroded
// frame, computed from the few frame rows it depends on. An empty Mat when the
// frame is empty or the row lies outside it.
cv::Mat computeStoneMaskRow(const cv::Mat& bgr, int row, cv::Point erodeAnchor = cv::Point(-1, -1));

// Builds the colour table now rather than on the first frame.
void prepareColourTable();

#pragma once

#include "PuntoTracciato.h"

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <vector>

// The frame analysis on explicit images, free of the module state:
// frameProcessing is this function applied to the module's current frame,
// first-frame size and output frame.
//
// frame: the captured frame; the stone's limits are drawn on it.
// frameSize: the size of the source's first frame (half its width is the
//   centre column used to choose between two spots).
// output: receives the annotated frame when a record is stored.
// Returns -1 for an empty frame, 0 otherwise.
int analyseFrame(cv::Mat& frame, cv::Size frameSize, cv::Mat& output, int frameNum,
                 std::vector<cv::KeyPoint>& bestKeyPoint, std::vector<PuntoTracciato>& traccia,
                 int& idTraccia);

#pragma once

#include <opencv2/core.hpp>

// A stored video frame turned to stand upright, as players turn it: by the
// quarter turn that its container states. Apart from any capture, so that a
// reader of files that does not use OpenCV's capture turns its frames the
// same way without linking it.

// The rotation a container states (degrees counter-clockwise, as
// cv::CAP_PROP_ORIENTATION_META gives it) as a quarter turn: 0, 90, 180 or
// 270. An angle that is no whole quarter turn is not turned at all.
int quarterTurn(double degrees);
// upright = stored turned counter-clockwise by rotation (90, 180 or 270).
void turnUpright(const cv::Mat& stored, int rotation, cv::Mat& upright);

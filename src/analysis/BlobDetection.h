#pragma once

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <vector>

// Blob detection that gives exactly the keypoints of cv::SimpleBlobDetector::detect
// (no mask) with the same parameters, in the same order and to the bit, but
// analyses each distinct binarisation of the image once instead of once per
// threshold level: the contours are searched only inside the bounding box of
// the pixels that any level keeps, and the grouping of centres across levels
// and their confidence-weighted averaging are replayed level by level.
//
// For a 0/255 mask every level in (0, 255) sees the same binary image, so the
// contour analysis runs once instead of once per level.
//
// image: 8-bit single-channel. Any other type (or an unusable parameter set) is
// handed to cv::SimpleBlobDetector itself. An empty image has no blobs.
std::vector<cv::KeyPoint> detectBlobs(const cv::Mat& image,
                                      const cv::SimpleBlobDetector::Params& params);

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
// litRows: rows outside which the image is known to be 0, so that only these
// are searched for blobs (every row when not given).
std::vector<cv::KeyPoint> detectBlobs(const cv::Mat& image,
                                      const cv::SimpleBlobDetector::Params& params,
                                      cv::Range litRows = cv::Range::all());

// The areas (the contour's moment m00, as the detector measures it) of the
// blobs of the lowest threshold level that pass every filter of params but the
// area, and whose area lies outside params' area range: the blobs that a
// detector with a wider area range would have taken. For a 0/255 mask every
// level sees these blobs. Empty for an empty or not 8-bit single-channel image.
std::vector<double> blobAreasOutsideRange(const cv::Mat& image,
                                          const cv::SimpleBlobDetector::Params& params,
                                          cv::Range litRows = cv::Range::all());

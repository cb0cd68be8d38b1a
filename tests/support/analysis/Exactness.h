#pragma once

#include "PuntoTracciato.h"

#include <QString>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <cstdint>
#include <vector>

// Exact comparisons of analysis results: floats by their bits, images pixel
// for pixel, records field by field.
namespace exactness {

std::uint32_t bitsOf(float value);

// Same size, type and pixels; two empty images are the same.
bool sameMat(const cv::Mat& a, const cv::Mat& b);

// The name of the first field in which the records differ (the relative
// position compared by its bits); empty when they are the same.
QString recordDifference(const PuntoTracciato& a, const PuntoTracciato& b);

// Same count, and every keypoint's position and size the same bits.
bool sameKeyPoints(const std::vector<cv::KeyPoint>& a, const std::vector<cv::KeyPoint>& b);

} // namespace exactness

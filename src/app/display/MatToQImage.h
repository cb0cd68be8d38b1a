#pragma once

#include <QImage>
#include <opencv2/core.hpp>

// Converts an 8-bit one-channel (grey) or three-channel (blue-green-red) frame
// into an image that owns its pixels. Any other type gives a null image and a
// debug line; an empty frame gives a null image.
QImage MatToQImage(const cv::Mat& mat);

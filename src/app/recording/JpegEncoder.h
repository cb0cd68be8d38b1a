#pragma once

#include <opencv2/core.hpp>

#include <QString>

#include <vector>

// JPEG pictures of 8-bit blue-green-red frames, encoded by libjpeg-turbo
// straight from the frame's rows, without a conversion or a copy of the
// frame. cv::imencode, with the same library and settings, took about a
// third more processor time for a 1080p frame.
class JpegEncoder
{
public:
    explicit JpegEncoder(int quality);

    // Encodes frame (CV_8UC3) into picture(). False, with error() saying why,
    // when it cannot.
    bool encode(const cv::Mat& frame);
    const std::vector<unsigned char>& picture() const { return picture_; }
    QString error() const { return error_; }

private:
    int quality_;
    std::vector<unsigned char> picture_;
    QString error_;
};

#pragma once

#include "QuarterTurn.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <string>

// A video file read as players show it. A phone that films upright stores its
// pixels turned a quarter and writes the turn into the container; players turn
// each frame back before showing it. OpenCV's own turning (the FFmpeg
// back-end's automatic orientation) turns quarter turns the wrong way, so it
// is switched off here and each frame is turned with cv::rotate by the angle
// that the container states.
class UprightVideo
{
public:
    // Opens path with FFmpeg, or with any back-end that opens it when
    // apiPreference is cv::CAP_ANY (FFmpeg is then still tried first). Only
    // FFmpeg reads a container's rotation; other sources are read as stored.
    // False when nothing opens it.
    bool open(const std::string& path, int apiPreference = cv::CAP_FFMPEG);
    bool isOpened() const { return capture_.isOpened(); }
    void release();

    // Reads the next frame, turned upright. At the end of the video, or when
    // nothing is open, frame is left empty and the result is false. Decoder
    // failures throw cv::Exception, as cv::VideoCapture::read does.
    bool read(cv::Mat& frame);
    // The two halves of read, as cv::VideoCapture has them: grab decodes the
    // next frame (false at the end), retrieve turns the frame grabbed last
    // into frame, upright (false, frame empty, when there is none).
    bool grab();
    bool retrieve(cv::Mat& frame);

    // How far the stored frames are turned counter-clockwise to stand
    // upright: 0, 90, 180 or 270 degrees.
    int rotation() const { return rotation_; }

    // A property of the open capture, as cv::VideoCapture::get gives it.
    double get(int propId) const { return capture_.get(propId); }

private:
    cv::VideoCapture capture_;
    int rotation_ = 0;
    cv::Mat stored_;
};

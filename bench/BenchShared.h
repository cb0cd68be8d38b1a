#pragma once

#include <QTemporaryDir>

#include <opencv2/core.hpp>

#include <vector>

// What both benchmarks share (sorvane_bench, sorvane_bench_window): their
// start, and the drawn slide they time.
namespace benchshared {

// Frames of each slide held in memory; the video files repeat them.
constexpr int kSlideFrames = 16;

// Takes Google Benchmark's arguments, checks the temporary folder that will
// hold the videos, and builds the colour table, which is built once per
// process, before any timing. False, with a message, when the program should
// stop: an argument is unknown or the folder could not be made.
bool setUp(int* argc, char** argv, const QTemporaryDir& videos);

// A slide as a camera would see it: the generated stone and marker with a
// little sensor noise, kSlideFrames frames of the given size.
std::vector<cv::Mat> drawnSlide(cv::Size size);

} // namespace benchshared

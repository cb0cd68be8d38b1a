#pragma once

#include <QStringList>

#include <opencv2/core.hpp>

#include <string>
#include <vector>

// Fixture generation shared by the tests: colours that the frame analysis
// classifies as they are named, and video files written from frames drawn in
// code.
namespace fixtures {

// Blue-green-red colours, as the capture delivers them.
// The marker: hue 174 of 180, lightness 110, saturation 255.
const cv::Scalar kSpot(40, 0, 220);
// The stone's dark body: lightness 62, saturation 30.
const cv::Scalar kStone(70, 60, 55);
// The ice around it: light, so never stone.
const cv::Scalar kIce(235, 235, 230);

// Writes frames (8-bit, three channels, all of one size) to a video file.
// The default codec, FFV1, is lossless, so the frames read back unchanged.
bool writeVideo(const std::string& path, const std::vector<cv::Mat>& frames, double fps = 25.0,
                const char* fourcc = "FFV1");

// Runs ffmpeg quietly on arguments (after -y); true when it made its output.
bool ffmpeg(const QStringList& arguments);

// count plain frames of the given size, frame i filled with a grey level that
// tells it apart from its neighbours.
std::vector<cv::Mat> numberedFrames(int count, cv::Size size);

// An 8-bit three-channel frame with sensor noise added: normal, of standard
// deviation sigma, drawn from rng for every channel of every pixel.
cv::Mat withSensorNoise(const cv::Mat& frame, cv::RNG& rng, double sigma);

} // namespace fixtures

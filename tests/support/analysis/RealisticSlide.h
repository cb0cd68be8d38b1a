#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <vector>

// Slide frames as hard as a real camera's: textured ice with scratches, a
// granite stone with a lighter handle, the red marker, motion blur along the
// slide, sensor noise, and (through writeAndDecodeH264) the blocks and ringing
// of a lossy H.264 encoding. For measuring speed; their truth is not known
// to the pixel.
namespace fixtures {

std::vector<cv::Mat> realisticSlideFrames(cv::Size size, int frames, unsigned seed = 1);

// Writes frames as H.264 to path, repeated `repeats` times. False when no
// H.264 encoder is available.
bool writeH264(const std::string& path, const std::vector<cv::Mat>& frames, int repeats = 1,
               double fps = 60.0);

// Writes frames as H.264 to path (repeated `repeats` times) and reads them all
// back: the frames a camera clip or a phone clip would give. Empty when no
// H.264 encoder is available.
std::vector<cv::Mat> writeAndDecodeH264(const std::string& path, const std::vector<cv::Mat>& frames,
                                        int repeats = 1, double fps = 60.0);

} // namespace fixtures

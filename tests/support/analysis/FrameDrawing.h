#pragma once

#include <opencv2/core.hpp>

#include <vector>

// Frames drawn for the frame analysis: light ice, a dark stone of known
// columns and red spots, in the colours of Fixtures.h.
//
// What the analysis finds on them follows from the erode's geometry
// (AnalysisParameters.h): a dark stone spanning columns a..b on light ice is
// found with the limits a-2 on the left and b+3 on the right (expectedLimits).
//
// A spot drawn as a filled circle centred on integer (x, y) gives a keypoint
// at (x + 0.5, y + 0.5): the erode moves its mask half a pixel right and down
// and the 5 x 5 dilation is centred (expectedKeyPoint). Its record therefore
// stores (x, y). Draw spots of kSpotRadius on the stone, at least 100 pixels
// apart (nearer blobs merge into one), and at least 8 columns inside the
// stone's edges so that the hole the spot leaves in the stone mask is crossed
// by the limit scans.
namespace drawing {

// Radius of a spot drawn on the stone: its blob's area is well inside the
// detector's 5..200.
constexpr int kSpotRadius = 5;

struct Limits
{
    int left;
    int right;
};

// A frame of ice.
cv::Mat iceFrame(cv::Size size);

// Fills columns left..right and rows top..bottom (inclusive; bottom -1 is the
// last row) with the stone's colour.
void drawStone(cv::Mat& frame, int left, int right, int top = 0, int bottom = -1);

// A filled red circle.
void drawSpot(cv::Mat& frame, cv::Point centre, int radius = kSpotRadius);

// Ice, a stone over all rows from column left to column right, and spots.
cv::Mat stoneFrame(cv::Size size, int left, int right, const std::vector<cv::Point>& spots = {});

// The limits found on a row through a stone (or a body over the rows that the
// erode merges) drawn from column left to column right, with at least
// kLimitRunPixels ice columns beyond each found limit.
Limits expectedLimits(int left, int right);

// The keypoint of a spot drawn at centre.
cv::Point2f expectedKeyPoint(cv::Point centre);

} // namespace drawing

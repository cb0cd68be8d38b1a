/*
 * Draws hard-edged test frames in the fixture colours and predicts what the analysis should find
 * on them. A frame is built in layers, ice first, then the stone, then the spots, since later
 * shapes overwrite earlier ones.
 */
#include "FrameDrawing.h"

#include "AnalysisParameters.h"
#include "Fixtures.h"

#include <opencv2/imgproc.hpp>

namespace drawing {

cv::Mat iceFrame(cv::Size size)
{
    return cv::Mat(size, CV_8UC3, fixtures::kIce);
}

void drawStone(cv::Mat& frame, int left, int right, int top, int bottom)
{
    // Any negative bottom means the last row, so a frame of 240 rows is filled down to row 239.
    if (bottom < 0)
        bottom = frame.rows - 1;
    cv::rectangle(frame, cv::Point(left, top), cv::Point(right, bottom), fixtures::kStone,
                  cv::FILLED, cv::LINE_8);
}

void drawSpot(cv::Mat& frame, cv::Point centre, int radius)
{
    cv::circle(frame, centre, radius, fixtures::kSpot, cv::FILLED, cv::LINE_8);
}

cv::Mat stoneFrame(cv::Size size, int left, int right, const std::vector<cv::Point>& spots)
{
    cv::Mat frame = iceFrame(size);
    drawStone(frame, left, right);
    for (const cv::Point& spot : spots)
        drawSpot(frame, spot);
    return frame;
}

Limits expectedLimits(int left, int right)
{
    // The erode darkens columns x-anchor..x+(size-1-anchor) around each dark
    // pixel, and a limit is the first background column beyond that.
    constexpr int anchor = analysis::kErodeSize / 2;
    // With an erode size of 4 the anchor is 2, so columns 100..200 give limits 98 and 203.
    return {left - (analysis::kErodeSize - 1 - anchor) - 1, right + anchor + 1};
}

cv::Point2f expectedKeyPoint(cv::Point centre)
{
    return {static_cast<float>(centre.x) + 0.5f, static_cast<float>(centre.y) + 0.5f};
}

} // namespace drawing

/*
 * Tells an empty frame, -1, from any other, 0.
 */
#include "FrameAnalysis.h"

int analyseFrame(cv::Mat& frame, cv::Size, cv::Mat&, int, std::vector<cv::KeyPoint>&,
                 std::vector<PuntoTracciato>&, int&)
{
    if (frame.empty())
        return -1;
    return 0;
}

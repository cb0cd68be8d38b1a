#pragma once

#include "PuntoTracciato.h"

#include <QString>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <vector>

struct FrameWork;

// The state a run keeps across frames, worked on frame by frame by the
// program's frame analysis or by the plain reference, so that the two can be
// fed the same frames and compared.
struct RunState
{
    cv::Size frameSize{640, 480};
    std::vector<cv::KeyPoint> best;
    std::vector<PuntoTracciato> traccia = std::vector<PuntoTracciato>(8);
    int idTraccia = 0;
    cv::Mat output;
    // When set, the program's analysis keeps its buffers there and takes
    // what its prep holds of the frame (with the default settings).
    FrameWork* work = nullptr;

    RunState() = default;
    RunState(cv::Size size, std::size_t room) : frameSize(size), traccia(room) {}

    // analyseFrame on this state.
    int analyse(cv::Mat& frame, int frameNum = 0);
    // referenceFrameProcessing on this state.
    int reference(cv::Mat& frame, int frameNum = 0);
};

// The first difference between two runs' states (records by every field,
// the trace's size, the best spot, the output's pixels); empty when none.
QString stateDifference(const RunState& a, const RunState& b);

#pragma once

#include "PuntoTracciato.h"

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <vector>

// One slide: the frames of one run fed in order, the best spot so far, the
// growing trace and the frame counter. Every way of running a slide (the
// window's run, sorvane-analyze, the benchmark, the fuzz target) goes through
// it, so they all measure a slide the same way.
class SlideTracker
{
public:
    // centreSize: the size whose half width (integer division) is the centre
    // column used to choose between two spots. When empty, the size of the
    // first frame fed is taken. The window passes the size of the source's
    // first frame, read when the source was opened.
    explicit SlideTracker(cv::Size centreSize = cv::Size());

    // Analyses the slide's next frame: frames are numbered from 0 in the order
    // they are fed, an empty one included. The frame gets the limits drawn on
    // it and output the annotated frame when a record is stored. Returns false
    // for an empty frame, which ends the slide; true otherwise.
    bool feed(cv::Mat& frame, cv::Mat& output);

    // Frames fed before the empty one (or so far).
    int frames() const { return frameNum_ + (ended_ ? 0 : 1); }
    // The records stored so far, kept or not.
    const std::vector<PuntoTracciato>& trace() const { return traccia_; }
    const std::vector<cv::KeyPoint>& bestSpot() const { return best_; }
    cv::Size centreSize() const { return centreSize_; }

    // Cleans the trace as a finished slide's trace is cleaned and hands back
    // the kept records, in order. The tracker is left with an empty trace.
    std::vector<PuntoTracciato> finish();

private:
    cv::Size centreSize_;
    int frameNum_ = -1;
    bool ended_ = false;
    std::vector<cv::KeyPoint> best_;
    std::vector<PuntoTracciato> traccia_;
};

// Removes, in place, the records of the first idTraccia ones whose spot was
// rejected or whose stone is kNarrowestStone pixels wide or less; idTraccia
// becomes the number of kept records, which stay in order at the front.
void cleanTrace(std::vector<PuntoTracciato>& traccia, int& idTraccia);

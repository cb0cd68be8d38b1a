#pragma once

#include "PuntoTracciato.h"

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <string>
#include <vector>

// A plain, step-by-step version of the frame analysis and of the slide run,
// written straight on the image library's calls and sharing no code with the
// program's analysis. Faster code is checked against it: on the same input it
// must give the same records, bit for bit, and the same output pixels.
//
// It states every tuning value again as a literal, on purpose, rather than
// reading AnalysisParameters.h: a value changed by mistake there must show up
// as a difference here, not be followed by both sides.
//
// It behaves as the program does on every frame, including the program's
// handling of unusual frames: 8-bit one- and four-channel frames are converted
// to blue-green-red first (and the converted, marked frame replaces origin when
// a record is stored); other types, a spot outside the frame and failures of
// the image library store nothing and draw nothing; the rejection flag is set
// only on a record that is stored; a full trace grows by one record.

// The values a user may change, as the reference applies them: the marker
// scale multiplies the blob area range 5..200 by its square and the scans'
// start 5 by itself (rounded), the marker's colour ranges replace 170..180,
// 80..180 and 50..255. The defaults are those literals.
struct ReferenceTuning
{
    double markerScale = 1.0;
    int hueLow = 170;
    int hueHigh = 180;
    int lightnessLow = 80;
    int lightnessHigh = 180;
    int saturationLow = 50;
    int saturationHigh = 255;
    // When not negative, the scans start this many columns from the spot
    // whatever the scale (to see what the scale's start is for).
    int scanStart = -1;
};

// Analyses origin with the state passed in; s is the first frame's size,
// img_output receives the annotated frame. Returns -1 for an empty frame and
// 0 otherwise.
int referenceFrameProcessing(cv::Mat& origin, cv::Size s, cv::Mat& img_output, int frameNum,
                             std::vector<cv::KeyPoint>& bestKeyPoint,
                             std::vector<PuntoTracciato>& traccia, int& idTraccia,
                             const ReferenceTuning& tuning = ReferenceTuning());

// The order of the spot sort: the lower keypoint (larger y) first.
bool referenceLowerFirst(const cv::KeyPoint& k1, const cv::KeyPoint& k2);

// Removes, in place, the records among the first idTraccia whose spot was
// rejected or whose stone is 99 pixels wide or less, one erase at a time;
// idTraccia becomes the number kept.
void referenceCleaning(std::vector<PuntoTracciato>& traccia, int& idTraccia);

// One slide run over a video file: the first frame's size is the frame size,
// the frames from the file's frame firstFrame on are analysed one after the
// other until a read gives an empty frame, counted from 0 in frameNum, with a
// trace of 2000 records that doubles when full; then the trace is cleaned.
// Returns the kept records in order (empty when the file cannot be read).
//
// firstFrame = 0 analyses every frame of the file. The window opens its
// source by reading one frame, so a run started before the live view shows
// anything analyses the file from frame 1: pass 1 to reproduce it.
std::vector<PuntoTracciato> referenceRun(const std::string& path, int firstFrame = 0,
                                         const ReferenceTuning& tuning = ReferenceTuning());

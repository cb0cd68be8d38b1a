#pragma once

#include "MotionSlide.h"
#include "SlideModel.h"

#include <QString>

class QCustomPlot;
class SlidePlotSync;

// Slides for the slide table's tests, as the window keeps them.
namespace tableslides {

// A generated slide (flat 640x480 frames) run through the frame analysis,
// with its frames' true times and the motion fit: records, times, angles and
// figures. `index` names its video (/video/lancio<index>.mp4) and its start.
PlotSlide motionSlide(double speed, double turnRate, int index,
                      fixtures::MotionSlideTruth* truth = nullptr);

// What the capture loop and the window do with a finished slide: the loop
// draws its curve with the slide number and counts it, then the window adds
// it to the table.
void addAsCaptured(QCustomPlot& plot, SlidePlotSync& sync, PlotSlide slide);

} // namespace tableslides

#pragma once

#include "MotionSlide.h"
#include "SlideModel.h"

#include <QString>

class SlideSession;

// Slides for the slide table's tests, as the window keeps them.
namespace tableslides {

// A generated slide (flat 640x480 frames) run through the frame analysis,
// with its frames' true times and the motion fit: records, times, angles and
// figures. `index` names its video (/video/lancio<index>.mp4) and its start.
PlotSlide motionSlide(double speed, double turnRate, int index,
                      fixtures::MotionSlideTruth* truth = nullptr);

// Hands a slide to its owner as the capture loop hands a finished one.
void addAsCaptured(SlideSession& session, PlotSlide slide);

} // namespace tableslides

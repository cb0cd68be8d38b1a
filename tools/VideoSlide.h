#pragma once

#include "AnalysisSettings.h"
#include "PuntoTracciato.h"

#include <QString>

#include <functional>
#include <vector>

// The analysis run of the window applied to a video file: every frame from the
// first to the end is analysed, and the trace is cleaned as a finished slide's
// trace is cleaned before it is plotted.
struct VideoSlide
{
    // False when no frame could be analysed (the file is missing, unreadable,
    // not a video or holds no frames); error then says why.
    bool analysed = false;
    // Why the file is bad input; empty when it is not. A truncated video is
    // analysed as far as it decodes and has an error all the same.
    QString error;
    // Frames decoded and analysed.
    int frames = 0;
    // Frames the container declares, or 0 when it does not say.
    int declaredFrames = 0;
    // The kept records in the order in which they were stored; frameNum counts
    // the video's frames from 0.
    std::vector<PuntoTracciato> kept;
    // When no record was kept but marker-coloured blobs outside the area
    // range were seen in many frames: what was seen and what to try. Empty
    // otherwise.
    QString advice;
};

// Called after every analysed frame with the frames done so far and the
// declared total (0 when unknown).
using SlideProgress = std::function<void(int done, int total)>;

VideoSlide analyseVideoFile(const QString& path, const SlideProgress& progress = {},
                            const analysis::AnalysisSettings& settings = {});

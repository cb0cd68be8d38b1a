#pragma once

#include "AnalysisSettings.h"
#include "PuntoTracciato.h"
#include "SlideDiagnosis.h"
#include "VideoEnding.h"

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
    // Why the file is bad input; empty when it is not. A truncated or
    // damaged video (VideoEnding) is analysed as far as it decodes and has
    // an error all the same.
    QString error;
    // Frames decoded and analysed.
    int frames = 0;
    // The container's frame count, which for some containers (Matroska, WebM)
    // is only duration x rate; 0 when unknown. A progress total, never a
    // measure of what is missing: a variable frame rate makes it wrong.
    int declaredFrames = 0;
    // Records stored before the cleaning: frames analysed once a marker had
    // been found.
    int recordsBeforeCleaning = 0;
    // The kept records in the order in which they were stored; frameNum counts
    // the video's frames from 0.
    std::vector<PuntoTracciato> kept;
    // When no record was kept: which step failed, what was seen and what to
    // try (slideAdviceForTool). Empty otherwise.
    QString advice;
    SlideDiagnosis diagnosis;
};

// What the tool says of a video whose decoding stopped before its declared
// end ("truncated: ..." or "damaged: ..."); empty for a whole one.
QString videoEndingText(const VideoEnding& ending);

// Called after every analysed frame with the frames done so far and the
// declared total (0 when unknown).
using SlideProgress = std::function<void(int done, int total)>;

// Analyses the video file path, a name as fileNameFromSystem gives it, with
// the given analysis settings. Its frames are read upright, as players show
// them (UprightVideo).
VideoSlide analyseVideoFile(const QString& path, const SlideProgress& progress = {},
                            const analysis::AnalysisSettings& settings = {});

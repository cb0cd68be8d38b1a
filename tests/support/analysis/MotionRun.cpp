/*
 * Renders a synthetic slide, tracks it frame by frame and fits its motion, so that a test can hold
 * the fit against known values. The drawing step yields both frames and truth; the tracker's
 * records are then paired with true times and passed to the fit. The markers the fit accepted set
 * the time span over which the expected figures are computed.
 */
#include "MotionRun.h"

#include "AnalysisParameters.h"
#include "AnalysisSettings.h"
#include "RealisticSlide.h"
#include "SlideTracker.h"

#include <QTemporaryDir>

namespace fixtures {

MotionRun runMotionSlide(const MotionSlideOptions& options, double markerScale, bool h264)
{
    MotionRun run;
    std::vector<cv::Mat> frames = motionSlideFrames(options, &run.truth);
    if (h264) {
        // The directory is deleted when this block ends, so the decoded frames have to be in
        // memory by then.
        QTemporaryDir dir;
        frames = writeAndDecodeH264(dir.filePath(QStringLiteral("slide.mp4")).toStdString(), frames,
                                    1, options.fps);
    }
    analysis::AnalysisSettings settings;
    settings.markerScale = markerScale;
    SlideTracker tracker(options.frameSize, settings);
    for (cv::Mat& frame : frames)
        tracker.feed(frame);
    run.records = tracker.finish();
    run.markersFound = tracker.markersFound(run.records);
    // Each record finds its time through its frame number, not its position in the list, so gaps
    // between records do no harm.
    for (const PuntoTracciato& r : run.records)
        run.times.push_back(run.truth.frames[static_cast<std::size_t>(r.frameNum)].time);
    analysis::MotionOptions motionOptions;
    motionOptions.markerScale = markerScale;
    run.motion = analysis::fitSlideMotion(run.records, run.markersFound, run.times,
                                          options.frameSize, motionOptions);

    bool any = false;
    for (const analysis::MotionRecord& m : run.motion.records) {
        if (!m.markerUsed)
            continue;
        if (!any)
            run.firstUsed = m.time;
        run.lastUsed = m.time;
        any = true;
    }
    if (any) {
        const double d = analysis::kStoneDiameter;
        run.speed = run.truth.meanSpeed(run.firstUsed, run.lastUsed, d);
        run.speedIn = run.truth.speedAt(run.firstUsed, d);
        run.speedOut = run.truth.speedAt(run.lastUsed, d);
        run.deceleration = run.truth.metresPerSecondSquared(d);
        run.turnRate = run.truth.meanTurnRate(run.firstUsed, run.lastUsed);
    }
    return run;
}

} // namespace fixtures

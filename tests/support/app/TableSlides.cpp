/*
 * Builds slides for the table tests by running generated frames through the tracker and the motion
 * fit. The records come from the tracker, while the times come from the generator's truth.
 */
#include "TableSlides.h"

#include "SlideSession.h"
#include "SlideTracker.h"

#include <utility>

namespace tableslides {

PlotSlide motionSlide(double speed, double turnRate, int index, fixtures::MotionSlideTruth* truth)
{
    fixtures::MotionSlideOptions options;
    options.speed = speed;
    options.turnRate = turnRate;
    options.seed = static_cast<unsigned>(index + 1);
    fixtures::MotionSlideTruth own;
    std::vector<cv::Mat> frames = fixtures::motionSlideFrames(options, &own);
    SlideTracker tracker(options.frameSize);
    for (cv::Mat& frame : frames)
        tracker.feed(frame);

    PlotSlide s;
    s.records = tracker.finish();
    s.frames = static_cast<int>(frames.size());
    // There may be fewer records than frames, so each time is looked up by the record's frame
    // number, keeping times parallel to records as the fit expects.
    for (const PuntoTracciato& r : s.records)
        s.times.push_back(own.frames[static_cast<std::size_t>(r.frameNum)].time);
    s.motion = analysis::fitSlideMotion(s.records, s.times, options.frameSize);
    for (const analysis::MotionRecord& m : s.motion.records)
        s.angles.push_back(m.angle);
    const QString name = QStringLiteral("/video/lancio%1.mp4").arg(index);
    s.file = name.toUtf8();
    s.source = name;
    // index also serves as the seconds, so it must stay within 0 to 59: 7 gives 10:42:07+01:00.
    s.started = QDateTime(QDate(2024, 3, 1), QTime(10, 42, index), Qt::OffsetFromUTC, 3600);
    // Moved out last, since the times above are read from own.
    if (truth != nullptr)
        *truth = std::move(own);
    return s;
}

void addAsCaptured(SlideSession& session, PlotSlide slide)
{
    session.addFinished(std::move(slide));
}

} // namespace tableslides

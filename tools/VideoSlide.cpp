#include "VideoSlide.h"

#include "FileNames.h"
#include "FilePaths.h"
#include "SlideAdvice.h"
#include "SlideClock.h"
#include "SlideTracker.h"
#include "VideoFileSource.h"

#include <opencv2/core.hpp>

namespace {

// What became of a video, in the tool's words; empty for a whole one.
QString reportText(const VideoReport& report, int framesAnalysed)
{
    switch (report.problem) {
    case VideoProblem::Missing:
        return QStringLiteral("no such file");
    case VideoProblem::Directory:
        return QStringLiteral("is a directory, not a video");
    case VideoProblem::Unreadable:
        return QStringLiteral("cannot be read: %1").arg(systemErrorText(report.errorNumber));
    case VideoProblem::Empty:
        return QStringLiteral("empty file, no frames");
    case VideoProblem::NotVideo:
        // A container cut short before anything could be decoded is told by its byte counts,
        // rather than as a file of an unknown kind.
        if (report.ending.end == VideoEnd::Truncated)
            return QStringLiteral("truncated: the file ends after %1 of the %2 bytes that its "
                                  "container declares; nothing could be decoded")
                .arg(report.ending.length.fileBytes)
                .arg(report.ending.length.declaredBytes);
        return QStringLiteral("not a video (no decoder recognises it)");
    case VideoProblem::NoFrames:
        return QStringLiteral("no frames could be decoded");
    case VideoProblem::Broken:
        return QStringLiteral("analysis failed at frame %1: %2")
            .arg(framesAnalysed)
            .arg(QString::fromStdString(report.failure));
    // No problem while reading can still mean an early end, so the ending is put into words below;
    // it gives an empty text only for a whole video.
    case VideoProblem::None:
        break;
    }
    return videoEndingText(report.ending);
}

} // namespace

QString videoEndingText(const VideoEnding& ending)
{
    if (ending.end == VideoEnd::Whole)
        return QString();
    // With 12.5 s reached of 60 s declared and 312 frames, this reads "decoding stopped at 12.50 s
    // of 60.00 s (frame 312)". Without a declared length only the frame count is told.
    const QString stopped = ending.declaredSeconds > 0.0
                                ? QStringLiteral("decoding stopped at %1 s of %2 s (frame %3)")
                                      .arg(ending.reachedSeconds, 0, 'f', 2)
                                      .arg(ending.declaredSeconds, 0, 'f', 2)
                                      .arg(ending.frames)
                                : QStringLiteral("%1 frames could be decoded").arg(ending.frames);
    if (ending.end == VideoEnd::Truncated)
        return QStringLiteral("truncated: the file ends after %1 of the %2 bytes that its "
                              "container declares; %3")
            .arg(ending.length.fileBytes)
            .arg(ending.length.declaredBytes)
            .arg(stopped);
    return QStringLiteral("damaged: %1, inside the file; the frames before are kept").arg(stopped);
}

VideoSlide analyseVideoFile(const QString& path, const SlideProgress& progress,
                            const analysis::AnalysisSettings& settings)
{
    VideoSlide slide;
    VideoFileSource video;
    if (!video.open(fileNameToSystem(path))) {
        slide.error = reportText(video.report(), 0);
        return slide;
    }
    slide.declaredFrames = video.declaredFrames();
    // Each frame's time is its presentation timestamp; the container's
    // nominal rate only stands in when those cannot be used.
    const double nominalFps = video.nominalFps();
    analysis::SlideClock clock;

    // One slide from the file's first frame to its end; the first frame also
    // fixes the centre column. The next frames are decoded while this one is
    // analysed; the first ones while the slide waits for its colour table.
    SlideTracker tracker(cv::Size(), settings);
    // Frames decoded from now on come with their rows screened for the
    // slide's colour table; nobody looks at them, so they are not copied.
    video.prepareFrames(tracker.rowMargins(), false);
    cv::Mat frame;
    bool more = true;
    while (more) {
        if (video.read(frame))
            clock.addFrame(video.time(), clock.frames() / nominalFps);
        more = tracker.feed(frame, video.prep());
        if (more && progress)
            progress(tracker.frames(), slide.declaredFrames);
    }
    const VideoReport report = video.report();
    slide.frames = tracker.frames();
    if (slide.frames == 0) {
        slide.error = reportText(report, 0);
        return slide;
    }

    slide.recordsBeforeCleaning = static_cast<int>(tracker.trace().size());
    slide.kept = tracker.finish();
    slide.figures =
        analysis::slideFigures(slide.kept, tracker.markersFound(slide.kept), clock.frameTimes(),
                               tracker.centreSize(), settings, clock.usesFallback());
    slide.analysed = true;
    const MarkerSizeHint hint = tracker.markerSizeHint(slide.kept.size());
    slide.diagnosis = tracker.diagnosis(slide.kept.size());
    slide.advice = slideAdviceForTool(slide.diagnosis, hint);
    slide.error = reportText(report, slide.frames);
    return slide;
}

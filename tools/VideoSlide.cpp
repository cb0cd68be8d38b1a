#include "VideoSlide.h"

#include "FileNames.h"
#include "FilePaths.h"
#include "FrameReader.h"
#include "SlideAdvice.h"
#include "SlideTracker.h"
#include "UprightVideo.h"
#include "VideoEnding.h"
#include "VideoFileCheck.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <optional>

namespace {

// What is wrong with a video, in the tool's words; empty for None and Broken
// (a decoder failure is told with its frame).
QString problemText(const VideoFileCheck& check)
{
    switch (check.problem) {
    case VideoProblem::Missing:
        return QStringLiteral("no such file");
    case VideoProblem::Directory:
        return QStringLiteral("is a directory, not a video");
    case VideoProblem::Unreadable:
        return QStringLiteral("cannot be read: %1").arg(systemErrorText(check.error));
    case VideoProblem::Empty:
        return QStringLiteral("empty file, no frames");
    case VideoProblem::NotVideo:
        return QStringLiteral("not a video (no decoder recognises it)");
    case VideoProblem::NoFrames:
        return QStringLiteral("no frames could be decoded");
    case VideoProblem::Broken:
    case VideoProblem::None:
        break;
    }
    return QString();
}

} // namespace

QString videoEndingText(const VideoEnding& ending)
{
    if (ending.end == VideoEnd::Whole)
        return QString();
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
    const QByteArray nativePath = fileNameToSystem(path);
    slide.error = problemText(checkVideoFile(nativePath));
    if (!slide.error.isEmpty())
        return slide;

    // Files are decoded by FFmpeg, the backend the capture tries first for
    // files; the other backends would only guess at image sequences or stream
    // pipelines and fill the terminal with their failures.
    UprightVideo capture;
    if (!capture.open(nativePath.toStdString(), cv::CAP_FFMPEG)) {
        slide.error = problemText({VideoProblem::NotVideo, 0});
        // A file cut short may have lost what a decoder needs to open it.
        const ContainerLength length = containerLength(nativePath.toStdString());
        if (length.cutShort())
            slide.error = QStringLiteral("truncated: the file ends after %1 of the %2 bytes that "
                                         "its container declares; nothing could be decoded")
                              .arg(length.fileBytes)
                              .arg(length.declaredBytes);
        return slide;
    }
    const double declared = capture.get(cv::CAP_PROP_FRAME_COUNT);
    slide.declaredFrames = declared > 0 && declared < 1e9 ? static_cast<int>(declared) : 0;

    // One slide from the file's first frame to its end; the first frame also
    // fixes the centre column. The next frames are decoded while this one is
    // analysed; the first ones while the slide waits for its colour table.
    std::optional<SlideTracker> slideTracker;
    DecodedReach reach;
    cv::Mat frame;
    QString failure;
    {
        // Each frame's position, read on the decoding thread as it is
        // grabbed, tells how far the decoding reaches.
        FrameReader reader(
            [&capture, &reach] {
                if (!capture.grab())
                    return false;
                reach.frameRead(capture.get(cv::CAP_PROP_POS_MSEC) / 1000.0);
                return true;
            },
            [&capture](cv::Mat& next) { return capture.retrieve(next); });
        SlideTracker& tracker = slideTracker.emplace(cv::Size(), settings);
        std::string readFailure;
        bool more = true;
        while (more) {
            reader.next(frame, readFailure);
            more = tracker.feed(frame);
            if (more && progress)
                progress(tracker.frames(), slide.declaredFrames);
        }
        // A failure of the decoder ends this video like its end would: what
        // was measured up to it is kept, and the failure is reported.
        if (!readFailure.empty())
            failure = QStringLiteral("analysis failed at frame %1: %2")
                          .arg(tracker.frames())
                          .arg(QString::fromStdString(readFailure));
    }
    SlideTracker& tracker = *slideTracker;
    slide.frames = tracker.frames();
    if (slide.frames == 0) {
        slide.error = failure.isEmpty() ? problemText({VideoProblem::NoFrames, 0}) : failure;
        return slide;
    }

    slide.recordsBeforeCleaning = static_cast<int>(tracker.trace().size());
    slide.kept = tracker.finish();
    slide.analysed = true;
    const MarkerSizeHint hint = tracker.markerSizeHint(slide.kept.size());
    slide.diagnosis = tracker.diagnosis(slide.kept.size());
    slide.advice = slideAdviceForTool(slide.diagnosis, hint);
    if (!failure.isEmpty()) {
        slide.error = failure;
        return slide;
    }
    // Decoding stopped early when the last frame decoded ends well before
    // the duration that the container declares for the video stream, or,
    // as before, when the file ends before its container does and frames the
    // container counts are missing. A frame count alone says nothing: some
    // containers only estimate it, and a file whose frame rate varies has
    // fewer frames than the estimate.
    VideoEnding ending =
        judgeVideoEnding(nativePath.toStdString(), reach, capture.get(cv::CAP_PROP_FPS));
    if (ending.end == VideoEnd::Whole && ending.length.cutShort() &&
        slide.frames < slide.declaredFrames)
        ending.end = VideoEnd::Truncated;
    slide.error = videoEndingText(ending);
    return slide;
}
#include "VideoSlide.h"

#include "SlideTracker.h"

#include <QFile>
#include <QFileInfo>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

namespace {

// Container frame counts computed from duration and rate may be off by one;
// a shorter decode than that is a truncated file.
constexpr int kFrameCountSlack = 1;

// Why path cannot be a video before any decoder looks at it; empty if it may be.
QString fileProblem(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("no such file");
    if (info.isDir())
        return QStringLiteral("is a directory, not a video");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read: %1").arg(file.errorString());
    if (file.size() == 0)
        return QStringLiteral("empty file, no frames");
    return {};
}

QString adviceText(const MarkerSizeHint& hint)
{
    return QStringLiteral("no record kept, but %1 of %2 frames showed blobs of the marker's colour "
                          "of about %3 square pixels, %4 the accepted %5 to %6: try "
                          "--marker-scale %7 (markerScale in the [analysis] group of a "
                          "--settings file)")
        .arg(hint.frames)
        .arg(hint.framesFed)
        .arg(QString::number(hint.typicalArea, 'f', 0),
             hint.tooLarge ? QStringLiteral("larger than") : QStringLiteral("smaller than"),
             QString::number(static_cast<double>(hint.minArea), 'g', 4),
             QString::number(static_cast<double>(hint.maxArea), 'g', 4),
             QString::number(hint.suggestedScale, 'f', 1));
}

} // namespace

VideoSlide analyseVideoFile(const QString& path, const SlideProgress& progress,
                            const analysis::AnalysisSettings& settings)
{
    VideoSlide slide;
    slide.error = fileProblem(path);
    if (!slide.error.isEmpty())
        return slide;

    // Files are decoded by FFmpeg, the backend the capture tries first for
    // files; the other backends would only guess at image sequences or stream
    // pipelines and fill the terminal with their failures.
    cv::VideoCapture capture;
    if (!capture.open(QFile::encodeName(path).toStdString(), cv::CAP_FFMPEG)) {
        slide.error = QStringLiteral("not a video (no decoder recognises it)");
        return slide;
    }
    const double declared = capture.get(cv::CAP_PROP_FRAME_COUNT);
    slide.declaredFrames = declared > 0 && declared < 1e9 ? static_cast<int>(declared) : 0;

    // One slide from the file's first frame to its end; the first frame also
    // fixes the centre column.
    SlideTracker tracker(cv::Size(), settings);
    cv::Mat frame;
    cv::Mat output;
    QString failure;
    try {
        bool more = true;
        while (more) {
            capture.read(frame);
            more = tracker.feed(frame, output);
            if (more && progress)
                progress(tracker.frames(), slide.declaredFrames);
        }
    } catch (const cv::Exception& e) {
        // A failure of the decoder ends this video like its end would: what
        // was measured up to it is kept, and the failure is reported.
        failure = QStringLiteral("analysis failed at frame %1: %2")
                      .arg(tracker.frames())
                      .arg(QString::fromStdString(e.msg));
    }
    slide.frames = tracker.frames();
    if (slide.frames == 0) {
        slide.error = failure.isEmpty() ? QStringLiteral("no frames could be decoded") : failure;
        return slide;
    }

    slide.kept = tracker.finish();
    slide.analysed = true;
    const MarkerSizeHint hint = tracker.markerSizeHint(slide.kept.size());
    if (hint.applies)
        slide.advice = adviceText(hint);
    if (!failure.isEmpty())
        slide.error = failure;
    else if (slide.declaredFrames > 0 && slide.frames + kFrameCountSlack < slide.declaredFrames)
        slide.error = QStringLiteral("truncated: only %1 of %2 frames could be decoded")
                          .arg(slide.frames)
                          .arg(slide.declaredFrames);
    return slide;
}

#include "VideoSlide.h"

#include "FrameAnalysis.h"
#include "SorvaneCore.h"

#include <QFile>
#include <QFileInfo>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

namespace {

// The run's trace starts with room for this many records and doubles when
// full, as in the window.
constexpr std::size_t kTraceStartRecords = 2000;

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

} // namespace

VideoSlide analyseVideoFile(const QString& path, const SlideProgress& progress)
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

    // The window's run: read a frame, count it, make room, analyse it; stop
    // after the first empty frame. The centre column comes from the size of
    // the first frame.
    int frameNum = -1;
    std::vector<cv::KeyPoint> bestKeyPoint;
    std::vector<PuntoTracciato> traccia(kTraceStartRecords);
    int idTraccia = 0;
    int res = 0;
    cv::Mat frame;
    cv::Mat output;
    cv::Size frameSize;
    QString failure;
    try {
        while (res == 0) {
            capture.read(frame);
            ++frameNum;
            if (frameNum == 0)
                frameSize = frame.size();
            if (static_cast<std::size_t>(idTraccia) >= traccia.size())
                traccia.resize(traccia.size() * 2);
            res =
                analyseFrame(frame, frameSize, output, frameNum, bestKeyPoint, traccia, idTraccia);
            if (res == 0 && progress)
                progress(frameNum + 1, slide.declaredFrames);
        }
    } catch (const cv::Exception& e) {
        // A failure of the decoder ends this video like its end would: what
        // was measured up to it is kept, and the failure is reported. Only
        // the read throws, before the failed frame was counted.
        ++frameNum;
        failure = QStringLiteral("analysis failed at frame %1: %2")
                      .arg(frameNum)
                      .arg(QString::fromStdString(e.msg));
    }
    // The empty frame (or the failure) that ended the run was counted too.
    slide.frames = frameNum;
    if (slide.frames == 0) {
        slide.error = failure.isEmpty() ? QStringLiteral("no frames could be decoded") : failure;
        return slide;
    }

    cleanTrace(traccia, idTraccia);
    traccia.resize(static_cast<std::size_t>(idTraccia));
    slide.kept = std::move(traccia);
    slide.analysed = true;
    if (!failure.isEmpty())
        slide.error = failure;
    else if (slide.declaredFrames > 0 && slide.frames + kFrameCountSlack < slide.declaredFrames)
        slide.error = QStringLiteral("truncated: only %1 of %2 frames could be decoded")
                          .arg(slide.frames)
                          .arg(slide.declaredFrames);
    return slide;
}

#include "VideoSlide.h"

#include "ContainerLength.h"
#include "FileNames.h"
#include "FrameAnalysis.h"
#include "SorvaneCore.h"
#include "UprightVideo.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The run's trace starts with room for this many records and doubles when
// full, as in the window.
constexpr std::size_t kTraceStartRecords = 2000;

QString systemError(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// Why the file named by the bytes path cannot be a video before any decoder
// looks at it; empty if it may be.
QString fileProblem(const QByteArray& path)
{
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR
                   ? QStringLiteral("no such file")
                   : QStringLiteral("cannot be read: %1").arg(systemError(errno));
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("is a directory, not a video");
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return QStringLiteral("cannot be read: %1").arg(systemError(errno));
    ::close(fd);
    if (S_ISREG(info.st_mode) && info.st_size == 0)
        return QStringLiteral("empty file, no frames");
    return {};
}

} // namespace

VideoSlide analyseVideoFile(const QString& path, const SlideProgress& progress)
{
    VideoSlide slide;
    const QByteArray nativePath = fileNameToSystem(path);
    slide.error = fileProblem(nativePath);
    if (!slide.error.isEmpty())
        return slide;

    // Files are decoded by FFmpeg, the backend the capture tries first for
    // files; the other backends would only guess at image sequences or stream
    // pipelines and fill the terminal with their failures.
    UprightVideo capture;
    if (!capture.open(nativePath.toStdString(), cv::CAP_FFMPEG)) {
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

    slide.recordsBeforeCleaning = idTraccia;
    cleanTrace(traccia, idTraccia);
    traccia.resize(static_cast<std::size_t>(idTraccia));
    slide.kept = std::move(traccia);
    slide.analysed = true;
    if (!failure.isEmpty()) {
        slide.error = failure;
        return slide;
    }
    // Decoding stopped early only when the file ends before its container
    // does and frames the container counts are missing. A frame count alone
    // says nothing: some containers only estimate it, and a file whose frame
    // rate varies has fewer frames than the estimate.
    const ContainerLength length = containerLength(nativePath.toStdString());
    if (length.cutShort() && slide.frames < slide.declaredFrames)
        slide.error = QStringLiteral("truncated: the file ends after %1 of the %2 bytes that its "
                                     "container declares; %3 frames could be decoded")
                          .arg(length.fileBytes)
                          .arg(length.declaredBytes)
                          .arg(slide.frames);
    return slide;
}

#include "VideoFileSource.h"

#include <QFile>
#include <QFileInfo>

namespace {

// What is wrong with path before any decoder looks at it.
VideoProblem fileProblem(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return VideoProblem::Missing;
    if (info.isDir())
        return VideoProblem::Directory;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return VideoProblem::Unreadable;
    if (file.size() == 0)
        return VideoProblem::Empty;
    return VideoProblem::None;
}

} // namespace

bool VideoFileSource::open(const QString& path)
{
    capture_.release();
    problem_ = fileProblem(path);
    if (problem_ != VideoProblem::None)
        return false;
    // FFmpeg decodes files; the capture's other backends would only guess at
    // image sequences or stream pipelines.
    if (!capture_.open(QFile::encodeName(path).toStdString(), cv::CAP_FFMPEG)) {
        problem_ = VideoProblem::NotVideo;
        return false;
    }
    return true;
}

bool VideoFileSource::read(cv::Mat& frame)
{
    try {
        capture_.read(frame);
    } catch (const cv::Exception&) {
        // A decoder failure ends the video like its end would; the frames
        // read before it stay measured.
        frame.release();
        problem_ = VideoProblem::Broken;
    }
    return !frame.empty();
}

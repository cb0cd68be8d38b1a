#include "VideoFileSource.h"

#include <QFile>

bool VideoFileSource::open(const QString& path)
{
    capture_.release();
    reach_ = DecodedReach();
    const QByteArray name = QFile::encodeName(path);
    name_ = name;
    problem_ = checkVideoFile(name).problem;
    if (problem_ != VideoProblem::None)
        return false;
    // FFmpeg decodes files; the capture's other backends would only guess at
    // image sequences or stream pipelines.
    if (!capture_.open(name.toStdString(), cv::CAP_FFMPEG)) {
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
    if (frame.empty())
        return false;
    reach_.frameRead(capture_.get(cv::CAP_PROP_POS_MSEC) / 1000.0);
    return true;
}

VideoEnding VideoFileSource::ending() const
{
    return judgeVideoEnding(name_.toStdString(), reach_, capture_.get(cv::CAP_PROP_FPS));
}

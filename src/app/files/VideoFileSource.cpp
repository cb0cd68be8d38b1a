#include "VideoFileSource.h"

#include "FfmpegVideoFile.h"
#include "FrameReader.h"
#include "PacketTimes.h"

VideoFileSource::VideoFileSource() : capture_(std::make_unique<FfmpegVideoFile>()) {}

VideoFileSource::~VideoFileSource()
{
    // The reading thread ends before the capture it reads goes.
    reader_.reset();
}

bool VideoFileSource::open(const QByteArray& path)
{
    name_ = path;
    check_ = checkVideoFile(path);
    if (check_.problem != VideoProblem::None)
        return false;
    // FFmpeg decodes files; OpenCV's other back-ends would only guess at
    // image sequences or stream pipelines and fill the terminal with their
    // failures.
    if (!capture_->open(path.toStdString())) {
        // A file cut short may have lost what a decoder needs to open it.
        length_ = containerLength(path.toStdString());
        cutShortUnopened_ = length_.cutShort();
        return false;
    }
    opened_ = true;
    const double declared = capture_->frameCount();
    declaredFrames_ = declared > 0 && declared < 1e9 ? static_cast<int>(declared) : 0;
    nominalFps_ = capture_->fps();
    // Each frame's time, taken on the decoding thread as it is grabbed, tells
    // how far the decoding reaches and travels with the frame. Where the
    // decoder does not know a frame's time, the container's packets tell it:
    // they are read then, once.
    const std::string file = path.toStdString();
    repair_ = std::make_unique<FrameTimeRepair>([file] { return videoPacketTimes(file); });
    FfmpegVideoFile* capture = capture_.get();
    reader_ = std::make_unique<FrameReader>(
        [this, capture] {
            if (!capture->grab())
                return false;
            grabbedTime_ = repair_->next(capture->positionMsec() / 1000.0);
            reach_.frameRead(grabbedTime_);
            return true;
        },
        [capture](cv::Mat& next) { return capture->retrieve(next); },
        [this] { return grabbedTime_; });
    return true;
}

void VideoFileSource::prepareFrames(const RowMargins& margins, bool copies)
{
    capture_->prepareFrames(margins, copies);
}

const FramePrep* VideoFileSource::prep() const
{
    // The reader converts the next frame, and prepares it, only once the
    // next read gives this one back.
    return hasFrame_ ? &capture_->prep() : nullptr;
}

bool VideoFileSource::read(cv::Mat& frame)
{
    hasFrame_ = false;
    if (!reader_) {
        frame.release();
        return false;
    }
    double stamp = 0.0;
    std::string failure;
    if (!reader_->next(frame, stamp, failure)) {
        if (!failure.empty() && failure_.empty())
            failure_ = failure;
        frame.release();
        return false;
    }
    time_ = stamp;
    ++frames_;
    hasFrame_ = true;
    return true;
}

VideoReport VideoFileSource::report()
{
    // The decoding thread stops before its reach is looked at.
    reader_.reset();
    hasFrame_ = false;
    VideoReport report;
    if (check_.problem != VideoProblem::None) {
        report.problem = check_.problem;
        report.errorNumber = check_.error;
        return report;
    }
    if (!opened_) {
        report.problem = VideoProblem::NotVideo;
        if (cutShortUnopened_) {
            report.ending.end = VideoEnd::Truncated;
            report.ending.length = length_;
        }
        return report;
    }
    if (!failure_.empty()) {
        // A failure of the decoder ends the video like its end would: what
        // was read up to it is kept, and the failure is reported.
        report.problem = VideoProblem::Broken;
        report.failure = failure_;
        report.failedAtFrame = frames_;
        return report;
    }
    if (frames_ == 0) {
        report.problem = VideoProblem::NoFrames;
        return report;
    }
    // Decoding stopped early when the last frame decoded ends well before
    // the duration that the container declares for the video stream, or
    // when the file ends before its container does and frames the container
    // counts are missing. A frame count alone says nothing: some containers
    // only estimate it, and a file whose frame rate varies has fewer frames
    // than the estimate.
    report.ending = judgeVideoEnding(name_.toStdString(), reach_, nominalFps_);
    if (report.ending.end == VideoEnd::Whole && report.ending.length.cutShort() &&
        frames_ < declaredFrames_)
        report.ending.end = VideoEnd::Truncated;
    return report;
}

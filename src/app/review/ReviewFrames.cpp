/*
 * Reads a video into a growing list of scaled frames. open() reads the first frame on the caller's
 * thread, fixes the kept size and the frame limit from it, then starts run(), which appends under
 * mutex_ while frame() and decoded() read under the same lock. The other members both threads use
 * are set before the thread starts or are atomic.
 */
#include "ReviewFrames.h"

#include "UprightVideo.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cmath>

struct ReviewFrames::Source
{
    UprightVideo video;
    cv::Mat first;
};

ReviewFrames::ReviewFrames() = default;

ReviewFrames::~ReviewFrames()
{
    // The thread uses the members below, so it must have ended before they are destroyed; the wait
    // lasts until the read in progress returns.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

bool ReviewFrames::open(const QString& path, cv::Size picture, int expectedFrames,
                        std::function<void()> arrived)
{
    source_ = std::make_unique<Source>();
    if (!source_->video.open(path.toStdString(), cv::CAP_ANY) ||
        !source_->video.read(source_->first) || source_->first.empty())
        return false;
    frameSize_ = source_->first.size();
    // The picture's size, the frame's proportions kept, never larger than
    // the frame.
    double scale = std::min({1.0, picture.width / double(frameSize_.width),
                             picture.height / double(frameSize_.height)});
    const double declared = source_->video.get(cv::CAP_PROP_FRAME_COUNT);
    const double count = std::max(
        {1.0, static_cast<double>(expectedFrames), std::isfinite(declared) ? declared : 0.0});
    // Three bytes a pixel. A 1920x1080 video of 1000 frames at scale 0.5 would take about 1.56 GB;
    // the square root of bound over need (0.415) brings the scale to 0.208, so frames are kept at
    // 399x224 and maxFrames_ is 1001.
    const double bytesAtScale = frameSize_.area() * 3.0 * scale * scale * count;
    if (bytesAtScale > kMemoryBound)
        scale *= std::sqrt(kMemoryBound / bytesAtScale);
    keptSize_ = cv::Size(std::max(1, static_cast<int>(std::lround(frameSize_.width * scale))),
                         std::max(1, static_cast<int>(std::lround(frameSize_.height * scale))));
    maxFrames_ =
        std::max<std::size_t>(1, kMemoryBound / (static_cast<std::size_t>(keptSize_.area()) * 3));
    arrived_ = std::move(arrived);
    thread_ = std::thread([this] { run(); });
    return true;
}

void ReviewFrames::run()
{
    cv::Mat frame = source_->first;
    while (!stop_ && !frame.empty()) {
        cv::Mat kept;
        // The next read may reuse frame's buffer, so the list needs pixels of its own.
        if (frame.size() == keptSize_)
            kept = frame.clone();
        else
            cv::resize(frame, kept, keptSize_, 0, 0, cv::INTER_AREA);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (frames_.size() >= maxFrames_)
                break;
            frames_.push_back(kept);
        }
        // Called with the lock released: a callback that calls frame() or decoded() would
        // otherwise deadlock.
        if (arrived_)
            arrived_();
        if (!source_->video.read(frame))
            frame.release();
    }
    source_->video.release();
    // Set after the last push, so whoever sees it true gets the final count from decoded().
    // Stopping at maxFrames_ sets it too.
    finished_ = true;
    if (arrived_)
        arrived_();
}

cv::Mat ReviewFrames::frame(int k) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (k < 0 || k >= static_cast<int>(frames_.size()))
        return cv::Mat();
    return frames_[static_cast<std::size_t>(k)];
}

int ReviewFrames::decoded() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(frames_.size());
}

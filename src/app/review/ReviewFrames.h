#pragma once

#include <opencv2/core.hpp>

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A video's frames decoded ahead, on a thread of its own, from the first to
// the last, each kept scaled down to the picture's size, so that stepping
// through them never decodes again. The frames kept take at most kMemoryBound
// bytes: when the video's frames at the picture's size would take more, they
// are kept smaller.
class ReviewFrames
{
public:
    static constexpr std::size_t kMemoryBound = 256ULL * 1024 * 1024;

    ReviewFrames();
    ~ReviewFrames();
    ReviewFrames(const ReviewFrames&) = delete;
    ReviewFrames& operator=(const ReviewFrames&) = delete;

    // Opens the video (as players show it) and starts decoding; frames are
    // kept at most `picture` large, at least `expectedFrames` of them within
    // the bound. arrived is called on the decoding thread after each frame
    // and once at the end. False when the video cannot be opened.
    bool open(const QString& path, cv::Size picture, int expectedFrames,
              std::function<void()> arrived);

    // The video's frame size, and the size its frames are kept at.
    cv::Size frameSize() const { return frameSize_; }
    cv::Size keptSize() const { return keptSize_; }
    // Frame k at the kept size; empty while not decoded (or past the end).
    cv::Mat frame(int k) const;
    int decoded() const;
    // Whether the decoding has reached the video's end.
    bool finished() const { return finished_; }

private:
    void run();

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    mutable std::mutex mutex_;
    std::vector<cv::Mat> frames_;
    cv::Size frameSize_;
    cv::Size keptSize_;
    std::size_t maxFrames_ = 0;
    std::function<void()> arrived_;
    struct Source;
    std::unique_ptr<Source> source_;
};

/*
 * Decodes ahead on its own thread: run() fills buffers through read_ and queues them in ready_,
 * while next() takes them out in order and passes the caller's old buffer back through spare_. One
 * mutex guards the queues and flags, and one condition variable wakes both sides, for a free place
 * or a new frame.
 */
#include "FrameReader.h"

#include <utility>

// A depth of 0 becomes 1, because run() would otherwise wait for a free place that never comes.
// thread_ is declared last, so the other members exist before run() starts.
FrameReader::FrameReader(ReadFrame read, std::size_t depth)
    : read_(std::move(read)), depth_(depth < 1 ? 1 : depth), thread_([this] { run(); })
{}

FrameReader::~FrameReader()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void FrameReader::run()
{
    for (;;) {
        cv::Mat frame;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || ready_.size() < depth_; });
            if (stopping_)
                return;
            if (!spare_.empty()) {
                frame = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        bool more = false;
        std::string failure;
        // The lock is not held while reading, so next() can hand out waiting frames meanwhile.
        try {
            more = read_(frame) && !frame.empty();
        } catch (const cv::Exception& e) {
            failure = e.msg;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (more) {
                ready_.push_back(std::move(frame));
            } else {
                ended_ = true;
                failure_ = failure;
            }
        }
        changed_.notify_all();
        if (!more)
            return;
    }
}

bool FrameReader::next(cv::Mat& frame, std::string& failure)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Frames still queued are handed out before the end or its failure is told.
    changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
    // The caller's previous buffer holds no frame any more that it needs.
    if (!frame.empty() && spare_.size() < depth_)
        spare_.push_back(frame);
    if (ready_.empty()) {
        frame.release();
        failure = failure_;
        return false;
    }
    frame = std::move(ready_.front());
    ready_.pop_front();
    lock.unlock();
    changed_.notify_all();
    return true;
}

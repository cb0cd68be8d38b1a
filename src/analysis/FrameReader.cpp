/*
 * Grabs the next frame on a background thread while the caller works on the current one, then
 * retrieves it into a single shared buffer. The flags ready_ and handedOut_, guarded by mutex_,
 * pass that buffer around: run() fills it when both are false, next() takes it and gives it back
 * on the following call.
 */
#include "FrameReader.h"

#include <limits>
#include <utility>

// thread_ is declared last, so run() starts only once the mutex, flags and buffer it uses exist.
FrameReader::FrameReader(Grab grab, Retrieve retrieve, Stamp stamp)
    : grab_(std::move(grab)), retrieve_(std::move(retrieve)), stamp_(std::move(stamp)),
      thread_([this] { run(); })
{}

FrameReader::~FrameReader()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // stopping_ is checked only after a grab, so this may wait for a retrieve and one more grab.
    thread_.join();
}

void FrameReader::run()
{
    for (;;) {
        bool more = false;
        std::string failure;
        try {
            more = grab_();
        } catch (const cv::Exception& e) {
            failure = e.msg;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        // The buffer is free once the frame before has been handed out and
        // given back; the end, too, waits until then, so frames keep their
        // order.
        changed_.wait(lock, [this] { return stopping_ || (!ready_ && !handedOut_); });
        if (stopping_)
            return;
        if (more) {
            // The caller only looks at the buffer once it is ready.
            lock.unlock();
            try {
                more = retrieve_(buffer_) && !buffer_.empty();
                bufferStamp_ = stamp_ ? stamp_() : std::numeric_limits<double>::quiet_NaN();
            } catch (const cv::Exception& e) {
                more = false;
                failure = e.msg;
            }
            lock.lock();
        }
        if (more) {
            ready_ = true;
        } else {
            ended_ = true;
            failure_ = failure;
        }
        lock.unlock();
        changed_.notify_all();
        if (!more)
            return;
    }
}

bool FrameReader::next(cv::Mat& frame, std::string& failure)
{
    double stamp = 0.0;
    return next(frame, stamp, failure);
}

bool FrameReader::next(cv::Mat& frame, double& stamp, std::string& failure)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (handedOut_) {
        handedOut_ = false;
        changed_.notify_all();
    }
    changed_.wait(lock, [this] { return ready_ || ended_; });
    // ended_ is never reset, so later calls return false again with the same failure.
    if (!ready_) {
        frame.release();
        failure = failure_;
        return false;
    }
    ready_ = false;
    handedOut_ = true;
    // Shares the pixels without copying; handedOut_ keeps run() from overwriting them until the
    // next call.
    frame = buffer_;
    stamp = bufferStamp_;
    return true;
}

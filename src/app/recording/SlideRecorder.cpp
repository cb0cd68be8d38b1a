#include "SlideRecorder.h"

#include "JpegMatroskaWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

std::int64_t systemFreeSpace(const QString& folder)
{
    QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

std::mutex probeMutex;
SlideRecorder::FreeSpaceProbe freeSpaceProbe = systemFreeSpace;

std::int64_t freeSpaceOf(const QString& folder)
{
    std::lock_guard<std::mutex> lock(probeMutex);
    return freeSpaceProbe(folder);
}

// How often the free space is looked at while writing: every this many
// pictures (half a second at 60 fps).
constexpr int kSpaceCheckEvery = 30;

} // namespace

void SlideRecorder::setFreeSpaceProbe(FreeSpaceProbe probe)
{
    std::lock_guard<std::mutex> lock(probeMutex);
    freeSpaceProbe = probe ? std::move(probe) : FreeSpaceProbe(systemFreeSpace);
}

SlideRecorder::SlideRecorder(const QString& path, StopCallback onStop)
    : path_(path), folder_(QFileInfo(path).absolutePath()), onStop_(std::move(onStop))
{
    if (!QDir().mkpath(folder_)) {
        stop_ = Stop::WriteError;
        done_ = true;
        return;
    }
    if (!enoughSpace()) {
        stop_ = Stop::DiskFull;
        done_ = true;
        return;
    }
    started_ = true;
    thread_ = std::thread([this] { run(); });
}

SlideRecorder::~SlideRecorder()
{
    finish();
    if (thread_.joinable())
        thread_.join();
}

bool SlideRecorder::enoughSpace()
{
    const std::int64_t space = freeSpaceOf(folder_);
    return space < 0 || space >= kFreeSpaceMargin;
}

void SlideRecorder::add(const cv::Mat& frame, double sourceTime, double readTime)
{
    if (!started_ || frame.empty())
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (finishing_ || stop_ != Stop::None)
        return;
    const bool first = !haveFirst_;
    Item item;
    if (first)
        item.time = 0.0;
    else if (std::isfinite(sourceTime) && sourceTime > lastSource_)
        item.time = lastTime_ + (sourceTime - lastSource_);
    else
        item.time = lastTime_ + std::max(readTime - lastRead_, 0.0);
    haveFirst_ = true;
    lastSource_ = std::isfinite(sourceTime) ? sourceTime : lastSource_;
    lastRead_ = readTime;
    lastTime_ = item.time;
    const std::size_t bytes = frame.total() * frame.elemSize();
    // The first frame is always kept: it fixes the file's picture size.
    if (queuedBytes_ + bytes <= kQueueBytes || first) {
        item.frame = frame.clone();
        queuedBytes_ += bytes;
    }
    queue_.push_back(std::move(item));
    wake_.notify_one();
}

void SlideRecorder::finish()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finishing_ = true;
    }
    wake_.notify_one();
}

void SlideRecorder::stopWith(Stop reason, const QString& error)
{
    stop_ = reason;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.clear();
        queuedBytes_ = 0;
    }
    if (onStop_)
        onStop_(reason, error);
}

void SlideRecorder::run()
{
    JpegMatroskaWriter writer;
    QByteArray last;
    std::int64_t lastMs = -1;
    const std::vector<int> params{cv::IMWRITE_JPEG_QUALITY, kJpegQuality};
    std::vector<uchar> encoded;
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return finishing_ || !queue_.empty(); });
            if (queue_.empty())
                break;
            item = std::move(queue_.front());
            queue_.pop_front();
            if (!item.frame.empty())
                queuedBytes_ -= item.frame.total() * item.frame.elemSize();
        }
        if (stop_ != Stop::None)
            continue;
        const std::int64_t ms = std::llround(item.time * 1000.0);
        if (!item.frame.empty()) {
            if (!writer.isOpen() && !writer.open(path_, item.frame.cols, item.frame.rows)) {
                stopWith(Stop::WriteError, writer.error());
                continue;
            }
            cv::imencode(".jpg", item.frame, encoded, params);
            last = QByteArray(reinterpret_cast<const char*>(encoded.data()),
                              static_cast<int>(encoded.size()));
        } else {
            ++repeated_;
        }
        if (last.isEmpty())
            continue;
        if (!writer.write(last, std::max(ms, lastMs + 1))) {
            stopWith(Stop::WriteError, writer.error());
            continue;
        }
        lastMs = std::max(ms, lastMs + 1);
        ++written_;
        if (written_ % kSpaceCheckEvery == 0) {
            if (!enoughSpace()) {
                writer.close();
                stopWith(Stop::DiskFull, QString());
            }
        }
    }
    if (!writer.close() && stop_ == Stop::None)
        stop_ = Stop::WriteError;
    // Frames the queue could not take are pictures shown twice: worth a
    // line for whoever looks into a recording that stutters.
    if (repeated_ > 0)
        std::fprintf(stderr,
                     "Sorvane: recording %s: %d of %d pictures repeat the one before, the "
                     "encoder or the disk fell behind\n",
                     QFile::encodeName(path_).constData(), repeated_.load(), written_.load());
    done_ = true;
}

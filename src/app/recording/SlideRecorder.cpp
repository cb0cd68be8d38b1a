/*
 * Records a slide on a thread of its own: callers put frames or JPEG pictures in a queue with a
 * time worked out on arrival, and run() encodes where needed and writes them. The mutex guards the
 * queue, its byte count and the finishing flag. When the queue is full, an entry keeps its time
 * but loses its picture, and the worker repeats the one before, so the recording keeps its pace.
 * finish() lets the worker empty the queue and end the file; the destructor also waits for it.
 */
#include "SlideRecorder.h"

#include "JpegEncoder.h"
#include "JpegMatroskaWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

std::int64_t systemFreeSpace(const QString& folder)
{
    QStorageInfo storage(folder);
    // -1 means unknown, which enoughSpace() does not treat as full.
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

std::mutex probeMutex;
SlideRecorder::FreeSpaceProbe freeSpaceProbe = systemFreeSpace;

std::int64_t freeSpaceOf(const QString& folder)
{
    std::lock_guard<std::mutex> lock(probeMutex);
    // The lock is held during the call too, so a probe is not replaced while it runs.
    return freeSpaceProbe(folder);
}

// How often the free space is looked at while writing: every this many
// pictures (half a second at 60 fps).
constexpr int kSpaceCheckEvery = 30;

// The width and height in the frame header of a JPEG picture; false when
// there is none before the picture's data.
bool jpegSize(const cv::Mat& picture, int& width, int& height)
{
    const uchar* p = picture.data;
    const std::size_t n = picture.total() * picture.elemSize();
    // A JPEG picture opens with the bytes FF D8.
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return false;
    std::size_t at = 2;
    while (at + 4 <= n) {
        if (p[at] != 0xFF)
            return false;
        const uchar marker = p[at + 1];
        // Extra FF bytes may pad the space before a marker; they are stepped over one at a time.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // High byte first, and it counts its own two bytes but not the marker's two. At offset 2
        // with length 16, the next marker is at 2 + 2 + 16 = 20.
        const std::size_t length = (std::size_t(p[at + 2]) << 8) | p[at + 3];
        // A start of frame: any of C0..CF but DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            // Marker, length and precision take five bytes, then height and width two each, so
            // nine are needed. Height bytes 04 38 give 1080, width bytes 07 80 give 1920.
            if (at + 9 > n)
                return false;
            height = (p[at + 5] << 8) | p[at + 6];
            width = (p[at + 7] << 8) | p[at + 8];
            return width > 0 && height > 0;
        }
        // The picture's data starts without a frame header before it.
        if (marker == 0xDA || length < 2)
            return false;
        at += 2 + length;
    }
    return false;
}

} // namespace

void SlideRecorder::setFreeSpaceProbe(FreeSpaceProbe probe)
{
    std::lock_guard<std::mutex> lock(probeMutex);
    // An empty probe brings back the system's own figure.
    freeSpaceProbe = probe ? std::move(probe) : FreeSpaceProbe(systemFreeSpace);
}

// A folder that cannot be made or a full disk shows in stop_ with done_ already true. No thread is
// started, onStop is not called, and later frames are ignored because started_ stays false.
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
    // Started last, when the members that run() uses are set.
    thread_ = std::thread([this] { run(); });
}

SlideRecorder::~SlideRecorder()
{
    // The worker leaves its wait for good only after finish(), so joining without it would hang.
    // Destruction takes as long as the queue needs to be written.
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
    queue(frame, false, sourceTime, readTime);
}

void SlideRecorder::addPicture(const cv::Mat& picture, double sourceTime, double readTime)
{
    queue(picture, true, sourceTime, readTime);
}

// Times build on the entry before. If that was at 1.000 s and the source clock went from 5.000 to
// 5.040, this one is at 1.040. If the source clock stood still and 0.035 s passed between reads,
// it is at 1.035. A read clock that went back adds nothing.
void SlideRecorder::queue(const cv::Mat& what, bool isPicture, double sourceTime,
                          double readTime)
{
    if (!started_ || what.empty())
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
    const std::size_t bytes = what.total() * what.elemSize();
    // The first frame is always kept: it fixes the file's picture size.
    if (queuedBytes_ + bytes <= kQueueBytes || first) {
        (isPicture ? item.picture : item.frame) = what.clone();
        queuedBytes_ += bytes;
    }
    // Pushed even without a picture, so that the worker knows a repeat is due at this time.
    queue_.push_back(std::move(item));
    wake_.notify_one();
}

void SlideRecorder::finish()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so the worker cannot test the flag, miss the change and then sleep
        // through the wake-up.
        finishing_ = true;
    }
    wake_.notify_one();
}

// Runs on the worker's thread. stop_ is set before the queue is cleared, so a caller that gets the
// lock afterwards adds nothing more. The callback runs with the lock released and may call add()
// or finish(), but must not destroy the recorder, which would join the thread it is on.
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

// The size has to come from the JPEG header, as the picture is a plain row of bytes whose columns
// say nothing of the image.
bool SlideRecorder::openFor(JpegMatroskaWriter& writer, const cv::Mat& picture)
{
    int width = 0;
    int height = 0;
    if (!jpegSize(picture, width, height)) {
        stopWith(Stop::WriteError, QStringLiteral("the camera's picture is no JPEG picture"));
        return false;
    }
    if (!writer.open(path_, width, height)) {
        stopWith(Stop::WriteError, writer.error());
        return false;
    }
    return true;
}

void SlideRecorder::run()
{
    JpegMatroskaWriter writer;
    JpegEncoder encoder(kJpegQuality);
    QByteArray last;
    std::int64_t lastMs = -1;
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return finishing_ || !queue_.empty(); });
            // Awake with an empty queue means finishing; entries still queued are handled before
            // the loop ends.
            if (queue_.empty())
                break;
            item = std::move(queue_.front());
            queue_.pop_front();
            // An entry without a picture takes off nothing. The bytes are given back before
            // encoding, so the picture being worked on is outside the limit.
            for (const cv::Mat* m : {&item.frame, &item.picture})
                queuedBytes_ -= m->total() * m->elemSize();
        }
        // After a stop the thread stays and discards what it finds until finish() is called.
        if (stop_ != Stop::None)
            continue;
        const std::int64_t ms = std::llround(item.time * 1000.0);
        if (!item.picture.empty()) {
            if (!writer.isOpen() && !openFor(writer, item.picture))
                continue;
            // One byte per element, so total() is the length in bytes.
            last = QByteArray(reinterpret_cast<const char*>(item.picture.data),
                              static_cast<int>(item.picture.total()));
        } else if (!item.frame.empty()) {
            if (!writer.isOpen() && !writer.open(path_, item.frame.cols, item.frame.rows)) {
                stopWith(Stop::WriteError, writer.error());
                continue;
            }
            if (!encoder.encode(item.frame)) {
                stopWith(Stop::WriteError, encoder.error());
                continue;
            }
            last = QByteArray(reinterpret_cast<const char*>(encoder.picture().data()),
                              static_cast<int>(encoder.picture().size()));
        } else {
            // last still holds the picture before, which is written again below with this entry's
            // time.
            ++repeated_;
        }
        if (last.isEmpty())
            continue;
        // Two entries can round to the same millisecond: 0.0166 and 0.0172 both give 17, and the
        // second is written at 18. lastMs follows the time actually used.
        if (!writer.write(last, std::max(ms, lastMs + 1))) {
            stopWith(Stop::WriteError, writer.error());
            continue;
        }
        lastMs = std::max(ms, lastMs + 1);
        ++written_;
        if (written_ % kSpaceCheckEvery == 0) {
            if (!enoughSpace()) {
                // Closed before the callback hears of it, so the file is already whole by then.
                writer.close();
                stopWith(Stop::DiskFull, QString());
            }
        }
    }
    // Closing comes first in the test so that it happens after a stop as well; an earlier reason
    // is kept. A failure here shows in stop_ without a callback.
    if (!writer.close() && stop_ == Stop::None)
        stop_ = Stop::WriteError;
    // Frames the queue could not take are pictures shown twice: worth a
    // line for whoever looks into a recording that stutters.
    if (repeated_ > 0)
        std::fprintf(stderr,
                     "Sorvane: recording %s: %d of %d pictures repeat the one before, the "
                     "encoder or the disk fell behind\n",
                     QFile::encodeName(path_).constData(), repeated_.load(), written_.load());
    // Set last, when the file is closed and the counts are final.
    done_ = true;
}

#pragma once

#include <QString>

#include <opencv2/core.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class JpegMatroskaWriter;

// The video of one camera slide, written on a thread of its own so that the
// analysis and the display never wait for the disk: add() hands a copy of the
// frame to a queue and returns; the thread encodes each frame as a JPEG
// picture (libjpeg-turbo, JpegEncoder) and adds it to a Matroska file
// (JpegMatroskaWriter). A camera that sends JPEG pictures hands them over as
// they came (addPicture): they are written as they are, never encoded again.
// When the queue holds more than its bound (the disk or the encoder falls
// behind), a frame is not copied: the picture before it stands in for it, so
// that picture k of the file is always frame k of the slide.
//
// Before it starts, and every 30 pictures while it writes, the recording
// looks at the free space of its folder; below kFreeSpaceMargin it stops, and
// the file ends whole with the frames written so far.
class SlideRecorder
{
public:
    enum class Stop {
        None,
        DiskFull,   // the free space fell below the margin
        WriteError, // the file could not be created or written
    };
    // Called on the recording's thread when it stops before finish(): why,
    // and the error's text for WriteError.
    using StopCallback = std::function<void(Stop, const QString&)>;

    // Free space under which nothing more is written: a minute of 1080p at
    // 60 fps is about 1 GB.
    static constexpr std::int64_t kFreeSpaceMargin = 512LL * 1024 * 1024;
    // The bound of the frames waiting to be written: 45 frames of 1080p.
    static constexpr std::size_t kQueueBytes = 280ULL * 1024 * 1024;
    // JPEG quality of the pictures.
    static constexpr int kJpegQuality = 92;

    // The free space of a folder in bytes (negative: not known). The default
    // asks the file system; tests replace it.
    using FreeSpaceProbe = std::function<std::int64_t(const QString& folder)>;
    static void setFreeSpaceProbe(FreeSpaceProbe probe);

    // Starts recording to path (its folder is made). When there is too
    // little free space, nothing starts: started() is false and stopReason()
    // says why (no callback).
    SlideRecorder(const QString& path, StopCallback onStop);
    // Waits until every frame handed over is written and the file is closed.
    ~SlideRecorder();
    SlideRecorder(const SlideRecorder&) = delete;
    SlideRecorder& operator=(const SlideRecorder&) = delete;

    bool started() const { return started_; }
    QString path() const { return path_; }

    // Hands a frame over with its times (seconds, any origin): the source's
    // own (a camera driver's stamp; NaN when none) and when it was read. The
    // source's time is used while it rises; otherwise the time between reads.
    // Never waits for the disk.
    void add(const cv::Mat& frame, double sourceTime, double readTime);
    // The same for a frame that the camera sent as a JPEG picture (the bytes
    // of picture, one row of CV_8U): the picture itself is written.
    void addPicture(const cv::Mat& picture, double sourceTime, double readTime);
    // No more frames: the thread writes what waits and closes the file.
    void finish();
    // Whether the file is closed and the thread done.
    bool done() const { return done_; }

    int framesWritten() const { return written_; }
    int framesRepeated() const { return repeated_; }
    Stop stopReason() const { return stop_; }

private:
    struct Item
    {
        cv::Mat frame;   // a frame to encode, or
        cv::Mat picture; // a JPEG picture; both empty: repeat the picture before
        double time = 0;
    };

    // Queues a copy of what (a frame or a picture) at its time.
    void queue(const cv::Mat& what, bool isPicture, double sourceTime, double readTime);

    void run();
    // Opens the file for pictures of the size that picture's header gives;
    // false, with the recording stopped, when it cannot.
    bool openFor(JpegMatroskaWriter& writer, const cv::Mat& picture);
    bool enoughSpace();
    void stopWith(Stop reason, const QString& error);

    QString path_;
    QString folder_;
    StopCallback onStop_;
    bool started_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> queue_;
    std::size_t queuedBytes_ = 0;
    bool finishing_ = false;
    bool haveFirst_ = false;
    double lastSource_ = 0;
    double lastRead_ = 0;
    double lastTime_ = 0;

    std::atomic<int> written_{0};
    std::atomic<int> repeated_{0};
    std::atomic<bool> done_{false};
    std::atomic<Stop> stop_{Stop::None};
    std::thread thread_;
};

#pragma once

#include <QString>

#include <opencv2/core.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

// One frame of a network camera, as its reader took it off the network.
struct StreamFrame
{
    // The decoded frame, 8-bit blue-green-red.
    cv::Mat frame;
    // The JPEG picture as the camera sent it (one row of CV_8U), for a camera
    // that sends JPEG pictures (MJPEG); empty otherwise.
    cv::Mat picture;
    // The stream's own time of the frame (seconds, any origin) when its clock
    // has been found sound; NaN otherwise.
    double sourceTime = 0.0;
    // When the reader had the frame's data (seconds on the steady clock).
    double arrival = 0.0;
    // How long the reader waited for that data (seconds): close to 0 when it
    // was there already, because the reader is behind the camera.
    double waited = 0.0;
    // The connection it came on: 1 for the first, one more after each
    // reconnection.
    int connection = 0;
};

// Whether a stream's own clock can be trusted, judged frame by frame against
// the times the frames arrived. The network delays frames by various
// amounts, but the least delay over a second stays the same while the
// stream's clock runs as fast as the arrivals' clock: the least of arrival
// minus stream time over each second of arrivals is compared with the
// first second's. A stream time is sound while it is finite, rises from
// frame to frame, and each second's least keeps within kTolerance (and
// kRate of the time elapsed) of the first one's: a clock 1% fast or slow
// fails within three seconds. The stream's times are given out once the
// second and third seconds agreed with the first; the first unsound time
// withholds them for the rest of the connection. (An MJPEG stream over
// HTTP has no clock of its own: FFmpeg's demuxer gives none, and OpenCV
// returns nonsense for it.)
class StreamClock
{
public:
    static constexpr double kWindow = 1.0;      // seconds of arrivals
    static constexpr double kTolerance = 0.015; // seconds
    static constexpr double kRate = 0.002;      // of the time elapsed
    // The seconds of arrivals judged before the stream's times are given.
    static constexpr int kJudgedWindows = 3;

    // The next frame's stream time (NaN when it has none) and arrival;
    // returns the time to give out: the stream time when judged sound, NaN
    // otherwise.
    double judge(double streamTime, double arrival);
    bool sound() const { return sound_; }

private:
    double tolerance(int window) const { return kTolerance + kRate * window * kWindow; }
    double fail();

    int frames_ = 0;
    bool failed_ = false;
    bool sound_ = false;
    double firstArrival_ = 0.0;
    double lastStream_ = 0.0;
    // The first second's least offset, and the second under way's.
    double baseline_ = 0.0;
    int window_ = 0;
    double windowLeast_ = 0.0;
};

// Whether a slide's frames were read as the camera sent them, or from a
// backlog. Read times stand for the camera's times only while the reader
// keeps up: it then waits for each frame. A reader behind the camera finds
// each frame there already, and its read times measure the reader: they are
// stretched, and a stone's speed and turn rate read low by as much. A camera
// that sends its frames in bursts makes a few reads in a row find their
// frame waiting; a backlog makes them follow one another for longer.
class ReadBacklog
{
public:
    // A read that waited less than kNoWait found its frame waiting; the
    // slide was read behind when such reads followed one another for at
    // least kMinRun seconds.
    static constexpr double kNoWait = 0.001;
    static constexpr double kMinRun = 0.25;

    // A frame read at readAt after a wait of waited (seconds); a wait that
    // is not finite (a source that cannot tell) is left out.
    void add(double readAt, double waited);
    bool behind() const { return longestRun_ >= kMinRun; }

private:
    int frames_ = 0;
    double last_ = 0.0;
    // When the run of reads without a wait under way began: the read before
    // its first; NaN without one.
    double runStart_ = std::numeric_limits<double>::quiet_NaN();
    double longestRun_ = 0.0;
};

// A camera on the network (http://, https://, rtsp://, udp://), read on a
// thread of its own with FFmpeg's libraries, so that the window never waits
// for the network: the thread opens the address, reads and decodes every
// frame and queues it with its times. A camera that sends JPEG pictures has
// them decoded as FFmpeg decodes a file of them (so that a recording of the
// pictures reads back to the same frames) and handed on with each frame.
//
// Every wait has a deadline: opening and the first frame must come within
// openMs, each later frame within readMs. When the stream drops (the
// connection ends, or no frame comes in time) the thread says so and opens
// the address again every retryMs until it is stopped. Stopping interrupts a
// wait at once.
class NetworkCamera
{
public:
    struct Timing
    {
        int openMs = 5000;
        int readMs = 3000;
        int retryMs = 3000;
        // Whether a first opening that fails is tried again (false: the
        // camera gives up, as a trial of an address typed by the user does).
        bool retryFirstOpen = true;
    };

    enum class State {
        Opening,   // connecting, or waiting to try again
        Streaming, // frames are coming
        Lost,      // the stream dropped; it is opened again after retryMs
        Failed,    // the first opening failed and is not tried again
        Stopped,
    };
    // Why an opening failed or a stream dropped.
    enum class Problem {
        None,
        HostNotFound, // the name does not resolve
        Refused,      // nothing listens at that address
        NoAnswer,     // no answer, or no frame, in time
        NotFound,     // HTTP 404
        Denied,       // HTTP 401 or 403: a user name and password are needed
        HttpError,    // another HTTP error
        NoVideo,      // it answers, but with no video FFmpeg can read
        Ended,        // the sender ended the stream
        Broken,       // reading or decoding failed
    };
    struct Status
    {
        State state = State::Opening;
        Problem problem = Problem::None;
        // FFmpeg's words, for the log.
        QString detail;
        // The connection the state belongs to (1 for the first).
        int connection = 0;
        // Frames received on all connections.
        std::int64_t frames = 0;
    };

    // Frames waiting may take at most this much memory; past it the oldest
    // are let go, counted in dropped(): about 40 frames of 1080p.
    static constexpr std::size_t kQueueBytes = 256ULL * 1024 * 1024;

    // Called on the reader's thread after each frame is queued (false) and
    // after each change of status (true).
    using Notify = std::function<void(bool statusChanged)>;

    // Starts reading address.
    NetworkCamera(const QString& address, Notify notify, Timing timing);
    explicit NetworkCamera(const QString& address, Notify notify = {});
    // Stops the thread (at once) and waits for it.
    ~NetworkCamera();
    NetworkCamera(const NetworkCamera&) = delete;
    NetworkCamera& operator=(const NetworkCamera&) = delete;

    QString address() const { return address_; }
    Timing timing() const { return timing_; }
    // Replaces the function told of frames and changes.
    void setNotify(Notify notify);

    // The oldest frame waiting; false when none waits.
    bool take(StreamFrame& frame);
    // The newest frame waiting; the older ones go (not counted as dropped).
    bool takeNewest(StreamFrame& frame);
    // The connection of the oldest frame waiting; 0 when none waits.
    int nextConnection() const;
    int waiting() const;
    // Whether every frame is kept for whoever takes them (a slide, the
    // hands-free watch) or only the newest (the live view, which shows two
    // frames a second). Turning it off lets the older frames go.
    void setKeepAll(bool keepAll);
    // Lets every waiting frame go, uncounted.
    void discardWaiting();
    // Frames let go because the queue was full while every frame was kept.
    std::int64_t dropped() const { return dropped_; }

    Status status() const;
    // Asks the thread to stop without waiting for it.
    void requestStop();

    // The steady clock the arrival times are on (seconds).
    static double now();

private:
    void run();
    // One connection: opens, reads until the stream drops or a stop; the
    // problem it ended with.
    Problem stream(int connection, QString& detail);
    void setStatus(State state, Problem problem, const QString& detail, int connection);
    void push(StreamFrame frame);
    void tell(bool statusChanged);

    QString address_;
    Timing timing_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    Notify notify_;
    std::deque<StreamFrame> queue_;
    std::size_t queuedBytes_ = 0;
    bool keepAll_ = false;
    Status status_;
    std::atomic<std::int64_t> dropped_{0};

    std::atomic<bool> stop_{false};
    // The deadline of the library call under way (steady seconds); the
    // interrupt callback ends the call past it.
    std::atomic<double> deadline_{0.0};
    std::thread thread_;

    friend int networkCameraInterrupt(void* opaque);
};

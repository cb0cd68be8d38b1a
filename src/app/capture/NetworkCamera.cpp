/*
 * Reads a network video stream on a thread of its own and queues the decoded frames for other
 * threads to take. The constructor starts run(), which calls stream() once per connection;
 * stream() opens the address, decodes, has StreamClock judge each timestamp and hands the frame to
 * push(). The queue, its byte count, the status and the notify function are shared under mutex_,
 * while stop_, deadline_ and dropped_ are atomics. The notify function runs with mutex_ released,
 * so it can call take() or status() without a deadlock.
 */
#include "NetworkCamera.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

// The problem an FFmpeg error code means for a camera on the network.
NetworkCamera::Problem problemOf(int code, bool opening)
{
    using Problem = NetworkCamera::Problem;
    switch (code) {
    case AVERROR(ECONNREFUSED):
        return Problem::Refused;
    case AVERROR(ETIMEDOUT):
        return Problem::NoAnswer;
    case AVERROR(ENETUNREACH):
    case AVERROR(EHOSTUNREACH):
    case AVERROR(EADDRNOTAVAIL):
        return Problem::HostNotFound;
    case AVERROR(EIO):
        // A name that does not resolve, when opening; a stream that ended,
        // when reading.
        return opening ? Problem::HostNotFound : Problem::Ended;
    case AVERROR_HTTP_NOT_FOUND:
        return Problem::NotFound;
    case AVERROR_HTTP_UNAUTHORIZED:
    case AVERROR_HTTP_FORBIDDEN:
        return Problem::Denied;
    case AVERROR_HTTP_BAD_REQUEST:
    case AVERROR_HTTP_OTHER_4XX:
    case AVERROR_HTTP_SERVER_ERROR:
        return Problem::HttpError;
    case AVERROR_EOF:
    case AVERROR(ECONNRESET):
    case AVERROR(EPIPE):
        return Problem::Ended;
    case AVERROR_INVALIDDATA:
    case AVERROR_DECODER_NOT_FOUND:
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_STREAM_NOT_FOUND:
    case AVERROR_PROTOCOL_NOT_FOUND:
        return Problem::NoVideo;
    // Codes not listed land here, among them the ENOMEM that stream() passes for a failed
    // allocation.
    default:
        return Problem::Broken;
    }
}

// The libraries' own messages would fill standard error with every packet
// a camera damages; the camera says what went wrong itself.
std::once_flag libraryInit;

void initLibraries()
{
    // The log level belongs to the whole process, so one call serves every camera; constructors
    // running at the same time wait here until it is done.
    std::call_once(libraryInit, [] {
        avformat_network_init();
        av_log_set_level(AV_LOG_QUIET);
    });
}

// What one connection holds, freed in reverse when it ends.
struct Connection
{
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scale = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;

    ~Connection()
    {
        // Each of these accepts null, so stream() can return at any stage and just what was made
        // by then is freed.
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(scale);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// The frame as 8-bit blue-green-red, converted as OpenCV's capture converts
// the frames it decodes with FFmpeg (bicubic, which for an unscaled picture
// is the plain colour conversion), so that a frame read here and the same
// picture read from a file are the same pixels.
bool toBgr(SwsContext*& scale, const AVFrame* frame, cv::Mat& bgr)
{
    if (frame->width <= 0 || frame->height <= 0)
        return false;
    // Returns the same context while size and pixel format stay the same, and replaces it when the
    // stream changes them. The reference parameter matters: the old context is freed here, so
    // Connection must hold the new one.
    scale = sws_getCachedContext(scale, frame->width, frame->height,
                                 static_cast<AVPixelFormat>(frame->format), frame->width,
                                 frame->height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr,
                                 nullptr);
    if (scale == nullptr)
        return false;
    bgr.create(frame->height, frame->width, CV_8UC3);
    uint8_t* planes[4] = {bgr.data, nullptr, nullptr, nullptr};
    // Bytes per row, not pixels: a picture 1920 wide gives 5760.
    int strides[4] = {static_cast<int>(bgr.step[0]), 0, 0, 0};
    return sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, strides) ==
           frame->height;
}

bool isJpegPicture(const AVPacket* packet)
{
    // FF D8 is the marker that begins a JPEG picture; the size is tested first so that the two
    // bytes exist.
    return packet->size >= 4 && packet->data[0] == 0xFF && packet->data[1] == 0xD8;
}

} // namespace

// Final for this clock: nothing resets failed_, so judge() returns NaN from here on. A
// reconnection gets a fresh StreamClock in stream().
double StreamClock::fail()
{
    failed_ = true;
    sound_ = false;
    return kNaN;
}

// Sorts frames into one-second windows counted from the first arrival. Window 0 sets baseline_,
// and each later window's least offset is held against it. With frames in every second and a first
// arrival at 100.0, windows 1 and 2 must agree, and times are given out from the first frame at or
// after 103.0.
double StreamClock::judge(double streamTime, double arrival)
{
    if (failed_)
        return kNaN;
    // A repeated time fails as well as one that goes back. The first frame has no earlier one to
    // be compared with, hence the test of frames_.
    if (!std::isfinite(streamTime) || (frames_ > 0 && streamTime <= lastStream_))
        return fail();
    if (frames_ == 0)
        firstArrival_ = arrival;
    ++frames_;
    lastStream_ = streamTime;
    const double offset = arrival - streamTime;
    // The maximum keeps the window from going back should an arrival be earlier than the one
    // before.
    const int window = std::max(
        window_, static_cast<int>(std::floor((arrival - firstArrival_) / kWindow)));
    if (window <= 0) {
        // frames_ is already counted up, so 1 means the first frame: it seeds the baseline, which
        // would otherwise start from the meaningless 0.0.
        baseline_ = frames_ == 1 ? offset : std::min(baseline_, offset);
        return kNaN;
    }
    if (window != window_) {
        // A second of arrivals ended: its least delay agrees with the first
        // second's, or the clock runs at another rate.
        if (window_ >= 1) {
            // For a clock 1% slow the offset grows by 0.01 each second: window 1 is 0.01 above the
            // baseline, within its 0.017, but window 2 is 0.02 above, past its 0.019, and fails.
            if (std::fabs(windowLeast_ - baseline_) > tolerance(window_))
                return fail();
            sound_ = sound_ || window_ + 1 >= StreamClock::kJudgedWindows;
        }
        window_ = window;
        windowLeast_ = offset;
    }
    // The least can only fall as the second goes on, so one too low is final now; one too high may
    // still come down and is judged when the window ends.
    windowLeast_ = std::min(windowLeast_, offset);
    // A clock that runs ahead shows at once.
    if (windowLeast_ < baseline_ - tolerance(window))
        return fail();
    return sound_ ? streamTime : kNaN;
}

void ReadBacklog::add(double readAt, double waited)
{
    // Leaves last_ and any run under way as they were.
    if (!std::isfinite(readAt) || !std::isfinite(waited))
        return;
    // The first frame's wait is for the slide to begin, not for the camera.
    if (frames_ > 0 && waited < kNoWait) {
        // The run counts from the read before it. After a read at 1.00 that waited, reads at 1.10,
        // 1.20 and 1.30 that did not make a run of 0.30 seconds, enough for behind().
        if (std::isnan(runStart_))
            runStart_ = last_;
        longestRun_ = std::max(longestRun_, readAt - runStart_);
    } else {
        // Ends the run but not longestRun_, so one long run marks the whole slide.
        runStart_ = std::numeric_limits<double>::quiet_NaN();
    }
    last_ = readAt;
    ++frames_;
}

// FFmpeg polls this during blocking calls and gives up with AVERROR_EXIT on a nonzero result. It
// reads only atomics, so it needs no lock.
int networkCameraInterrupt(void* opaque)
{
    const auto* camera = static_cast<const NetworkCamera*>(opaque);
    return camera->stop_ || NetworkCamera::now() > camera->deadline_ ? 1 : 0;
}

NetworkCamera::NetworkCamera(const QString& address, Notify notify, Timing timing)
    : address_(address), timing_(timing), notify_(std::move(notify))
{
    initLibraries();
    // Needs no lock, because the reader's thread does not exist yet.
    status_.connection = 1;
    thread_ = std::thread([this] { run(); });
}

NetworkCamera::NetworkCamera(const QString& address, Notify notify)
    : NetworkCamera(address, std::move(notify), Timing())
{
}

// The join must come before the members go, since run() uses them to its end. The notify function
// must not destroy the camera: it runs on the reader's thread, which cannot join itself.
NetworkCamera::~NetworkCamera()
{
    requestStop();
    if (thread_.joinable())
        thread_.join();
}

double NetworkCamera::now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A tell() under way has its own copy, so the previous function may still be running, or be called
// once more, after this returns.
void NetworkCamera::setNotify(Notify notify)
{
    std::lock_guard<std::mutex> lock(mutex_);
    notify_ = std::move(notify);
}

void NetworkCamera::requestStop()
{
    {
        // stop_ is atomic, yet set under the lock: otherwise the change could fall between run()'s
        // test of it and its sleep, and the wake-up would be missed for a whole retryMs.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

void NetworkCamera::tell(bool statusChanged)
{
    Notify notify;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        notify = notify_;
    }
    if (notify)
        notify(statusChanged);
}

bool NetworkCamera::take(StreamFrame& frame)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty())
        return false;
    frame = std::move(queue_.front());
    queue_.pop_front();
    // Measured on the frame just moved out, with the same formula as push(); if the two differed,
    // queuedBytes_ would drift and, being unsigned, could wrap.
    queuedBytes_ -= frame.frame.total() * frame.frame.elemSize();
    return true;
}

bool NetworkCamera::takeNewest(StreamFrame& frame)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty())
        return false;
    frame = std::move(queue_.back());
    queue_.clear();
    queuedBytes_ = 0;
    return true;
}

int NetworkCamera::nextConnection() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.empty() ? 0 : queue_.front().connection;
}

int NetworkCamera::waiting() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(queue_.size());
}

void NetworkCamera::setKeepAll(bool keepAll)
{
    std::lock_guard<std::mutex> lock(mutex_);
    keepAll_ = keepAll;
    if (!keepAll_ && queue_.size() > 1) {
        // Moved out before the clear, which would destroy it.
        StreamFrame newest = std::move(queue_.back());
        queue_.clear();
        queuedBytes_ = newest.frame.total() * newest.frame.elemSize();
        queue_.push_back(std::move(newest));
    }
}

void NetworkCamera::discardWaiting()
{
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
    queuedBytes_ = 0;
}

NetworkCamera::Status NetworkCamera::status() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
}

// Leaves status_.frames alone, so the count runs on across connections.
void NetworkCamera::setStatus(State state, Problem problem, const QString& detail,
                              int connection)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        status_.state = state;
        status_.problem = problem;
        status_.detail = detail;
        status_.connection = connection;
    }
    tell(true);
}

void NetworkCamera::push(StreamFrame frame)
{
    const std::size_t bytes = frame.frame.total() * frame.frame.elemSize();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!keepAll_) {
            queue_.clear();
            queuedBytes_ = 0;
        }
        // The oldest go first.
        while (!queue_.empty() && queuedBytes_ + bytes > kQueueBytes) {
            queuedBytes_ -= queue_.front().frame.total() * queue_.front().frame.elemSize();
            queue_.pop_front();
            ++dropped_;
        }
        queue_.push_back(std::move(frame));
        queuedBytes_ += bytes;
        // Counts frames received, even those let go later; run() compares it before and after a
        // connection to learn whether any frame came.
        ++status_.frames;
    }
    tell(false);
}

void NetworkCamera::run()
{
    bool streamedOnce = false;
    bool lost = false;
    for (int connection = 1; !stop_; ++connection) {
        // After a drop the state stays Lost while the address is opened again, until stream()
        // reports Streaming.
        if (!lost)
            setStatus(State::Opening, Problem::None, QString(), connection);
        QString detail;
        const std::int64_t framesBefore = status().frames;
        const Problem problem = stream(connection, detail);
        if (stop_)
            break;
        streamedOnce = streamedOnce || status().frames > framesBefore;
        // Once any connection has given a frame, later failures are retried whatever
        // retryFirstOpen says.
        if (!streamedOnce && !timing_.retryFirstOpen) {
            setStatus(State::Failed, problem, detail, connection);
            return;
        }
        lost = true;
        setStatus(State::Lost, problem, detail, connection);
        std::unique_lock<std::mutex> lock(mutex_);
        // Sleeps with mutex_ released and wakes early only for a stop. The lock ends with the loop
        // body, before setStatus() locks the same mutex.
        wake_.wait_for(lock, std::chrono::milliseconds(timing_.retryMs), [this] { return stop_.load(); });
    }
    setStatus(State::Stopped, Problem::None, QString(), status().connection);
}

NetworkCamera::Problem NetworkCamera::stream(int connection, QString& detail)
{
    Connection c;
    // True until the first frame is queued; it decides whether EIO reads as HostNotFound or Ended.
    bool opening = true;
    const auto fail = [&detail, &opening](int code, const char* what) {
        detail = QStringLiteral("%1: %2").arg(QString::fromLatin1(what), errorText(code));
        return problemOf(code, opening);
    };
    // One budget for opening, stream info and the first frame together, not one for each.
    const double openDeadline = now() + timing_.openMs / 1000.0;
    // A stop or a missed deadline ends the call with AVERROR_EXIT.
    const auto interrupted = [this, &detail](const char* what) {
        detail = QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                             stop_ ? QStringLiteral("stopped")
                                                   : QStringLiteral("no answer in time"));
        return Problem::NoAnswer;
    };

    // Allocated here rather than by avformat_open_input, because the interrupt callback must be in
    // place before that call blocks.
    c.format = avformat_alloc_context();
    if (c.format == nullptr)
        return fail(AVERROR(ENOMEM), "open");
    c.format->interrupt_callback.callback = networkCameraInterrupt;
    c.format->interrupt_callback.opaque = this;
    // A short look at the stream before its frames are handed on (the
    // frames it reads are handed on after it).
    c.format->max_analyze_duration = AV_TIME_BASE / 2;
    // Must be set before the first blocking call: deadline_ starts at 0.0, which the callback
    // would take as long past.
    deadline_ = openDeadline;
    const QByteArray url = address_.toUtf8();
    int code = avformat_open_input(&c.format, url.constData(), nullptr, nullptr);
    if (code < 0) {
        c.format = nullptr; // freed by the failed call
        return code == AVERROR_EXIT ? interrupted("open") : fail(code, "open");
    }
    code = avformat_find_stream_info(c.format, nullptr);
    if (code < 0)
        return code == AVERROR_EXIT ? interrupted("stream info") : fail(code, "stream info");
    const int video = av_find_best_stream(c.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0)
        return fail(video, "video stream");
    const AVStream* stream = c.format->streams[video];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (decoder == nullptr)
        return fail(AVERROR_DECODER_NOT_FOUND, "decoder");
    c.codec = avcodec_alloc_context3(decoder);
    if (c.codec == nullptr)
        return fail(AVERROR(ENOMEM), "decoder");
    code = avcodec_parameters_to_context(c.codec, stream->codecpar);
    if (code < 0)
        return fail(code, "decoder");
    // Slices on several threads, never frames: frame threads would hold
    // frames back.
    c.codec->thread_count = 0;
    c.codec->thread_type = FF_THREAD_SLICE;
    c.codec->flags |= AV_CODEC_FLAG_LOW_DELAY;
    code = avcodec_open2(c.codec, decoder, nullptr);
    if (code < 0)
        return fail(code, "decoder");
    const bool jpeg = stream->codecpar->codec_id == AV_CODEC_ID_MJPEG;
    // Seconds per timestamp unit: with a time base of 1/90000, a timestamp of 180000 is 2.0
    // seconds.
    const double timeBase = av_q2d(stream->time_base);
    c.packet = av_packet_alloc();
    c.frame = av_frame_alloc();
    if (c.packet == nullptr || c.frame == nullptr)
        return fail(AVERROR(ENOMEM), "decoder");

    StreamClock clock;
    bool first = true;
    bool packetSeen = false;
    for (;;) {
        const double asked = now();
        deadline_ = first ? openDeadline : asked + timing_.readMs / 1000.0;
        code = av_read_frame(c.format, c.packet);
        // Pictures came, and none could be decoded.
        if (code == AVERROR_EXIT && first && packetSeen && !stop_) {
            detail = QStringLiteral("read: no picture could be decoded");
            return Problem::NoVideo;
        }
        if (code < 0)
            return code == AVERROR_EXIT ? interrupted("read") : fail(code, "read");
        if (c.packet->stream_index != video) {
            av_packet_unref(c.packet);
            continue;
        }
        // Taken before decoding, so that the decoder's time counts neither in arrival nor in
        // waited.
        const double arrival = now();
        packetSeen = true;
        cv::Mat picture;
        if (jpeg && isJpegPicture(c.packet))
            picture = cv::Mat(1, c.packet->size, CV_8UC1, c.packet->data).clone();
        code = avcodec_send_packet(c.codec, c.packet);
        av_packet_unref(c.packet);
        // A damaged picture gives no frame; the next one may.
        if (code < 0 && code != AVERROR(EAGAIN))
            continue;
        // One packet may give no frame, one or several, so the decoder is emptied before the next
        // read.
        while (avcodec_receive_frame(c.codec, c.frame) == 0) {
            StreamFrame f;
            const bool converted = toBgr(c.scale, c.frame, f.frame);
            // Read before the unref below, which resets the frame's fields.
            const std::int64_t pts = c.frame->best_effort_timestamp;
            av_frame_unref(c.frame);
            if (!converted)
                continue;
            f.picture = picture;
            // Only the first frame converted from a packet carries its JPEG picture; f.picture
            // keeps the data alive.
            picture.release();
            f.arrival = arrival;
            f.waited = arrival - asked;
            // A frame without a timestamp is judged as NaN, which fails the clock for the rest of
            // the connection.
            f.sourceTime = clock.judge(pts == AV_NOPTS_VALUE ? kNaN : pts * timeBase, arrival);
            f.connection = connection;
            push(std::move(f));
            if (first) {
                first = false;
                opening = false;
                setStatus(State::Streaming, Problem::None, QString(), connection);
            }
        }
        if (stop_)
            return Problem::None;
    }
}

/*
 * Encodes pictures as H.264 with a timestamp of their own for each, and makes up uneven frame
 * times of the kind such a clip has. The writer sets up the muxer, encoder and stream, writes the
 * header, sends the frames one by one while passing finished packets on, then flushes the encoder
 * and writes the trailer. Every failure returns false, and the struct that owns the FFmpeg objects
 * releases them; a partly written file may remain.
 */
#include "PhoneClip.h"

#include <opencv2/imgproc.hpp>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

namespace fixtures {

namespace {

// Frees whatever had been created when writePhoneClip returns, at any point. The file is closed
// before the format context, because the context holds the handle.
struct Output
{
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool fileOpen = false;

    ~Output()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format != nullptr) {
            if (fileOpen)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

// Hands every packet the encoder has ready to the muxer.
bool drain(Output& out, AVStream* stream)
{
    for (;;) {
        const int got = avcodec_receive_packet(out.codec, out.packet);
        // Neither code is a failure: the first means the encoder wants more input, the second that
        // it has been flushed to its end.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return true;
        if (got < 0)
            return false;
        // The muxer may choose another time base for the stream when the header is written, so
        // packet times are converted from the encoder's ticks.
        av_packet_rescale_ts(out.packet, out.codec->time_base, stream->time_base);
        out.packet->stream_index = stream->index;
        if (av_interleaved_write_frame(out.format, out.packet) < 0)
            return false;
    }
}

} // namespace

bool writePhoneClip(const std::string& path, const std::vector<cv::Mat>& frames,
                    const std::vector<double>& times, const PhoneClipOptions& options,
                    std::vector<double>* written)
{
    if (frames.empty() || frames.size() != times.size())
        return false;
    const cv::Size size = frames.front().size();
    // 4:2:0 colour planes have half the width and height, so both have to be even.
    if (size.width % 2 != 0 || size.height % 2 != 0)
        return false;
    // The encoder's statistics would fill the test's output.
    av_log_set_level(AV_LOG_ERROR);
    Output out;
    if (avformat_alloc_output_context2(&out.format, nullptr, nullptr, path.c_str()) < 0)
        return false;
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (encoder == nullptr)
        return false;
    AVStream* stream = avformat_new_stream(out.format, nullptr);
    out.codec = avcodec_alloc_context3(encoder);
    if (stream == nullptr || out.codec == nullptr)
        return false;
    // Without a stated rate the first interval supplies it: times 0 and 0.04 give 25. It is only
    // the nominal rate, and the timestamps below may disagree with it.
    const double stated = options.statedFps > 0.0 ? options.statedFps
                          : times.size() > 1    ? 1.0 / (times[1] - times[0])
                                                : 30.0;
    const AVRational rate = av_d2q(stated, 100000);
    out.codec->width = size.width;
    out.codec->height = size.height;
    out.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    out.codec->time_base = AVRational{1, options.timeBaseDenominator};
    out.codec->framerate = rate;
    out.codec->max_b_frames = options.bFrames;
    out.codec->gop_size = 60;
    // One thread: the same bytes on every machine.
    out.codec->thread_count = 1;
    av_opt_set(out.codec->priv_data, "preset", "veryfast", 0);
    av_opt_set(out.codec->priv_data, "crf", std::to_string(options.crf).c_str(), 0);
    // Some containers keep the codec's headers in one place instead of in the stream. The flag has
    // to be set before the encoder is opened.
    if ((out.format->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        out.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(out.codec, encoder, nullptr) < 0)
        return false;
    if (avcodec_parameters_from_context(stream->codecpar, out.codec) < 0)
        return false;
    stream->time_base = out.codec->time_base;
    stream->avg_frame_rate = rate;
    stream->r_frame_rate = rate;
    if (avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return false;
    out.fileOpen = true;
    if (avformat_write_header(out.format, nullptr) < 0)
        return false;

    out.frame = av_frame_alloc();
    out.packet = av_packet_alloc();
    if (out.frame == nullptr || out.packet == nullptr)
        return false;
    out.frame->format = AV_PIX_FMT_YUV420P;
    out.frame->width = size.width;
    out.frame->height = size.height;
    if (av_frame_get_buffer(out.frame, 0) < 0)
        return false;
    if (written != nullptr)
        written->clear();
    cv::Mat yuv;
    int64_t previous = -1;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Times are rounded to whole ticks and must strictly increase. At 600 ticks per second
        // 0.0333 and 0.0340 both become 20, so the second is refused. Starting from -1 admits tick
        // 0 but no negative one.
        const int64_t pts = std::llround(times[i] * options.timeBaseDenominator);
        if (pts <= previous)
            return false;
        previous = pts;
        // The encoder may still hold the previous picture's buffer; this gives the frame a fresh
        // one in that case instead of overwriting it.
        if (av_frame_make_writable(out.frame) < 0)
            return false;
        cv::cvtColor(frames[i], yuv, cv::COLOR_BGR2YUV_I420);
        // I420 stores the planes one after another: for 640 x 480 the first colour plane starts at
        // byte 307200 and the second at 384000.
        const uchar* planes[3] = {yuv.data, yuv.data + size.area(),
                                  yuv.data + size.area() + size.area() / 4};
        const int widths[3] = {size.width, size.width / 2, size.width / 2};
        const int heights[3] = {size.height, size.height / 2, size.height / 2};
        // Copied row by row, since the encoder's rows may be padded beyond the picture's width.
        for (int p = 0; p < 3; ++p)
            for (int y = 0; y < heights[p]; ++y)
                std::memcpy(out.frame->data[p] + y * out.frame->linesize[p],
                            planes[p] + y * widths[p], static_cast<std::size_t>(widths[p]));
        out.frame->pts = pts;
        if (avcodec_send_frame(out.codec, out.frame) < 0 || !drain(out, stream))
            return false;
        // Reports the time after rounding to the stream's ticks, which is what the file can hold,
        // rather than the time asked for.
        if (written != nullptr)
            written->push_back(
                static_cast<double>(av_rescale_q(pts, out.codec->time_base, stream->time_base)) *
                av_q2d(stream->time_base));
    }
    // A null frame starts the flush; without it the pictures the encoder still holds back, for
    // B-frames or lookahead, would be missing from the file.
    if (avcodec_send_frame(out.codec, nullptr) < 0 || !drain(out, stream))
        return false;
    if (written != nullptr) {
        const double first = written->front();
        for (double& t : *written)
            t -= first;
    }
    return av_write_trailer(out.format) == 0;
}

std::vector<double> phoneFrameTimes(int frames, double fps, double jitter, double dropShare,
                                    unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> deviation(-jitter, jitter);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::vector<double> times;
    // k counts the camera's ticks, dropped ones included, so a drop leaves a gap: at 30 per second
    // with tick 2 dropped the times are 0, 1/30 and 3/30. The loop runs until enough are kept, so
    // dropShare has to be below 1.
    for (int k = 0; static_cast<int>(times.size()) < frames; ++k) {
        if (k > 0 && chance(random) < dropShare)
            continue;
        // Neighbours can each move by the full jitter towards one another, so the times are sure
        // to increase only while jitter is under half an interval.
        times.push_back(k / fps + (k > 0 ? deviation(random) : 0.0));
    }
    return times;
}

} // namespace fixtures

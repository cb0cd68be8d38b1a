/*
 * Wraps an FFmpeg muxer with one video stream whose packets are finished JPEG pictures, so nothing
 * is encoded here. The order is open(), any number of write() calls with rising times, then
 * close(); context_ is non-null exactly while a file is open. An FFmpeg failure in open() or
 * write() ends the file through fail(), after which write() returns false until the next open().
 */
#include "JpegMatroskaWriter.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace {

// FFmpeg's words for an error code.
QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

} // namespace

JpegMatroskaWriter::~JpegMatroskaWriter()
{
    close();
}

// Frees the file and context without writing a trailer, so what was written so far stays as it is.
// It returns false so that callers can end with it.
bool JpegMatroskaWriter::fail(const char* what, int code)
{
    error_ = QStringLiteral("%1: %2").arg(QString::fromLatin1(what), errorText(code));
    if (context_ != nullptr) {
        if (context_->pb != nullptr)
            avio_closep(&context_->pb);
        avformat_free_context(context_);
        context_ = nullptr;
    }
    return false;
}

bool JpegMatroskaWriter::open(const QString& path, int width, int height)
{
    // Ends a file still open before its state is reset; an error from that is cleared on the next
    // line.
    close();
    error_.clear();
    lastTime_ = -1;
    pictures_ = 0;
    int code = avformat_alloc_output_context2(&context_, nullptr, "matroska", nullptr);
    if (code < 0 || context_ == nullptr)
        return fail("matroska", code < 0 ? code : AVERROR(ENOMEM));
    AVStream* stream = avformat_new_stream(context_, nullptr);
    if (stream == nullptr)
        return fail("stream", AVERROR(ENOMEM));
    // A wish only: writing the header may settle on another time base, so write() converts to the
    // stream's actual one.
    stream->time_base = AVRational{1, 1000};
    AVCodecParameters* p = stream->codecpar;
    p->codec_type = AVMEDIA_TYPE_VIDEO;
    p->codec_id = AV_CODEC_ID_MJPEG;
    p->width = width;
    p->height = height;
    p->format = AV_PIX_FMT_YUVJ420P;
    // The "file:" protocol takes the rest as a plain path, whatever it holds.
    const QByteArray url = QByteArrayLiteral("file:") + path.toUtf8();
    code = avio_open(&context_->pb, url.constData(), AVIO_FLAG_WRITE);
    if (code < 0)
        return fail("open", code);
    code = avformat_write_header(context_, nullptr);
    if (code < 0)
        return fail("header", code);
    // Sends the header out before the first picture comes.
    avio_flush(context_->pb);
    return true;
}

bool JpegMatroskaWriter::write(const QByteArray& jpeg, std::int64_t timeMs)
{
    if (context_ == nullptr)
        return false;
    // After a picture at 40, one at 40 or 35 is stored at 41. The start value of -1 lets 0 through
    // as the first time.
    if (timeMs <= lastTime_)
        timeMs = lastTime_ + 1;
    lastTime_ = timeMs;
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr || av_new_packet(packet, jpeg.size()) < 0) {
        av_packet_free(&packet);
        return fail("packet", AVERROR(ENOMEM));
    }
    std::copy(jpeg.constBegin(), jpeg.constEnd(), packet->data);
    packet->stream_index = 0;
    // Each JPEG picture decodes without the others, so a reader may start at any of them.
    packet->flags |= AV_PKT_FLAG_KEY;
    const AVRational ms{1, 1000};
    packet->pts = packet->dts = av_rescale_q(timeMs, ms, context_->streams[0]->time_base);
    packet->duration = 0;
    int code = av_write_frame(context_, packet);
    // av_write_frame leaves the packet with the caller, so it is freed before the result is looked
    // at.
    av_packet_free(&packet);
    if (code < 0)
        return fail("write", code);
    // The cluster of this picture is closed and handed to the system now,
    // not when the next picture comes.
    code = av_write_frame(context_, nullptr);
    if (code < 0)
        return fail("flush", code);
    avio_flush(context_->pb);
    // avio_flush returns nothing; a failed write shows only in the error field.
    if (context_->pb->error < 0)
        return fail("write", context_->pb->error);
    ++pictures_;
    return true;
}

bool JpegMatroskaWriter::close()
{
    if (context_ == nullptr)
        return true;
    // The trailer needs the file still open. If it fails, the file is closed all the same and the
    // trailer's error is the one reported.
    int code = av_write_trailer(context_);
    if (code >= 0)
        code = avio_closep(&context_->pb);
    else
        avio_closep(&context_->pb);
    avformat_free_context(context_);
    context_ = nullptr;
    if (code < 0) {
        error_ = QStringLiteral("close: %1").arg(errorText(code));
        return false;
    }
    return true;
}

#include "FfmpegVideoFile.h"

#include "QuarterTurn.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

#include <sched.h>
#include <unistd.h>

namespace {

// How many packets of other streams, and how many packets that give no
// picture, one grab reads through before it gives up (OpenCV's defaults).
constexpr int kMaxReadAttempts = 4096;
constexpr int kMaxDecodeAttempts = 64;
// The conversion's rows are aligned as FFmpeg aligns a frame's buffer.
constexpr int kRowAlign = 32;
// Rows converted at a time: a band of a 1080p frame (180 kB) stays in the
// core's cache until it is prepared. A multiple of any chroma subsampling's
// rows, as the conversion requires of a slice that does not end the picture.
constexpr int kBandRows = 32;
// Buffers for the frames' copies: the analysis holds two (the annotated
// picture shown and the next one's), the reader writes a third.
constexpr std::size_t kCopyBuffers = 3;
// A rate or a duration below this is none.
constexpr double kTiny = 0.000025;

double ratio(AVRational r)
{
    return r.num == 0 || r.den == 0 ? 0.0 : static_cast<double>(r.num) / r.den;
}

// The decoder's threads: one for each core that this process may run on, at
// most 16 (beyond that FFmpeg's decoders gain nothing). Each thread holds
// frames of its own, so a decoder of more threads than cores only adds
// memory: at 1080p on two cores of fifteen, 116 MB against 204 MB for
// fifteen threads.
int decoderThreads()
{
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (sched_getaffinity(0, sizeof usable, &usable) == 0)
        cores = CPU_COUNT(&usable);
    return static_cast<int>(std::clamp(cores, 1L, 16L));
}

// The bytes of a row of 8-bit blue-green-red pixels in a buffer of FFmpeg's
// (av_frame_get_buffer): the width is widened by the smallest power of two
// that makes the row a multiple of the alignment.
int alignedStride(int width)
{
    for (int widen = 1; widen <= kRowAlign; widen *= 2) {
        const int wide = (width + widen - 1) / widen * widen;
        if ((wide * 3) % kRowAlign == 0)
            return wide * 3;
    }
    return (width * 3 + kRowAlign - 1) / kRowAlign * kRowAlign;
}

// Whether a picture of this format holds a palette in its second plane
// (those that the conversion reads as paletted): it is converted whole.
bool paletted(AVPixelFormat format, const AVPixFmtDescriptor& layout)
{
    switch (format) {
    case AV_PIX_FMT_BGR4_BYTE:
    case AV_PIX_FMT_BGR8:
    case AV_PIX_FMT_GRAY8:
    case AV_PIX_FMT_RGB4_BYTE:
    case AV_PIX_FMT_RGB8:
        return true;
    default:
        return (layout.flags & AV_PIX_FMT_FLAG_PAL) != 0;
    }
}

} // namespace

FfmpegVideoFile::~FfmpegVideoFile()
{
    release();
}

void FfmpegVideoFile::release()
{
    sws_freeContext(scale_);
    scale_ = nullptr;
    av_frame_free(&converted_);
    av_frame_free(&picture_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    stream_ = nullptr;
    streamIndex_ = -1;
    hasPicture_ = false;
    rotation_ = 0;
    canvas_.release();
    prep_.clear();
    copies_.clear();
}

bool FfmpegVideoFile::open(const std::string& path)
{
    release();
    // The libraries' own diagnostics would reach the terminal; a damaged
    // file is reported by what its reading finds.
    av_log_set_level(AV_LOG_QUIET);
    if (avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0)
        return false;
    if (avformat_find_stream_info(format_, nullptr) < 0) {
        release();
        return false;
    }
    // The first video stream, and only it: a stream whose decoder cannot
    // open makes the file unreadable, as it does for OpenCV.
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const AVCodecParameters* parameters = format_->streams[i]->codecpar;
        if (parameters->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
        if (decoder == nullptr)
            break;
        codec_ = avcodec_alloc_context3(decoder);
        if (codec_ == nullptr)
            break;
        codec_->thread_count = decoderThreads();
        if (avcodec_parameters_to_context(codec_, parameters) < 0 ||
            avcodec_open2(codec_, decoder, nullptr) < 0) {
            avcodec_free_context(&codec_);
            break;
        }
        // Some decoders change the size they were given; the stream's holds.
        if (parameters->width != 0)
            codec_->width = parameters->width;
        if (parameters->height != 0)
            codec_->height = parameters->height;
        streamIndex_ = static_cast<int>(i);
        stream_ = format_->streams[i];
        break;
    }
    packet_ = av_packet_alloc();
    picture_ = av_frame_alloc();
    converted_ = av_frame_alloc();
    if (codec_ == nullptr || packet_ == nullptr || picture_ == nullptr || converted_ == nullptr) {
        release();
        return false;
    }
    width_ = codec_->width;
    height_ = codec_->height;
    const auto* matrix = reinterpret_cast<const int32_t*>(
        av_stream_get_side_data(stream_, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (matrix != nullptr) {
        // The angle as OpenCV's capture states it (its orientation
        // property), which is what quarterTurn reads.
        int angle = cvRound(av_display_rotation_get(matrix));
        if (angle < 0)
            angle += 360;
        rotation_ = quarterTurn(angle);
    }
    return true;
}

bool FfmpegVideoFile::grab()
{
    if (codec_ == nullptr)
        return false;
    hasPicture_ = false;
    int readAttempts = 0;
    int decodeAttempts = 0;
    pictureStamp_ = AV_NOPTS_VALUE;
    // A packet sent before may hold more than one picture.
    bool valid = avcodec_receive_frame(codec_, picture_) >= 0;
    while (!valid) {
        av_packet_unref(packet_);
        const int read = av_read_frame(format_, packet_);
        if (read == AVERROR(EAGAIN))
            continue;
        if (read == AVERROR_EOF) {
            // The end: an empty packet hands out the pictures that the
            // decoder holds back.
            packet_->data = nullptr;
            packet_->size = 0;
            packet_->stream_index = streamIndex_;
        }
        // Any other failure leaves the packet blank, which is read as a
        // packet of the first stream.
        if (packet_->stream_index != streamIndex_) {
            av_packet_unref(packet_);
            if (++readAttempts > kMaxReadAttempts)
                break;
            continue;
        }
        if (avcodec_send_packet(codec_, packet_) < 0)
            break;
        const int received = avcodec_receive_frame(codec_, picture_);
        if (received >= 0) {
            valid = true;
            // The picture's own time, or its packet's decoding time when it
            // has none (a time of 0 counts as none). Only a picture that
            // this grab's packet gave has a time: one that an earlier packet
            // left in the decoder has none.
            pictureStamp_ = picture_->pts != AV_NOPTS_VALUE && picture_->pts != 0
                                ? picture_->pts
                                : picture_->pkt_dts;
        } else if (received == AVERROR(EAGAIN)) {
            continue;
        } else if (++decodeAttempts > kMaxDecodeAttempts) {
            break;
        }
    }
    if (!valid)
        return false;
    hasPicture_ = true;
    return true;
}

bool FfmpegVideoFile::retrieve(cv::Mat& frame)
{
    prep_.clear();
    if (!hasPicture_ || picture_->data[0] == nullptr || width_ <= 0 || height_ <= 0) {
        frame.release();
        return false;
    }
    if (scale_ == nullptr) {
        // Converted at the coded size, which some of the conversion's
        // optimisations need; the frame is its visible part.
        const int codedWidth = codec_->coded_width;
        const int codedHeight = codec_->coded_height;
        const auto format = static_cast<AVPixelFormat>(picture_->format);
        scale_ = sws_getCachedContext(nullptr, codedWidth, codedHeight, format, codedWidth,
                                      codedHeight, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr,
                                      nullptr);
        const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(format);
        if (scale_ == nullptr || layout == nullptr || codedWidth < width_ ||
            codedHeight < height_) {
            frame.release();
            return false;
        }
        scaleWidth_ = codedWidth;
        scaleHeight_ = codedHeight;
        // Only the visible rows are converted where the chroma rows allow a
        // slice of that height, so that the buffer ends with the frame.
        const int chromaRows = 1 << layout->log2_chroma_h;
        convertedRows_ = height_ % chromaRows == 0 ? height_ : codedHeight;
        canvasStride_ = alignedStride(codedWidth);
        canvas_.create(convertedRows_, canvasStride_, CV_8UC1);
    }
    // A stream whose size changes part way keeps its first size: each later
    // picture repeats the last picture of that size. It is converted again,
    // since the frame handed out before may have been drawn on.
    const bool sameSize = codec_->coded_width == scaleWidth_ &&
                          codec_->coded_height == scaleHeight_ &&
                          picture_->width <= scaleWidth_ && picture_->height <= scaleHeight_;
    if (sameSize) {
        av_frame_unref(converted_);
        av_frame_ref(converted_, picture_);
    }
    // Only an upright frame's rows are its buffer's rows.
    const int preparing = preparing_.load(std::memory_order_relaxed);
    if (rotation_ == 0 && preparing != 0)
        prep_.start(height_, width_, RowMargins{(preparing >> 8) & 0xff, preparing & 0xff},
                    (preparing >> 16) != 0 ? freeCopy() : cv::Mat());
    if (converted_->data[0] != nullptr) {
        uint8_t* planes[4] = {canvas_.data, nullptr, nullptr, nullptr};
        int strides[4] = {canvasStride_, 0, 0, 0};
        // The picture goes through the conversion in bands, from the top, as
        // the conversion allows; the rows each band completes are prepared
        // while they are still in the cache. The pixels are those of one
        // conversion of the whole.
        const auto format = static_cast<AVPixelFormat>(converted_->format);
        const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(format);
        const bool banded = layout != nullptr && !paletted(format, *layout);
        const int band = banded ? kBandRows : convertedRows_;
        const int chromaShift = banded ? layout->log2_chroma_h : 0;
        // Rows come out in order from the top; once a band fails, which rows
        // the next ones make is not known, and they are not prepared.
        int done = 0;
        bool inOrder = true;
        for (int y = 0; y < convertedRows_; y += band) {
            const int rows = std::min(band, convertedRows_ - y);
            // A slice is given by its first rows: those of its chroma planes
            // are fewer by the subsampling.
            const uint8_t* slice[4] = {};
            for (int plane = 0; plane < 4 && converted_->data[plane] != nullptr; ++plane) {
                const int shift = plane == 1 || plane == 2 ? chromaShift : 0;
                slice[plane] = converted_->data[plane] +
                               static_cast<std::ptrdiff_t>(y >> shift) * converted_->linesize[plane];
            }
            const int made =
                sws_scale(scale_, slice, converted_->linesize, y, rows, planes, strides);
            if (made < 0)
                inOrder = false;
            if (!inOrder || made == 0)
                continue;
            prep_.take(canvas_.data, static_cast<std::size_t>(canvasStride_), done, done + made);
            done += made;
        }
    }
    // The frame is handed out in place when it is the whole buffer: a frame
    // within a larger buffer would be a region of it to OpenCV, and an
    // erosion at its edge would take in the decoder's padding beyond.
    const cv::Mat visible = canvas_(cv::Rect(0, 0, width_ * 3, height_)).reshape(3);
    if (rotation_ == 0 && canvasStride_ == width_ * 3 && canvas_.rows == height_) {
        frame = visible;
        prep_.describe(frame.data);
        return true;
    }
    // A frame to turn, or one whose rows or columns the buffer pads, goes
    // into a buffer of its own (never this one: whether a file's frames are
    // handed out in place is settled by its first).
    if (rotation_ == 0) {
        visible.copyTo(frame);
        prep_.describe(frame.data);
    } else {
        turnUpright(visible, rotation_, frame);
    }
    return true;
}

void FfmpegVideoFile::prepareFrames(RowMargins margins, bool copies)
{
    const bool screens = margins.screens() && margins.redOverGreen <= 255 &&
                         margins.blueOverGreen <= 255;
    preparing_.store((copies ? 1 << 16 : 0) |
                         (screens ? margins.redOverGreen << 8 | margins.blueOverGreen : 0),
                     std::memory_order_relaxed);
}

// A buffer for the next frame's copy that nothing else holds; none when all
// are held (the analysis then copies the frame itself).
cv::Mat FfmpegVideoFile::freeCopy()
{
    for (cv::Mat& buffer : copies_) {
        if (buffer.u != nullptr && buffer.u->refcount == 1 && buffer.rows == height_ &&
            buffer.cols == width_)
            return buffer;
    }
    if (copies_.size() >= kCopyBuffers)
        return cv::Mat();
    copies_.emplace_back(height_, width_, CV_8UC3);
    return copies_.back();
}

double FfmpegVideoFile::seconds(long long stamp) const
{
    // A stream without a start counts from the "no time" value, as OpenCV's
    // capture counts: the difference wraps around, as it does there, and
    // gives a time that the frame times' repair does not take.
    const auto from = static_cast<unsigned long long>(stream_->start_time);
    const auto difference = static_cast<long long>(static_cast<unsigned long long>(stamp) - from);
    return static_cast<double>(difference) * ratio(stream_->time_base);
}

double FfmpegVideoFile::positionMsec() const
{
    if (!hasPicture_ || pictureStamp_ == AV_NOPTS_VALUE)
        return 0.0;
    return seconds(pictureStamp_) * 1000.0;
}

double FfmpegVideoFile::fps() const
{
    if (stream_ == nullptr)
        return 0.0;
    double rate = ratio(stream_->avg_frame_rate);
    if (rate < kTiny)
        rate = ratio(av_guess_frame_rate(format_, stream_, nullptr));
    if (rate < kTiny)
        rate = 1.0 / ratio(stream_->time_base);
    return rate;
}

double FfmpegVideoFile::frameCount() const
{
    if (stream_ == nullptr)
        return 0.0;
    long long count = stream_->nb_frames;
    if (count == 0) {
        double duration = static_cast<double>(format_->duration) / AV_TIME_BASE;
        if (duration < kTiny)
            duration = static_cast<double>(stream_->duration) * ratio(stream_->time_base);
        count = static_cast<long long>(std::floor(duration * fps() + 0.5));
    }
    return static_cast<double>(count);
}

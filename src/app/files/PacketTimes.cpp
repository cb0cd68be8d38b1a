#include "PacketTimes.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// How close a reported time must lie to a packet's to be that packet's
// (seconds): both come from the same timestamp, so they agree exactly but
// for rounding.
constexpr double kSameTime = 1e-4;

// Whether a reported time can be a frame's after `frames` frames, the last
// at `last`.
bool plausible(double reported, int frames, double last)
{
    if (!std::isfinite(reported) || reported < 0.0)
        return false;
    return frames == 0 || reported > last;
}

} // namespace

std::vector<double> videoPacketTimes(const std::string& path)
{
    // The demuxer's own diagnostics would reach the terminal.
    av_log_set_level(AV_LOG_QUIET);
    std::vector<double> times;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return times;
    // The stream's start is found as OpenCV finds it, so that both count
    // from the same origin.
    int index = -1;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        for (unsigned i = 0; i < format->nb_streams && index < 0; ++i)
            if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                index = static_cast<int>(i);
    }
    if (index >= 0) {
        const AVStream* stream = format->streams[index];
        const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        const double unit = av_q2d(stream->time_base);
        // Only the video stream's packets are wanted: the others are not read.
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (static_cast<int>(i) != index)
                format->streams[i]->discard = AVDISCARD_ALL;
        AVPacket* packet = av_packet_alloc();
        while (packet != nullptr && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && (packet->flags & AV_PKT_FLAG_DISCARD) == 0) {
                const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
                if (stamp != AV_NOPTS_VALUE)
                    times.push_back(static_cast<double>(stamp - start) * unit);
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    std::sort(times.begin(), times.end());
    return times;
}

double FrameTimeRepair::next(double reported)
{
    if (!packetsRead_) {
        packetsRead_ = true;
        packets_ = read_();
    }
    double time = std::numeric_limits<double>::quiet_NaN();
    if (!packets_.empty()) {
        const auto from = packets_.begin() + static_cast<std::ptrdiff_t>(taken_);
        const auto at = std::lower_bound(from, packets_.end(), reported - kSameTime);
        if (plausible(reported, frames_, last_ - kSameTime) && at != packets_.end() &&
            std::fabs(*at - reported) <= kSameTime) {
            // A packet's own time; the packets before it gave no frame.
            time = *at;
            taken_ = static_cast<std::size_t>(at - packets_.begin()) + 1;
        } else if (taken_ < packets_.size()) {
            time = packets_[taken_++];
            repaired_ = true;
        }
    } else if (plausible(reported, frames_, last_)) {
        time = reported;
    }
    if (std::isfinite(time))
        last_ = time;
    ++frames_;
    return time;
}

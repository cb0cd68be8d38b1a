/*
 * Judges whether decoding a video got as far as the file says it should. DecodedReach is fed each
 * frame's position during reading; afterwards judgeVideoEnding compares its end time with the
 * declared duration. Only when frames fall short does the container's byte length decide between a
 * truncated and a damaged file.
 */
#include "VideoEnding.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A Matroska duration tag: "HH:MM:SS.fraction".
double tagSeconds(const char* text)
{
    int hours = 0;
    int minutes = 0;
    double seconds = 0.0;
    // All three parts must parse: "00:01:30.5" gives 90.5, anything less gives 0, which callers
    // treat as no duration.
    if (text == nullptr || std::sscanf(text, "%d:%d:%lf", &hours, &minutes, &seconds) != 3)
        return 0.0;
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

} // namespace

double declaredVideoSeconds(const std::string& path)
{
    // The demuxer's own diagnostics would reach the terminal: the callers
    // report problems in their own words.
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* format = nullptr;
    // On failure avformat_open_input frees the context itself, so nothing is left to close.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return 0.0;
    double seconds = 0.0;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index >= 0) {
            const AVStream* stream = format->streams[index];
            const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "DURATION", nullptr, 0);
            // The video stream's own duration comes first, because the container's covers all
            // streams and a longer audio track would stretch it. Stream durations count time_base
            // ticks: 450000 at 1/90000 is 5 seconds.
            if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
                seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
            else if (tag != nullptr)
                seconds = tagSeconds(tag->value);
            else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
                seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
        }
    }
    avformat_close_input(&format);
    return seconds;
}

void DecodedReach::frameRead(double position)
{
    ++frames_;
    // A position the decoder does not know (its "no timestamp" value, far
    // below zero) is none: the frame counts an interval after the latest.
    const bool known = std::isfinite(position) && position >= 0.0;
    // The first frame always enters here, at 0 when its position is unknown. Later, latest_ only
    // grows; repeated or backward positions are just counted.
    if (!any_ || (known && position > latest_)) {
        const double at = known ? position : 0.0;
        if (any_)
            lastInterval_ = at - latest_;
        any_ = true;
        latest_ = at;
        framesAfterLatest_ = 0;
    } else {
        ++framesAfterLatest_;
    }
}

double DecodedReach::endSeconds(double nominalInterval) const
{
    if (!any_)
        return 0.0;
    const double interval = lastInterval_ > 0.0 ? lastInterval_ : nominalInterval;
    // A frame lasts one interval, hence the + 1. Positions 0, 0.04, 0.04 give 0.04 + 2 * 0.04 =
    // 0.12.
    return latest_ + (framesAfterLatest_ + 1) * interval;
}

VideoEnding judgeVideoEnding(const std::string& path, const DecodedReach& reach, double nominalRate)
{
    VideoEnding ending;
    ending.frames = reach.frames();
    ending.length = containerLength(path);
    ending.declaredSeconds = declaredVideoSeconds(path);
    // A rate outside this range yields 0, meaning no nominal interval.
    const double nominal = nominalRate > 0.0 && nominalRate < 1000.0 ? 1.0 / nominalRate : 0.0;
    ending.reachedSeconds = reach.endSeconds(nominal);
    // Two frames of slack: at 25 frames a second 0.08 s, so reaching 9.95 of 10 seconds passes and
    // 9.9 does not.
    const double tolerance = 2.0 * std::max(reach.lastInterval(), nominal);
    if (reach.frames() == 0 || ending.declaredSeconds <= 0.0 || tolerance <= 0.0 ||
        ending.reachedSeconds + tolerance >= ending.declaredSeconds)
        return ending;
    ending.end = ending.length.cutShort() ? VideoEnd::Truncated : VideoEnd::Damaged;
    return ending;
}

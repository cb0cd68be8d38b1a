/*
 * Collects two times per frame and, when asked, turns one of the two lists into seconds from its
 * first frame. Nothing is cached: each query runs evenedTimes again over the frames added so far.
 */
#include "SlideClock.h"

#include <cmath>
#include <limits>

namespace analysis {

void SlideClock::addFrame(double sourceTime, double fallbackTime)
{
    source_.push_back(sourceTime);
    fallback_.push_back(fallbackTime);
}

std::vector<double> SlideClock::frameTimes() const
{
    std::vector<double> times = evenedTimes(source_);
    // A single NaN among the source's times empties that whole list, so one slide's times never
    // mix the two measures.
    if (times.empty())
        times = evenedTimes(fallback_);
    return times;
}

bool SlideClock::usesFallback() const
{
    return evenedTimes(source_).empty() && !evenedTimes(fallback_).empty();
}

std::vector<double> evenedTimes(const std::vector<double>& times)
{
    if (times.empty())
        return {};
    for (std::size_t i = 0; i < times.size(); ++i)
        if (!std::isfinite(times[i]) || (i > 0 && times[i] < times[i - 1]))
            return {};
    // With no later time there is no step to spread the frames over. A lone frame passes and gives
    // just 0.
    if (times.size() > 1 && times.back() == times.front())
        return {};

    std::vector<double> evened(times.size());
    const double origin = times.front();
    double step = 0.0;
    std::size_t i = 0;
    while (i < times.size()) {
        std::size_t end = i + 1;
        while (end < times.size() && times[end] == times[i])
            ++end;
        const double start = times[i] - origin;
        // The run's frames share the time to the next one, or go on at the
        // step before the run when it ends the slide.
        if (end < times.size())
            step = (times[end] - times[i]) / static_cast<double>(end - i);
        // Times 0, 0, 0.1, 0.1 give the first run a step of 0.05, which the last run keeps: 0,
        // 0.05, 0.1, 0.15.
        for (std::size_t k = i; k < end; ++k)
            evened[k] = start + step * static_cast<double>(k - i);
        i = end;
    }
    return evened;
}

double framesPerSecond(const std::vector<double>& frameTimes)
{
    if (frameTimes.size() < 2)
        return std::numeric_limits<double>::quiet_NaN();
    const double duration = frameTimes.back() - frameTimes.front();
    // Five frames over 0.2 seconds have four gaps: 4 / 0.2 = 20.
    return duration > 0.0 ? static_cast<double>(frameTimes.size() - 1) / duration
                          : std::numeric_limits<double>::quiet_NaN();
}

} // namespace analysis

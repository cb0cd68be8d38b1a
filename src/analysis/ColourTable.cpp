#include "ColourTable.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Threads that build a colour table at most.
constexpr unsigned kMaxTableThreads = 8;
// The 8-bit hues of colours whose red is below their green or their blue.
constexpr analysis::Range kRedFreeHues{30, 150};

} // namespace

cv::Mat markerColoursOf(const cv::Mat& eroded, const analysis::AnalysisSettings& ranges)
{
    cv::Mat hls;
    std::vector<cv::Mat> ch;
    cv::cvtColor(eroded, hls, cv::COLOR_BGR2HLS);
    cv::split(hls, ch);
    cv::inRange(ch[0], ranges.markerHue.low, ranges.markerHue.high, ch[0]);
    cv::inRange(ch[1], ranges.markerLightness.low, ranges.markerLightness.high, ch[1]);
    cv::inRange(ch[2], ranges.markerSaturation.low, ranges.markerSaturation.high, ch[2]);
    cv::Mat spot;
    cv::bitwise_and(ch[0], ch[2], spot);
    cv::bitwise_and(spot, ch[1], spot);
    return spot;
}

MarkerColourTable::MarkerColourTable(const analysis::AnalysisSettings& settings)
    : bits_(std::size_t(1) << 18, 0)
{
    ranges_.markerHue = settings.markerHue;
    ranges_.markerLightness = settings.markerLightness;
    ranges_.markerSaturation = settings.markerSaturation;

    // The colours of one blue value at a time; each part of the blue values
    // fills its own words of the table and keeps its own summary.
    struct Part
    {
        bool screenHolds = true;
        int minRedOverGreen = 255;
        int minBlueOverGreen = 255;
        std::exception_ptr failure;
    };
    // OpenCV's 8-bit hue of a colour whose red is below its green or its
    // blue lies from 30 to 150. When the hue range keeps none of those hues,
    // only the colours whose red is their largest value are converted.
    const bool redOnly = ranges_.markerHue.high < kRedFreeHues.low ||
                         ranges_.markerHue.low > kRedFreeHues.high;
    const auto fillPart = [this, redOnly](int firstBlue, int endBlue, Part& part) {
        // The colours of one blue value, one after another in rows of 256
        // (the last repeated to fill its row), so that each is converted by
        // the conversion's vector code, as a frame's pixels are.
        std::vector<cv::Vec3b> colours;
        colours.reserve(256 * 256);
        for (int b = firstBlue; b < endBlue; ++b) {
            colours.clear();
            for (int g = 0; g < 256; ++g)
                for (int r = redOnly ? std::max(g, b) : 0; r < 256; ++r)
                    colours.emplace_back(static_cast<uchar>(b), static_cast<uchar>(g),
                                         static_cast<uchar>(r));
            const std::size_t count = colours.size();
            colours.resize((count + 255) / 256 * 256, colours.back());
            const cv::Mat bgr(static_cast<int>(colours.size() / 256), 256, CV_8UC3,
                              colours.data());
            const cv::Mat spot = markerColoursOf(bgr, ranges_);
            for (std::size_t i = 0; i < count; ++i) {
                if (!spot.data[i])
                    continue;
                const int g = colours[i][1];
                const int r = colours[i][2];
                const uint32_t index = (uint32_t(b) << 16) | (uint32_t(g) << 8) | uint32_t(r);
                bits_[index >> 6] |= uint64_t(1) << (index & 63u);
                if (!(b > g && r > g))
                    part.screenHolds = false;
                part.minRedOverGreen = std::min(part.minRedOverGreen, r - g);
                part.minBlueOverGreen = std::min(part.minBlueOverGreen, b - g);
            }
        }
    };

    const auto fill = [&fillPart](int firstBlue, int endBlue, Part& part) {
        try {
            fillPart(firstBlue, endBlue, part);
        } catch (...) {
            part.failure = std::current_exception();
        }
    };

    // Built on plain threads of its own, one per core, whatever the image
    // library's thread setting: a program waits for the table before its
    // first frame. A part whose thread cannot start is built here.
    const int parts =
        static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxTableThreads));
    std::vector<Part> results(static_cast<std::size_t>(parts));
    std::vector<std::thread> helpers;
    for (int i = 1; i < parts; ++i) {
        const int first = 256 * i / parts;
        const int end = 256 * (i + 1) / parts;
        Part& part = results[static_cast<std::size_t>(i)];
        try {
            helpers.emplace_back(fill, first, end, std::ref(part));
        } catch (const std::system_error&) {
            fill(first, end, part);
        }
    }
    fill(0, 256 / parts, results[0]);
    for (std::thread& helper : helpers)
        helper.join();
    for (const Part& part : results)
        if (part.failure)
            std::rethrow_exception(part.failure);
    for (const Part& part : results) {
        screenHolds_ = screenHolds_ && part.screenHolds;
        minRedOverGreen_ = std::min(minRedOverGreen_, part.minRedOverGreen);
        minBlueOverGreen_ = std::min(minBlueOverGreen_, part.minBlueOverGreen);
    }
}

namespace {

// The tables built so far. The default ranges' table stays for the process;
// of the others, the few most recently asked for stay, and any other stays as
// long as someone holds it. A table is built once: a second caller asking for
// it while it is built waits.
class TableCache
{
public:
    static TableCache& instance()
    {
        static TableCache cache;
        return cache;
    }

    std::shared_ptr<const MarkerColourTable> get(const analysis::AnalysisSettings& ranges)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (auto table = findLocked(ranges)) {
                keepLocked(table);
                return table;
            }
            if (!buildingLocked(ranges))
                break;
            built_.wait(lock);
        }
        building_.push_back(ranges);
        lock.unlock();

        std::shared_ptr<const MarkerColourTable> table;
        try {
            table = std::make_shared<const MarkerColourTable>(ranges);
        } catch (...) {
            lock.lock();
            stopBuildingLocked(ranges);
            built_.notify_all();
            throw;
        }

        lock.lock();
        stopBuildingLocked(ranges);
        known_.push_back(table);
        if (analysis::sameMarkerColours(ranges, analysis::AnalysisSettings()))
            defaults_ = table;
        keepLocked(table);
        built_.notify_all();
        return table;
    }

    std::shared_ptr<const MarkerColourTable> built(const analysis::AnalysisSettings& ranges)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return findLocked(ranges);
    }

private:
    static constexpr std::size_t kRecentTables = 3;

    std::shared_ptr<const MarkerColourTable> findLocked(const analysis::AnalysisSettings& ranges)
    {
        std::shared_ptr<const MarkerColourTable> found;
        // Forgets the tables nobody holds any more on the way.
        for (auto it = known_.begin(); it != known_.end();) {
            auto table = it->lock();
            if (!table) {
                it = known_.erase(it);
                continue;
            }
            if (analysis::sameMarkerColours(table->ranges(), ranges))
                found = table;
            ++it;
        }
        return found;
    }

    void keepLocked(const std::shared_ptr<const MarkerColourTable>& table)
    {
        recent_.erase(std::remove(recent_.begin(), recent_.end(), table), recent_.end());
        recent_.insert(recent_.begin(), table);
        if (recent_.size() > kRecentTables)
            recent_.resize(kRecentTables);
    }

    bool buildingLocked(const analysis::AnalysisSettings& ranges) const
    {
        return std::any_of(building_.begin(), building_.end(),
                           [&](const analysis::AnalysisSettings& r) {
                               return analysis::sameMarkerColours(r, ranges);
                           });
    }

    void stopBuildingLocked(const analysis::AnalysisSettings& ranges)
    {
        const auto it = std::find_if(building_.begin(), building_.end(),
                                     [&](const analysis::AnalysisSettings& r) {
                                         return analysis::sameMarkerColours(r, ranges);
                                     });
        if (it != building_.end())
            building_.erase(it);
    }

    std::mutex mutex_;
    std::condition_variable built_;
    std::vector<std::weak_ptr<const MarkerColourTable>> known_;
    std::vector<std::shared_ptr<const MarkerColourTable>> recent_;
    std::shared_ptr<const MarkerColourTable> defaults_;
    std::vector<analysis::AnalysisSettings> building_;
};

} // namespace

std::shared_ptr<const MarkerColourTable>
markerColourTable(const analysis::AnalysisSettings& settings)
{
    return TableCache::instance().get(settings);
}

std::shared_ptr<const MarkerColourTable>
builtMarkerColourTable(const analysis::AnalysisSettings& settings)
{
    return TableCache::instance().built(settings);
}

bool markerColourTableReady(const analysis::AnalysisSettings& settings)
{
    return builtMarkerColourTable(settings) != nullptr;
}

const MarkerColourTable& defaultMarkerColourTable()
{
    // Held here as well, so that the default path never takes the lock.
    static const std::shared_ptr<const MarkerColourTable> table =
        TableCache::instance().get(analysis::AnalysisSettings());
    return *table;
}

void prepareColourTable()
{
    defaultMarkerColourTable();
}

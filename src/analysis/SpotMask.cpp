#include "ColourMasks.h"

#include "AnalysisParameters.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using analysis::kDilateSize;
using analysis::kErodeSize;
// Rows per parallel stripe: enough to make the rows that neighbouring stripes
// both compute (three eroded and four classified rows) a small share.
constexpr int kStripeRows = 64;
// Threads that build a colour table at most.
constexpr unsigned kMaxTableThreads = 8;

cv::Point resolveAnchor(cv::Point anchor, int size)
{
    return cv::Point(anchor.x < 0 ? size / 2 : anchor.x, anchor.y < 0 ? size / 2 : anchor.y);
}

bool anchorInside(cv::Point anchor, int size)
{
    return anchor.x >= 0 && anchor.y >= 0 && anchor.x < size && anchor.y < size;
}

// The marker's colour test on an eroded frame, with OpenCV's own calls.
cv::Mat spotOfEroded(const cv::Mat& eroded, const analysis::AnalysisSettings& ranges)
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

// The stone's colour test on an eroded frame, with OpenCV's own calls.
cv::Mat stoneOfEroded(const cv::Mat& eroded)
{
    cv::Mat hls;
    std::vector<cv::Mat> ch;
    cv::cvtColor(eroded, hls, cv::COLOR_BGR2HLS);
    cv::split(hls, ch);
    cv::inRange(ch[0], analysis::kStoneHue.low, analysis::kStoneHue.high, ch[0]);
    cv::inRange(ch[1], analysis::kStoneLightness.low, analysis::kStoneLightness.high, ch[1]);
    cv::inRange(ch[2], analysis::kStoneSaturation.low, analysis::kStoneSaturation.high, ch[2]);
    cv::Mat stone;
    cv::bitwise_or(ch[0], ch[2], stone);
    cv::bitwise_and(ch[1], stone, stone);
    return stone;
}

cv::Mat plainErode(const cv::Mat& bgr, cv::Point anchor)
{
    cv::Mat eroded;
    const cv::Mat element =
        cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kErodeSize, kErodeSize));
    cv::erode(bgr, eroded, element, anchor, 1, cv::BORDER_CONSTANT,
              cv::morphologyDefaultBorderValue());
    return eroded;
}

struct MinOp
{
    static uchar apply(uchar a, uchar b) { return std::min(a, b); }
#if CV_SIMD128
    static cv::v_uint8x16 apply(const cv::v_uint8x16& a, const cv::v_uint8x16& b)
    {
        return cv::v_min(a, b);
    }
#endif
};

struct MaxOp
{
    static uchar apply(uchar a, uchar b) { return std::max(a, b); }
#if CV_SIMD128
    static cv::v_uint8x16 apply(const cv::v_uint8x16& a, const cv::v_uint8x16& b)
    {
        return cv::v_max(a, b);
    }
#endif
};

// dst[x] = Op over the columns x - before .. x - before + size - 1 of src
// that lie inside the row, channel by channel (cn interleaved channels).
template <class Op, int cn, int size>
void slideRow(const uchar* src, uchar* dst, int cols, int before)
{
    const auto windowAt = [&](int x) {
        const int lo = std::max(0, x - before);
        const int hi = std::min(cols - 1, x - before + size - 1);
        for (int c = 0; c < cn; ++c) {
            uchar v = src[lo * cn + c];
            for (int i = lo + 1; i <= hi; ++i)
                v = Op::apply(v, src[i * cn + c]);
            dst[x * cn + c] = v;
        }
    };
    // Columns whose whole window lies inside the row.
    const int firstFull = before;
    const int endFull = cols - (size - 1 - before);
    if (endFull <= firstFull) {
        for (int x = 0; x < cols; ++x)
            windowAt(x);
        return;
    }
    for (int x = 0; x < firstFull; ++x)
        windowAt(x);
    const int shift = before * cn;
    const int kEnd = endFull * cn;
    int k = firstFull * cn;
#if CV_SIMD128
    for (; k + 16 <= kEnd; k += 16) {
        const uchar* p = src + k - shift;
        cv::v_uint8x16 v = cv::v_load(p);
        for (int i = 1; i < size; ++i)
            v = Op::apply(v, cv::v_load(p + i * cn));
        cv::v_store(dst + k, v);
    }
#endif
    for (; k < kEnd; ++k) {
        const uchar* p = src + k - shift;
        uchar v = p[0];
        for (int i = 1; i < size; ++i)
            v = Op::apply(v, p[i * cn]);
        dst[k] = v;
    }
    for (int x = endFull; x < cols; ++x)
        windowAt(x);
}

// dst = Op over the count rows, element by element.
template <class Op> void combineRows(const uchar* const* rows, int count, uchar* dst, int len)
{
    int k = 0;
#if CV_SIMD128
    if (count == 4) {
        const uchar* r0 = rows[0];
        const uchar* r1 = rows[1];
        const uchar* r2 = rows[2];
        const uchar* r3 = rows[3];
        for (; k + 16 <= len; k += 16) {
            const cv::v_uint8x16 a = Op::apply(cv::v_load(r0 + k), cv::v_load(r1 + k));
            const cv::v_uint8x16 b = Op::apply(cv::v_load(r2 + k), cv::v_load(r3 + k));
            cv::v_store(dst + k, Op::apply(a, b));
        }
    }
    for (; k + 16 <= len; k += 16) {
        cv::v_uint8x16 v = cv::v_load(rows[0] + k);
        for (int i = 1; i < count; ++i)
            v = Op::apply(v, cv::v_load(rows[i] + k));
        cv::v_store(dst + k, v);
    }
#endif
    for (; k < len; ++k) {
        uchar v = rows[0][k];
        for (int i = 1; i < count; ++i)
            v = Op::apply(v, rows[i][k]);
        dst[k] = v;
    }
}

// Marks (255) the pixels of an eroded row whose colour is the marker's.
// Returns whether any was marked. The row must be readable 16 bytes past its
// end.
bool classifyRow(const uchar* eroded, uchar* dst, int cols, const MarkerColourTable& table)
{
    bool any = false;
    int x = 0;
#if CV_SIMD128
    if (table.screenHolds()) {
        // Sixteen pixels are three 16-byte chunks; these bits pick the lanes
        // that hold a pixel's blue in each chunk.
        static constexpr unsigned kBlueLanes[3] = {0x9249u, 0x4924u, 0x2492u};
        const cv::v_uint8x16 zero = cv::v_setzero_u8();
        for (; x + 16 <= cols; x += 16) {
            const uchar* p = eroded + 3 * x;
            cv::v_store(dst + x, zero);
            for (int chunk = 0; chunk < 3; ++chunk) {
                const uchar* c = p + 16 * chunk;
                // Saturating: non-zero in a blue lane when blue and red both
                // exceed green.
                const cv::v_uint8x16 excess =
                    cv::v_min(cv::v_load(c), cv::v_load(c + 2)) - cv::v_load(c + 1);
                unsigned lanes =
                    ~static_cast<unsigned>(cv::v_signmask(excess == zero)) & kBlueLanes[chunk];
                while (lanes) {
                    const int lane = __builtin_ctz(lanes);
                    lanes &= lanes - 1;
                    const uchar* px = c + lane;
                    if (table.contains(px[0], px[1], px[2])) {
                        dst[x + (16 * chunk + lane) / 3] = 255;
                        any = true;
                    }
                }
            }
        }
    }
#endif
    for (; x < cols; ++x) {
        const uchar* p = eroded + 3 * x;
        const bool marker = table.contains(p[0], p[1], p[2]);
        dst[x] = marker ? 255 : 0;
        any |= marker;
    }
    return any;
}

// True when a pixel of the frame row has red and blue at least the table's
// minimum distances above its green.
bool rowHasCandidate(const uchar* row, int cols, const MarkerColourTable& table)
{
    const int redOver = table.minRedOverGreen();
    const int blueOver = table.minBlueOverGreen();
    int x = 0;
#if CV_SIMD128
    if (redOver > 0 && blueOver > 0) {
        // Per chunk of 16 bytes, the lanes that hold a pixel's blue.
        alignas(16) static const uchar kBlue[3][16] = {
            {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255},
            {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0},
            {0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0}};
        const cv::v_uint8x16 lanes[3] = {cv::v_load(kBlue[0]), cv::v_load(kBlue[1]),
                                         cv::v_load(kBlue[2])};
        // Saturating: how far red and blue exceed green by more than the
        // distance short of one; non-zero in both where a pixel qualifies.
        const cv::v_uint8x16 red = cv::v_setall_u8(static_cast<uchar>(redOver - 1));
        const cv::v_uint8x16 blue = cv::v_setall_u8(static_cast<uchar>(blueOver - 1));
        cv::v_uint8x16 found = cv::v_setzero_u8();
        // Each chunk is read two bytes past its sixteen: stop a pixel early.
        for (; x + 17 <= cols; x += 16) {
            const uchar* p = row + 3 * x;
            for (int chunk = 0; chunk < 3; ++chunk) {
                const uchar* c = p + 16 * chunk;
                const cv::v_uint8x16 g = cv::v_load(c + 1);
                const cv::v_uint8x16 both =
                    cv::v_min(cv::v_load(c + 2) - g - red, cv::v_load(c) - g - blue);
                found = cv::v_max(found, both & lanes[chunk]);
            }
        }
        if (cv::v_reduce_max(found) != 0)
            return true;
    }
#endif
    for (; x < cols; ++x) {
        const uchar* p = row + 3 * x;
        if (p[2] - p[1] >= redOver && p[0] - p[1] >= blueOver)
            return true;
    }
    return false;
}

// The eroded frame's rows, one at a time in increasing order, keeping the
// horizontally eroded frame rows that the next row shares with this one.
//
// Like cv::erode, the erosion of a region of a larger image takes in the
// pixels around the region that its window reaches; only pixels outside the
// whole image are ignored.
class ErodedRows
{
public:
    ErodedRows(const cv::Mat& bgr, cv::Point anchor) : anchor_(anchor)
    {
        cv::Size whole;
        cv::Point ofs;
        bgr.locateROI(whole, ofs);
        const int left = std::min(ofs.x, anchor.x);
        const int right = std::min(whole.width - ofs.x - bgr.cols, kErodeSize - 1 - anchor.x);
        const int top = std::min(ofs.y, anchor.y);
        const int bottom = std::min(whole.height - ofs.y - bgr.rows, kErodeSize - 1 - anchor.y);
        source_ = bgr;
        source_.adjustROI(top, bottom, left, right);
        offset_ = cv::Point(left, top);
        len_ = source_.cols * 3;
        horizontal_.resize(static_cast<std::size_t>(len_) * kErodeSize);
        eroded_.resize(static_cast<std::size_t>(len_) + 16);
        std::fill(std::begin(held_), std::end(held_), -1);
    }

    // False when no pixel of the frame rows that eroded row y is made from
    // could make a marker colour (see MarkerColourTable::minRedOverGreen):
    // the row then classifies as no marker without being eroded.
    bool mayHoldMarker(int y, const MarkerColourTable& table)
    {
        if (!table.screenHolds())
            return true;
        if (candidates_.empty())
            candidates_.assign(static_cast<std::size_t>(source_.rows), -1);
        const int centre = y + offset_.y - anchor_.y;
        const int lo = std::max(0, centre);
        const int hi = std::min(source_.rows - 1, centre + kErodeSize - 1);
        for (int r = lo; r <= hi; ++r) {
            signed char& known = candidates_[static_cast<std::size_t>(r)];
            if (known < 0)
                known = rowHasCandidate(source_.ptr<uchar>(r), source_.cols, table) ? 1 : 0;
            if (known)
                return true;
        }
        return false;
    }

    // Row y of the eroded frame, readable 16 bytes past its end.
    const uchar* row(int y)
    {
        const int centre = y + offset_.y - anchor_.y;
        const int lo = std::max(0, centre);
        const int hi = std::min(source_.rows - 1, centre + kErodeSize - 1);
        const uchar* rows[kErodeSize];
        int count = 0;
        for (int r = lo; r <= hi; ++r) {
            const int slot = r % kErodeSize;
            uchar* buffer = horizontal_.data() + static_cast<std::size_t>(slot) * len_;
            if (held_[slot] != r) {
                slideRow<MinOp, 3, kErodeSize>(source_.ptr<uchar>(r), buffer, source_.cols,
                                               anchor_.x);
                held_[slot] = r;
            }
            rows[count++] = buffer;
        }
        combineRows<MinOp>(rows, count, eroded_.data(), len_);
        return eroded_.data() + 3 * offset_.x;
    }

private:
    cv::Point anchor_;
    cv::Mat source_; // the frame and the pixels around it that the window reaches
    cv::Point offset_;
    int len_ = 0;
    std::vector<uchar> horizontal_;
    int held_[kErodeSize];
    std::vector<uchar> eroded_;
    std::vector<signed char> candidates_; // per source row: -1 not known yet, 0 or 1
};

// Rows y0 .. y1 - 1 of src into dst, of the same size and type.
void copyRows(const cv::Mat& src, cv::Mat& dst, int y0, int y1)
{
    const std::size_t rowBytes = src.elemSize() * static_cast<std::size_t>(src.cols);
    if (src.isContinuous() && dst.isContinuous()) {
        std::memcpy(dst.ptr(y0), src.ptr(y0), rowBytes * static_cast<std::size_t>(y1 - y0));
        return;
    }
    for (int y = y0; y < y1; ++y)
        std::memcpy(dst.ptr(y), src.ptr(y), rowBytes);
}

// Output rows y0 .. y1 - 1 of the dilated spot mask. The undilated rows are
// classified one at a time and kept, spread horizontally, in a ring of as
// many rows as the dilation gathers; each output row is written as soon as
// its last undilated row is ready; an unlit row outside `stale` already
// holds zeros and is left as it is. Returns the rows of the stripe that hold
// any lit pixel, from the first to the last.
cv::Range spotMaskStripe(const cv::Mat& bgr, cv::Mat& mask, int y0, int y1, cv::Point erodeAnchor,
                         cv::Point dilateAnchor, const MarkerColourTable& table, cv::Mat* copy,
                         cv::Range stale)
{
    cv::Range lit(0, 0);
    const int rows = bgr.rows;
    const int cols = bgr.cols;
    const int s0 = std::max(0, y0 - dilateAnchor.y);
    const int s1 = std::min(rows, y1 - dilateAnchor.y + kDilateSize - 1);

    ErodedRows eroded(bgr, erodeAnchor);
    std::vector<uchar> classified(static_cast<std::size_t>(cols));
    std::vector<uchar> spread(static_cast<std::size_t>(cols) * kDilateSize);
    int marked[kDilateSize];
    int next = y0;
    for (int y = s0; y < s1; ++y) {
        const int slot = y % kDilateSize;
        marked[slot] = -1;
        if (eroded.mayHoldMarker(y, table) &&
            classifyRow(eroded.row(y), classified.data(), cols, table)) {
            slideRow<MaxOp, 1, kDilateSize>(classified.data(),
                                            spread.data() + static_cast<std::size_t>(slot) * cols,
                                            cols, dilateAnchor.x);
            marked[slot] = y;
        }
        for (; next < y1 && std::min(rows - 1, next - dilateAnchor.y + kDilateSize - 1) <= y;
             ++next) {
            const int lo = std::max(0, next - dilateAnchor.y);
            const int hi = std::min(rows - 1, next - dilateAnchor.y + kDilateSize - 1);
            const uchar* sources[kDilateSize];
            int n = 0;
            for (int r = lo; r <= hi; ++r) {
                const int rs = r % kDilateSize;
                if (marked[rs] == r)
                    sources[n++] = spread.data() + static_cast<std::size_t>(rs) * cols;
            }
            uchar* out = mask.ptr<uchar>(next);
            if (n == 0) {
                if (next >= stale.start && next < stale.end)
                    std::memset(out, 0, static_cast<std::size_t>(cols));
                continue;
            }
            combineRows<MaxOp>(sources, n, out, cols);
            if (lit.empty())
                lit.start = next;
            lit.end = next + 1;
        }
    }
    // The stripe's frame rows were just read and are still in the cache:
    // copying them now saves reading the whole frame a second time.
    if (copy != nullptr)
        copyRows(bgr, *copy, y0, y1);
    return lit;
}

} // namespace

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
    const auto fillPart = [this](int firstBlue, int endBlue, Part& part) {
        cv::Mat bgr(256, 256, CV_8UC3);
        for (int b = firstBlue; b < endBlue; ++b) {
            for (int g = 0; g < 256; ++g) {
                uchar* p = bgr.ptr<uchar>(g);
                for (int r = 0; r < 256; ++r) {
                    p[3 * r] = static_cast<uchar>(b);
                    p[3 * r + 1] = static_cast<uchar>(g);
                    p[3 * r + 2] = static_cast<uchar>(r);
                }
            }
            const cv::Mat spot = spotOfEroded(bgr, ranges_);
            for (int g = 0; g < 256; ++g) {
                const uchar* s = spot.ptr<uchar>(g);
                for (int r = 0; r < 256; ++r) {
                    if (!s[r])
                        continue;
                    const uint32_t index = (uint32_t(b) << 16) | (uint32_t(g) << 8) | uint32_t(r);
                    bits_[index >> 6] |= uint64_t(1) << (index & 63u);
                    if (!(b > g && r > g))
                        part.screenHolds = false;
                    part.minRedOverGreen = std::min(part.minRedOverGreen, r - g);
                    part.minBlueOverGreen = std::min(part.minBlueOverGreen, b - g);
                }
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

const MarkerColourTable& defaultTable()
{
    // Held here as well, so that the default path never takes the lock.
    static const std::shared_ptr<const MarkerColourTable> table =
        TableCache::instance().get(analysis::AnalysisSettings());
    return *table;
}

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

void prepareColourTable()
{
    defaultTable();
}

cv::Mat computeSpotMask(const cv::Mat& bgr, cv::Point erodeAnchor, cv::Point dilateAnchor)
{
    if (bgr.empty())
        return cv::Mat();
    return computeSpotMask(bgr, defaultTable(), erodeAnchor, dilateAnchor);
}

namespace {

// A buffer of the frame's size and type that nothing else shares, in place of
// dst (whose buffer serves again when it can).
void makeOwnLike(const cv::Mat& src, cv::Mat& dst)
{
    if (dst.u != nullptr && (dst.u->refcount > 1 || dst.datastart == src.datastart))
        dst.release();
    dst.create(src.size(), src.type());
}

// litRows as computeSpotMask has it: on entry what is known of the mask's
// buffer, on return the rows outside which the new mask is 0.
void spotMaskInto(const cv::Mat& bgr, const MarkerColourTable& table, cv::Point erodeAnchor,
                  cv::Point dilateAnchor, cv::Mat& mask, cv::Mat* copy = nullptr,
                  cv::Range* litRows = nullptr)
{
    if (bgr.empty()) {
        mask.release();
        if (copy != nullptr)
            copy->release();
        if (litRows != nullptr)
            *litRows = cv::Range(0, 0);
        return;
    }
    if (bgr.type() != CV_8UC3 ||
        !anchorInside(resolveAnchor(erodeAnchor, kErodeSize), kErodeSize) ||
        !anchorInside(resolveAnchor(dilateAnchor, kDilateSize), kDilateSize)) {
        // The plain pipeline, for frames the fast path does not handle.
        mask = spotOfEroded(plainErode(bgr, erodeAnchor), table.ranges());
        const cv::Mat element =
            cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kDilateSize, kDilateSize));
        cv::dilate(mask, mask, element, dilateAnchor, 1, cv::BORDER_CONSTANT,
                   cv::morphologyDefaultBorderValue());
        if (copy != nullptr) {
            makeOwnLike(bgr, *copy);
            bgr.copyTo(*copy);
        }
        if (litRows != nullptr)
            *litRows = cv::Range(0, mask.rows);
        return;
    }

    const cv::Point ea = resolveAnchor(erodeAnchor, kErodeSize);
    const cv::Point da = resolveAnchor(dilateAnchor, kDilateSize);
    // Every pixel of the mask is written below, so a buffer of an earlier
    // frame serves as it is; a shared one is left to its other owners. Of a
    // buffer that serves again, only the rows lit before need clearing when
    // they are not lit now.
    if (mask.u != nullptr && mask.u->refcount > 1)
        mask.release();
    const bool reused = mask.u != nullptr && mask.size() == bgr.size() && mask.type() == CV_8UC1 &&
                        mask.isContinuous();
    mask.create(bgr.size(), CV_8UC1);
    cv::Range stale(0, mask.rows);
    if (reused && litRows != nullptr && *litRows != cv::Range::all())
        stale = *litRows;
    // Until the mask is complete, nothing is known of it (an exception may
    // leave it half written).
    if (litRows != nullptr)
        *litRows = cv::Range::all();
    if (copy != nullptr)
        makeOwnLike(bgr, *copy);
    const int rows = bgr.rows;
    const int stripes = std::max(1, rows / kStripeRows);
    std::vector<cv::Range> lit(static_cast<std::size_t>(stripes));
    // Each stripe computes its rows completely, so the result does not depend
    // on how the stripes are spread over threads.
    cv::parallel_for_(
        cv::Range(0, stripes),
        [&](const cv::Range& range) {
            for (int i = range.start; i < range.end; ++i) {
                const int y0 = static_cast<int>(static_cast<int64_t>(rows) * i / stripes);
                const int y1 = static_cast<int>(static_cast<int64_t>(rows) * (i + 1) / stripes);
                lit[static_cast<std::size_t>(i)] =
                    spotMaskStripe(bgr, mask, y0, y1, ea, da, table, copy, stale);
            }
        },
        stripes);
    if (litRows != nullptr) {
        *litRows = cv::Range(0, 0);
        for (const cv::Range& r : lit) {
            if (r.empty())
                continue;
            if (litRows->empty())
                litRows->start = r.start;
            litRows->end = r.end;
        }
    }
}

} // namespace

cv::Mat computeSpotMask(const cv::Mat& bgr, const MarkerColourTable& table, cv::Point erodeAnchor,
                        cv::Point dilateAnchor)
{
    cv::Mat mask;
    spotMaskInto(bgr, table, erodeAnchor, dilateAnchor, mask);
    return mask;
}

void computeSpotMask(const cv::Mat& bgr, const MarkerColourTable& table, cv::Mat& mask,
                     cv::Mat* copy, cv::Range* litRows)
{
    spotMaskInto(bgr, table, cv::Point(-1, -1), cv::Point(-1, -1), mask, copy, litRows);
}

cv::Mat computeStoneMaskRow(const cv::Mat& bgr, int row, cv::Point erodeAnchor)
{
    if (bgr.empty() || row < 0 || row >= bgr.rows)
        return cv::Mat();
    const cv::Point ea = resolveAnchor(erodeAnchor, kErodeSize);
    if (bgr.type() != CV_8UC3 || !anchorInside(ea, kErodeSize))
        return stoneOfEroded(plainErode(bgr, erodeAnchor)).row(row).clone();

    ErodedRows eroded(bgr, ea);
    const cv::Mat erodedRow(1, bgr.cols, CV_8UC3, const_cast<uchar*>(eroded.row(row)));
    return stoneOfEroded(erodedRow);
}

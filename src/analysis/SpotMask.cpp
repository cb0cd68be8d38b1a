#include "SpotMask.h"

#include "AnalysisParameters.h"
#include "AnalysisSettings.h"
#include "ColourTable.h"
#include "FramePrep.h"
#include "RowKernels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using analysis::kDilateSize;
using analysis::kErodeSize;
using rowkernels::classifyRow;
using rowkernels::combineRows;
using rowkernels::MaxOp;
using rowkernels::MinOp;
using rowkernels::rowHasCandidate;
using rowkernels::slideRow;

// Both morphologies use OpenCV's default anchor, the kernel's centre: an
// eroded pixel's window starts kErodeAnchor columns and rows before it, a
// dilated one's kDilateAnchor.
constexpr int kErodeAnchor = kErodeSize / 2;
constexpr int kDilateAnchor = kDilateSize / 2;
// Rows per parallel stripe: enough to make the rows that neighbouring stripes
// both compute (three eroded and four classified rows) a small share.
constexpr int kStripeRows = 64;
// Frames of at most this many pixels are computed on the calling thread.
constexpr int64_t kSerialPixels = 1280 * 720;

// A stripe's row buffers, left uninitialised: every byte is written before it
// is read, and zeroing them for every stripe of every frame was 6% of the
// analysis's instructions.
using RowBuffer = cv::AutoBuffer<uchar, 1>;

// The stone's colour test on the HLS of an eroded frame, with OpenCV's own
// calls.
cv::Mat stoneOfHls(const cv::Mat& hls, const analysis::AnalysisSettings& settings)
{
    std::vector<cv::Mat> ch;
    cv::split(hls, ch);
    cv::inRange(ch[0], settings.stoneHue.low, settings.stoneHue.high, ch[0]);
    cv::inRange(ch[1], settings.stoneLightness.low, settings.stoneLightness.high, ch[1]);
    cv::inRange(ch[2], settings.stoneSaturation.low, settings.stoneSaturation.high, ch[2]);
    cv::Mat stone;
    cv::bitwise_or(ch[0], ch[2], stone);
    cv::bitwise_and(ch[1], stone, stone);
    return stone;
}

cv::Mat plainErode(const cv::Mat& bgr)
{
    cv::Mat eroded;
    const cv::Mat element =
        cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kErodeSize, kErodeSize));
    cv::erode(bgr, eroded, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
              cv::morphologyDefaultBorderValue());
    return eroded;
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
    // screened: the frame's rows as its reader screened them (FramePrep), or
    // null; it serves only when the erosion reaches no pixel around the
    // frame.
    explicit ErodedRows(const cv::Mat& bgr, const signed char* screened = nullptr)
    {
        cv::Size whole;
        cv::Point ofs;
        bgr.locateROI(whole, ofs);
        const int left = std::min(ofs.x, kErodeAnchor);
        const int right = std::min(whole.width - ofs.x - bgr.cols, kErodeSize - 1 - kErodeAnchor);
        const int top = std::min(ofs.y, kErodeAnchor);
        const int bottom = std::min(whole.height - ofs.y - bgr.rows, kErodeSize - 1 - kErodeAnchor);
        source_ = bgr;
        source_.adjustROI(top, bottom, left, right);
        offset_ = cv::Point(left, top);
        len_ = source_.cols * 3;
        horizontal_.allocate(static_cast<std::size_t>(len_) * kErodeSize);
        // The 16 bytes past the row are read, but never decide a pixel.
        eroded_.allocate(static_cast<std::size_t>(len_) + 16);
        std::fill_n(eroded_.data() + len_, 16, uchar(0));
        std::fill(std::begin(held_), std::end(held_), -1);
        if (top == 0 && bottom == 0 && left == 0 && right == 0)
            screened_ = screened;
    }

    // False when no pixel of the frame rows that eroded row y is made from
    // could make a marker colour (see MarkerColourTable::minRedOverGreen):
    // the row then classifies as no marker without being eroded.
    bool mayHoldMarker(int y, const MarkerColourTable& table)
    {
        if (!table.screenHolds())
            return true;
        if (candidates_.empty()) {
            if (screened_ != nullptr)
                candidates_.assign(screened_, screened_ + source_.rows);
            else
                candidates_.assign(static_cast<std::size_t>(source_.rows), -1);
        }
        const int centre = y + offset_.y - kErodeAnchor;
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
        const int centre = y + offset_.y - kErodeAnchor;
        const int lo = std::max(0, centre);
        const int hi = std::min(source_.rows - 1, centre + kErodeSize - 1);
        const uchar* rows[kErodeSize];
        int count = 0;
        for (int r = lo; r <= hi; ++r) {
            const int slot = r % kErodeSize;
            uchar* buffer = horizontal_.data() + static_cast<std::size_t>(slot) * len_;
            if (held_[slot] != r) {
                slideRow<MinOp, 3, kErodeSize>(source_.ptr<uchar>(r), buffer, source_.cols,
                                               kErodeAnchor);
                held_[slot] = r;
            }
            rows[count++] = buffer;
        }
        combineRows<MinOp>(rows, count, eroded_.data(), len_);
        return eroded_.data() + 3 * offset_.x;
    }

private:
    cv::Mat source_; // the frame and the pixels around it that the window reaches
    cv::Point offset_;
    int len_ = 0;
    RowBuffer horizontal_;
    int held_[kErodeSize];
    RowBuffer eroded_;
    std::vector<signed char> candidates_; // per source row: -1 not known yet, 0 or 1
    const signed char* screened_ = nullptr;
};

// Rows y0 .. y1 - 1 of src into dst, of the same size and type, written past
// the caches: the analysis draws on a few of the copy's pixels only, and
// ordinary stores would first read every line of it from memory.
void copyRows(const cv::Mat& src, cv::Mat& dst, int y0, int y1)
{
    const std::size_t rowBytes = src.elemSize() * static_cast<std::size_t>(src.cols);
    if (src.isContinuous() && dst.isContinuous()) {
        rowkernels::streamRow(src.ptr(y0), dst.ptr(y0),
                              rowBytes * static_cast<std::size_t>(y1 - y0));
    } else {
        for (int y = y0; y < y1; ++y)
            rowkernels::streamRow(src.ptr(y), dst.ptr(y), rowBytes);
    }
    rowkernels::endStreaming();
}

// Output rows y0 .. y1 - 1 of the dilated spot mask. The undilated rows are
// classified one at a time and kept, spread horizontally, in a ring of as
// many rows as the dilation gathers; each output row is written as soon as
// its last undilated row is ready; an unlit row outside `stale` already
// holds zeros and is left as it is. Returns the rows of the stripe that hold
// any lit pixel, from the first to the last.
cv::Range spotMaskStripe(const cv::Mat& bgr, cv::Mat& mask, int y0, int y1,
                         const MarkerColourTable& table, cv::Mat* copy, cv::Range stale,
                         const signed char* screened)
{
    cv::Range lit(0, 0);
    const int rows = bgr.rows;
    const int cols = bgr.cols;
    const int s0 = std::max(0, y0 - kDilateAnchor);
    const int s1 = std::min(rows, y1 - kDilateAnchor + kDilateSize - 1);

    ErodedRows eroded(bgr, screened);
    RowBuffer classified(static_cast<std::size_t>(cols));
    RowBuffer spread(static_cast<std::size_t>(cols) * kDilateSize);
    int marked[kDilateSize];
    int next = y0;
    for (int y = s0; y < s1; ++y) {
        const int slot = y % kDilateSize;
        marked[slot] = -1;
        if (eroded.mayHoldMarker(y, table) &&
            classifyRow(eroded.row(y), classified.data(), cols, table)) {
            slideRow<MaxOp, 1, kDilateSize>(classified.data(),
                                            spread.data() + static_cast<std::size_t>(slot) * cols,
                                            cols, kDilateAnchor);
            marked[slot] = y;
        }
        for (; next < y1 && std::min(rows - 1, next - kDilateAnchor + kDilateSize - 1) <= y;
             ++next) {
            const int lo = std::max(0, next - kDilateAnchor);
            const int hi = std::min(rows - 1, next - kDilateAnchor + kDilateSize - 1);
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

// A buffer of the frame's size and type that nothing else shares, in place of
// dst (whose buffer serves again when it can).
void makeOwnLike(const cv::Mat& src, cv::Mat& dst)
{
    if (dst.u != nullptr && (dst.u->refcount > 1 || dst.datastart == src.datastart))
        dst.release();
    dst.create(src.size(), src.type());
}

} // namespace

cv::Mat computeSpotMask(const cv::Mat& bgr)
{
    if (bgr.empty())
        return cv::Mat();
    return computeSpotMask(bgr, defaultMarkerColourTable());
}

cv::Mat computeSpotMask(const cv::Mat& bgr, const MarkerColourTable& table)
{
    cv::Mat mask;
    computeSpotMask(bgr, table, mask);
    return mask;
}

// litRows: on entry what is known of the mask's buffer, on return the rows
// outside which the new mask is 0.
void computeSpotMask(const cv::Mat& bgr, const MarkerColourTable& table, cv::Mat& mask,
                     cv::Mat* copy, cv::Range* litRows, const FramePrep* prep)
{
    if (bgr.empty()) {
        mask.release();
        if (copy != nullptr)
            copy->release();
        if (litRows != nullptr)
            *litRows = cv::Range(0, 0);
        return;
    }
    if (bgr.type() != CV_8UC3) {
        // The plain pipeline, for frames the fast path does not handle.
        mask = markerColoursOf(plainErode(bgr), table.ranges());
        const cv::Mat element =
            cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kDilateSize, kDilateSize));
        cv::dilate(mask, mask, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                   cv::morphologyDefaultBorderValue());
        if (copy != nullptr) {
            makeOwnLike(bgr, *copy);
            bgr.copyTo(*copy);
        }
        if (litRows != nullptr)
            *litRows = cv::Range(0, mask.rows);
        return;
    }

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
    const signed char* screened =
        prep != nullptr && prep->screens(bgr, table) ? prep->rows() : nullptr;
    // A copy that the frame's reader made serves as it is.
    if (copy != nullptr && prep != nullptr && prep->copies(bgr)) {
        *copy = prep->copy();
        copy = nullptr;
    }
    if (copy != nullptr)
        makeOwnLike(bgr, *copy);
    const int rows = bgr.rows;
    const int stripes = std::max(1, rows / kStripeRows);
    std::vector<cv::Range> lit(static_cast<std::size_t>(stripes));
    // Each stripe computes its rows completely, so the result does not depend
    // on how the stripes are spread over threads.
    const auto computeStripes = [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) {
            const int y0 = static_cast<int>(static_cast<int64_t>(rows) * i / stripes);
            const int y1 = static_cast<int>(static_cast<int64_t>(rows) * (i + 1) / stripes);
            lit[static_cast<std::size_t>(i)] = spotMaskStripe(bgr, mask, y0, y1, table, copy, stale,
                                                            screened);
        }
    };
    // A frame of 720p or less is done on the calling thread: its half a
    // millisecond of work gained nothing from a second thread while a
    // decoder's threads held the cores, and waiting for that thread made it
    // take three times as long under load.
    if (static_cast<int64_t>(rows) * bgr.cols <= kSerialPixels)
        computeStripes(cv::Range(0, stripes));
    else
        cv::parallel_for_(cv::Range(0, stripes), computeStripes, stripes);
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

cv::Mat computeErodedHlsRow(const cv::Mat& bgr, int row)
{
    if (bgr.empty() || row < 0 || row >= bgr.rows)
        return cv::Mat();
    cv::Mat hls;
    if (bgr.type() != CV_8UC3) {
        cv::cvtColor(plainErode(bgr).row(row), hls, cv::COLOR_BGR2HLS);
        return hls;
    }
    ErodedRows eroded(bgr);
    const cv::Mat erodedRow(1, bgr.cols, CV_8UC3, const_cast<uchar*>(eroded.row(row)));
    cv::cvtColor(erodedRow, hls, cv::COLOR_BGR2HLS);
    return hls;
}

cv::Mat computeStoneMaskRow(const cv::Mat& bgr, int row, const analysis::AnalysisSettings& settings)
{
    const cv::Mat hls = computeErodedHlsRow(bgr, row);
    return hls.empty() ? cv::Mat() : stoneOfHls(hls, settings);
}

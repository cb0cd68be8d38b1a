#pragma once

// The per-row kernels of the colour masks (SpotMask.cpp): sliding minima and
// maxima along a row, element-wise minima and maxima of rows, and the
// marker's colour test of a row, each with a 128-bit SIMD path where OpenCV
// offers one and a scalar path for the rest. Internal to sorvane_analysis.

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <cstddef>

class MarkerColourTable;

namespace rowkernels {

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
bool classifyRow(const uchar* eroded, uchar* dst, int cols, const MarkerColourTable& table);

// True when a pixel of the frame row has red and blue at least the table's
// minimum distances above its green.
bool rowHasCandidate(const uchar* row, int cols, const MarkerColourTable& table);
// The same with the margins given (redOver and blueOver, as the table's).
bool rowHasCandidate(const uchar* row, int cols, int redOver, int blueOver);

// Copies bytes from src to dst with stores that go past the caches, where
// the processor has them: for a copy that is not read again soon. The copy
// is complete for other threads after endStreaming().
void streamRow(const uchar* src, uchar* dst, std::size_t bytes);
void endStreaming();

} // namespace rowkernels

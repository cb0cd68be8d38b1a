#include "RowKernels.h"

#include "ColourTable.h"

namespace rowkernels {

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

} // namespace rowkernels

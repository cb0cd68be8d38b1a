#include "RowKernels.h"

#include "ColourTable.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define SORVANE_AVX2_SCREEN 1
#endif

namespace rowkernels {

namespace {

#if SORVANE_AVX2_SCREEN

// Per 32-byte chunk of 32 pixels (96 bytes), the lanes that hold a pixel's
// blue.
struct BlueLanes32
{
    alignas(32) uchar lanes[3][32];
};

constexpr BlueLanes32 blueLanes32()
{
    BlueLanes32 l{};
    for (int chunk = 0; chunk < 3; ++chunk)
        for (int i = 0; i < 32; ++i)
            l.lanes[chunk][i] = (32 * chunk + i) % 3 == 0 ? 255 : 0;
    return l;
}

constexpr BlueLanes32 kBlueLanes32 = blueLanes32();

#define SORVANE_AVX2 __attribute__((target("avx2"), always_inline)) inline
#define SORVANE_AVX2_LAMBDA __attribute__((target("avx2"), always_inline))

SORVANE_AVX2 __m256i blueLanes32(int chunk)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(kBlueLanes32.lanes[chunk]));
}

// How far ahead of the screen the frame's bytes are fetched.
constexpr int kPrefetchAhead = 4096;

// Saturating: non-zero in the blue lanes of the 32 bytes at c whose red and
// blue exceed green by more than the margins red and blue.
SORVANE_AVX2 __m256i qualifying32(const uchar* c, __m256i red, __m256i blue)
{
    const __m256i g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + 1));
    const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + 2));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c));
    return _mm256_min_epu8(_mm256_subs_epu8(_mm256_subs_epu8(r, g), red),
                           _mm256_subs_epu8(_mm256_subs_epu8(b, g), blue));
}

// The screen of rowHasCandidate 32 pixels at a time, for processors with
// AVX2 (the frame's every row goes through it, which made it the largest
// share of the analysis): whether a pixel among the first cols - 1 qualifies.
// The row must hold at least 33 pixels.
__attribute__((target("avx2"))) bool screenAvx2(const uchar* row, int cols, int redOver,
                                                int blueOver)
{
    const __m256i red = _mm256_set1_epi8(static_cast<char>(redOver - 1));
    const __m256i blue = _mm256_set1_epi8(static_cast<char>(blueOver - 1));
    const __m256i lanes0 = blueLanes32(0);
    const __m256i lanes1 = blueLanes32(1);
    const __m256i lanes2 = blueLanes32(2);
    const auto block = [&](int x) SORVANE_AVX2_LAMBDA {
        const uchar* p = row + 3 * x;
        // A frame that its reader did not screen is read back from memory
        // here, long after it was converted. The bytes ahead are asked for
        // early, which took a third off the screen of such a frame. A
        // prefetch never faults, so it may reach past the frame's end.
        const auto ahead = reinterpret_cast<std::uintptr_t>(p) + kPrefetchAhead;
        _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(ahead + 64), _MM_HINT_T0);
        const __m256i a = _mm256_and_si256(qualifying32(p, red, blue), lanes0);
        const __m256i b = _mm256_and_si256(qualifying32(p + 32, red, blue), lanes1);
        const __m256i c = _mm256_and_si256(qualifying32(p + 64, red, blue), lanes2);
        return _mm256_or_si256(a, _mm256_or_si256(b, c));
    };
    __m256i found = _mm256_setzero_si256();
    // Each block is read two bytes past its 32 pixels: blocks end a pixel
    // early, the last one where that allows, over pixels already looked at.
    int x = 0;
    for (; x + 33 <= cols; x += 32)
        found = _mm256_or_si256(found, block(x));
    if (x < cols - 1)
        found = _mm256_or_si256(found, block(cols - 33));
    return !_mm256_testz_si256(found, found);
}

bool hasAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

#endif

} // namespace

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
    return rowHasCandidate(row, cols, table.minRedOverGreen(), table.minBlueOverGreen());
}

bool rowHasCandidate(const uchar* row, int cols, int redOver, int blueOver)
{
    // Pixels from x on are still to be looked at. Only whether any pixel
    // qualifies is asked, so the vector passes may look at a pixel twice:
    // they cover all but the last pixel, which is looked at alone.
    int x = 0;
#if SORVANE_AVX2_SCREEN
    if (redOver > 0 && blueOver > 0 && cols >= 33 && hasAvx2()) {
        if (screenAvx2(row, cols, redOver, blueOver))
            return true;
        x = cols - 1;
    }
#endif
#if CV_SIMD128
    if (x == 0 && redOver > 0 && blueOver > 0 && cols >= 17) {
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
        const auto block = [&](int first) {
            const uchar* p = row + 3 * first;
            for (int chunk = 0; chunk < 3; ++chunk) {
                const uchar* c = p + 16 * chunk;
                const cv::v_uint8x16 g = cv::v_load(c + 1);
                const cv::v_uint8x16 both =
                    cv::v_min(cv::v_load(c + 2) - g - red, cv::v_load(c) - g - blue);
                found = cv::v_max(found, both & lanes[chunk]);
            }
        };
        // Each block is read two bytes past its sixteen pixels: blocks end a
        // pixel early, the last one where that allows.
        for (; x + 17 <= cols; x += 16)
            block(x);
        if (x < cols - 1)
            block(cols - 17);
        if (cv::v_reduce_max(found) != 0)
            return true;
        x = cols - 1;
    }
#endif
    for (; x < cols; ++x) {
        const uchar* p = row + 3 * x;
        if (p[2] - p[1] >= redOver && p[0] - p[1] >= blueOver)
            return true;
    }
    return false;
}

void streamRow(const uchar* src, uchar* dst, std::size_t bytes)
{
#if defined(__SSE2__)
    std::size_t i = 0;
    const std::size_t head = (16 - reinterpret_cast<std::uintptr_t>(dst) % 16) % 16;
    if (bytes < head + 16) {
        std::memcpy(dst, src, bytes);
        return;
    }
    std::memcpy(dst, src, head);
    for (i = head; i + 16 <= bytes; i += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    std::memcpy(dst + i, src + i, bytes - i);
#else
    std::memcpy(dst, src, bytes);
#endif
}

void endStreaming()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace rowkernels

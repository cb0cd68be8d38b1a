#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <random>

// Frames of every kind a camera, a file or a careless caller could hand to the
// frame analysis and the image conversion: any size from empty to wide and
// thin, any depth and channel count, rows padded or taken from a region of a
// larger buffer, and contents from noise and extreme values to a drawn stone
// with markers. Each frame is decided by a stream of bytes, so the fuzzer and
// the seeded tests share one generator.
namespace hostile {

// The bytes that decide frames: a fuzzer's input (zeros once it is used up) or
// an endless seeded pseudo-random stream.
class ByteSource
{
public:
    ByteSource(const std::uint8_t* data, std::size_t size);
    explicit ByteSource(std::uint32_t seed);

    std::uint8_t byte();
    // A value from 0 to n - 1 (n > 0).
    int below(int n);
    // True once a fuzzer's input is used up; a seeded stream never ends.
    bool exhausted() const;
    // Fills n bytes: a fuzzer's input is copied (repeated when too short), a
    // seeded stream draws noise.
    void fill(std::uint8_t* dst, std::size_t n);

private:
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    bool seeded = false;
    std::mt19937 rng;
};

// One frame decided by the next bytes of in, at most 640 x 480 pixels (or a
// line of up to 1024), so that thousands of frames stay quick.
cv::Mat makeFrame(ByteSource& in);

// A 8-bit three-channel scene: ice, a dark stone and from one to three red
// markers, placed by the next bytes of in.
cv::Mat makeScene(ByteSource& in, cv::Size size);

} // namespace hostile

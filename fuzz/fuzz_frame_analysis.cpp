// A sequence of frames decided by the fuzzer's bytes, whose size, type, stride
// and content change from frame to frame, analysed as one run. Nothing may
// crash, touch memory outside a buffer, throw, or break the trace's
// bookkeeping, and the annotated frame is always one the display converts
// (fuzz_mattoqimage fuzzes that conversion). It links the analysis only.

#include "FuzzSupport.h"
#include "HostileFrames.h"
#include "SlideTracker.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::check;
    hostile::ByteSource in(data, size);

    // The run's first-frame size: the first frame's, or any other (a source
    // that gave no first frame leaves 0 x 0).
    const cv::Mat first = hostile::makeFrame(in);
    const cv::Size frameSize =
        in.below(4) == 0 ? cv::Size(in.below(1000), in.below(1000)) : first.size();

    SlideTracker slide(frameSize);
    cv::Mat output;
    constexpr int kMaxFrames = 8;
    for (int frameNum = 0; frameNum < kMaxFrames; ++frameNum) {
        if (frameNum > 0 && in.exhausted())
            break;
        const cv::Mat frame = frameNum == 0 ? first : hostile::makeFrame(in);
        const std::size_t before = slide.trace().size();
        cv::Mat origin = frame;
        const bool more = slide.feed(origin, output);
        check(more == !frame.empty(), "result");
        check(slide.bestSpot().size() <= 1, "one best spot at most");
        const std::size_t after = slide.trace().size();
        check(after == before || after == before + 1, "one record per frame at most");
        check(slide.frames() == frameNum + (more ? 1 : 0), "frames counted");
        if (after == before + 1) {
            const PuntoTracciato& p = slide.trace()[before];
            check(p.frameNum == frameNum, "record names its frame");
            check(p.limiteSx >= 0 && p.limiteSx < frame.cols, "left limit inside the frame");
            check(p.limiteDx >= 0 && p.limiteDx < frame.cols, "right limit inside the frame");
            check(output.size() == frame.size(), "annotated frame of the frame's size");
        }
        check(output.empty() || fuzzsupport::convertible(output), "annotated frame converts");
        if (!more)
            break;
    }
    const std::size_t stored = slide.trace().size();
    check(slide.finish().size() <= stored, "cleaning keeps at most what was stored");
    return 0;
}

/*
 * Readies a benchmark process before anything is timed, and generates repeatable noisy slides
 * whose geometry follows the frame height.
 */
#include "BenchShared.h"

#include "ColourTable.h"
#include "Fixtures.h"
#include "SlideVideo.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

namespace benchshared {

bool setUp(int* argc, char** argv, const QTemporaryDir& videos)
{
    benchmark::Initialize(argc, argv);
    // Initialize has already removed the options it knows from argv, so whatever remains besides
    // the program name is an error.
    if (benchmark::ReportUnrecognizedArguments(*argc, argv))
        return false;
    if (!videos.isValid()) {
        std::fprintf(stderr, "Cannot create a temporary folder for the videos.\n");
        return false;
    }
    prepareColourTable();
    return true;
}

std::vector<cv::Mat> drawnSlide(cv::Size size)
{
    fixtures::SlideOptions options;
    options.frameSize = size;
    options.frames = kSlideFrames;
    // Integer division: a height of 480 gives a radius of 96 and a marker distance of 48.
    options.stoneRadius = size.height / 5;
    options.markerDistance = size.height / 10;
    options.turnPerFrame = 0.1;
    std::vector<cv::Mat> frames = fixtures::slideFrames(options);
    // A fixed seed per width starts the same noise sequence on every call, keeping runs
    // comparable.
    cv::RNG rng(static_cast<uint64_t>(size.width));
    for (cv::Mat& frame : frames)
        frame = fixtures::withSensorNoise(frame, rng, 2);
    return frames;
}

} // namespace benchshared

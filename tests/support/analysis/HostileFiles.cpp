#include "HostileFiles.h"

#include "Fixtures.h"
#include "SlideVideo.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace hostile {

namespace {

// The frames of a slide of the given size: the stone fills about two thirds
// of the picture's height and its marker lies halfway to its edge.
std::vector<cv::Mat> slide(cv::Size size, int frames)
{
    fixtures::SlideOptions options;
    options.frameSize = size;
    options.frames = frames;
    options.stoneRadius = std::max(60, size.height / 3);
    options.markerDistance = options.stoneRadius / 2;
    return fixtures::slideFrames(options);
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

void writeAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void writeVideo(const std::string& path, const std::vector<cv::Mat>& frames, const char* fourcc)
{
    if (!fixtures::writeVideo(path, frames, 25.0, fourcc))
        throw std::runtime_error("cannot write the video " + path);
}

void writeImage(const std::string& path, const cv::Mat& image)
{
    if (!cv::imwrite(path, image))
        throw std::runtime_error("cannot write the image " + path);
}

// Overwrites the bytes from 40 % to 60 % of the file with noise.
std::string damageMiddle(std::string bytes, unsigned seed)
{
    std::mt19937 rng(seed);
    for (std::size_t i = bytes.size() * 2 / 5; i < bytes.size() * 3 / 5; ++i)
        bytes[i] = static_cast<char>(rng() & 0xFF);
    return bytes;
}

} // namespace

std::vector<SourceCase> writeSourceCases(const std::string& folder)
{
    const std::string dir = folder + "/";
    std::vector<SourceCase> cases;
    const cv::Size small(320, 240);
    const std::vector<cv::Mat> frames = slide(small, 40);

    // H.264 in MP4 keeps its index at the end: cut in half, the file cannot
    // be opened at all.
    writeVideo(dir + "whole.mp4", frames, "avc1");
    const std::string mp4 = readAll(dir + "whole.mp4");
    writeAll(dir + "truncated.mp4", mp4.substr(0, mp4.size() / 2));
    cases.push_back({"truncated H.264 in MP4", dir + "truncated.mp4", false, 0});

    // A raw H.264 stream and a Matroska file cut in half keep their first
    // frames.
    writeVideo(dir + "whole.h264", frames, "avc1");
    const std::string h264 = readAll(dir + "whole.h264");
    writeAll(dir + "truncated.h264", h264.substr(0, h264.size() / 2));
    cases.push_back({"truncated H.264 stream", dir + "truncated.h264", true, 3});

    writeVideo(dir + "whole.mkv", frames, "FFV1");
    const std::string mkv = readAll(dir + "whole.mkv");
    writeAll(dir + "truncated.mkv", mkv.substr(0, mkv.size() / 2));
    cases.push_back({"truncated FFV1 in Matroska", dir + "truncated.mkv", true, 8});

    writeAll(dir + "damaged.mp4", damageMiddle(mp4, 11));
    cases.push_back({"H.264 with a damaged middle", dir + "damaged.mp4", true, 2});
    writeAll(dir + "damaged.mkv", damageMiddle(mkv, 12));
    cases.push_back({"FFV1 with a damaged middle", dir + "damaged.mkv", true, 8});

    writeAll(dir + "empty.mp4", std::string());
    cases.push_back({"zero-length file", dir + "empty.mp4", false, 0});

    std::string noise(64 * 1024, '\0');
    std::mt19937 rng(13);
    for (char& c : noise)
        c = static_cast<char>(rng() & 0xFF);
    writeAll(dir + "noise.mp4", noise);
    cases.push_back({"random bytes named .mp4", dir + "noise.mp4", false, 0});

    // A grey recording: the capture gives it as blue-green-red frames of
    // equal channels, in which no red marker can be found.
    {
        const std::string path = dir + "grey.avi";
        cv::VideoWriter writer(path, cv::VideoWriter::fourcc('F', 'F', 'V', '1'), 25.0, small,
                               false);
        if (!writer.isOpened())
            throw std::runtime_error("cannot write the video " + path);
        for (const cv::Mat& frame : frames) {
            cv::Mat grey;
            cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
            writer.write(grey);
        }
        cases.push_back({"grey video", path, true, 0});
    }

    // Two H.264 streams of different sizes one after the other: the capture
    // gives every frame at the first stream's size.
    {
        const std::vector<cv::Mat> later = slide(cv::Size(640, 480), 20);
        writeVideo(dir + "later.h264", later, "avc1");
        writeAll(dir + "sizes.h264", h264 + readAll(dir + "later.h264"));
        cases.push_back({"H.264 stream whose size changes", dir + "sizes.h264", true, 10});
    }

    // A numbered image sequence is read image by image, so each frame keeps
    // its own size: the slide at 320 x 240, then larger, then smaller.
    {
        const std::vector<cv::Mat> larger = slide(cv::Size(480, 360), 12);
        const std::vector<cv::Mat> smaller = slide(cv::Size(200, 150), 12);
        int n = 0;
        for (const auto* part : {&frames, &larger, &smaller})
            for (const cv::Mat& frame : *part)
                writeImage(cv::format("%ssizes%03d.sr", dir.c_str(), n++), frame);
        cases.push_back({"image sequence whose size changes", dir + "sizes%03d.sr", true, 10});
    }

    // Radiance images come out of the capture as floating-point frames.
    for (int i = 0; i < 5; ++i) {
        cv::Mat scaled;
        frames[static_cast<std::size_t>(i) * 8].convertTo(scaled, CV_32FC3, 1.0 / 255);
        writeImage(cv::format("%sfloat%02d.hdr", dir.c_str(), i), scaled);
    }
    cases.push_back({"floating-point frames", dir + "float%02d.hdr", true, 0});

    writeImage(dir + "still.png", frames[20]);
    cases.push_back({"single still image", dir + "still.png", true, 0});

    // 8K: two frames of a slide, and a still.
    {
        const std::vector<cv::Mat> huge = slide(cv::Size(7680, 4320), 2);
        writeVideo(dir + "8k.mkv", huge, "FFV1");
        cases.push_back({"8K video", dir + "8k.mkv", true, 1});
        writeImage(dir + "8k.png", huge[1]);
        cases.push_back({"8K still image", dir + "8k.png", true, 0});
    }

    writeImage(dir + "dot.png", cv::Mat(1, 1, CV_8UC3, fixtures::kSpot));
    cases.push_back({"1x1 still image", dir + "dot.png", true, 0});
    for (int i = 0; i < 4; ++i)
        writeImage(cv::format("%sdot%02d.png", dir.c_str(), i),
                   cv::Mat(1, 1, CV_8UC3, i % 2 == 0 ? fixtures::kSpot : fixtures::kStone));
    cases.push_back({"1x1 frames", dir + "dot%02d.png", true, 0});

    // Spaces and non-ASCII characters in folder and file name (UTF-8).
    {
        const std::string named = dir + "prove sul ghiaccio \xC3\xA8/gi\xC3\xA0 \xE6\xBB\x91 1.mkv";
        std::filesystem::create_directories(std::filesystem::u8path(named).parent_path());
        writeVideo(named, frames, "FFV1");
        cases.push_back({"name with spaces and non-ASCII characters", named, true, 10});
    }
    return cases;
}

} // namespace hostile

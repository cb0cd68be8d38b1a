/*
 * Builds plain or noisy test frames in memory and produces media files through OpenCV's video
 * writer or an external ffmpeg process.
 */
#include "Fixtures.h"

#include <QProcess>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace fixtures {

bool writeVideo(const std::string& path, const std::vector<cv::Mat>& frames, double fps,
                const char* fourcc)
{
    // The first frame sets the writer's size below, so an empty list has to stop here.
    if (frames.empty())
        return false;
    cv::VideoWriter writer(path,
                           cv::VideoWriter::fourcc(fourcc[0], fourcc[1], fourcc[2], fourcc[3]), fps,
                           frames.front().size());
    if (!writer.isOpened())
        return false;
    for (const cv::Mat& frame : frames)
        writer.write(frame);
    writer.release();
    return true;
}

bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                              QStringLiteral("error"), QStringLiteral("-y")} +
                      arguments);
    // The wait has no time limit, and it returns false if ffmpeg could not be started.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

std::vector<cv::Mat> numberedFrames(int count, cv::Size size)
{
    std::vector<cv::Mat> frames;
    for (int i = 0; i < count; ++i) {
        // Levels stay within 20 to 219: frames 0, 1 and 6 get 20, 57 and 42. They repeat only
        // after 200 frames, as 37 and 200 share no factor.
        const int level = (i * 37) % 200 + 20;
        frames.emplace_back(size, CV_8UC3, cv::Scalar(level, level, level));
    }
    return frames;
}

cv::Mat withSensorNoise(const cv::Mat& frame, cv::RNG& rng, double sigma)
{
    // Signed 16 bits hold negative noise and sums above 255; the last conversion then clamps, so
    // 250 + 10 gives 255.
    cv::Mat noise(frame.size(), CV_16SC3);
    rng.fill(noise, cv::RNG::NORMAL, 0, sigma);
    cv::Mat out;
    frame.convertTo(out, CV_16SC3);
    out += noise;
    out.convertTo(out, CV_8UC3);
    return out;
}

} // namespace fixtures

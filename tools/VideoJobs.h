#pragma once

#include "AnalysisSettings.h"
#include "VideoSlide.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class Reporter;

// One video's analysis, done on a worker thread while the main thread
// reports. The worker publishes its progress through the atomics and hands
// the slide over by setting finished last.
struct VideoJob
{
    QString path;
    std::atomic<bool> started{false};
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    std::atomic<qint64> startedMs{0};
    std::atomic<bool> finished{false};
    VideoSlide slide;
    qint64 elapsedMs = 0;
};

// Analyses the videos, `jobs` at a time, each on a worker thread, while this
// thread shows the progress and hands each finished slide to report in the
// order of the videos. Returns the slides in that order: the same slides,
// whatever the number of jobs.
std::vector<VideoSlide> analyseVideos(const QStringList& videos, int jobs,
                                      const analysis::AnalysisSettings& settings,
                                      Reporter& reporter,
                                      const std::function<void(const VideoJob&)>& report);

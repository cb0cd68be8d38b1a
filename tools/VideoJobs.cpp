#include "VideoJobs.h"

#include "ColourTable.h"
#include "Reporter.h"

#include <QElapsedTimer>

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr qint64 kProgressIntervalMs = 100;

} // namespace

std::vector<VideoSlide> analyseVideos(const QStringList& videos, int jobs,
                                      const analysis::AnalysisSettings& settings,
                                      Reporter& reporter,
                                      const std::function<void(const VideoJob&)>& report)
{
    std::vector<std::unique_ptr<VideoJob>> work;
    for (const QString& video : videos) {
        work.push_back(std::make_unique<VideoJob>());
        work.back()->path = video;
    }
    // The cores are kept busy by the decoders (each decoding the next frame on a
    // thread of its own) and by the videos analysed side by side; splitting
    // one frame's analysis over threads as well would only make them wait
    // for each other. The records do not depend on it.
    const int workers = std::max(1, std::min(jobs, static_cast<int>(work.size())));
    const int openCvThreads = cv::getNumThreads();
    cv::setNumThreads(1);
    // The colour table is built while the first videos are opened and their
    // first frames decoded; their slides wait for it.
    std::thread tableBuild([&settings] {
        try {
            markerColourTable(settings);
        } catch (...) {
            // A slide that needs the table builds it again and reports why not.
        }
    });

    QElapsedTimer clock;
    clock.start();
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < work.size(); i = next++) {
                VideoJob& job = *work[i];
                job.startedMs = clock.elapsed();
                job.started = true;
                job.slide = analyseVideoFile(
                    job.path,
                    [&job](int done, int total) {
                        job.done = done;
                        job.total = total;
                    },
                    settings);
                job.elapsedMs = clock.elapsed() - job.startedMs;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    job.finished = true;
                }
                changed.notify_all();
            }
        });
    }

    std::size_t reported = 0;
    while (reported < work.size()) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait_for(lock, std::chrono::milliseconds(kProgressIntervalMs),
                             [&] { return work[reported]->finished.load(); });
        }
        while (reported < work.size() && work[reported]->finished)
            report(*work[reported++]);
        reporter.progress(work, clock.elapsed());
    }
    for (std::thread& thread : threads)
        thread.join();
    tableBuild.join();
    cv::setNumThreads(openCvThreads);

    std::vector<VideoSlide> slides;
    for (auto& job : work)
        slides.push_back(std::move(job->slide));
    return slides;
}

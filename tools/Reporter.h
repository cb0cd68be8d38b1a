#pragma once

#include "VideoJobs.h"

#include <QString>

#include <memory>
#include <vector>

// Progress and summaries on standard error: a line rewritten in place on a
// terminal (naming each video under way), one summary line per video
// otherwise, in the order the videos were given; nothing when quiet. Error
// messages are always shown.
class Reporter
{
public:
    Reporter(bool quiet, bool terminal) : quiet_(quiet), terminal_(terminal) {}

    void progress(const std::vector<std::unique_ptr<VideoJob>>& jobs, qint64 nowMs);
    void summary(const VideoJob& job);
    void error(const QString& file, const QString& reason);
    // Shown even when quiet: the slide was analysed but says nothing.
    void warning(const QString& file, const QString& message);

private:
    void closeLine();

    bool quiet_;
    bool terminal_;
    bool lineOpen_ = false;
};

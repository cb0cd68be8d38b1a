/*
 * Writes the tool's progress and messages to standard error. The progress line has no line end, so
 * lineOpen_ remembers that it is on the screen, and each message erases it through closeLine()
 * before printing. File names are added as their own bytes; only the text around them is converted
 * to the locale.
 */
#include "Reporter.h"

#include "ToolMessages.h"

#include <cstdio>

namespace {

// For example, 50 frames in 2000 ms give "25.0"; with no time elapsed the result is "-", which
// avoids a division by zero.
QString fps(int frames, qint64 ms)
{
    return ms > 0 ? QString::number(frames * 1000.0 / static_cast<double>(ms), 'f', 1)
                  : QStringLiteral("-");
}

} // namespace

void Reporter::progress(const std::vector<std::unique_ptr<VideoJob>>& jobs, qint64 nowMs)
{
    if (quiet_ || !terminal_)
        return;
    QByteArray line;
    for (const auto& job : jobs) {
        // The worker sets startedMs before started, so a job seen as started has a valid start
        // time. nowMs must come from the same clock.
        if (!job->started || job->finished)
            continue;
        const int done = job->done;
        const int total = job->total;
        const QString count =
            total > 0 ? QStringLiteral("%1/%2").arg(done).arg(total) : QString::number(done);
        if (!line.isEmpty())
            line += "  ";
        line += shown(job->path) + QStringLiteral(": %1 frames, %2 fps")
                                       .arg(count, fps(done, nowMs - job->startedMs))
                                       .toLocal8Bit();
    }
    if (line.isEmpty())
        return;
    printTo(stderr, "\r\033[K" + line);
    lineOpen_ = true;
}

// Reads the slide and elapsedMs, which are not atomic, so the job must be finished.
void Reporter::summary(const VideoJob& job)
{
    if (quiet_)
        return;
    closeLine();
    printTo(stderr, shown(job.path) + QStringLiteral(": %1 frames, %2 records kept, %3 fps\n")
                                          .arg(job.slide.frames)
                                          .arg(job.slide.kept.size())
                                          .arg(fps(job.slide.frames, job.elapsedMs))
                                          .toLocal8Bit());
}

void Reporter::error(const QString& file, const QString& reason)
{
    closeLine();
    printTo(stderr, QByteArray(kName) + ": " + shown(file) + ": " + reason.toLocal8Bit() + '\n');
}

void Reporter::warning(const QString& file, const QString& message)
{
    closeLine();
    printTo(stderr,
            QByteArray(kName) + ": " + shown(file) + ": warning: " + message.toLocal8Bit() + '\n');
}

void Reporter::closeLine()
{
    if (lineOpen_)
        printTo(stderr, QStringLiteral("\r\033[K"));
    lineOpen_ = false;
}

#include "AnalyzeRun.h"

#include "DisplayPlot.h"
#include "OutputFile.h"
#include "Reporter.h"
#include "SlideAdvice.h"
#include "SlideCsv.h"
#include "SlideSummary.h"
#include "ToolMessages.h"
#include "VideoJobs.h"

#include <QBuffer>
#include <QImage>
#include <qcustomplot.h>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

QByteArray csvText(const QStringList& files, const std::vector<VideoSlide>& slides)
{
    QByteArray csv = slidecsv::header() + '\n';
    for (std::size_t i = 0; i < slides.size(); ++i)
        csv += slidecsv::slideRows(static_cast<int>(i), shown(files[static_cast<int>(i)]),
                                   slides[i].kept, slides[i].figures);
    return csv;
}

// One row per video: a video that could not be analysed keeps its place, its
// note saying why.
QByteArray summaryText(const QStringList& files, const std::vector<VideoSlide>& slides)
{
    QByteArray summary = slidesummary::toolHeader() + '\n';
    for (std::size_t i = 0; i < slides.size(); ++i) {
        const VideoSlide& slide = slides[i];
        const QString note = slide.analysed ? motionNoteForTool(slide.figures.motion) : slide.error;
        summary +=
            slidesummary::row(static_cast<int>(i), shown(files[static_cast<int>(i)]), slide.frames,
                              static_cast<int>(slide.kept.size()), slide.figures, note);
    }
    return summary;
}

// Every slide drawn into one plot, slide i as the window's i-th curve; a video
// that could not be analysed keeps its place as an empty curve.
QImage plotImage(const std::vector<VideoSlide>& slides, QSize size)
{
    QCustomPlot plot;
    for (std::size_t i = 0; i < slides.size(); ++i)
        plotRecords(&plot, slides[i].kept, static_cast<int>(i));
    return plot.toPixmap(size.width(), size.height(), 1.0).toImage();
}

// Opens an output; false, with the reason told, when it cannot be written.
bool openOutput(const QString& path, std::unique_ptr<OutputFile>& file)
{
    file = std::make_unique<OutputFile>(shown(path));
    if (file->open())
        return true;
    printTo(stderr, QByteArray(kName) + ": " + shown(path) +
                        ": cannot be written: " + file->errorString().toLocal8Bit() + '\n');
    return false;
}

// Writes a text output whole: into its file, or to standard output when it
// has none. False, with the reason told, when it could not be written.
bool writeText(Reporter& reporter, const QString& path, OutputFile* file, const QByteArray& text)
{
    if (file != nullptr) {
        if (file->write(text) && file->commit())
            return true;
        reporter.error(path, QStringLiteral("cannot be written: %1").arg(file->errorString()));
        return false;
    }
    if (std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout) ==
            static_cast<std::size_t>(text.size()) &&
        std::fflush(stdout) == 0)
        return true;
    reporter.error(QStringLiteral("standard output"), QStringLiteral("write failed"));
    return false;
}

} // namespace

int runAnalysis(const AnalyzeOptions& options, const analysis::AnalysisSettings& settings)
{
    const QString& csvPath = options.csvPath;
    const QString& plotPath = options.plotPath;
    // The outputs are opened before the long work, so that a destination that
    // cannot be written is reported at once. Each is written to a temporary
    // file beside it and renamed into place only when complete.
    std::unique_ptr<OutputFile> csvFile;
    std::unique_ptr<OutputFile> plotFile;
    std::unique_ptr<OutputFile> summaryFile;
    if (!csvPath.isEmpty() && !options.csvToStandardOutput() && !openOutput(csvPath, csvFile))
        return kExitBadInput;
    if (!options.summaryPath.isEmpty() && !options.summaryToStandardOutput() &&
        !openOutput(options.summaryPath, summaryFile))
        return kExitBadInput;
    if (!plotPath.isEmpty() && !openOutput(plotPath, plotFile))
        return kExitBadInput;

    Reporter reporter(options.quiet, isatty(STDERR_FILENO) == 1);
    std::vector<VideoSlide> slides;
    bool anyAnalysed = false;
    bool allGood = true;
    const auto reportSlide = [&](const VideoJob& job) {
        const VideoSlide& slide = job.slide;
        const QString& video = job.path;
        if (slide.analysed)
            reporter.summary(job);
        if (!slide.error.isEmpty()) {
            reporter.error(video, slide.error);
            allGood = false;
        }
        // A slide without a record is no failure, but it would pass unnoticed:
        // the advice says which step failed and what to try.
        if (slide.analysed && slide.kept.empty() && !slide.advice.isEmpty())
            reporter.warning(video, slide.advice);
        anyAnalysed = anyAnalysed || slide.analysed;
    };
    for (VideoSlide& slide :
         analyseVideos(options.videos, options.jobs, settings, reporter, reportSlide))
        slides.push_back(std::move(slide));

    // With nothing analysed, existing outputs are left as they were.
    if (!anyAnalysed) {
        reporter.error(QStringLiteral("no video could be analysed"),
                       QStringLiteral("nothing written"));
        return kExitBadInput;
    }

    bool written = true;
    if (!csvPath.isEmpty())
        written = writeText(reporter, csvPath, csvFile.get(), csvText(options.videos, slides));
    if (!options.summaryPath.isEmpty())
        written = writeText(reporter, options.summaryPath, summaryFile.get(),
                            summaryText(options.videos, slides)) &&
                  written;
    if (plotFile) {
        const QImage image = plotImage(slides, options.plotSize);
        QByteArray png;
        QBuffer buffer(&png);
        const bool drawn = buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG");
        if (!drawn || !plotFile->write(png) || !plotFile->commit()) {
            reporter.error(plotPath,
                           QStringLiteral("cannot be written: %1").arg(plotFile->errorString()));
            written = false;
        }
    }
    return allGood && written ? kExitOk : kExitBadInput;
}

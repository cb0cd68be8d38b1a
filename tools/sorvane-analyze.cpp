// sorvane-analyze: the window's slide analysis run applied to video files,
// with the kept records written as CSV and the slides drawn as the window's
// plot draws them, without a display.

#include "AnalysisParameters.h"
#include "AnalysisSettingsStore.h"
#include "ColourTable.h"
#include "DisplayPlot.h"
#include "FileNames.h"
#include "OutputFiles.h"
#include "SlideCsv.h"
#include "VideoSlide.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QThread>
#include <qcustomplot.h>

#include <opencv2/core/utility.hpp>
#include <opencv2/core/utils/logger.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;
constexpr int kLargestSide = 16384;
constexpr qint64 kProgressIntervalMs = 100;
constexpr int kMostJobs = 256;

const char* const kName = "sorvane-analyze";
// The first line of every CSV that the tool writes.
const QByteArray kCsvHeader("slide,file,frame,x,y,limiteSx,limiteDx,distanzaRelativa\n");
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Messages are built as bytes, so that file names are printed as the system
// gave them, whatever their encoding.
void printTo(FILE* stream, const QByteArray& text)
{
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream);
    std::fflush(stream);
}

void printTo(FILE* stream, const QString& text)
{
    printTo(stream, text.toLocal8Bit());
}

// A file name as the system gave it.
QByteArray shown(const QString& name)
{
    return fileNameToSystem(name);
}

int usageError(const QByteArray& message)
{
    printTo(stderr, QByteArray(kName) + ": " + message + "\nTry '" + kName +
                        " --help' for more information.\n");
    return kExitUsage;
}

int usageError(const QString& message)
{
    return usageError(message.toLocal8Bit());
}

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

// Progress and summaries on standard error: a line rewritten in place on a
// terminal (naming each video under way), one summary line per video
// otherwise, in the order the videos were given; nothing when quiet. Error
// messages are always shown.
class Reporter
{
public:
    Reporter(bool quiet, bool terminal) : quiet_(quiet), terminal_(terminal) {}

    void progress(const std::vector<std::unique_ptr<VideoJob>>& jobs, qint64 nowMs)
    {
        if (quiet_ || !terminal_)
            return;
        QByteArray line;
        for (const auto& job : jobs) {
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

    void summary(const VideoJob& job)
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

    void error(const QString& file, const QString& reason)
    {
        closeLine();
        printTo(stderr,
                QByteArray(kName) + ": " + shown(file) + ": " + reason.toLocal8Bit() + '\n');
    }

    // Shown even when quiet: the slide was analysed but says nothing.
    void warning(const QString& file, const QString& message)
    {
        closeLine();
        printTo(stderr, QByteArray(kName) + ": " + shown(file) +
                            ": warning: " + message.toLocal8Bit() + '\n');
    }

private:
    static QString fps(int frames, qint64 ms)
    {
        return ms > 0 ? QString::number(frames * 1000.0 / static_cast<double>(ms), 'f', 1)
                      : QStringLiteral("-");
    }

    void closeLine()
    {
        if (lineOpen_)
            printTo(stderr, QStringLiteral("\r\033[K"));
        lineOpen_ = false;
    }

    bool quiet_;
    bool terminal_;
    bool lineOpen_ = false;
};

QByteArray csvText(const QStringList& files, const std::vector<VideoSlide>& slides)
{
    QByteArray csv = slidecsv::header() + '\n';
    for (std::size_t i = 0; i < slides.size(); ++i)
        csv += slidecsv::slideRows(static_cast<int>(i), shown(files[static_cast<int>(i)]),
                                   slides[i].kept);
    return csv;
}

// Every slide drawn into one plot, slide i as the window's i-th curve; a video
// that could not be analysed keeps its place as an empty curve.
QImage plotImage(const std::vector<VideoSlide>& slides, QSize size)
{
    QCustomPlot plot;
    for (std::size_t i = 0; i < slides.size(); ++i) {
        QVector<double> y;
        QVector<double> distanzaRelativa;
        const std::vector<PuntoTracciato>& kept = slides[i].kept;
        traceToCurve(kept, static_cast<int>(kept.size()), y, distanzaRelativa);
        DisplayPlot(&plot, y, distanzaRelativa, static_cast<int>(i));
    }
    return plot.toPixmap(size.width(), size.height(), 1.0).toImage();
}

bool parseSize(const QString& text, QSize& size)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    return size.width() >= 1 && size.height() >= 1 && size.width() <= kLargestSide &&
           size.height() <= kLargestSide;
}

// Analyses the videos, `jobs` at a time, each on a worker thread, while this
// thread shows the progress and hands each finished slide to report in the
// order of the videos. Returns the slides in that order: the same slides,
// whatever the number of jobs.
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

} // namespace

int main(int argc, char* argv[])
{
    // No display is needed: the plot is drawn offscreen unless the user chose
    // a platform. The libraries' own diagnostics are silenced unless asked
    // for; every problem is reported here in one line that names the file.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("OPENCV_FFMPEG_LOGLEVEL"))
        qputenv("OPENCV_FFMPEG_LOGLEVEL", "-8");
    if (qEnvironmentVariableIsEmpty("OPENCV_LOG_LEVEL"))
        cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "default.debug=false;default.warning=false");

    // The toolkit gets the program name only, so that none of the arguments
    // is taken as one of its own options. File names keep their bytes.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << fileNameFromSystem(QByteArray(argv[i]));
    char programName[] = "sorvane-analyze";
    int qtArgc = 1;
    char* qtArgv[] = {programName, nullptr};
    QApplication app(qtArgc, qtArgv);
    QCoreApplication::setApplicationName(QLatin1String(kName));
    QCoreApplication::setApplicationVersion(QStringLiteral(SORVANE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Analyses recorded slides: each video is one slide, analysed from its "
                       "first frame to its end as the Sorvane window analyses a slide."));
    const QCommandLineOption csvOption(
        QStringLiteral("csv"),
        QStringLiteral("Write the kept records of every slide as CSV to <file> (- for standard "
                       "output)."),
        QStringLiteral("file"));
    const QCommandLineOption plotOption(
        QStringLiteral("plot"),
        QStringLiteral("Draw the slides together, as the window's plot does, into the PNG image "
                       "<file>."),
        QStringLiteral("file"));
    const QCommandLineOption sizeOption(
        QStringLiteral("size"), QStringLiteral("Size of the plot image (default 1200x800)."),
        QStringLiteral("WIDTHxHEIGHT"), QStringLiteral("1200x800"));
    const QCommandLineOption quietOption(
        {QStringLiteral("q"), QStringLiteral("quiet")},
        QStringLiteral("Show neither progress nor summaries, only errors and warnings."));
    const QCommandLineOption forceOption(
        QStringLiteral("force"),
        QStringLiteral("Replace an existing output file even when it is not one that this tool "
                       "wrote (a CSV starting with its header, a PNG image)."));
    const QCommandLineOption jobsOption(
        {QStringLiteral("j"), QStringLiteral("jobs")},
        QStringLiteral("Analyse <n> videos at once (default: the number of processor cores). The "
                       "output is the same for any <n>."),
        QStringLiteral("n"));
    const QCommandLineOption settingsOption(
        QStringLiteral("settings"),
        QStringLiteral("Read the analysis settings from the [analysis] group of the INI <file>, "
                       "the keys the window stores."),
        QStringLiteral("file"));
    const QCommandLineOption scaleOption(
        QStringLiteral("marker-scale"),
        QStringLiteral("How many times wider the marker looks than in a 640x480 picture, 0.2 to "
                       "10 (default 1, or the settings file's)."),
        QStringLiteral("S"));
    parser.addOptions({csvOption, plotOption, sizeOption, quietOption, forceOption, jobsOption,
                       settingsOption, scaleOption});
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help and exit."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Show the version and exit."));
    parser.addOptions({helpOption, versionOption});
    parser.addPositionalArgument(QStringLiteral("VIDEO"),
                                 QStringLiteral("Video files, one slide each, in this order."),
                                 QStringLiteral("VIDEO..."));

    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(helpOption)) {
        printTo(stdout, parser.helpText());
        return kExitOk;
    }
    if (parser.isSet(versionOption)) {
        printTo(stdout, QStringLiteral("%1 %2\n").arg(QLatin1String(kName),
                                                      QCoreApplication::applicationVersion()));
        return kExitOk;
    }

    // Options that take one value take it once: of two values, one would be
    // dropped without a word.
    for (const QCommandLineOption* option :
         {&csvOption, &plotOption, &sizeOption, &jobsOption, &settingsOption, &scaleOption}) {
        if (parser.values(*option).size() > 1)
            return usageError(
                QStringLiteral("--%1 given more than once").arg(option->names().constFirst()));
    }

    int jobs = QThread::idealThreadCount();
    if (parser.isSet(jobsOption)) {
        bool number = false;
        jobs = parser.value(jobsOption).toInt(&number);
        if (!number || jobs < 1 || jobs > kMostJobs)
            return usageError(QStringLiteral("invalid --jobs '%1': expected a number from 1 to %2")
                                  .arg(parser.value(jobsOption))
                                  .arg(kMostJobs));
    }

    const QStringList videos = parser.positionalArguments();
    const QString csvPath = parser.value(csvOption);
    const QString plotPath = parser.value(plotOption);
    const bool csvToStandardOutput = csvPath == QLatin1String("-");
    QSize plotSize;
    if (videos.isEmpty())
        return usageError(QStringLiteral("no video given"));
    if (parser.isSet(csvOption) && csvPath.isEmpty())
        return usageError(QStringLiteral("--csv needs a file name or -"));
    if (parser.isSet(plotOption) && (plotPath.isEmpty() || plotPath == QLatin1String("-")))
        return usageError(QStringLiteral("--plot needs a file name"));
    if (!parseSize(parser.value(sizeOption), plotSize))
        return usageError(QStringLiteral("invalid --size '%1': expected WIDTHxHEIGHT, each "
                                         "from 1 to %2")
                              .arg(parser.value(sizeOption))
                              .arg(kLargestSide));

    // An output never replaces a video nor the other output, however either
    // is spelled: names are compared as the file system resolves them.
    struct Output
    {
        const char* option;
        QString path;
        FileIdentity identity;
        QByteArray signature;
        const char* kind;
    };
    std::vector<Output> outputs;
    if (!csvPath.isEmpty())
        outputs.push_back(
            {"--csv", csvPath,
             csvToStandardOutput ? standardOutputIdentity() : fileIdentity(shown(csvPath)),
             kCsvHeader, "a CSV file written by sorvane-analyze"});
    if (!plotPath.isEmpty())
        outputs.push_back(
            {"--plot", plotPath, fileIdentity(shown(plotPath)), kPngSignature, "a PNG image"});
    if (outputs.size() == 2 &&
        (csvPath == plotPath || sameFile(outputs[0].identity, outputs[1].identity)))
        return usageError(QStringLiteral("--csv and --plot name the same file"));
    for (const Output& output : outputs) {
        for (const QString& video : videos) {
            if (!sameFile(output.identity, fileIdentity(shown(video))))
                continue;
            const bool toStandardOutput = csvToStandardOutput && output.path == csvPath;
            const QByteArray destination =
                toStandardOutput ? QByteArray("- (standard output)") : shown(output.path);
            return usageError(QByteArray(output.option) + ' ' + destination + " is the video " +
                              shown(video) + ": an output never replaces a video");
        }
    }
    // Nor a file that the tool could not have written, unless told to.
    for (const Output& output : outputs) {
        if (csvToStandardOutput && output.path == csvPath)
            continue;
        if (!parser.isSet(forceOption) &&
            existingOutput(shown(output.path), output.signature) == Existing::Foreign)
            return usageError(QByteArray(output.option) + ' ' + shown(output.path) +
                              ": the file exists and is not " + output.kind +
                              "; --force replaces it");
    }

    analysis::AnalysisSettings settings;
    QString settingsError;
    if (parser.isSet(settingsOption) &&
        !readAnalysisSettingsFile(parser.value(settingsOption), settings, settingsError))
        return usageError(settingsError);
    if (parser.isSet(scaleOption)) {
        bool ok = false;
        settings.markerScale = parser.value(scaleOption).toDouble(&ok);
        if (!ok || !settings.problem().empty())
            return usageError(QStringLiteral("invalid --marker-scale '%1': expected a number "
                                             "from %2 to %3")
                                  .arg(parser.value(scaleOption))
                                  .arg(analysis::kMinMarkerScale)
                                  .arg(analysis::kMaxMarkerScale));
    }

    // The outputs are opened before the long work, so that a destination that
    // cannot be written is reported at once. Each is written to a temporary
    // file beside it and renamed into place only when complete.
    std::unique_ptr<OutputFile> csvFile;
    std::unique_ptr<OutputFile> plotFile;
    const auto openOutput = [](const QString& path, std::unique_ptr<OutputFile>& file) {
        file = std::make_unique<OutputFile>(shown(path));
        if (file->open())
            return true;
        printTo(stderr, QByteArray(kName) + ": " + shown(path) +
                            ": cannot be written: " + file->errorString().toLocal8Bit() + '\n');
        return false;
    };
    if (!csvPath.isEmpty() && !csvToStandardOutput && !openOutput(csvPath, csvFile))
        return kExitBadInput;
    if (!plotPath.isEmpty() && !openOutput(plotPath, plotFile))
        return kExitBadInput;

    Reporter reporter(parser.isSet(quietOption), isatty(STDERR_FILENO) == 1);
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
        // A slide without a record is no failure, but it would pass unnoticed.
        if (slide.analysed && slide.kept.empty()) {
            // The advice names the setting that would find the marker.
            if (!slide.advice.isEmpty())
                reporter.warning(video, slide.advice);
            else if (slide.recordsBeforeCleaning == 0)
                reporter.warning(video,
                                 QStringLiteral("no marker found in %1 frames").arg(slide.frames));
            else
                reporter.warning(video, QStringLiteral("no record kept of %1 frames: every marker "
                                                       "was rejected or its stone was %2 pixels "
                                                       "wide or less")
                                            .arg(slide.frames)
                                            .arg(analysis::kNarrowestStone));
        }
        anyAnalysed = anyAnalysed || slide.analysed;
    };
    for (VideoSlide& slide : analyseVideos(videos, jobs, settings, reporter, reportSlide))
        slides.push_back(std::move(slide));

    // With nothing analysed, existing outputs are left as they were.
    if (!anyAnalysed) {
        reporter.error(QStringLiteral("no video could be analysed"),
                       QStringLiteral("nothing written"));
        return kExitBadInput;
    }

    bool written = true;
    if (!csvPath.isEmpty()) {
        const QByteArray csv = csvText(videos, slides);
        if (csvFile) {
            if (!csvFile->write(csv) || !csvFile->commit()) {
                reporter.error(csvPath,
                               QStringLiteral("cannot be written: %1").arg(csvFile->errorString()));
                written = false;
            }
        } else if (std::fwrite(csv.constData(), 1, static_cast<std::size_t>(csv.size()), stdout) !=
                       static_cast<std::size_t>(csv.size()) ||
                   std::fflush(stdout) != 0) {
            reporter.error(QStringLiteral("standard output"), QStringLiteral("write failed"));
            written = false;
        }
    }
    if (plotFile) {
        const QImage image = plotImage(slides, plotSize);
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

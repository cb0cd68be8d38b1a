// sorvane-analyze: the window's slide analysis run applied to video files,
// with the kept records written as CSV and the slides drawn as the window's
// plot draws them, without a display.

#include "DisplayPlot.h"
#include "SlideCsv.h"
#include "VideoSlide.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSaveFile>
#include <qcustomplot.h>

#include <opencv2/core/utils/logger.hpp>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;
constexpr int kLargestSide = 16384;
constexpr qint64 kProgressIntervalMs = 100;

const char* const kName = "sorvane-analyze";

void printTo(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

int usageError(const QString& message)
{
    printTo(stderr, QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                        .arg(QLatin1String(kName), message));
    return kExitUsage;
}

// Progress and summaries on standard error: a line rewritten in place on a
// terminal, one summary line per video otherwise, nothing when quiet. Error
// messages are always shown.
class Reporter
{
public:
    Reporter(bool quiet, bool terminal) : quiet_(quiet), terminal_(terminal) {}

    void start(const QString& file)
    {
        file_ = file;
        clock_.start();
        lastShown_ = -kProgressIntervalMs;
    }

    void progress(int done, int total)
    {
        if (quiet_ || !terminal_)
            return;
        const qint64 now = clock_.elapsed();
        if (now - lastShown_ < kProgressIntervalMs && done != total)
            return;
        lastShown_ = now;
        const QString count =
            total > 0 ? QStringLiteral("%1/%2").arg(done).arg(total) : QString::number(done);
        printTo(stderr,
                QStringLiteral("\r\033[K%1: %2 frames, %3 fps").arg(file_, count, fps(done, now)));
        lineOpen_ = true;
    }

    void summary(const VideoSlide& slide)
    {
        if (quiet_)
            return;
        closeLine();
        printTo(stderr, QStringLiteral("%1: %2 frames, %3 records kept, %4 fps\n")
                            .arg(file_)
                            .arg(slide.frames)
                            .arg(slide.kept.size())
                            .arg(fps(slide.frames, clock_.elapsed())));
    }

    void error(const QString& file, const QString& reason)
    {
        closeLine();
        printTo(stderr, QStringLiteral("%1: %2: %3\n").arg(QLatin1String(kName), file, reason));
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
    QString file_;
    QElapsedTimer clock_;
    qint64 lastShown_ = 0;
};

QByteArray csvText(const QStringList& files, const std::vector<VideoSlide>& slides)
{
    QByteArray csv = slidecsv::header() + '\n';
    for (std::size_t i = 0; i < slides.size(); ++i)
        csv += slidecsv::slideRows(static_cast<int>(i), files[static_cast<int>(i)], slides[i].kept);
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
    // is taken as one of its own options.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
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
        QStringLiteral("Show neither progress nor summaries, only errors."));
    parser.addOptions({csvOption, plotOption, sizeOption, quietOption});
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

    const QStringList videos = parser.positionalArguments();
    const QString csvPath = parser.value(csvOption);
    const QString plotPath = parser.value(plotOption);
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
    if (!csvPath.isEmpty() && csvPath == plotPath)
        return usageError(QStringLiteral("--csv and --plot name the same file"));

    // The outputs are opened before the long work, so that a destination that
    // cannot be written is reported at once. Each is written to a temporary
    // file beside it and renamed into place only when complete.
    std::unique_ptr<QSaveFile> csvFile;
    std::unique_ptr<QSaveFile> plotFile;
    const auto openOutput = [](const QString& path, std::unique_ptr<QSaveFile>& file) {
        file = std::make_unique<QSaveFile>(path);
        if (file->open(QIODevice::WriteOnly))
            return true;
        printTo(stderr, QStringLiteral("%1: %2: cannot be written: %3\n")
                            .arg(QLatin1String(kName), path, file->errorString()));
        return false;
    };
    if (!csvPath.isEmpty() && csvPath != QLatin1String("-") && !openOutput(csvPath, csvFile))
        return kExitBadInput;
    if (!plotPath.isEmpty() && !openOutput(plotPath, plotFile))
        return kExitBadInput;

    Reporter reporter(parser.isSet(quietOption), isatty(STDERR_FILENO) == 1);
    std::vector<VideoSlide> slides;
    bool anyAnalysed = false;
    bool allGood = true;
    for (const QString& video : videos) {
        reporter.start(video);
        slides.push_back(analyseVideoFile(
            video, [&reporter](int done, int total) { reporter.progress(done, total); }));
        const VideoSlide& slide = slides.back();
        if (slide.analysed)
            reporter.summary(slide);
        if (!slide.error.isEmpty()) {
            reporter.error(video, slide.error);
            allGood = false;
        }
        anyAnalysed = anyAnalysed || slide.analysed;
    }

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
            csvFile->write(csv);
            if (!csvFile->commit()) {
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
        if (!image.save(plotFile.get(), "PNG") || !plotFile->commit()) {
            reporter.error(plotPath,
                           QStringLiteral("cannot be written: %1").arg(plotFile->errorString()));
            written = false;
        }
    }
    return allGood && written ? kExitOk : kExitBadInput;
}

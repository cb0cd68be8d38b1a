/*
 * Turns the command line into options for a run, and later those options into analysis settings.
 * parseCommandLine checks the grammar, the job count, the output names and the plot size, but
 * keeps the settings file, the marker scale and the colour ranges as raw text. analysisSettingsOf
 * reads that text afterwards and layers it over the defaults. The table of colour ranges links the
 * two stages: its rows create the options in the first and find the settings field to fill in the
 * second.
 */
#include "AnalyzeOptions.h"

#include "AnalysisSettingsStore.h"
#include "ToolMessages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>

namespace {

// Both limits are inclusive and are also quoted in the usage messages, so the checks and their
// wording change together.
constexpr int kLargestSide = 16384;
constexpr int kMostJobs = 256;

// Only the action and the text are filled in; the options keep their defaults and hold nothing
// parsed.
CommandLine usage(const QString& message)
{
    CommandLine command;
    command.action = CommandLine::Action::UsageError;
    command.text = message.toLocal8Bit();
    return command;
}

CommandLine print(const QString& text)
{
    CommandLine command;
    command.action = CommandLine::Action::Print;
    command.text = text.toLocal8Bit();
    return command;
}

// The output is assigned before the limits are checked, so on false it may already hold the
// rejected size. "1200x800" gives 1200 by 800, while "0x800" and "20000x10" match the pattern but
// fail the limits.
bool parseSize(const QString& text, QSize& size)
{
    // Five digits at most keep toInt from overflowing; the real limit is checked below.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    return size.width() >= 1 && size.height() >= 1 && size.width() <= kLargestSide &&
           size.height() <= kLargestSide;
}

// The colour ranges that options set: the option, the settings' range, what
// it is called in messages, and its plane's bounds.
struct RangeOption
{
    const char* name;
    // A pointer to member, so that one row can name a field of whichever settings object it is
    // applied to: a default one for the help text, the caller's for parsing.
    analysis::Range analysis::AnalysisSettings::*range;
    const char* what;
    analysis::Range bounds;
};

// Names are written without leading dashes, because they are compared with the option names stored
// in colourRanges. A new row is enough to get the option, its help text, the check for repeats and
// the parsing.
const RangeOption kRangeOptions[] = {
    {"marker-hue", &analysis::AnalysisSettings::markerHue, "the marker's hue",
     analysis::kHueBounds},
    {"marker-lightness", &analysis::AnalysisSettings::markerLightness, "the marker's lightness",
     analysis::kLevelBounds},
    {"marker-saturation", &analysis::AnalysisSettings::markerSaturation, "the marker's saturation",
     analysis::kLevelBounds},
    {"stone-hue", &analysis::AnalysisSettings::stoneHue, "the stone's hue", analysis::kHueBounds},
    {"stone-lightness", &analysis::AnalysisSettings::stoneLightness, "the stone's lightness",
     analysis::kLevelBounds},
    {"stone-saturation", &analysis::AnalysisSettings::stoneSaturation, "the stone's saturation",
     analysis::kLevelBounds},
};

// "LOW-HIGH", two whole numbers inside bounds, the first not above the second.
bool parseRange(const QString& text, const analysis::Range& bounds, analysis::Range& range)
{
    // Spaces are allowed around the numbers, but no sign is, so "-5-10" does not match. Three
    // digits at most rule out overflow in toInt.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,3})\\s*-\\s*(\\d{1,3})\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    // Assigned before it is checked: "90-2" leaves {90, 2} in the range and returns false. A range
    // that runs past the top of the scale and round to its start cannot be expressed this way.
    range = {match.captured(1).toInt(), match.captured(2).toInt()};
    return range.low >= bounds.low && range.high <= bounds.high && range.low <= range.high;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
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
    std::vector<QCommandLineOption> rangeOptions;
    for (const RangeOption& r : kRangeOptions) {
        // Read from freshly constructed settings, so the defaults quoted in the help follow the
        // real ones.
        const analysis::Range defaults = (analysis::AnalysisSettings().*r.range);
        rangeOptions.emplace_back(QLatin1String(r.name),
                                  QStringLiteral("Take %1 range LOW to HIGH, each from %2 to %3 "
                                                 "(default %4-%5, or the settings file's).")
                                      .arg(QLatin1String(r.what))
                                      .arg(r.bounds.low)
                                      .arg(r.bounds.high)
                                      .arg(defaults.low)
                                      .arg(defaults.high),
                                  QStringLiteral("LOW-HIGH"));
        parser.addOption(rangeOptions.back());
    }
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help and exit."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Show the version and exit."));
    parser.addOptions({helpOption, versionOption});
    parser.addPositionalArgument(QStringLiteral("VIDEO"),
                                 QStringLiteral("Video files, one slide each, in this order."),
                                 QStringLiteral("VIDEO..."));

    // parse() reports a failure to the caller, where process() would print it and end the program
    // itself.
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    // Help and version are answered before the checks below, so they work without a video. An
    // unknown option is still an error beside them, since parsing fails first, and help wins when
    // both are given.
    if (parser.isSet(helpOption))
        return print(parser.helpText());
    if (parser.isSet(versionOption))
        return print(QStringLiteral("%1 %2\n").arg(QLatin1String(kName),
                                                   QCoreApplication::applicationVersion()));

    // Options that take one value take it once: of two values, one would be
    // dropped without a word.
    std::vector<const QCommandLineOption*> single{&csvOption,  &plotOption,     &sizeOption,
                                                  &jobsOption, &settingsOption, &scaleOption};
    // These pointers refer to elements of rangeOptions, which must not grow from here on, as a
    // reallocation would leave them dangling.
    for (const QCommandLineOption& option : rangeOptions)
        single.push_back(&option);
    for (const QCommandLineOption* option : single) {
        // An absent --size yields its one default value, so it does not count as repeated. Short
        // and long forms of an option are counted together.
        if (parser.values(*option).size() > 1)
            return usage(
                QStringLiteral("--%1 given more than once").arg(option->names().constFirst()));
    }

    CommandLine command;
    AnalyzeOptions& options = command.options;
    // Used when --jobs is absent; the limits below apply only to a number that was given.
    options.jobs = QThread::idealThreadCount();
    if (parser.isSet(jobsOption)) {
        bool number = false;
        options.jobs = parser.value(jobsOption).toInt(&number);
        // Text such as "abc" fails the conversion, while "0" converts and is refused by the lower
        // limit.
        if (!number || options.jobs < 1 || options.jobs > kMostJobs)
            return usage(QStringLiteral("invalid --jobs '%1': expected a number from 1 to %2")
                             .arg(parser.value(jobsOption))
                             .arg(kMostJobs));
    }

    options.videos = parser.positionalArguments();
    // An option that is absent and has no default gives an empty string, which later code takes as
    // "not asked for".
    options.csvPath = parser.value(csvOption);
    options.plotPath = parser.value(plotOption);
    if (options.videos.isEmpty())
        return usage(QStringLiteral("no video given"));
    // isSet tells an empty name that was given from an option left out; without this, the output
    // would be skipped silently.
    if (parser.isSet(csvOption) && options.csvPath.isEmpty())
        return usage(QStringLiteral("--csv needs a file name or -"));
    // Only the CSV can go to standard output, so "-" is refused here instead of becoming a file
    // name.
    if (parser.isSet(plotOption) &&
        (options.plotPath.isEmpty() || options.plotPath == QLatin1String("-")))
        return usage(QStringLiteral("--plot needs a file name"));
    // The default goes through the same parsing, so plotSize is set even without --size, and a bad
    // size is refused even without --plot.
    if (!parseSize(parser.value(sizeOption), options.plotSize))
        return usage(QStringLiteral("invalid --size '%1': expected WIDTHxHEIGHT, each "
                                    "from 1 to %2")
                         .arg(parser.value(sizeOption))
                         .arg(kLargestSide));

    options.quiet = parser.isSet(quietOption);
    options.force = parser.isSet(forceOption);
    // Left unset when not given, so that analysisSettingsOf can tell whether there is anything to
    // apply.
    if (parser.isSet(settingsOption))
        options.settingsFile = parser.value(settingsOption);
    if (parser.isSet(scaleOption))
        options.markerScale = parser.value(scaleOption);
    // Walks the table's order, not the order typed. The texts are not checked yet; a malformed
    // range is reported by analysisSettingsOf.
    for (const QCommandLineOption& option : rangeOptions)
        if (parser.isSet(option))
            options.colourRanges.emplace_back(option.names().constFirst(), parser.value(option));
    return command;
}

bool analysisSettingsOf(const AnalyzeOptions& options, analysis::AnalysisSettings& settings,
                        QString& error)
{
    // Starts from the defaults, so nothing the caller left in the object survives. After a false
    // return it may be partly filled and should not be used.
    settings = analysis::AnalysisSettings();
    if (options.settingsFile && !readAnalysisSettingsFile(*options.settingsFile, settings, error))
        return false;
    if (options.markerScale) {
        bool ok = false;
        settings.markerScale = options.markerScale->toDouble(&ok);
        // The conversion only shows that the text is a number; whether the value is acceptable is
        // left to problem(), where an empty text means no objection.
        if (!ok || !settings.problem().empty()) {
            error = QStringLiteral("invalid --marker-scale '%1': expected a number from %2 to %3")
                        .arg(*options.markerScale)
                        .arg(analysis::kMinMarkerScale)
                        .arg(analysis::kMaxMarkerScale);
            return false;
        }
    }
    for (const auto& [name, value] : options.colourRanges) {
        for (const RangeOption& r : kRangeOptions) {
            if (name != QLatin1String(r.name))
                continue;
            // Writes straight into the field the row points to, over the default or the file's
            // value: "stone-lightness" with "2-90" sets stoneLightness to {2, 90} if the bounds
            // allow it.
            if (!parseRange(value, r.bounds, settings.*r.range)) {
                error = QStringLiteral("invalid --%1 '%2': expected LOW-HIGH, whole numbers from "
                                       "%3 to %4, LOW not above HIGH")
                            .arg(name, value)
                            .arg(r.bounds.low)
                            .arg(r.bounds.high);
                return false;
            }
        }
    }
    return true;
}

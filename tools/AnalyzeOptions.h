#pragma once

#include "AnalysisSettings.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// What sorvane-analyze's command line asks for.
struct AnalyzeOptions
{
    // The videos, one slide each, in order; never empty.
    QStringList videos;
    // Where the CSV goes ("-" for standard output) and the plot; empty when
    // not asked for.
    QString csvPath;
    QString plotPath;
    QSize plotSize;
    int jobs = 1;
    bool quiet = false;
    bool force = false;
    // --settings and --marker-scale as given, read by analysisSettingsOf.
    std::optional<QString> settingsFile;
    std::optional<QString> markerScale;
    // The colour ranges given as options ("--stone-lightness 2-90"): the
    // option's name and its value, in the order of the options' list.
    std::vector<std::pair<QString, QString>> colourRanges;

    bool csvToStandardOutput() const { return csvPath == QLatin1String("-"); }
};

// The command line read: options to run with, a text to print before exiting
// (the help or the version), or a usage error.
struct CommandLine
{
    enum class Action { Run, Print, UsageError };
    Action action = Action::Run;
    AnalyzeOptions options;
    // Print: the text for standard output; UsageError: the message.
    QByteArray text;
};

// Reads the arguments (the program's name first). The application must exist:
// the help and the version name it.
CommandLine parseCommandLine(const QStringList& arguments);

// The analysis settings that the options ask for: the defaults, those of the
// --settings file, then --marker-scale and the colour ranges' options. False,
// with a usage error message, when the file, the scale or a range is not
// usable.
bool analysisSettingsOf(const AnalyzeOptions& options, analysis::AnalysisSettings& settings,
                        QString& error);

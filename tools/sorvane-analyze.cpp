// sorvane-analyze: the window's slide analysis run applied to video files,
// with the kept records written as CSV and the slides drawn as the window's
// plot draws them, without a display.

#include "AnalyzeOptions.h"
#include "AnalyzeRun.h"
#include "FileNames.h"
#include "OutputFile.h"
#include "OutputGuard.h"
#include "ToolMessages.h"

#include <QApplication>

#include <opencv2/core/utils/logger.hpp>

#include <csignal>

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

    const CommandLine command = parseCommandLine(arguments);
    switch (command.action) {
    case CommandLine::Action::Print:
        printTo(stdout, command.text);
        return kExitOk;
    case CommandLine::Action::UsageError:
        return usageError(command.text);
    case CommandLine::Action::Run:
        break;
    }
    const AnalyzeOptions& options = command.options;

    // The outputs are checked before the settings are read: of two problems,
    // the output's is told.
    const QByteArray outputProblem = outputsProblem(options);
    if (!outputProblem.isEmpty())
        return usageError(outputProblem);
    analysis::AnalysisSettings settings;
    QString settingsError;
    if (!analysisSettingsOf(options, settings, settingsError))
        return usageError(settingsError);
    // An interrupted run leaves no temporary file beside its outputs.
    OutputFile::removeTemporariesOnSignals({SIGINT, SIGTERM, SIGHUP});
    return runAnalysis(options, settings);
}

/*
 * Starts the program, waits for its end and gathers exit code and output; a run that fails returns
 * the untouched default result.
 */
#include "ToolRun.h"

#include <QProcess>

namespace toolrun {

ToolRun runTool(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ToolRun run;
    // -1 waits without a time limit.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace toolrun

#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

// Runs a built command-line program and collects what it said.
namespace toolrun {

struct ToolRun
{
    // -1 when the program could not run or did not exit normally.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun runTool(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace toolrun

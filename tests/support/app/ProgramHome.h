#pragma once

#include <QProcessEnvironment>
#include <QString>

// A home of its own for a run of the program as a process: its settings,
// its data and its session files in a folder of the test's, on the
// offscreen platform.
struct ProgramHome
{
    QProcessEnvironment environment;
    // Where the program writes its session files.
    QString sessions;
};

// The home in `folder` (made when missing); an empty environment when it
// cannot be made.
ProgramHome programHome(const QString& folder);

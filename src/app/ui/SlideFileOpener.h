#pragma once

#include "SlideMotion.h"

#include <QCoreApplication>
#include <QString>

class QWidget;
class SlidePlotSync;

namespace slidecsv {
struct ReadError;
}

// File → "Apri dati…": a CSV of slides (the export, a session file or the
// output of sorvane-analyze) back on the plot and in the table, one curve per
// slide, with its figures fitted again.
class SlideFileOpener
{
    Q_DECLARE_TR_FUNCTIONS(SlideFileOpener)

public:
    // Why the file could not be read, naming it and the line at fault.
    static QString errorText(const QString& path, const slidecsv::ReadError& error);

    // Reads the file and adds its slides, and puts it first among the recent
    // sessions. A file at fault adds nothing: an error box (a child of
    // parent) says why, and the answer is -1. Otherwise it is the number of
    // slides added; a file without any says so in a box.
    static int open(const QString& path, SlidePlotSync& sync,
                    const analysis::MotionOptions& options, QWidget* parent);
};

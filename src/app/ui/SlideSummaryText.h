#pragma once

#include "SlideGroups.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class SlideModel;

// The figures of the slides shown, in the user's words and locale, as the
// table's summary and the report give them: one line per group (one line
// when the slides are not grouped), each with n, then mean ± standard
// deviation and range of the speed, and of the turn rate and turns for each
// way of turning on its own.
class SlideSummaryText
{
    Q_DECLARE_TR_FUNCTIONS(SlideSummaryText)

public:
    // The lines for the slides the filter shows (null: the visible ones),
    // grouped as it says; a line saying why when none is shown.
    static QStringList lines(const SlideModel& model, const SlideFilter* filter);
    // One group's line.
    static QString groupLine(const GroupSpread& group);
    // What a group has in common, as its line starts: "Giulia · orario";
    // empty for the one group of slides not grouped.
    static QString groupLabel(const GroupSpread& group);
    // A figure's spread: "velocità 1,42 ± 0,03 m/s (1,39–1,45) su 3".
    static QString spreadText(const QString& label, const FigureSpread& spread, int slides,
                              const QString& unit, int decimals);
    // A way of turning, as the table's column says it.
    static QString wayName(analysis::TurnDirection way);
};

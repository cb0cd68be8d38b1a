/*
 * Builds the CSV text of the slide summary: the header in two halves and one line per slide. row()
 * joins its fields in the order of header(), then the caller's trailing fields, then those of
 * figureColumns(), so a column added to a header has to be added to row() at the same place.
 */
#include "SlideSummary.h"

#include "SlideCsv.h"

namespace slidesummary {

QByteArray header()
{
    return QByteArrayLiteral("slide,file,frames,records,fps,speed_m_s,travel_deg,turn_deg_s,"
                             "direction,turns,fit_px,note");
}

QByteArray figureColumns()
{
    return QByteArrayLiteral(
        "speed_in_m_s,speed_out_m_s,decel_m_s2,friction,speed_sd_m_s,turn_sd_deg_s,tilt");
}

QByteArray toolHeader()
{
    return header() + ',' + figureColumns();
}

bool fitMade(const analysis::SlideMotion& motion)
{
    using analysis::MotionProblem;
    // There is no default label, so a compiler can point out a problem added later that is in
    // neither list.
    switch (motion.problem) {
    case MotionProblem::None:
    case MotionProblem::TooLittleTurn:
    case MotionProblem::Ambiguous:
    case MotionProblem::SizeChanges:
    case MotionProblem::Stopped:
    case MotionProblem::NotRound:
    case MotionProblem::Uncertain:
        return true;
    case MotionProblem::BadTimes:
    case MotionProblem::TooFewRecords:
    case MotionProblem::StoneCut:
    case MotionProblem::NoFit:
        break;
    }
    return false;
}

QByteArray row(int slide, const QByteArray& file, int frames, int records,
               const analysis::SlideFigures& figures, const QString& note,
               const QByteArray& trailing)
{
    using slidecsv::numberText;
    const analysis::SlideMotion& m = figures.motion;
    // A missing figure gives an empty field but keeps its comma, so the columns after it stay in
    // place.
    const auto optional = [](const std::optional<double>& value, int decimals) {
        return value ? numberText(*value, decimals) : QByteArray();
    };
    QByteArray direction;
    if (m.turnDirection)
        direction = *m.turnDirection == analysis::TurnDirection::Clockwise ? "cw" : "ccw";
    QByteArray line =
        QByteArray::number(slide) + ',' + slidecsv::field(file) + ',' + QByteArray::number(frames) +
        ',' + QByteArray::number(records) + ',' + numberText(figures.fps, 3) + ',' +
        optional(m.speed, 3) + ',' + optional(m.direction, 2) + ',' + optional(m.turnRate, 2) +
        ',' + direction + ',' + optional(m.turns, 3) + ',' +
        (fitMade(m) ? numberText(m.rmsResidual, 3) : QByteArray()) + ',' + slidecsv::field(note);
    line += trailing;
    // The two errors are plain numbers, not optionals, so they are written only when their speed
    // or turn rate is there.
    line += ',' + optional(m.speedIn, 3) + ',' + optional(m.speedOut, 3) + ',' +
            optional(m.deceleration, 4) + ',' + optional(m.friction, 5) + ',' +
            (m.speed ? numberText(m.speedError, 4) : QByteArray()) + ',' +
            (m.turnRate ? numberText(m.turnRateError, 2) : QByteArray()) + ',' +
            optional(m.tilt, 3);
    return line + '\n';
}

} // namespace slidesummary

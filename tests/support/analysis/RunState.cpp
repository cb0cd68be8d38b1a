/*
 * Runs the program's analysis or the reference over one state and finds where two states first
 * part. Both calls work on the same members, so records, best spot and output carry over from
 * frame to frame, and two states compare meaningfully only after the same frames in the same
 * order.
 */
#include "RunState.h"

#include "Exactness.h"
#include "FrameAnalysis.h"
#include "ReferenceAnalysis.h"

int RunState::analyse(cv::Mat& frame, int frameNum)
{
    if (work == nullptr)
        return analyseFrame(frame, frameSize, output, frameNum, best, traccia, idTraccia);
    static const FrameTuning defaults = frameTuning(analysis::AnalysisSettings());
    return analyseFrame(frame, frameSize, output, frameNum, best, traccia, idTraccia, defaults,
                        nullptr, work);
}

int RunState::reference(cv::Mat& frame, int frameNum)
{
    return referenceFrameProcessing(frame, frameSize, output, frameNum, best, traccia, idTraccia);
}

QString stateDifference(const RunState& a, const RunState& b)
{
    if (a.idTraccia != b.idTraccia)
        return QStringLiteral("%1 records vs %2").arg(a.idTraccia).arg(b.idTraccia);
    // Equal sizes keep the index below inside both traces, which are compared whole, also past
    // idTraccia.
    if (a.traccia.size() != b.traccia.size())
        return QStringLiteral("trace size");
    for (std::size_t i = 0; i < a.traccia.size(); ++i) {
        const QString field = exactness::recordDifference(a.traccia[i], b.traccia[i]);
        if (!field.isEmpty())
            return QStringLiteral("record %1, field %2").arg(i).arg(field);
    }
    if (!exactness::sameKeyPoints(a.best, b.best))
        return QStringLiteral("best spot");
    if (!exactness::sameMat(a.output, b.output))
        return QStringLiteral("annotated output");
    return QString();
}

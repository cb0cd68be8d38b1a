#include "SlideTracker.h"

#include "AnalysisParameters.h"
#include "FrameAnalysis.h"

#include <algorithm>

SlideTracker::SlideTracker(cv::Size centreSize) : centreSize_(centreSize)
{
    traccia_.reserve(analysis::kTraceStartRecords);
}

bool SlideTracker::feed(cv::Mat& frame, cv::Mat& output)
{
    ++frameNum_;
    if (frameNum_ == 0 && centreSize_.empty())
        centreSize_ = frame.size();
    // The trace is kept at its record count; the analysis appends a record
    // by growing it one past its end.
    int idTraccia = static_cast<int>(traccia_.size());
    const int res = analyseFrame(frame, centreSize_, output, frameNum_, best_, traccia_, idTraccia);
    traccia_.resize(static_cast<std::size_t>(idTraccia));
    ended_ = res != 0;
    return !ended_;
}

std::vector<PuntoTracciato> SlideTracker::finish()
{
    int kept = static_cast<int>(traccia_.size());
    cleanTrace(traccia_, kept);
    traccia_.resize(static_cast<std::size_t>(kept));
    std::vector<PuntoTracciato> records;
    records.swap(traccia_);
    return records;
}

void cleanTrace(std::vector<PuntoTracciato>& traccia, int& idTraccia)
{
    const auto end = traccia.begin() + idTraccia;
    const auto kept = std::remove_if(traccia.begin(), end, [](const PuntoTracciato& p) {
        return p.noBestPoint || p.dimensioneSasso <= analysis::kNarrowestStone;
    });
    idTraccia = static_cast<int>(kept - traccia.begin());
}

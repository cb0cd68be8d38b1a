/*
 * Feeds one slide's frames through analyseFrame in order, carrying the best spot, the trace and
 * the work buffers from one call to the next. Each feed also files that frame's findings in the
 * per-frame lists and samples_, which the hint and the diagnosis later read without changing them.
 * finish filters the trace and hands it out; the size of its result is the keptRecords those two
 * expect.
 */
#include "SlideTracker.h"

#include "AnalysisParameters.h"
#include "ColourTable.h"
#include "FrameAnalysis.h"

#include <algorithm>
#include <cmath>

SlideTracker::SlideTracker(cv::Size centreSize, const analysis::AnalysisSettings& settings)
    : centreSize_(centreSize), tuning_(frameTuning(settings))
{
    trace_.reserve(analysis::kTraceStartRecords);
}

bool SlideTracker::feed(cv::Mat& frame, cv::Mat& output, const FramePrep* prep)
{
    ++frameNum_;
    if (frameNum_ == 0 && centreSize_.empty())
        centreSize_ = frame.size();
    // The trace is kept at its record count; the analysis appends a record
    // by growing it one past its end.
    int idTraccia = static_cast<int>(trace_.size());
    // The analysis advances idTraccia when it stores a record, so the difference from this value
    // is what the frame added.
    const int recordsBefore = idTraccia;
    FrameFindings findings;
    // Frames without a marker are searched for one outside the colour
    // ranges, one in every kProbeEvery, until enough were seen.
    work_.probeMarker =
        samples_.sinceProbe + 1 >= analysis::kProbeEvery &&
        samples_.probedMarker.size() < static_cast<std::size_t>(analysis::kProbeSamples);
    work_.prep = prep;
    const int res = analyseFrame(frame, centreSize_, output, frameNum_, best_, trace_, idTraccia,
                                 tuning_, &findings, &work_);
    // The prep belongs to the caller and to this frame alone, so the pointer must not remain for
    // the next call.
    work_.prep = nullptr;
    recordsStored_ += std::max(0, idTraccia - recordsBefore);
    trace_.resize(static_cast<std::size_t>(idTraccia));
    // One entry per call, the ending frame included, keeps the index equal to the frame number,
    // which markersFound relies on.
    spotSeen_.push_back(findings.spotSeen);
    if (findings.areaRejected)
        rejectedAreas_.push_back(static_cast<float>(findings.rejectedArea));
    collect(findings);
    ended_ = res != 0;
    return !ended_;
}

RowMargins SlideTracker::rowMargins() const
{
    return rowMarginsOf(*tuning_.colours);
}

bool SlideTracker::feed(cv::Mat& frame, const FramePrep* prep)
{
    cv::Mat unused;
    work_.annotate = false;
    const bool more = feed(frame, unused, prep);
    work_.annotate = true;
    return more;
}

std::vector<PuntoTracciato> SlideTracker::finish()
{
    int kept = static_cast<int>(trace_.size());
    cleanTrace(trace_, kept);
    trace_.resize(static_cast<std::size_t>(kept));
    std::vector<PuntoTracciato> records;
    // The swap empties trace_, while recordsStored_ and the samples stay for diagnosis.
    records.swap(trace_);
    return records;
}

std::vector<bool> SlideTracker::markersFound(const std::vector<PuntoTracciato>& records) const
{
    std::vector<bool> found;
    found.reserve(records.size());
    for (const PuntoTracciato& r : records)
        found.push_back(r.frameNum >= 0 &&
                        static_cast<std::size_t>(r.frameNum) < spotSeen_.size() &&
                        spotSeen_[static_cast<std::size_t>(r.frameNum)]);
    return found;
}

MarkerSizeHint SlideTracker::markerSizeHint(std::size_t keptRecords) const
{
    using namespace analysis;
    MarkerSizeHint hint;
    hint.frames = static_cast<int>(rejectedAreas_.size());
    hint.framesFed = frames();
    hint.minArea = tuning_.settings.spotMinArea();
    hint.maxArea = tuning_.settings.spotMaxArea();
    if (rejectedAreas_.empty())
        return hint;
    // nth_element reorders its input, so it works on a copy.
    std::vector<float> areas = rejectedAreas_;
    // An even count takes the upper of the two middle areas: of 10, 20, 30 and 40, index 2 gives
    // 30.
    const auto middle = areas.begin() + static_cast<std::ptrdiff_t>(areas.size() / 2);
    std::nth_element(areas.begin(), middle, areas.end());
    hint.typicalArea = static_cast<double>(*middle);
    hint.tooLarge = hint.typicalArea >= static_cast<double>(hint.maxArea);
    // Area grows with the square of the scale, hence the root: twice the usual area gives 1.414,
    // rounded to 1.4 before clamping.
    const double scale = std::sqrt(hint.typicalArea / static_cast<double>(kUsualSpotArea));
    hint.suggestedScale =
        std::clamp(std::round(scale * 10.0) / 10.0, kMinMarkerScale, kMaxMarkerScale);
    hint.applies = keptRecords == 0 && hint.frames >= kHintMinFrames &&
                   static_cast<double>(hint.frames) >= kHintMinShare * hint.framesFed;
    return hint;
}

void SlideTracker::collect(const FrameFindings& findings)
{
    if (findings.spotSeen)
        ++samples_.markerFrames;
    if (findings.stoneMissed) {
        ++samples_.edgelessFrames;
        if (findings.besideMarker.measured())
            samples_.besideEdgeless.push_back(findings.besideMarker);
    }
    // feed adds one for the frame about to be analysed, so a kProbeEvery of 5 would ask for a
    // probe after four such frames.
    if (!findings.spotSeen && !findings.areaRejected && !findings.probed)
        ++samples_.sinceProbe;
    if (findings.probed) {
        // A probe that finds nothing restarts the wait too, but only found markers count towards
        // kProbeSamples.
        samples_.sinceProbe = 0;
        ++samples_.probedFrames;
        if (findings.probe.found) {
            samples_.probedMarker.push_back(findings.probe.marker);
            if (findings.probe.beside.measured())
                samples_.probedBeside.push_back(findings.probe.beside);
        }
    }
}

SlideDiagnosis SlideTracker::diagnosis(std::size_t keptRecords) const
{
    return diagnoseSlide(samples_, frames(), recordsStored_, static_cast<int>(keptRecords),
                         markerSizeHint(keptRecords).applies, tuning_.settings);
}

void cleanTrace(std::vector<PuntoTracciato>& traccia, int& idTraccia)
{
    const auto end = traccia.begin() + idTraccia;
    // remove_if only moves the kept records forward; the vector keeps its size until the caller
    // cuts it to idTraccia, as finish does.
    const auto kept = std::remove_if(traccia.begin(), end, [](const PuntoTracciato& p) {
        return p.noBestPoint || p.dimensioneSasso <= analysis::kNarrowestStone;
    });
    idTraccia = static_cast<int>(kept - traccia.begin());
}

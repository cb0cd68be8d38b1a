#pragma once

#include "AnalysisSettings.h"
#include "FrameAnalysis.h"
#include "FramePrep.h"
#include "PuntoTracciato.h"
#include "SlideDiagnosis.h"

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <vector>

// Advice for a slide that kept no record although marker-coloured blobs were
// there: blobs that the detector left out only for their area, seen in many
// frames, mean that the marker looks larger (or smaller) than the marker
// scale in use expects.
struct MarkerSizeHint
{
    // Whether to give the advice: no record kept, and such blobs in at least
    // kHintMinFrames frames and kHintMinShare of the frames fed.
    bool applies = false;
    // Frames without a marker that showed such blobs, and frames fed.
    int frames = 0;
    int framesFed = 0;
    // The median, over those frames, of each frame's largest such blob's
    // area (square pixels), and whether it lies above the accepted range.
    double typicalArea = 0.0;
    bool tooLarge = false;
    // The accepted area range of the settings in use.
    float minArea = 0.0f;
    float maxArea = 0.0f;
    // The marker scale that makes a blob of typicalArea look like the usual
    // marker (kUsualSpotArea), rounded to a tenth, within the scale's range.
    double suggestedScale = 1.0;
};

// One slide: the frames of one run fed in order, the best spot so far, the
// growing trace and the frame counter. Every way of running a slide (the
// window's run, sorvane-analyze, the benchmark, the fuzz target) goes through
// it, so they all measure a slide the same way.
class SlideTracker
{
public:
    // centreSize: the size whose half width (integer division) is the centre
    // column used to choose between two spots. When empty, the size of the
    // first frame fed is taken. The window passes the size of the source's
    // first frame, read when the source was opened.
    // settings: what the frames are analysed with; the colour table of their
    // marker colours is built now when it is not built yet.
    explicit SlideTracker(
        cv::Size centreSize = cv::Size(),
        const analysis::AnalysisSettings& settings = analysis::AnalysisSettings());

    // Analyses the slide's next frame: frames are numbered from 0 in the order
    // they are fed, an empty one included. The frame gets the limits drawn on
    // it and output the annotated frame when a record is stored. Returns false
    // for an empty frame, which ends the slide; true otherwise.
    // prep: what the frame's reader prepared of it, or null
    // (VideoFileSource::prep); the records and pictures are the same either
    // way.
    bool feed(cv::Mat& frame, cv::Mat& output, const FramePrep* prep = nullptr);
    // The same for a slide whose frames nobody looks at: nothing is drawn and
    // no annotated frame is made; the records are those of feed above.
    bool feed(cv::Mat& frame, const FramePrep* prep = nullptr);

    // Frames fed before the empty one (or so far).
    int frames() const { return frameNum_ + (ended_ ? 0 : 1); }
    // The records stored so far, kept or not.
    const std::vector<PuntoTracciato>& trace() const { return trace_; }
    const std::vector<cv::KeyPoint>& bestSpot() const { return best_; }
    cv::Size centreSize() const { return centreSize_; }
    const analysis::AnalysisSettings& settings() const { return tuning_.settings; }
    // The margins that a reader screens this slide's frames with
    // (FramePrep), those of its colour table.
    RowMargins rowMargins() const;

    // The advice for this slide when keptRecords records are kept (the size
    // of finish()'s result).
    MarkerSizeHint markerSizeHint(std::size_t keptRecords) const;
    // Which step failed when keptRecords records are kept (the size of
    // finish()'s result), with what was seen and the settings to try. Call
    // it after finish() or before: it reads what the frames showed.
    SlideDiagnosis diagnosis(std::size_t keptRecords) const;

    // Cleans the trace as a finished slide's trace is cleaned and hands back
    // the kept records, in order. The tracker is left with an empty trace.
    std::vector<PuntoTracciato> finish();
    // Per record of `records` (finish()'s), whether its frame showed the
    // marker: a record of a frame that showed none repeats the last place
    // found, as the analysis goes on with it.
    std::vector<bool> markersFound(const std::vector<PuntoTracciato>& records) const;

private:
    void collect(const FrameFindings& findings);

    cv::Size centreSize_;
    FrameTuning tuning_;
    int frameNum_ = -1;
    bool ended_ = false;
    FrameWork work_;
    std::vector<cv::KeyPoint> best_;
    std::vector<PuntoTracciato> trace_;
    // Per frame fed, whether the detector found a marker in it.
    std::vector<bool> spotSeen_;
    // Per frame that showed blobs left out for their area: the largest one's.
    std::vector<float> rejectedAreas_;
    // What the frames showed for the diagnosis, and the records stored
    // before finish() cleaned them.
    DiagnosisSamples samples_;
    int recordsStored_ = 0;
};

// Removes, in place, the records of the first idTraccia ones whose spot was
// rejected or whose stone is kNarrowestStone pixels wide or less; idTraccia
// becomes the number of kept records, which stay in order at the front.
void cleanTrace(std::vector<PuntoTracciato>& traccia, int& idTraccia);

#pragma once

#include "AnalysisSettings.h"
#include "PuntoTracciato.h"
#include "SlideDiagnosis.h"

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <memory>
#include <vector>

class FramePrep;
class MarkerColourTable;
class NearMarkerColours;

// True when k1 < k2 puts the lower keypoint (larger y) first.
bool keyPointLessThan(const cv::KeyPoint& k1, const cv::KeyPoint& k2);

// The frame analysis on explicit images, free of any run state: a slide
// (SlideTracker) feeds its frames to analyseFrame, which does the pixel work
// through the free functions below. The values they use are named in
// AnalysisParameters.h, which also describes the erode's geometry; those a
// user may change come in analysis::AnalysisSettings, whose defaults are
// those values.

// What a frame is analysed with: the settings, and the colour table of their
// marker colour ranges (markerColourTable).
struct FrameTuning
{
    analysis::AnalysisSettings settings;
    std::shared_ptr<const MarkerColourTable> colours;
};

// The tuning of these settings; builds their colour table when it is not
// built yet (about a twentieth of a second on two cores).
FrameTuning frameTuning(const analysis::AnalysisSettings& settings);

// What a frame showed besides its record, for the advice given when a slide
// keeps nothing.
struct FrameFindings
{
    // No marker was found, but marker-coloured blobs that the detector would
    // have taken had their area been inside the settings' range were there.
    bool areaRejected = false;
    // The largest such blob's area (square pixels of the spot mask).
    double rejectedArea = 0.0;
    // The detector found a marker in this frame.
    bool spotSeen = false;
    // A record was stored on an accepted marker, and its stone is
    // kNarrowestStone pixels wide or less; besideMarker then holds the
    // stone's colours beside the marker (colourBesideMarker).
    bool stoneMissed = false;
    SeenColour besideMarker;
    // The search for a marker outside the colour ranges, when the work asked
    // for it and the detector found none (probed says whether it ran).
    bool probed = false;
    MarkerProbe probe;
};

// What a run keeps from frame to frame so that analysing a frame allocates no
// buffer of a frame's size, and whether it wants the annotated picture.
struct FrameWork
{
    // The spot mask, rebuilt in place for each frame, and the rows outside
    // which it is 0 (all of them when not known; whoever writes to the mask
    // otherwise sets them back to all).
    cv::Mat mask;
    cv::Range maskLit = cv::Range::all();
    // The copy of the frame that becomes the next annotated output. A stored
    // record swaps it with the output, so that a run whose caller keeps only
    // the latest output draws in two buffers by turns.
    cv::Mat copy;
    // False when nobody looks at the frames: the limits are not drawn and no
    // annotated output is made. The records are the same either way.
    bool annotate = true;
    // When set, a frame in which the detector finds no marker is searched
    // for one outside the colour ranges (probeMarker), for the findings.
    bool probeMarker = false;
    // What the frame's reader prepared of it (FramePrep), for this frame
    // only; null when it prepared nothing.
    const FramePrep* prep = nullptr;
    // What that search learnt of the colours it met (MarkerSearch.h), kept
    // for the next search; made at the first. A copy of the work starts
    // without it, so that two slides never share it.
    struct LearntColours
    {
        std::shared_ptr<NearMarkerColours> colours;
        LearntColours() = default;
        LearntColours(const LearntColours&) {}
        LearntColours(LearntColours&&) = default;
        LearntColours& operator=(const LearntColours&)
        {
            colours.reset();
            return *this;
        }
        LearntColours& operator=(LearntColours&&) = default;
        ~LearntColours() = default;
    };
    LearntColours nearColours;
};

// Analyses one frame.
//
// frame: the captured frame. 8-bit three-channel frames are taken as
//   blue-green-red; 8-bit one- and four-channel frames are first converted to
//   blue-green-red. When a record is stored, the stone's limits are drawn on
//   the frame, and a converted frame replaces `frame` (so `frame` then holds
//   a three-channel image). Other frame types are not analysed.
// frameSize: the size of the source's first frame (half its width, by integer
//   division, is the centre column used to choose between two spots).
// output: receives the annotated frame when a record is stored; untouched
//   otherwise.
// bestKeyPoint: empty until a spot is accepted, then the best spot so far.
// traccia, idTraccia: the record traccia[idTraccia] is filled and idTraccia
//   advanced when a spot can be measured (traccia grows if it is full).
//
// Returns -1 for an empty frame (nothing changes) and 0 otherwise. A frame
// stores no record and draws nothing when no spot has been accepted yet, when
// the spot to measure lies outside this frame (a frame smaller than an earlier
// one), when its type cannot be analysed, or when the image library fails on
// it; no exception leaves this function.
int analyseFrame(cv::Mat& frame, cv::Size frameSize, cv::Mat& output, int frameNum,
                 std::vector<cv::KeyPoint>& bestKeyPoint, std::vector<PuntoTracciato>& traccia,
                 int& idTraccia);
// The same with the given tuning (the one above uses the defaults). When
// findings is given it is filled for this frame; when work is given, its
// buffers are used, and the annotated output comes in work's copy buffer
// (the output's earlier buffer takes its place there). Without work, an
// output that nothing else shares, of the frame's size and type, receives the
// annotated frame in its own buffer.
int analyseFrame(cv::Mat& frame, cv::Size frameSize, cv::Mat& output, int frameNum,
                 std::vector<cv::KeyPoint>& bestKeyPoint, std::vector<PuntoTracciato>& traccia,
                 int& idTraccia, const FrameTuning& tuning, FrameFindings* findings = nullptr,
                 FrameWork* work = nullptr);

// The spot mask of an 8-bit blue-green-red frame: CV_8UC1, 255 where the
// eroded frame's hue, lightness and saturation lie in the marker's ranges, 0
// elsewhere; then dilated with a centred square (border never lit), so each
// lit pixel lights columns x-2..x+2 and rows y-2..y+2. The ranges are the
// defaults, or those of the table given.
cv::Mat spotMask(const cv::Mat& bgr);
cv::Mat spotMask(const cv::Mat& bgr, const MarkerColourTable& colours);

// The spot detector's parameters (the kDetector* and kSpot* values, the area
// range scaled by the settings' marker scale), any colour; repeatability and
// colour as the library's defaults.
cv::SimpleBlobDetector::Params
spotDetectorParams(const analysis::AnalysisSettings& settings = analysis::AnalysisSettings());

// The blobs of a single-channel mask, exactly as cv::SimpleBlobDetector with
// spotDetectorParams(settings) finds them, in the detector's own order.
// litRows: rows outside which the mask is known to be 0 (all when not given).
std::vector<cv::KeyPoint>
detectSpots(const cv::Mat& mask,
            const analysis::AnalysisSettings& settings = analysis::AnalysisSettings(),
            cv::Range litRows = cv::Range::all());

// Orders keyPoints lowest first (keyPointLessThan; keypoints of equal row are
// in no defined order) and keeps one: of the two lowest, the one whose column
// is nearer centreX (compared in single precision; on a tie the lower one).
// Keypoints beyond the two lowest never compete. Returns false when keyPoints
// was empty.
bool chooseSpot(std::vector<cv::KeyPoint>& keyPoints, int centreX);

enum class SpotVerdict { Accepted, Rejected };

// Judges a candidate spot against the best spot so far. The row distance is
// truncated towards zero. Accepted when the candidate lies lower in the frame
// (any distance), when it lies at most kAcceptNearRows away, or when it lies
// more than kAcceptFarRows higher; rejected otherwise.
SpotVerdict judgeSpot(const cv::KeyPoint& best, const cv::KeyPoint& candidate);

// Row `row` of the stone mask of an 8-bit blue-green-red frame, as a 1 x cols
// CV_8UC1 image: non-zero where the eroded frame's lightness is in the
// stone's range and either its hue or its saturation is (the stone's body),
// zero for background. The ranges are the settings' (kStone* by default).
// An empty image when `row` lies outside the frame.
cv::Mat stoneMaskRow(const cv::Mat& bgr, int row,
                     const analysis::AnalysisSettings& settings = analysis::AnalysisSettings());

// The limit scans along a stone-mask row (CV_8UC1, one row). Each starts
// scanStart columns (kScanStart by default; the settings' scanStart()) from
// keypointX and walks outwards; the limit is the pixel nearest the spot of the
// first run of kLimitRunPixels consecutive background (zero) pixels.
// Background between the spot and the scan's start is not looked at. 0 when
// no such run is met before the edge, when the scan cannot start inside the
// row, or when keypointX lies outside the row.
int scanRightLimit(const cv::Mat& maskRow, int keypointX, int scanStart = analysis::kScanStart);
int scanLeftLimit(const cv::Mat& maskRow, int keypointX, int scanStart = analysis::kScanStart);

// Draws the two limits on the frame as green vertical segments (kMarkHalfHeight
// rows above and below keypointY, kMarkThickness pixels thick) at columns
// pointSx and pointDx, then makes output a copy of the marked frame with the
// keypoints drawn in green.
void annotateFrame(cv::Mat& frame, int pointSx, int pointDx, int keypointY,
                   const std::vector<cv::KeyPoint>& keyPoints, cv::Mat& output);

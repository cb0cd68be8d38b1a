#include "FrameAnalysis.h"

#include "AnalysisParameters.h"
#include "BlobDetection.h"
#include "ColourTable.h"
#include "MarkerSearch.h"
#include "SpotMask.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace {

using namespace analysis;

// A scan has met the limit when this many background pixels precede the
// current one.
constexpr int kDeltaBlack = kLimitRunPixels - 2;

const cv::Scalar kGreen(0, 255, 0, 0);

// The frame as 8-bit blue-green-red: the frame itself, or a conversion of an
// 8-bit grey or blue-green-red-alpha frame. False for any other type.
bool toBgr(const cv::Mat& frame, cv::Mat& bgr)
{
    switch (frame.type()) {
    case CV_8UC3:
        bgr = frame;
        return true;
    case CV_8UC1:
        cv::cvtColor(frame, bgr, cv::COLOR_GRAY2BGR);
        return true;
    case CV_8UC4:
        cv::cvtColor(frame, bgr, cv::COLOR_BGRA2BGR);
        return true;
    default:
        return false;
    }
}

// True when v truncated towards zero is a valid index below limit.
bool truncatesInto(float v, int limit)
{
    return v > -1.0f && v < static_cast<float>(limit);
}

} // namespace

bool keyPointLessThan(const cv::KeyPoint& k1, const cv::KeyPoint& k2)
{
    return k1.pt.y > k2.pt.y;
}

cv::Mat spotMask(const cv::Mat& bgr)
{
    // Row-parallel, with a colour table instead of full-frame conversions;
    // the same pixels as erode, BGR2HLS, the three ranges and the dilation.
    return computeSpotMask(bgr);
}

cv::Mat spotMask(const cv::Mat& bgr, const MarkerColourTable& colours)
{
    return computeSpotMask(bgr, colours);
}

FrameTuning frameTuning(const analysis::AnalysisSettings& settings)
{
    return {settings, markerColourTable(settings)};
}

cv::SimpleBlobDetector::Params spotDetectorParams(const analysis::AnalysisSettings& settings)
{
    cv::SimpleBlobDetector::Params params;
    params.minThreshold = kDetectorMinThreshold;
    params.maxThreshold = kDetectorMaxThreshold;
    params.thresholdStep = kDetectorThresholdStep;
    params.minDistBetweenBlobs = kDetectorMinDistance;
    params.filterByArea = true;
    params.minArea = settings.spotMinArea();
    params.maxArea = settings.spotMaxArea();
    params.filterByConvexity = true;
    params.minConvexity = kSpotMinConvexity;
    params.maxConvexity = kSpotMaxConvexity;
    params.filterByInertia = true;
    params.minInertiaRatio = kSpotMinInertiaRatio;
    params.maxInertiaRatio = kSpotMaxInertiaRatio;
    params.filterByCircularity = true;
    params.minCircularity = kSpotMinCircularity;
    params.maxCircularity = kSpotMaxCircularity;
    params.filterByColor = false;
    return params;
}

std::vector<cv::KeyPoint> detectSpots(const cv::Mat& mask,
                                      const analysis::AnalysisSettings& settings, cv::Range litRows)
{
    // The detector's result, with the contour analysis run once per distinct
    // binarisation of the mask rather than once per threshold level.
    return detectBlobs(mask, spotDetectorParams(settings), litRows);
}

bool chooseSpot(std::vector<cv::KeyPoint>& keyPoints, int centreX)
{
    if (keyPoints.empty())
        return false;
    std::sort(keyPoints.begin(), keyPoints.end(), keyPointLessThan);
    if (keyPoints.size() >= 2) {
        const float centre = static_cast<float>(centreX);
        const float differenceX1 = std::fabs(keyPoints[0].pt.x - centre);
        const float differenceX2 = std::fabs(keyPoints[1].pt.x - centre);
        if (differenceX1 > differenceX2)
            keyPoints[0] = keyPoints[1];
    }
    keyPoints.erase(keyPoints.begin() + 1, keyPoints.end());
    return true;
}

SpotVerdict judgeSpot(const cv::KeyPoint& best, const cv::KeyPoint& candidate)
{
    const float distance = std::fabs(best.pt.y - candidate.pt.y);
    // Truncated towards zero; a distance too large for the type (or not a
    // number) counts as the largest one.
    const unsigned int differenza = distance < 4294967296.0f
                                        ? static_cast<unsigned int>(distance)
                                        : std::numeric_limits<unsigned int>::max();
    if (candidate.pt.y > best.pt.y || differenza <= static_cast<unsigned int>(kAcceptNearRows))
        return SpotVerdict::Accepted;
    if (differenza > static_cast<unsigned int>(kAcceptFarRows) && candidate.pt.y < best.pt.y)
        return SpotVerdict::Accepted;
    return SpotVerdict::Rejected;
}

cv::Mat stoneMaskRow(const cv::Mat& bgr, int row, const analysis::AnalysisSettings& settings)
{
    if (row < 0 || row >= bgr.rows)
        return cv::Mat();
    // Erodes and converts only the frame rows that this row depends on.
    return computeStoneMaskRow(bgr, row, settings);
}

int scanRightLimit(const cv::Mat& maskRow, int keypointX, int scanStart)
{
    if (maskRow.type() != CV_8UC1 || maskRow.rows < 1 || keypointX < 0 || keypointX >= maskRow.cols)
        return 0;
    const uchar* pixels = maskRow.ptr<uchar>(0);
    int deltaBlackBool = 0;
    for (int i = keypointX + scanStart; i < maskRow.cols; ++i) {
        if (pixels[i] == 0) {
            if (deltaBlackBool > kDeltaBlack)
                return i - deltaBlackBool;
            ++deltaBlackBool;
        } else {
            deltaBlackBool = 0;
        }
    }
    return 0;
}

int scanLeftLimit(const cv::Mat& maskRow, int keypointX, int scanStart)
{
    if (maskRow.type() != CV_8UC1 || maskRow.rows < 1 || keypointX < 0 || keypointX >= maskRow.cols)
        return 0;
    const uchar* pixels = maskRow.ptr<uchar>(0);
    int deltaBlackBool = 0;
    for (int i = keypointX - scanStart; i >= 0; --i) {
        if (pixels[i] == 0) {
            if (deltaBlackBool > kDeltaBlack)
                return i + deltaBlackBool;
            ++deltaBlackBool;
        } else {
            deltaBlackBool = 0;
        }
    }
    return 0;
}

namespace {

void drawLimits(cv::Mat& image, int pointSx, int pointDx, int keypointY)
{
    for (const int column : {pointSx, pointDx})
        cv::line(image, cv::Point(column, keypointY - kMarkHalfHeight),
                 cv::Point(column, keypointY + kMarkHalfHeight), kGreen, kMarkThickness, cv::LINE_8,
                 0);
}

} // namespace

void annotateFrame(cv::Mat& frame, int pointSx, int pointDx, int keypointY,
                   const std::vector<cv::KeyPoint>& keyPoints, cv::Mat& output)
{
    drawLimits(frame, pointSx, pointDx, keypointY);
    cv::drawKeypoints(frame, keyPoints, output, kGreen, cv::DrawMatchesFlags::DEFAULT);
}

namespace {

// The largest area of the marker-coloured blobs of the mask that the
// detector left out only for their area; 0 when there is none.
double largestAreaRejected(const cv::Mat& mask, const analysis::AnalysisSettings& settings,
                           cv::Range litRows)
{
    const std::vector<double> areas =
        blobAreasOutsideRange(mask, spotDetectorParams(settings), litRows);
    return areas.empty() ? 0.0 : *std::max_element(areas.begin(), areas.end());
}

int analyseNonEmptyFrame(cv::Mat& frame, cv::Size frameSize, cv::Mat& output, int frameNum,
                         std::vector<cv::KeyPoint>& bestKeyPoint,
                         std::vector<PuntoTracciato>& traccia, int& idTraccia,
                         const FrameTuning& tuning, FrameFindings* findings, FrameWork* work)
{
    if (idTraccia < 0)
        return 0;
    cv::Mat bgr;
    if (!toBgr(frame, bgr))
        return 0;

    // A tuning made without its table gets it here.
    const std::shared_ptr<const MarkerColourTable> colours =
        tuning.colours ? tuning.colours : markerColourTable(tuning.settings);
    cv::Mat ownMask;
    cv::Mat& mask = work != nullptr ? work->mask : ownMask;
    const bool annotate = work == nullptr || work->annotate;
    // With work buffers, the copy of the frame that becomes the annotated
    // output is made while the mask reads the frame.
    cv::Mat* copy = work != nullptr && work->annotate ? &work->copy : nullptr;
    cv::Range ownLit = cv::Range::all();
    cv::Range& litRows = work != nullptr ? work->maskLit : ownLit;
    computeSpotMask(bgr, *colours, mask, copy, &litRows,
                    work != nullptr ? work->prep : nullptr);
    std::vector<cv::KeyPoint> keyPoints = detectSpots(mask, tuning.settings, litRows);
    if (keyPoints.empty() && findings != nullptr) {
        findings->rejectedArea = largestAreaRejected(mask, tuning.settings, litRows);
        findings->areaRejected = findings->rejectedArea > 0.0;
        if (!findings->areaRejected && work != nullptr && work->probeMarker) {
            findings->probed = true;
            std::shared_ptr<NearMarkerColours>& learnt = work->nearColours.colours;
            if (!learnt || !(learnt->settings() == tuning.settings))
                learnt = std::make_shared<NearMarkerColours>(tuning.settings);
            findings->probe = searchMarker(bgr, frameSize.width / 2, *learnt);
        }
    }
    if (findings != nullptr)
        findings->spotSeen = !keyPoints.empty();
    bool rejected = false;
    if (chooseSpot(keyPoints, frameSize.width / 2)) {
        if (bestKeyPoint.empty() ||
            judgeSpot(bestKeyPoint.front(), keyPoints.front()) == SpotVerdict::Accepted) {
            bestKeyPoint = keyPoints;
        } else {
            // Go on with the best spot of an earlier frame and flag the record.
            keyPoints = bestKeyPoint;
            rejected = true;
        }
    } else {
        keyPoints = bestKeyPoint;
    }
    if (keyPoints.empty())
        return 0;

    // The best spot of an earlier, larger frame may lie outside this one:
    // there is nothing to measure then.
    const cv::Point2f spot = keyPoints.front().pt;
    if (!truncatesInto(spot.x, bgr.cols) || !truncatesInto(spot.y, bgr.rows))
        return 0;
    const int keypointX = static_cast<int>(spot.x);
    const int keypointY = static_cast<int>(spot.y);

    const cv::Mat maskRow = stoneMaskRow(bgr, keypointY, tuning.settings);
    const int scanStart = tuning.settings.scanStart();
    const int pointDx = scanRightLimit(maskRow, keypointX, scanStart);
    const int pointSx = scanLeftLimit(maskRow, keypointX, scanStart);

    // A stone without edges: its colours beside the marker, before anything
    // is drawn on the frame.
    if (findings != nullptr && !rejected && pointDx - pointSx <= kNarrowestStone) {
        findings->stoneMissed = true;
        findings->besideMarker =
            colourBesideMarker(bgr, cv::Point(keypointX, keypointY), tuning.settings);
    }
    if (static_cast<std::size_t>(idTraccia) >= traccia.size())
        traccia.resize(static_cast<std::size_t>(idTraccia) + 1);
    cv::Mat annotated;
    if (copy != nullptr) {
        // The same pixels as annotateFrame: the limits drawn on the frame and
        // on its copy, the keypoints on the copy.
        drawLimits(bgr, pointSx, pointDx, keypointY);
        drawLimits(*copy, pointSx, pointDx, keypointY);
        cv::drawKeypoints(*copy, keyPoints, *copy, kGreen, cv::DrawMatchesFlags::DRAW_OVER_OUTIMG);
    } else if (annotate) {
        // The annotated frame goes into the output's own buffer when nothing
        // else holds it (the frame itself may share it).
        if (output.u != nullptr && output.u->refcount == 1 && output.data != bgr.data &&
            output.size() == bgr.size() && output.type() == bgr.type() && output.isContinuous())
            annotated = output;
        annotateFrame(bgr, pointSx, pointDx, keypointY, keyPoints, annotated);
    }

    PuntoTracciato& record = traccia[static_cast<std::size_t>(idTraccia)];
    // The flag is set only together with the record it belongs to, so a frame
    // that stores nothing leaves no flag for the next frame's record.
    if (rejected)
        record.setValNoBestPoint(true);
    record.setVal(keypointX, keypointY, pointSx, pointDx, frameNum);
    ++idTraccia;

    if (copy != nullptr) {
        // The output's earlier buffer serves for the next frame's copy when
        // nothing else holds it.
        cv::swap(output, *copy);
    } else if (annotate) {
        output = annotated;
    }
    frame = bgr;
    return 0;
}

} // namespace

int analyseFrame(cv::Mat& frame, cv::Size frameSize, cv::Mat& output, int frameNum,
                 std::vector<cv::KeyPoint>& bestKeyPoint, std::vector<PuntoTracciato>& traccia,
                 int& idTraccia)
{
    static const FrameTuning defaults = frameTuning(analysis::AnalysisSettings());
    return analyseFrame(frame, frameSize, output, frameNum, bestKeyPoint, traccia, idTraccia,
                        defaults);
}

int analyseFrame(cv::Mat& frame, cv::Size frameSize, cv::Mat& output, int frameNum,
                 std::vector<cv::KeyPoint>& bestKeyPoint, std::vector<PuntoTracciato>& traccia,
                 int& idTraccia, const FrameTuning& tuning, FrameFindings* findings,
                 FrameWork* work)
{
    if (findings != nullptr)
        *findings = FrameFindings();
    if (frame.empty())
        return -1;
    // A failure of the image library on one frame must not end the program:
    // the frame is skipped like one without a usable spot.
    try {
        return analyseNonEmptyFrame(frame, frameSize, output, frameNum, bestKeyPoint, traccia,
                                    idTraccia, tuning, findings, work);
    } catch (const cv::Exception&) {
        return 0;
    } catch (const std::exception&) {
        return 0;
    }
}

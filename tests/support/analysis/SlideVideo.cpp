/*
 * Draws a flat-coloured slide and predicts, frame by frame, what the analysis records for it.
 * drawFrame places stone and marker, applies the acceptance rule to a Sighting and works out the
 * limits from a mask of the stone alone. slideFrames and writeSlideVideo each start a fresh
 * Sighting and call drawFrame in frame order, which the rule depends on; one keeps the pictures,
 * the other writes them to a file. keptFrames then picks the truths whose records survive the
 * run's cleaning.
 */
#include "SlideVideo.h"

#include "AnalysisParameters.h"
#include "Fixtures.h"
#include "FrameDrawing.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cmath>

namespace fixtures {

namespace {

// The stone's centre row at frame i: an even slide from the top position to
// the bottom one.
int stoneRowAt(const SlideOptions& o, int i)
{
    const double top = o.margin + o.stoneRadius;
    const double bottom = o.frameSize.height - 1 - o.margin - o.stoneRadius;
    if (o.frames <= 1)
        return static_cast<int>(top);
    // With the default options the row goes from 94 to 385 over 40 frames; frame 1 falls at 101.46
    // and is drawn at 101.
    return static_cast<int>(std::lround(top + (bottom - top) * i / (o.frames - 1)));
}

// The first and last stone column of the body mask over the rows that the
// analysis's erosion merges into row `row`; false when they hold no stone.
bool bodySpan(const cv::Mat& body, int row, int& left, int& right)
{
    // The span starts out empty, so right stays -1 when no row holds stone.
    left = body.cols;
    right = -1;
    const int above = analysis::kErodeSize / 2;
    const int below = analysis::kErodeSize - 1 - above;
    for (int r = std::max(0, row - above); r <= std::min(body.rows - 1, row + below); ++r) {
        const uchar* p = body.ptr<uchar>(r);
        for (int c = 0; c < body.cols; ++c) {
            if (p[c] != 0) {
                left = std::min(left, c);
                right = std::max(right, c);
            }
        }
    }
    return right >= 0;
}

} // namespace

namespace {

// The last marker the analysis accepted, carried from frame to frame.
struct Sighting
{
    bool seen = false;
    int x = 0;
    int y = 0;
};

// Draws frame i of the slide and tells its truth.
cv::Mat drawFrame(const SlideOptions& options, int i, Sighting& last, SlideFrameTruth& t)
{
    t = SlideFrameTruth();
    t.frame = i;
    t.stoneX = options.frameSize.width / 2;
    t.stoneY = stoneRowAt(options, i);
    const double angle = options.startAngle + options.turnPerFrame * i;
    t.markerX = static_cast<int>(std::lround(t.stoneX + options.markerDistance * std::cos(angle)));
    t.markerY = static_cast<int>(std::lround(t.stoneY + options.markerDistance * std::sin(angle)));
    t.markerShown = std::find(options.hiddenFrames.begin(), options.hiddenFrames.end(), i) ==
                    options.hiddenFrames.end();

    const double dy = t.markerY - t.stoneY;
    const double r = options.stoneRadius;
    // Half the stone's width on the marker's row. A marker 45 pixels right of the centre on a
    // stone of radius 90 gives -(45 + 90) / 180 = -0.75; on a row outside the stone half is 0 and
    // so is the result.
    const double half = std::sqrt(std::max(0.0, r * r - dy * dy));
    t.trueRelative = half > 0.0 ? -(t.markerX - (t.stoneX - half)) / (2.0 * half) : 0.0;

    cv::Mat frame(options.frameSize, CV_8UC3, kIce);
    // The mask leaves out the marker and gets the same circle as the picture, so bodySpan measures
    // the stone's own outline.
    cv::Mat body = cv::Mat::zeros(options.frameSize, CV_8UC1);
    const cv::Point centre(t.stoneX, t.stoneY);
    cv::circle(frame, centre, options.stoneRadius, kStone, cv::FILLED, cv::LINE_8);
    cv::circle(body, centre, options.stoneRadius, cv::Scalar(255), cv::FILLED, cv::LINE_8);
    if (t.markerShown) {
        cv::circle(frame, cv::Point(t.markerX, t.markerY), options.markerRadius, kSpot, cv::FILLED,
                   cv::LINE_8);
        // Rows grow downwards, so up is positive for a marker higher than the last accepted one. A
        // rejected marker leaves last untouched, and later frames are still judged against the old
        // row.
        const int up = last.y - t.markerY;
        const bool accepted = !last.seen || t.markerY > last.y || up <= analysis::kAcceptNearRows ||
                              up > analysis::kAcceptFarRows;
        if (accepted) {
            last.seen = true;
            last.x = t.markerX;
            last.y = t.markerY;
        } else {
            t.rejected = true;
        }
    }

    // A frame with a hidden marker is recorded at the last accepted place without being rejected,
    // so keptFrames can still keep it.
    if (last.seen) {
        t.recorded = true;
        t.recordX = last.x;
        t.recordY = last.y;
        // When the stone has moved off that row the limits stay 0, and keptFrames drops the frame
        // for its zero width.
        if (bodySpan(body, t.recordY, t.bodyLeft, t.bodyRight)) {
            const drawing::Limits limits = drawing::expectedLimits(t.bodyLeft, t.bodyRight);
            t.limiteSx = limits.left;
            t.limiteDx = limits.right;
            t.relative = 0.0f - float(t.recordX - t.limiteSx) / float(t.limiteDx - t.limiteSx);
        }
    }
    return frame;
}

} // namespace

std::vector<cv::Mat> slideFrames(const SlideOptions& options, std::vector<SlideFrameTruth>* truth)
{
    std::vector<cv::Mat> frames;
    if (truth != nullptr)
        truth->clear();
    Sighting last;
    for (int i = 0; i < options.frames; ++i) {
        SlideFrameTruth t;
        frames.push_back(drawFrame(options, i, last, t));
        if (truth != nullptr)
            truth->push_back(t);
    }
    return frames;
}

std::vector<SlideFrameTruth> keptFrames(const std::vector<SlideFrameTruth>& truth, int firstFrame)
{
    std::vector<SlideFrameTruth> kept;
    for (const SlideFrameTruth& t : truth)
        if (t.frame >= firstFrame && t.recorded && !t.rejected &&
            t.limiteDx - t.limiteSx > analysis::kNarrowestStone)
            kept.push_back(t);
    return kept;
}

SlideOptions largeMarkerSlide()
{
    SlideOptions o;
    o.frameSize = cv::Size(1920, 1080);
    // 90 and 45 times 2.2 are 198 and 99; the marker's radius and the margin come to 8.8 and are
    // rounded to 9.
    o.stoneRadius = 198;
    o.markerDistance = 99;
    o.markerRadius = 9;
    o.margin = 9;
    return o;
}

bool writeSlideVideo(const std::string& path, const SlideOptions& options,
                     std::vector<SlideFrameTruth>* truth)
{
    if (truth != nullptr)
        truth->clear();
    // Frames are written as they are drawn, so a long slide needs no more
    // memory than a short one.
    const std::string code = options.fourcc.size() == 4 ? options.fourcc : std::string("FFV1");
    // A code of any other length has become FFV1 above, so the four indices exist.
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc(code[0], code[1], code[2], code[3]),
                           options.fps, options.frameSize);
    Sighting last;
    for (int i = 0; i < options.frames; ++i) {
        SlideFrameTruth t;
        const cv::Mat frame = drawFrame(options, i, last, t);
        if (writer.isOpened())
            writer.write(frame);
        if (truth != nullptr)
            truth->push_back(t);
    }
    // Must be asked before release, after which isOpened is false.
    const bool ok = writer.isOpened() && options.frames > 0;
    writer.release();
    return ok;
}

} // namespace fixtures

// findCenters, groupCenters and the averaging in detectBlobs follow the blob
// analysis of OpenCV's SimpleBlobDetector (modules/features2d/src/
// blobdetector.cpp, OpenCV 4.6) step for step, so that the results agree to
// the bit. That code is Copyright (C) 2000-2008, Intel Corporation, and
// Copyright (C) 2009, Willow Garage Inc., all rights reserved; its license,
// with its conditions and disclaimer, is in doc/opencv-license.txt.

#include "BlobDetection.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <iterator>

namespace {

using Params = cv::SimpleBlobDetector::Params;

// One blob of one threshold level, as the detector keeps it.
struct Center
{
    cv::Point2d location;
    double radius;
    double confidence;
    double area; // the contour's area (its moment m00)
};

// The pixels that the lowest threshold level keeps (value > floor of that
// level): their bounding box and which values occur among them. Higher levels
// keep subsets of them.
struct Foreground
{
    cv::Rect box;
    std::array<bool, 256> present{};
};

int rowMax(const uchar* row, int cols)
{
    int x = 0;
    uchar result = 0;
#if CV_SIMD128
    cv::v_uint8x16 acc = cv::v_setzero_u8();
    for (; x + 16 <= cols; x += 16)
        acc = cv::v_max(acc, cv::v_load(row + x));
    result = cv::v_reduce_max(acc);
#endif
    for (; x < cols; ++x)
        result = std::max(result, row[x]);
    return result;
}

// litRows: the rows outside which the image is 0; a level below 0 keeps
// those zeros too, so every row is scanned then.
Foreground scanForeground(const cv::Mat& image, int lowestThreshold, cv::Range litRows)
{
    Foreground fg;
    if (lowestThreshold >= 255)
        return fg;
    const int rows = image.rows;
    const int cols = image.cols;
    int left = cols;
    int right = -1;
    int top = rows;
    int bottom = -1;
    int first = 0;
    int end = rows;
    if (lowestThreshold >= 0 && litRows != cv::Range::all()) {
        first = std::clamp(litRows.start, 0, rows);
        end = std::clamp(litRows.end, first, rows);
    }
    for (int y = first; y < end; ++y) {
        const uchar* row = image.ptr<uchar>(y);
        // Most rows of a spot mask are empty: find their largest value first.
        if (lowestThreshold >= 0 && rowMax(row, cols) <= lowestThreshold)
            continue;
        int rowLeft = -1;
        int rowRight = -1;
        int x = 0;
#if CV_SIMD128
        if (lowestThreshold >= 0) {
            // Sixteen pixels at a time: the lit pixels of a spot mask's row
            // are a few short runs, and the rest of the row is skipped.
            const cv::v_uint8x16 level = cv::v_setall_u8(static_cast<uchar>(lowestThreshold));
            for (; x + 16 <= cols; x += 16) {
                unsigned lanes = static_cast<unsigned>(cv::v_signmask(cv::v_load(row + x) > level));
                if (lanes == 0)
                    continue;
                if (rowLeft < 0)
                    rowLeft = x + __builtin_ctz(lanes);
                rowRight = x + 31 - __builtin_clz(lanes);
                for (; lanes != 0; lanes &= lanes - 1)
                    fg.present[static_cast<std::size_t>(row[x + __builtin_ctz(lanes)])] = true;
            }
        }
#endif
        for (; x < cols; ++x) {
            const int v = row[x];
            if (v > lowestThreshold) {
                fg.present[static_cast<std::size_t>(v)] = true;
                if (rowLeft < 0)
                    rowLeft = x;
                rowRight = x;
            }
        }
        if (rowLeft < 0)
            continue;
        left = std::min(left, rowLeft);
        right = std::max(right, rowRight);
        top = std::min(top, y);
        bottom = y;
    }
    if (right >= 0)
        fg.box = cv::Rect(left, top, right - left + 1, bottom - top + 1);
    return fg;
}

// The blob analysis of one binary image, as the detector's own; binary holds
// the box of the full binarised image that starts at offset (all pixels
// outside it are background).
std::vector<Center> findCenters(const cv::Mat& binary, cv::Point offset, const Params& params)
{
    std::vector<Center> centers;
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(binary, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE, offset);

    for (std::size_t contourIdx = 0; contourIdx < contours.size(); contourIdx++) {
        Center center;
        center.confidence = 1;
        cv::Moments moms = cv::moments(contours[contourIdx]);
        center.area = moms.m00;
        if (params.filterByArea) {
            double area = moms.m00;
            if (area < params.minArea || area >= params.maxArea)
                continue;
        }

        if (params.filterByCircularity) {
            double area = moms.m00;
            double perimeter = cv::arcLength(contours[contourIdx], true);
            double ratio = 4 * CV_PI * area / (perimeter * perimeter);
            if (ratio < params.minCircularity || ratio >= params.maxCircularity)
                continue;
        }

        if (params.filterByInertia) {
            double denominator =
                std::sqrt(std::pow(2 * moms.mu11, 2) + std::pow(moms.mu20 - moms.mu02, 2));
            const double eps = 1e-2;
            double ratio;
            if (denominator > eps) {
                double cosmin = (moms.mu20 - moms.mu02) / denominator;
                double sinmin = 2 * moms.mu11 / denominator;
                double cosmax = -cosmin;
                double sinmax = -sinmin;

                double imin = 0.5 * (moms.mu20 + moms.mu02) -
                              0.5 * (moms.mu20 - moms.mu02) * cosmin - moms.mu11 * sinmin;
                double imax = 0.5 * (moms.mu20 + moms.mu02) -
                              0.5 * (moms.mu20 - moms.mu02) * cosmax - moms.mu11 * sinmax;
                ratio = imin / imax;
            } else {
                ratio = 1;
            }

            if (ratio < params.minInertiaRatio || ratio >= params.maxInertiaRatio)
                continue;

            center.confidence = ratio * ratio;
        }

        if (params.filterByConvexity) {
            std::vector<cv::Point> hull;
            cv::convexHull(contours[contourIdx], hull);
            double area = moms.m00;
            double hullArea = cv::contourArea(hull);
            if (std::fabs(hullArea) < DBL_EPSILON)
                continue;
            double ratio = area / hullArea;
            if (ratio < params.minConvexity || ratio >= params.maxConvexity)
                continue;
        }

        if (moms.m00 == 0.0)
            continue;
        center.location = cv::Point2d(moms.m10 / moms.m00, moms.m01 / moms.m00);

        if (params.filterByColor) {
            const int px = cvRound(center.location.x) - offset.x;
            const int py = cvRound(center.location.y) - offset.y;
            const bool inside = px >= 0 && py >= 0 && px < binary.cols && py < binary.rows;
            const uchar value = inside ? binary.at<uchar>(py, px) : 0;
            if (value != params.blobColor)
                continue;
        }

        {
            std::vector<double> dists;
            for (std::size_t pointIdx = 0; pointIdx < contours[contourIdx].size(); pointIdx++) {
                cv::Point2d pt = contours[contourIdx][pointIdx];
                dists.push_back(cv::norm(center.location - pt));
            }
            std::sort(dists.begin(), dists.end());
            center.radius = (dists[(dists.size() - 1) / 2] + dists[dists.size() / 2]) / 2.;
        }

        centers.push_back(center);
    }
    return centers;
}

// The centres of one blob across threshold levels. The detector keeps them
// sorted by radius (a centre goes after those of equal radius), compares each
// new centre with the middle one, and finally averages them in that order.
// Inserting into the sorted list moves every larger centre, which a frame full
// of small blobs pays millions of times; here the centres are kept in arrival
// order, the middle one is tracked with two heaps, and the sorted list is made
// once at the end by a stable sort on the radius, which gives exactly the
// detector's list. (Radii are always finite: they are distances between
// finite points.)
class CenterGroup
{
public:
    explicit CenterGroup(const Center& first) { add(first); }

    void add(const Center& c)
    {
        members_.push_back(c);
        const std::size_t added = members_.size() - 1;
        if (!upper_.empty() && before(added, upper_.front()))
            pushLower(added);
        else
            pushUpper(added);
        // The lower heap holds the size() / 2 first centres in sorted order,
        // so the top of the upper heap is the one at index size() / 2.
        const std::size_t lowerSize = members_.size() / 2;
        while (lower_.size() > lowerSize)
            pushUpper(popLower());
        while (lower_.size() < lowerSize)
            pushLower(popUpper());
    }

    const Center& middle() const { return members_[upper_.front()]; }
    std::size_t size() const { return members_.size(); }

    std::vector<Center> sortedByRadius() const
    {
        std::vector<Center> sorted = members_;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Center& a, const Center& b) { return a.radius < b.radius; });
        return sorted;
    }

private:
    // The detector's order: by radius, then by arrival.
    bool before(std::size_t a, std::size_t b) const
    {
        const double ra = members_[a].radius;
        const double rb = members_[b].radius;
        return ra < rb || (ra == rb && a < b);
    }

    // The lower heap's top is its last centre, the upper heap's its first.
    auto lowerOrder() const
    {
        return [this](std::size_t a, std::size_t b) { return before(a, b); };
    }
    auto upperOrder() const
    {
        return [this](std::size_t a, std::size_t b) { return before(b, a); };
    }

    void pushLower(std::size_t i)
    {
        lower_.push_back(i);
        std::push_heap(lower_.begin(), lower_.end(), lowerOrder());
    }
    void pushUpper(std::size_t i)
    {
        upper_.push_back(i);
        std::push_heap(upper_.begin(), upper_.end(), upperOrder());
    }
    std::size_t popLower()
    {
        std::pop_heap(lower_.begin(), lower_.end(), lowerOrder());
        const std::size_t top = lower_.back();
        lower_.pop_back();
        return top;
    }
    std::size_t popUpper()
    {
        std::pop_heap(upper_.begin(), upper_.end(), upperOrder());
        const std::size_t top = upper_.back();
        upper_.pop_back();
        return top;
    }
    std::vector<Center> members_;    // in arrival order
    std::vector<std::size_t> lower_; // the first size() / 2 in sorted order
    std::vector<std::size_t> upper_; // the rest
};

// Adds the centres of one level to the groups of the levels before it: each
// joins the first group whose middle centre is close enough; those that join
// none start new groups once the whole level has been seen.
void groupCenters(const std::vector<Center>& curCenters, const Params& params,
                  std::vector<CenterGroup>& groups)
{
    std::vector<CenterGroup> newGroups;
    for (const Center& c : curCenters) {
        bool isNew = true;
        for (CenterGroup& group : groups) {
            const Center& m = group.middle();
            const double dist = cv::norm(m.location - c.location);
            isNew = dist >= params.minDistBetweenBlobs && dist >= m.radius && dist >= c.radius;
            if (!isNew) {
                group.add(c);
                break;
            }
        }
        if (isNew)
            newGroups.emplace_back(c);
    }
    std::move(newGroups.begin(), newGroups.end(), std::back_inserter(groups));
}

std::vector<cv::KeyPoint> libraryDetect(const cv::Mat& image, const Params& params)
{
    std::vector<cv::KeyPoint> keypoints;
    cv::SimpleBlobDetector::create(params)->detect(image, keypoints);
    return keypoints;
}

} // namespace

std::vector<cv::KeyPoint> detectBlobs(const cv::Mat& image, const Params& params, cv::Range litRows)
{
    if (image.empty())
        return {};
    if (image.type() != CV_8UC1 || !(params.thresholdStep > 0.0f) || params.minRepeatability == 0)
        return libraryDetect(image, params);

    // The detector's threshold levels; an 8-bit binarisation at level t keeps
    // the pixels above floor(t).
    std::vector<int> levels;
    for (double thresh = params.minThreshold; thresh < params.maxThreshold;
         thresh += params.thresholdStep)
        levels.push_back(std::clamp(cvFloor(thresh), -1, 255));
    if (levels.empty())
        return {};

    const Foreground fg = scanForeground(image, levels.front(), litRows);

    std::vector<CenterGroup> groups;
    std::vector<Center> curCenters;
    int analysedKept = -1;
    for (const int level : levels) {
        // Two levels see the same binary image when they keep the same
        // number of the values that occur.
        int kept = 0;
        for (int v = std::max(level + 1, 0); v < 256; ++v)
            kept += fg.present[static_cast<std::size_t>(v)] ? 1 : 0;
        if (kept != analysedKept) {
            analysedKept = kept;
            curCenters.clear();
            if (kept > 0) {
                cv::Mat binary;
                cv::threshold(image(fg.box), binary, level, 255, cv::THRESH_BINARY);
                curCenters = findCenters(binary, fg.box.tl(), params);
            }
        }
        groupCenters(curCenters, params, groups);
    }

    std::vector<cv::KeyPoint> keypoints;
    for (const CenterGroup& group : groups) {
        if (group.size() < params.minRepeatability)
            continue;
        const std::vector<Center> centers = group.sortedByRadius();
        cv::Point2d sumPoint(0, 0);
        double normalizer = 0;
        for (std::size_t j = 0; j < centers.size(); j++) {
            sumPoint += centers[j].confidence * centers[j].location;
            normalizer += centers[j].confidence;
        }
        sumPoint *= (1. / normalizer);
        cv::KeyPoint kpt(sumPoint, (float)(centers[centers.size() / 2].radius) * 2.0f);
        keypoints.push_back(kpt);
    }
    return keypoints;
}

std::vector<double> blobAreasOutsideRange(const cv::Mat& image, const Params& params,
                                          cv::Range litRows)
{
    std::vector<double> areas;
    if (image.empty() || image.type() != CV_8UC1)
        return areas;
    const int level = std::clamp(cvFloor(params.minThreshold), -1, 255);
    const Foreground fg = scanForeground(image, level, litRows);
    if (fg.box.empty())
        return areas;
    cv::Mat binary;
    cv::threshold(image(fg.box), binary, level, 255, cv::THRESH_BINARY);
    Params anyArea = params;
    anyArea.filterByArea = false;
    for (const Center& c : findCenters(binary, fg.box.tl(), anyArea))
        if (c.area < params.minArea || c.area >= params.maxArea)
            areas.push_back(c.area);
    return areas;
}

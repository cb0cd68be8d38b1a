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

Foreground scanForeground(const cv::Mat& image, int lowestThreshold)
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
    for (int y = 0; y < rows; ++y) {
        const uchar* row = image.ptr<uchar>(y);
        // Most rows of a spot mask are empty: find their largest value first.
        if (lowestThreshold >= 0 && rowMax(row, cols) <= lowestThreshold)
            continue;
        int rowLeft = -1;
        int rowRight = -1;
        for (int x = 0; x < cols; ++x) {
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

// Adds the centres of one level to the groups of the levels before it.
void groupCenters(const std::vector<Center>& curCenters, const Params& params,
                  std::vector<std::vector<Center>>& centers)
{
    std::vector<std::vector<Center>> newCenters;
    for (std::size_t i = 0; i < curCenters.size(); i++) {
        bool isNew = true;
        for (std::size_t j = 0; j < centers.size(); j++) {
            double dist =
                cv::norm(centers[j][centers[j].size() / 2].location - curCenters[i].location);
            isNew = dist >= params.minDistBetweenBlobs &&
                    dist >= centers[j][centers[j].size() / 2].radius &&
                    dist >= curCenters[i].radius;
            if (!isNew) {
                centers[j].push_back(curCenters[i]);

                std::size_t k = centers[j].size() - 1;
                while (k > 0 && curCenters[i].radius < centers[j][k - 1].radius) {
                    centers[j][k] = centers[j][k - 1];
                    k--;
                }
                centers[j][k] = curCenters[i];

                break;
            }
        }
        if (isNew)
            newCenters.push_back(std::vector<Center>(1, curCenters[i]));
    }
    std::copy(newCenters.begin(), newCenters.end(), std::back_inserter(centers));
}

std::vector<cv::KeyPoint> libraryDetect(const cv::Mat& image, const Params& params)
{
    std::vector<cv::KeyPoint> keypoints;
    cv::SimpleBlobDetector::create(params)->detect(image, keypoints);
    return keypoints;
}

} // namespace

std::vector<cv::KeyPoint> detectBlobs(const cv::Mat& image, const Params& params)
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

    const Foreground fg = scanForeground(image, levels.front());

    std::vector<std::vector<Center>> centers;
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
        groupCenters(curCenters, params, centers);
    }

    std::vector<cv::KeyPoint> keypoints;
    for (std::size_t i = 0; i < centers.size(); i++) {
        if (centers[i].size() < params.minRepeatability)
            continue;
        cv::Point2d sumPoint(0, 0);
        double normalizer = 0;
        for (std::size_t j = 0; j < centers[i].size(); j++) {
            sumPoint += centers[i][j].confidence * centers[i][j].location;
            normalizer += centers[i][j].confidence;
        }
        sumPoint *= (1. / normalizer);
        cv::KeyPoint kpt(sumPoint, (float)(centers[i][centers[i].size() / 2].radius) * 2.0f);
        keypoints.push_back(kpt);
    }
    return keypoints;
}

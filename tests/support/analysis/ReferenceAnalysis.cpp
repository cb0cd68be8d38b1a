/*
 * Finds the red spot and the stone's two edges on each frame with direct OpenCV calls and stores
 * them as trace records. referenceRun reads the video and hands each frame to
 * referenceFrameProcessing, which picks a spot, compares it with the last accepted one and scans
 * that row for the stone. The accepted spot, the trace and its next free index belong to the
 * caller and carry over, so frames must come in order. An empty frame ends the loop, and
 * referenceCleaning then thins the trace.
 */
#include "ReferenceAnalysis.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

bool referenceLowerFirst(const cv::KeyPoint& k1, const cv::KeyPoint& k2)
{
    return k1.pt.y > k2.pt.y;
}

int referenceFrameProcessing(cv::Mat& origin, cv::Size s, cv::Mat& img_output, int frameNum,
                             std::vector<cv::KeyPoint>& bestKeyPoint,
                             std::vector<PuntoTracciato>& traccia, int& idTraccia,
                             const ReferenceTuning& tuning)
{
    // Structuring elements and detector parameters, built on every call.
    cv::Mat element_erode =
        cv::getStructuringElement(cv::MORPH_RECT, cv::Size(4, 4), cv::Point(1, 1));
    cv::Mat element_dilate =
        cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5), cv::Point(1, 1));
    cv::SimpleBlobDetector::Params params;
    params.minThreshold = 50;
    params.maxThreshold = 255;
    params.thresholdStep = 5;
    params.minDistBetweenBlobs = 100;
    params.filterByArea = true;
    // Area grows with the square of the scale: 2.2 gives 24.2 to 968 pixels, measured on the
    // dilated mask.
    params.minArea = static_cast<float>(5.0 * tuning.markerScale * tuning.markerScale);
    params.maxArea = static_cast<float>(200.0 * tuning.markerScale * tuning.markerScale);
    params.filterByConvexity = true;
    params.minConvexity = 0.3f;
    params.maxConvexity = 10;
    params.filterByInertia = true;
    params.minInertiaRatio = 0.01f;
    params.maxInertiaRatio = 100;
    params.filterByCircularity = true;
    params.minCircularity = 0.7f;
    params.maxCircularity = 50;
    // The spot is white on the mask, while the detector's default colour filter looks for dark
    // blobs.
    params.filterByColor = false;

    const int deltaBlack = 5;
    const int stone = tuning.scanStart >= 0 ? tuning.scanStart
                                            : static_cast<int>(std::lround(5 * tuning.markerScale));

    if (origin.empty())
        return -1;

    try {
        // The frame to analyse, blue-green-red.
        cv::Mat frame;
        // A three-channel frame shares its pixels with origin, so the limit lines drawn later
        // appear in the caller's image directly.
        if (origin.type() == CV_8UC3)
            frame = origin;
        else if (origin.type() == CV_8UC1)
            cv::cvtColor(origin, frame, cv::COLOR_GRAY2BGR);
        else if (origin.type() == CV_8UC4)
            cv::cvtColor(origin, frame, cv::COLOR_BGRA2BGR);
        else
            return 0;
        if (idTraccia < 0)
            return 0;

        // Spot mask.
        cv::Mat temp;
        cv::Mat img_hls;
        std::vector<cv::Mat> img_ch;
        // Erosion takes the lowest value per channel, which widens the dark stone: with the
        // default anchor each row merges the rows from 2 above to 1 below.
        cv::erode(frame, temp, element_erode, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                  cv::morphologyDefaultBorderValue());
        cv::cvtColor(temp, img_hls, 52);
        cv::split(img_hls, img_ch);
        // inRange overwrites the split planes with masks; img_hls itself must stay intact because
        // the stone mask splits it again.
        cv::inRange(img_ch[0], cv::Scalar(tuning.hueLow), cv::Scalar(tuning.hueHigh), img_ch[0]);
        cv::inRange(img_ch[1], cv::Scalar(tuning.lightnessLow), cv::Scalar(tuning.lightnessHigh),
                    img_ch[1]);
        cv::inRange(img_ch[2], cv::Scalar(tuning.saturationLow), cv::Scalar(tuning.saturationHigh),
                    img_ch[2]);
        cv::bitwise_and(img_ch[0], img_ch[2], temp);
        cv::bitwise_and(temp, img_ch[1], temp);
        cv::dilate(temp, temp, element_dilate, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                   cv::morphologyDefaultBorderValue());

        // Spot detection.
        std::vector<cv::KeyPoint> keyPoints;
        cv::Ptr<cv::SimpleBlobDetector> blobDetector = cv::SimpleBlobDetector::create(params);
        blobDetector->detect(temp, keyPoints, cv::noArray());
        blobDetector.release();

        // Spot choice and acceptance.
        bool rejected = false;
        if (!keyPoints.empty()) {
            std::sort(keyPoints.begin(), keyPoints.end(), referenceLowerFirst);
            if (keyPoints.size() >= 2) {
                // Of the two lowest spots the one nearer the middle column wins, and a tie keeps
                // the first. In a picture 640 wide, spots at columns 500 and 330 lie 180 and 10
                // from column 320, so the second is taken although it is not the lowest.
                const float c = static_cast<float>(s.width / 2);
                const float differenceX1 = std::abs(keyPoints[0].pt.x - c);
                const float differenceX2 = std::abs(keyPoints[1].pt.x - c);
                if (differenceX1 > differenceX2)
                    keyPoints[0] = keyPoints[1];
            }
            keyPoints.erase(keyPoints.begin() + 1, keyPoints.end());

            if (bestKeyPoint.empty()) {
                bestKeyPoint = keyPoints;
            } else {
                // The distance is cut to whole rows, so 7.9 counts as 7. With the last accepted
                // spot at row 470, a new one at 463 is accepted, one at 400 is rejected, and one
                // at 15, 455 rows higher, is accepted again.
                const unsigned int differenza =
                    static_cast<unsigned int>(std::abs(bestKeyPoint[0].pt.y - keyPoints[0].pt.y));
                if (keyPoints[0].pt.y > bestKeyPoint[0].pt.y || differenza <= 7) {
                    bestKeyPoint = keyPoints;
                } else if (differenza > 450 && keyPoints[0].pt.y < bestKeyPoint[0].pt.y) {
                    bestKeyPoint = keyPoints;
                } else {
                    keyPoints = bestKeyPoint;
                    rejected = true;
                }
            }
        }
        // With no detection the last accepted spot is measured again; rejected stays false, so the
        // record is not marked.
        if (keyPoints.empty())
            keyPoints = bestKeyPoint;
        if (keyPoints.empty())
            return 0;

        // A spot outside this frame (kept from a larger one) cannot be measured.
        if (!(keyPoints[0].pt.x > -1.0f && keyPoints[0].pt.x < static_cast<float>(frame.cols) &&
              keyPoints[0].pt.y > -1.0f && keyPoints[0].pt.y < static_cast<float>(frame.rows)))
            return 0;

        // Stone mask and limit scans.
        cv::split(img_hls, img_ch);
        cv::inRange(img_ch[0], cv::Scalar(45), cv::Scalar(105), img_ch[0]);
        cv::inRange(img_ch[1], cv::Scalar(30), cv::Scalar(90), img_ch[1]);
        cv::inRange(img_ch[2], cv::Scalar(5), cv::Scalar(70), img_ch[2]);
        cv::bitwise_or(img_ch[0], img_ch[2], temp);
        cv::bitwise_and(img_ch[1], temp, temp);

        // Values between -1 and 0 pass the check above and are cut to 0, so both indices lie
        // inside the mask.
        const int keypointX = static_cast<int>(keyPoints[0].pt.x);
        const int keypointY = static_cast<int>(keyPoints[0].pt.y);

        int pointDx = 0;
        int deltaBlackBool = 0;
        // The scan starts beside the spot and passes over gaps of up to six empty pixels. The
        // seventh in a row ends it, and stepping back by the count gives the first empty column:
        // with stone up to column 410 it stops at 417 and pointDx is 411. Reaching the picture's
        // edge first leaves 0.
        for (int i = keypointX + stone; i < temp.cols; ++i) {
            if (temp.at<uchar>(keypointY, i) == 0) {
                if (deltaBlackBool > deltaBlack) {
                    pointDx = i - deltaBlackBool;
                    break;
                }
                deltaBlackBool += 1;
            } else {
                deltaBlackBool = 0;
            }
        }

        int pointSx = 0;
        deltaBlackBool = 0;
        // The same scan leftwards: with stone from column 230 on, it stops at 223 and pointSx is
        // 229.
        for (int i = keypointX - stone; i >= 0; --i) {
            if (temp.at<uchar>(keypointY, i) == 0) {
                if (deltaBlackBool > deltaBlack) {
                    pointSx = i + deltaBlackBool;
                    break;
                }
                deltaBlackBool += 1;
            } else {
                deltaBlackBool = 0;
            }
        }

        // Record.
        if (static_cast<std::size_t>(idTraccia) >= traccia.size())
            traccia.resize(static_cast<std::size_t>(idTraccia) + 1);
        if (rejected)
            traccia[idTraccia].setValNoBestPoint(true);
        traccia[idTraccia].setVal(keypointX, keypointY, pointSx, pointDx, frameNum);
        idTraccia += 1;

        // Annotation.
        const cv::Scalar green(0, 255, 0, 0);
        cv::line(frame, cv::Point(pointSx, keypointY - 10), cv::Point(pointSx, keypointY + 10),
                 green, 2, cv::LINE_8, 0);
        cv::line(frame, cv::Point(pointDx, keypointY - 10), cv::Point(pointDx, keypointY + 10),
                 green, 2, cv::LINE_8, 0);
        // The keypoint circle goes only to img_output; frame, and with it origin, carries just the
        // two lines.
        cv::drawKeypoints(frame, keyPoints, img_output, green, cv::DrawMatchesFlags::DEFAULT);
        origin = frame;
        return 0;
    } catch (const cv::Exception&) {
        return 0;
    } catch (const std::exception&) {
        return 0;
    }
}

void referenceCleaning(std::vector<PuntoTracciato>& traccia, int& idTraccia)
{
    for (int i = 0; i < idTraccia;) {
        if (traccia[i].noBestPoint || traccia[i].dimensioneSasso <= 99) {
            // The next record moves into position i, so i must not advance here.
            traccia.erase(traccia.begin() + i);
            idTraccia -= 1;
        } else {
            i += 1;
        }
    }
}

std::vector<PuntoTracciato> referenceRun(const std::string& path, int firstFrame,
                                         const ReferenceTuning& tuning)
{
    cv::Size s;
    {
        cv::VideoCapture first(path);
        cv::Mat frame;
        if (!first.isOpened() || !first.read(frame) || frame.empty())
            return {};
        s = frame.size();
    }

    cv::VideoCapture captVideo(path);
    if (!captVideo.isOpened())
        return {};
    cv::Mat origin;
    for (int skipped = 0; skipped < firstFrame; ++skipped)
        captVideo.read(origin);

    cv::Mat img_output;
    int frameNum = -1;
    std::vector<cv::KeyPoint> bestKeyPoint;
    std::vector<PuntoTracciato> traccia(2000);
    int idTraccia = 0;
    int res = 0;
    while (res == 0) {
        // A failed read empties origin, for which the call below returns -1 and ends the loop.
        // Skipped frames are not counted, so frameNum 0 is the file's frame firstFrame.
        captVideo.read(origin);
        frameNum += 1;
        if (static_cast<std::size_t>(idTraccia) >= traccia.size())
            traccia.resize(traccia.size() * 2);
        res = referenceFrameProcessing(origin, s, img_output, frameNum, bestKeyPoint, traccia,
                                       idTraccia, tuning);
    }

    referenceCleaning(traccia, idTraccia);
    // Cuts off the unused default records left from the initial 2000 or from doubling.
    traccia.resize(static_cast<std::size_t>(idTraccia));
    return traccia;
}

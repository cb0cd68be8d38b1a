/*
 * Checks the per-frame analysis of stone and spot pictures on drawn frames whose spot and limit
 * positions are known beforehand. A RunState carries state from frame to frame: analyse() looks
 * for a spot, weighs it against the keypoint in best, adds a record to traccia, counts it in
 * idTraccia and draws the limits on the frame and on output. Some tests compare the outcome with
 * fixed values, others feed copies of the same frames to reference() on a second RunState and
 * require equal state. The limit scans, the record's fields and the keypoint order are also tested
 * by themselves. The last test compares referenceRun() over a written video with analyse()
 * followed by cleanTrace().
 */
#include "Exactness.h"
#include "Fixtures.h"
#include "FrameAnalysis.h"
#include "FrameDrawing.h"
#include "ReferenceAnalysis.h"
#include "RunState.h"
#include "SlideTracker.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

using Spots = std::vector<cv::Point>;
using Runs = std::vector<std::pair<int, int>>;
using Frames = std::vector<cv::Mat>;
// QTest can carry these types in addColumn and QFETCH once they are declared as metatypes, at
// global scope. The macro takes a single argument, so the alias Runs also hides the comma inside
// std::pair<int, int>.
Q_DECLARE_METATYPE(Spots)
Q_DECLARE_METATYPE(Runs)
Q_DECLARE_METATYPE(Frames)

using exactness::bitsOf;
using exactness::recordDifference;
using exactness::sameKeyPoints;
using exactness::sameMat;

namespace {

// Half of this width is the centre column 320 on which the distances in spotChoice_data are based.
const cv::Size kFrameSize(640, 480);
constexpr int kStoneLeft = 60;
constexpr int kStoneRight = 580;

cv::KeyPoint keyPointAt(float x, float y)
{
    return cv::KeyPoint(x, y, 10.0f);
}

cv::Mat drawnStoneFrame(cv::Size size, const Spots& spots)
{
    return drawing::stoneFrame(size, kStoneLeft, kStoneRight, spots);
}

// A stone-mask row of the given width: stone everywhere but the background
// runs (inclusive column ranges).
cv::Mat maskRow(int width, const Runs& background)
{
    // The row starts as all stone (255); each run is then cleared to background (0).
    cv::Mat row(1, width, CV_8UC1, cv::Scalar(255));
    // colRange leaves out its end column, hence the + 1 for the inclusive runs: {40, 46} clears
    // the seven columns 40 to 46. The range is a view of the row, so setTo changes the row's own
    // pixels.
    for (const auto& run : background)
        row.colRange(run.first, run.second + 1).setTo(0);
    return row;
}

// A sentinel output that a frame storing nothing must leave alone.
cv::Mat sentinel()
{
    // Each call allocates a new buffer, so the tests can tell an untouched output by its data
    // pointer as well as by its pixels.
    return cv::Mat(2, 3, CV_8UC1, cv::Scalar(7));
}

} // namespace

// Each slot ending in _data fills a table, and QTest then runs the slot of the same name once per
// row. The column names and types in the table must match the QFETCH lines of that slot, and the
// values of a row must follow the order of the columns.
class TestFrameAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void spotChoice_data();
    void spotChoice();
    void acceptance_data();
    void acceptance();
    void noBlob_data();
    void noBlob();
    void emptyFrame();
    void limitScans_data();
    void limitScans();
    void recordFields_data();
    void recordFields();
    void keyPointOrder_data();
    void keyPointOrder();
    void drawnLimits_data();
    void drawnLimits();
    void smallerFrame_data();
    void smallerFrame();
    void convertedFrameTypes_data();
    void convertedFrameTypes();
    void unusableFrames_data();
    void unusableFrames();
    void matchesReference_data();
    void matchesReference();
    void referenceRunOverVideo_data();
    void referenceRunOverVideo();
};

void TestFrameAnalysis::spotChoice_data()
{
    QTest::addColumn<Spots>("spots");
    QTest::addColumn<int>("firstWidth");
    QTest::addColumn<QPoint>("chosen");

    // The centre column is 320 unless the first frame's width says otherwise.
    QTest::newRow("one blob, far from the centre") << Spots{{100, 200}} << 640 << QPoint(100, 200);
    QTest::newRow("two blobs, the lower more central")
        << Spots{{320, 300}, {150, 150}} << 640 << QPoint(320, 300);
    QTest::newRow("two blobs, the higher more central")
        << Spots{{150, 300}, {320, 150}} << 640 << QPoint(320, 150);
    // The spot at column 320 is nearest to the centre but only the third lowest, so it is out of
    // the choice. Between the two lowest, 480.5 is 160.5 from the centre and 150.5 is 169.5 from
    // it, so the spot at 480 wins.
    QTest::newRow("three blobs, the third lowest most central")
        << Spots{{150, 400}, {480, 300}, {320, 150}} << 640 << QPoint(480, 300);
    // Keypoints lie half a pixel right of the drawn centres: 219.5 and 420.5
    // are both 100.5 from 320.
    QTest::newRow("equal distances, the lower on the left")
        << Spots{{219, 300}, {420, 150}} << 640 << QPoint(219, 300);
    // With this row and the one before, the lower spot wins a tie on whichever side it lies.
    QTest::newRow("equal distances, the lower on the right")
        << Spots{{420, 300}, {219, 150}} << 640 << QPoint(420, 300);
    // A first width of 300 puts the centre at 150, so the spot at 150.5 beats the lower one at
    // 320.5. With this frame's own centre of 320 the result would be the other spot.
    QTest::newRow("centre from the first frame's width, not this frame's")
        << Spots{{320, 300}, {150, 150}} << 300 << QPoint(150, 150);
}

void TestFrameAnalysis::spotChoice()
{
    QFETCH(Spots, spots);
    QFETCH(int, firstWidth);
    QFETCH(QPoint, chosen);

    RunState run;
    // Set by hand, so that the centre column comes from firstWidth while the frame itself stays
    // 640 wide.
    run.frameSize = cv::Size(firstWidth, kFrameSize.height);
    cv::Mat frame = drawnStoneFrame(kFrameSize, spots);
    QCOMPARE(run.analyse(frame, 3), 0);

    QCOMPARE(run.idTraccia, 1);
    const PuntoTracciato& record = run.traccia[0];
    // The record holds whole pixels, cut from the keypoint: a spot drawn at column 100 has its
    // keypoint at 100.5 and is recorded as 100.
    QCOMPARE(QPoint(record.x, record.y), chosen);
    QCOMPARE(record.noBestPoint, false);
    QCOMPARE(record.frameNum, 3);
    const drawing::Limits limits = drawing::expectedLimits(kStoneLeft, kStoneRight);
    QCOMPARE(record.limiteSx, limits.left);
    QCOMPARE(record.limiteDx, limits.right);
    // The chosen spot is the one keypoint left in best, at its unrounded position; the next
    // frame's spot is judged against it.
    QCOMPARE(run.best.size(), std::size_t(1));
    const cv::Point2f expected = drawing::expectedKeyPoint(cv::Point(chosen.x(), chosen.y()));
    QCOMPARE(run.best[0].pt.x, expected.x);
    QCOMPARE(run.best[0].pt.y, expected.y);
}

void TestFrameAnalysis::acceptance_data()
{
    // A spot's move is the row of best minus the row of the new keypoint, positive when the spot
    // went up. The rows pin both ends of the rejected band: 108.5 - 100.5 = 8 is already rejected,
    // 450.99 still is, and 551.5 - 100.5 = 451 is accepted again. Downward moves pass at any size
    // tried here, 550 included. The rows ending in .5 are exact as floats, so the two bounds are
    // met exactly.
    QTest::addColumn<int>("spotRow");
    QTest::addColumn<float>("bestRow");
    QTest::addColumn<bool>("accepted");

    // The drawn spot's keypoint lies at row spotRow + 0.5.
    QTest::newRow("7.9 up") << 100 << 108.4f << true;
    QTest::newRow("8 up") << 100 << 108.5f << false;
    QTest::newRow("450.99 up") << 100 << 551.49f << false;
    QTest::newRow("451 up") << 100 << 551.5f << true;
    QTest::newRow("same row") << 300 << 300.5f << true;
    QTest::newRow("8 down") << 300 << 292.5f << true;
    QTest::newRow("200 down") << 300 << 100.5f << true;
    QTest::newRow("550 down") << 560 << 10.5f << true;
}

void TestFrameAnalysis::acceptance()
{
    QFETCH(int, spotRow);
    QFETCH(float, bestRow);
    QFETCH(bool, accepted);

    // The height of 600 gives room for the spot at row 560 and for a best keypoint at row 551.5,
    // which 480 rows would not.
    const cv::Size size(640, 600);
    // The column lies far from the spot's 320, so the record's x shows which of the two was used.
    // It is 250.7 so that cutting to 250 can be told from rounding to 251.
    const cv::KeyPoint best = keyPointAt(250.7f, bestRow);
    RunState run;
    run.frameSize = size;
    run.best = {best};
    cv::Mat frame = drawnStoneFrame(size, {{320, spotRow}});
    QCOMPARE(run.analyse(frame), 0);

    QCOMPARE(run.idTraccia, 1);
    const PuntoTracciato& record = run.traccia[0];
    // A rejected spot still yields a record, with its flag set; cleanTrace() can later drop it.
    QCOMPARE(record.noBestPoint, !accepted);
    QCOMPARE(run.best.size(), std::size_t(1));
    if (accepted) {
        QCOMPARE(QPoint(record.x, record.y), QPoint(320, spotRow));
        QCOMPARE(run.best[0].pt.y, static_cast<float>(spotRow) + 0.5f);
    } else {
        // The frame goes on with the best spot, which stays as it was.
        QCOMPARE(QPoint(record.x, record.y), QPoint(250, static_cast<int>(bestRow)));
        QCOMPARE(run.best[0].pt.x, best.pt.x);
        QCOMPARE(run.best[0].pt.y, best.pt.y);
    }
    const drawing::Limits limits = drawing::expectedLimits(kStoneLeft, kStoneRight);
    QCOMPARE(record.limiteSx, limits.left);
    QCOMPARE(record.limiteDx, limits.right);
}

void TestFrameAnalysis::noBlob_data()
{
    QTest::addColumn<bool>("spotAccepted");
    QTest::newRow("no spot accepted yet") << false;
    QTest::newRow("after an accepted spot") << true;
}

void TestFrameAnalysis::noBlob()
{
    QFETCH(bool, spotAccepted);

    RunState run;
    if (spotAccepted) {
        cv::Mat first = drawnStoneFrame(kFrameSize, {{300, 200}});
        QCOMPARE(run.analyse(first), 0);
        QCOMPARE(run.idTraccia, 1);
    }
    // A copy of the vector, since analyse() may change run.best in place.
    const std::vector<cv::KeyPoint> bestBefore = run.best;
    run.output = sentinel();
    // This header shares its buffer with run.output and keeps it alive, so the same address cannot
    // be handed out again to a new output. An equal data pointer below therefore means that output
    // was not replaced.
    const cv::Mat outputBefore = run.output;
    cv::Mat frame = drawnStoneFrame(kFrameSize, {});
    const cv::Mat pixelsBefore = frame.clone();

    QCOMPARE(run.analyse(frame, 1), 0);

    QVERIFY(sameKeyPoints(run.best, bestBefore));
    // With neither a spot nor an earlier one there is no place to measure at, so the frame leaves
    // no trace although the call returns 0.
    if (!spotAccepted) {
        QCOMPARE(run.idTraccia, 0);
        QVERIFY(sameMat(frame, pixelsBefore));
        QCOMPARE(run.output.data, outputBefore.data);
        // Compared with a fresh sentinel, because outputBefore shares its pixels with run.output
        // and would show the same changes.
        QVERIFY(sameMat(run.output, sentinel()));
        // The slot exists even though idTraccia is 0; it must still equal a default-constructed
        // record.
        QVERIFY(recordDifference(run.traccia[0], PuntoTracciato()).isEmpty());
        return;
    }
    // The frame is measured at the earlier spot, without a flag.
    QCOMPARE(run.idTraccia, 2);
    const PuntoTracciato& record = run.traccia[1];
    QCOMPARE(QPoint(record.x, record.y), QPoint(300, 200));
    // A missing spot is not treated like a rejected one: the earlier position is used in both
    // cases, but the flag is set only on a rejection.
    QCOMPARE(record.noBestPoint, false);
    QCOMPARE(record.frameNum, 1);
    const drawing::Limits limits = drawing::expectedLimits(kStoneLeft, kStoneRight);
    const cv::Vec3b green(0, 255, 0);
    // The analysis draws into the caller's frame. at() takes the row first, then the column.
    QCOMPARE(frame.at<cv::Vec3b>(200, limits.left), green);
    QCOMPARE(run.output.size(), kFrameSize);
    QCOMPARE(run.output.at<cv::Vec3b>(200, limits.right), green);
}

void TestFrameAnalysis::emptyFrame()
{
    RunState run;
    // With an earlier spot in best, a readable frame without a blob would be measured there and
    // stored. A count of 0 thus shows that the empty frame was caught first.
    run.best = {keyPointAt(300.5f, 200.5f)};
    run.output = sentinel();
    const cv::Mat outputBefore = run.output;
    cv::Mat frame;
    // An empty frame returns -1, unlike a frame that is read but stores nothing, which returns 0.
    QCOMPARE(run.analyse(frame), -1);
    QCOMPARE(run.idTraccia, 0);
    QVERIFY(frame.empty());
    QCOMPARE(run.output.data, outputBefore.data);
    QVERIFY(sameKeyPoints(run.best, {keyPointAt(300.5f, 200.5f)}));
    QVERIFY(recordDifference(run.traccia[0], PuntoTracciato()).isEmpty());
}

void TestFrameAnalysis::limitScans_data()
{
    // The left scan starts five columns left of keypointX and walks left, the right scan five
    // columns right of it and walks right. The limit is the first column met of seven background
    // pixels in a row, and 0 stands for no limit. For keypointX 150 the scans start at 145 and
    // 155.
    QTest::addColumn<int>("width");
    QTest::addColumn<Runs>("background");
    QTest::addColumn<int>("keypointX");
    QTest::addColumn<int>("pointSx");
    QTest::addColumn<int>("pointDx");

    // Going left from 145, the six columns 99 to 94 are passed over and the seven from 46 to 40
    // give 46. Going right, 200 to 205 are passed over and 250 to 256 give 250.
    QTest::newRow("six background pixels are no limit, seven are")
        << 300 << Runs{{40, 46}, {94, 99}, {200, 205}, {250, 256}} << 150 << 46 << 250;
    QTest::newRow("stone 155..199, background 200..206")
        << 300 << Runs{{200, 206}} << 150 << 0 << 200;
    QTest::newRow("background 200..205, then stone") << 300 << Runs{{200, 205}} << 150 << 0 << 0;
    QTest::newRow("background from the scan's start") << 300 << Runs{{155, 161}} << 150 << 0 << 155;
    // From 145 down to 139 there are exactly seven background columns, so the left limit is the
    // start itself. The columns between 145 and 155 are not visited by either scan.
    QTest::newRow("background before the scan's start is not counted")
        << 300 << Runs{{139, 161}} << 150 << 145 << 155;
    // Each run is seven long, but the left scan meets just 145 to 142 and the right one just 155
    // to 157, too few for a limit.
    QTest::newRow("seven in a row, partly before the scan's start")
        << 300 << Runs{{142, 148}, {151, 157}} << 150 << 0 << 0;
    QTest::newRow("edge reached after six") << 300 << Runs{{0, 5}, {294, 299}} << 150 << 0 << 0;
    QTest::newRow("edge reached after seven") << 300 << Runs{{0, 6}, {293, 299}} << 150 << 6 << 293;
    QTest::newRow("right scan cannot start") << 300 << Runs{{0, 299}} << 295 << 290 << 0;
    // The right scan starts at 294 + 5 = 299, finds one background pixel and runs out of columns,
    // which gives 0. The left scan starts at 289 and stops there at once.
    QTest::newRow("right scan starts on the last column")
        << 300 << Runs{{0, 299}} << 294 << 289 << 0;
    // The left scan would start at 4 - 5 = -1, outside the row, so there is no left limit; the
    // right one starts at 9.
    QTest::newRow("left scan cannot start") << 300 << Runs{{0, 299}} << 4 << 0 << 9;
    // Column 295 would be a valid start for the left scan, but a spot at 300 lies past the last
    // column 299, so both sides give 0.
    QTest::newRow("spot outside the row") << 300 << Runs{{0, 299}} << 300 << 0 << 0;
}

void TestFrameAnalysis::limitScans()
{
    QFETCH(int, width);
    QFETCH(Runs, background);
    QFETCH(int, keypointX);
    QFETCH(int, pointSx);
    QFETCH(int, pointDx);

    const cv::Mat row = maskRow(width, background);
    QCOMPARE(scanLeftLimit(row, keypointX), pointSx);
    QCOMPARE(scanRightLimit(row, keypointX), pointDx);
}

void TestFrameAnalysis::recordFields_data()
{
    // With x at 150, erroreSx is x minus limiteSx, dimensioneSasso is limiteDx minus limiteSx, and
    // distanzaRelativa is minus erroreSx over dimensioneSasso. For limits 100 and 300 that is 50,
    // 200 and -50 / 200 = -0.25.
    QTest::addColumn<int>("limiteSx");
    QTest::addColumn<int>("limiteDx");
    QTest::addColumn<int>("erroreSx");
    QTest::addColumn<int>("dimensioneSasso");
    QTest::addColumn<float>("distanzaRelativa");

    QTest::newRow("both limits") << 100 << 300 << 50 << 200 << -0.25f;
    QTest::newRow("no left limit") << 0 << 300 << 150 << 300 << -0.5f;
    // A missing limit enters the arithmetic as a plain 0, so the size turns negative: 0 - 100 =
    // -100, and -50 / -100 = 0.5.
    QTest::newRow("no right limit") << 100 << 0 << 50 << -100 << 0.5f;
    // Both limits missing give a size of 0, and -150 / 0 in floating point is minus infinity.
    QTest::newRow("no limit") << 0 << 0 << 150 << 0 << -std::numeric_limits<float>::infinity();
}

void TestFrameAnalysis::recordFields()
{
    QFETCH(int, limiteSx);
    QFETCH(int, limiteDx);
    QFETCH(int, erroreSx);
    QFETCH(int, dimensioneSasso);
    QFETCH(float, distanzaRelativa);

    PuntoTracciato record;
    // Set before setVal(), which must leave the flag alone; the last check of this test depends on
    // that order.
    record.setValNoBestPoint(true);
    record.setVal(150, 40, limiteSx, limiteDx, 12);
    QCOMPARE(record.x, 150);
    QCOMPARE(record.y, 40);
    QCOMPARE(record.limiteSx, limiteSx);
    QCOMPARE(record.limiteDx, limiteDx);
    QCOMPARE(record.frameNum, 12);
    QCOMPARE(record.erroreSx, erroreSx);
    QCOMPARE(record.dimensioneSasso, dimensioneSasso);
    // QCOMPARE on two floats allows a small tolerance, so the results of bitsOf are compared
    // instead.
    QCOMPARE(bitsOf(record.distanzaRelativa), bitsOf(distanzaRelativa));
    QCOMPARE(record.noBestPoint, true);
}

void TestFrameAnalysis::keyPointOrder_data()
{
    // The order puts the keypoint with the larger row first, so sorting with it brings the lowest
    // spots in the picture to the front. Equal rows give false both ways, as a strict ordering
    // needs, and a row that is not a number gives false on either side.
    QTest::addColumn<float>("y1");
    QTest::addColumn<float>("y2");
    QTest::addColumn<bool>("lessThan");

    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("equal rows") << 40.0f << 40.0f << false;
    QTest::newRow("first lower") << 41.0f << 40.0f << true;
    QTest::newRow("first higher") << 40.0f << 41.0f << false;
    QTest::newRow("first not a number") << nan << 40.0f << false;
    QTest::newRow("second not a number") << 40.0f << nan << false;
}

void TestFrameAnalysis::keyPointOrder()
{
    QFETCH(float, y1);
    QFETCH(float, y2);
    QFETCH(bool, lessThan);
    // The columns differ, so an order that fell back on the smaller column would return true for
    // the equal rows and fail.
    QCOMPARE(keyPointLessThan(keyPointAt(10.0f, y1), keyPointAt(90.0f, y2)), lessThan);
}

void TestFrameAnalysis::drawnLimits_data()
{
    // The stones near the edges leave ten columns of ice outside them, 0 to 9 and 630 to 639. This
    // has to hold the widening of the stone and the seven background pixels that make a limit. The
    // spots at rows 6 and 234 of 240 lie close to the frame's top and bottom.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<QPoint>("spot");

    QTest::newRow("wide stone") << QSize(640, 480) << 100 << 540 << QPoint(300, 200);
    QTest::newRow("near the left edge") << QSize(640, 480) << 10 << 200 << QPoint(100, 50);
    QTest::newRow("near the right edge") << QSize(640, 480) << 420 << 629 << QPoint(500, 400);
    QTest::newRow("narrow stone") << QSize(640, 480) << 290 << 310 << QPoint(300, 240);
    QTest::newRow("spot on the top rows") << QSize(320, 240) << 40 << 280 << QPoint(160, 6);
    QTest::newRow("spot on the bottom rows") << QSize(320, 240) << 40 << 280 << QPoint(160, 234);
}

void TestFrameAnalysis::drawnLimits()
{
    QFETCH(QSize, size);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(QPoint, spot);

    const cv::Size frameSize(size.width(), size.height());
    cv::Mat frame = drawing::stoneFrame(frameSize, left, right, {{spot.x(), spot.y()}});
    const drawing::Limits limits = drawing::expectedLimits(left, right);

    // The stone mask spans the drawn stone widened by the erode.
    const cv::Mat row = stoneMaskRow(frame, spot.y());
    // The mask row is taken before analyse() draws its green marks on the frame. Each limit is the
    // first background column outside the widened stone, so its inner neighbour must still be
    // stone.
    QCOMPARE(row.rows, 1);
    QCOMPARE(row.cols, frameSize.width);
    QCOMPARE(row.at<uchar>(0, limits.left), uchar(0));
    QVERIFY(row.at<uchar>(0, limits.left + 1) != 0);
    QVERIFY(row.at<uchar>(0, limits.right - 1) != 0);
    QCOMPARE(row.at<uchar>(0, limits.right), uchar(0));

    RunState run;
    run.frameSize = frameSize;
    QCOMPARE(run.analyse(frame), 0);
    QCOMPARE(run.idTraccia, 1);
    const PuntoTracciato& record = run.traccia[0];
    QCOMPARE(QPoint(record.x, record.y), spot);
    QCOMPARE(record.limiteSx, limits.left);
    QCOMPARE(record.limiteDx, limits.right);
    // The distance between the limits is five more than that between the drawn edges: for 100 and
    // 540 it is 440 + 5 = 445.
    QCOMPARE(record.dimensioneSasso, right - left + 5);

    // The limits are marked in green on the frame and on the output.
    const cv::Vec3b green(0, 255, 0);
    for (const cv::Mat* image : {&frame, &run.output}) {
        QCOMPARE(image->at<cv::Vec3b>(spot.y(), limits.left), green);
        QCOMPARE(image->at<cv::Vec3b>(spot.y(), limits.right), green);
    }
}

void TestFrameAnalysis::smallerFrame_data()
{
    // In the rows without a stored record the analysis falls back on the best spot, which lies
    // outside 320 x 240: row 400 is below it, column 500 right of it. The rejected spot moves from
    // row 400.5 up to 100.5, which is 300 and inside the rejected band. The accepted one moves
    // down by 50.
    QTest::addColumn<QPoint>("firstSpot");
    QTest::addColumn<Spots>("smallSpots");
    QTest::addColumn<bool>("stored");

    // The first frame is 640 x 480, the second 320 x 240.
    QTest::newRow("no spot, best below the frame") << QPoint(320, 400) << Spots{} << false;
    QTest::newRow("no spot, best right of the frame") << QPoint(500, 100) << Spots{} << false;
    QTest::newRow("spot rejected, best below the frame")
        << QPoint(320, 400) << Spots{{160, 100}} << false;
    QTest::newRow("spot accepted") << QPoint(500, 100) << Spots{{160, 150}} << true;
}

void TestFrameAnalysis::smallerFrame()
{
    QFETCH(QPoint, firstSpot);
    QFETCH(Spots, smallSpots);
    QFETCH(bool, stored);

    RunState run;
    RunState reference;
    cv::Mat first = drawnStoneFrame(kFrameSize, {{firstSpot.x(), firstSpot.y()}});
    // Both analyses draw on the frame they get, so each needs its own copy.
    cv::Mat firstCopy = first.clone();
    QCOMPARE(run.analyse(first, 0), 0);
    QCOMPARE(reference.reference(firstCopy, 0), 0);
    const std::vector<cv::KeyPoint> bestBefore = run.best;
    const cv::Mat outputBefore = run.output;

    cv::Mat small = drawing::stoneFrame(cv::Size(320, 240), 30, 290, smallSpots);
    const cv::Mat smallPixels = small.clone();
    cv::Mat smallCopy = small.clone();
    QCOMPARE(run.analyse(small, 1), 0);
    QCOMPARE(reference.reference(smallCopy, 1), 0);

    // The return value is 0 in either case, so the count, the best spot and the pixels are what
    // tell the two cases apart.
    if (stored) {
        QCOMPARE(run.idTraccia, 2);
        const PuntoTracciato& record = run.traccia[1];
        QCOMPARE(QPoint(record.x, record.y), QPoint(160, 150));
        QCOMPARE(record.limiteSx, drawing::expectedLimits(30, 290).left);
        QCOMPARE(record.limiteDx, drawing::expectedLimits(30, 290).right);
        QVERIFY(!sameKeyPoints(run.best, bestBefore));
    } else {
        QCOMPARE(run.idTraccia, 1);
        QVERIFY(sameKeyPoints(run.best, bestBefore));
        QVERIFY(sameMat(small, smallPixels));
        QCOMPARE(run.output.data, outputBefore.data);
    }

    // The next frame of the first size is measured as usual, and a rejection
    // in the small frame leaves no flag on its record.
    cv::Mat next = drawnStoneFrame(kFrameSize, {});
    cv::Mat nextCopy = next.clone();
    QCOMPARE(run.analyse(next, 2), 0);
    QCOMPARE(reference.reference(nextCopy, 2), 0);
    // This frame has no spot and is measured at the best one, which fits inside 640 x 480 again;
    // so it adds a record in each case.
    QCOMPARE(run.idTraccia, stored ? 3 : 2);
    QCOMPARE(run.traccia[static_cast<std::size_t>(run.idTraccia - 1)].noBestPoint, false);

    // The comparison comes after the third frame, so a difference left by the small frame and
    // carried on would show here too.
    const QString difference = stateDifference(run, reference);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestFrameAnalysis::convertedFrameTypes_data()
{
    // A spot cannot be found in a grey picture, so the one-channel row comes only with an earlier
    // spot; without one, nothing would be stored and there would be no record to compare.
    QTest::addColumn<int>("conversion");
    QTest::addColumn<bool>("spotAccepted");

    QTest::newRow("four channels") << int(cv::COLOR_BGR2BGRA) << false;
    QTest::newRow("four channels after an accepted spot") << int(cv::COLOR_BGR2BGRA) << true;
    QTest::newRow("one channel after an accepted spot") << int(cv::COLOR_BGR2GRAY) << true;
}

void TestFrameAnalysis::convertedFrameTypes()
{
    QFETCH(int, conversion);
    QFETCH(bool, spotAccepted);

    // The same picture as a blue-green-red frame and as the converted one.
    const cv::Mat drawn = drawnStoneFrame(kFrameSize, {{300, 200}});
    cv::Mat converted;
    cv::cvtColor(drawn, converted, conversion);
    // The way back to three channels is picked by the channel count. The four-channel trip keeps
    // the colours, while the grey one loses them, so asBgr and not the drawn picture is what the
    // analysis should see.
    cv::Mat asBgr;
    cv::cvtColor(converted, asBgr,
                 converted.channels() == 1 ? cv::COLOR_GRAY2BGR : cv::COLOR_BGRA2BGR);

    RunState run;
    RunState bgrRun;
    RunState reference;
    // The three runs start from the same earlier spot. Its row 200.5 is that of the drawn spot's
    // keypoint, so where the spot is found the move is 0 and it is accepted.
    if (spotAccepted)
        run.best = bgrRun.best = reference.best = {keyPointAt(300.5f, 200.5f)};

    cv::Mat frame = converted.clone();
    cv::Mat referenceFrame = converted.clone();
    QCOMPARE(run.analyse(frame, 4), 0);
    QCOMPARE(bgrRun.analyse(asBgr, 4), 0);
    QCOMPARE(reference.reference(referenceFrame, 4), 0);

    // Analysed as its blue-green-red conversion, which the frame now holds
    // with the limits drawn on it.
    QCOMPARE(run.idTraccia, 1);
    QVERIFY(!run.traccia[0].noBestPoint);
    // The caller's Mat itself changes type: analyse() replaces the one- or four-channel picture
    // with the converted one.
    QCOMPARE(frame.type(), CV_8UC3);
    // bgrRun has drawn its limits on asBgr by now, so the marks are part of the comparison.
    QVERIFY(sameMat(frame, asBgr));
    QCOMPARE(run.output.type(), CV_8UC3);
    QString difference = stateDifference(run, bgrRun);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    difference = stateDifference(run, reference);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(sameMat(frame, referenceFrame));

    // The scans start five columns either side of 300 and meet background at once, so the limits
    // are the two starting columns.
    if (conversion == cv::COLOR_BGR2GRAY) {
        // A grey frame has neither spot nor stone: all background around the
        // earlier spot.
        QCOMPARE(run.traccia[0].limiteSx, 295);
        QCOMPARE(run.traccia[0].limiteDx, 305);
    } else {
        QCOMPARE(run.traccia[0].limiteSx, drawing::expectedLimits(kStoneLeft, kStoneRight).left);
    }
}

void TestFrameAnalysis::unusableFrames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("threeDimensional");

    QTest::newRow("16-bit three channels") << int(CV_16UC3) << false;
    QTest::newRow("float three channels") << int(CV_32FC3) << false;
    QTest::newRow("signed 8-bit three channels") << int(CV_8SC3) << false;
    QTest::newRow("8-bit two channels") << int(CV_8UC2) << false;
    QTest::newRow("16-bit one channel") << int(CV_16UC1) << false;
    // The pixel type is the usable one here, so the number of dimensions alone must rule the frame
    // out.
    QTest::newRow("three-dimensional 8-bit three channels") << int(CV_8UC3) << true;
}

void TestFrameAnalysis::unusableFrames()
{
    QFETCH(int, type);
    QFETCH(bool, threeDimensional);

    // A Mat with three dimensions has rows and cols of -1, so its size cannot be read from them.
    const int sizes[] = {48, 64, 3};
    cv::Mat frame = threeDimensional ? cv::Mat(3, sizes, type, cv::Scalar::all(100))
                                     : cv::Mat(48, 64, type, cv::Scalar::all(100));
    const cv::Mat pixelsBefore = frame.clone();

    // Both analyses must pass over such a frame in the same way; each gets a new RunState and its
    // own copy of the picture.
    for (const bool reference : {false, true}) {
        RunState run;
        // The earlier spot lies inside the 64 x 48 picture, so a usable frame would be measured
        // there and stored. The count of 0 comes from the frame's type or shape and not from a
        // missing spot.
        run.best = {keyPointAt(30.5f, 20.5f)};
        run.output = sentinel();
        const cv::Mat outputBefore = run.output;
        cv::Mat analysed = frame.clone();
        const int result = reference ? run.reference(analysed) : run.analyse(analysed);
        QCOMPARE(result, 0);
        QCOMPARE(run.idTraccia, 0);
        QVERIFY(recordDifference(run.traccia[0], PuntoTracciato()).isEmpty());
        QCOMPARE(run.output.data, outputBefore.data);
        QCOMPARE(analysed.type(), type);
        QVERIFY(sameMat(analysed, pixelsBefore));
    }
}

void TestFrameAnalysis::matchesReference_data()
{
    QTest::addColumn<Frames>("frames");

    QTest::newRow("spot on a stone") << Frames{drawnStoneFrame(kFrameSize, {{300, 200}})};
    QTest::newRow("three spots") << Frames{
        drawnStoneFrame(kFrameSize, {{150, 400}, {480, 300}, {320, 150}})};
    {
        // A spot on bare ice: limits a few pixels either side of it.
        cv::Mat ice = drawing::iceFrame(kFrameSize);
        drawing::drawSpot(ice, {320, 240}, 4);
        QTest::newRow("spot on ice") << Frames{ice};
    }
    // A stone reaching the frame's edges: no limit on either side.
    QTest::newRow("no limit found")
        << Frames{drawing::stoneFrame(kFrameSize, 0, kFrameSize.width - 1, {{320, 240}})};
    QTest::newRow("stone reaching the right edge")
        << Frames{drawing::stoneFrame(kFrameSize, 200, kFrameSize.width - 1, {{400, 100}})};
    // From row 400 to 300 is 100 up, so the second frame is rejected and best stays at 400. The
    // third has no spot and is measured there. The last two move down by 4 and by 16 and are
    // accepted.
    QTest::newRow("rejection, lost spot, moves down") << Frames{
        drawnStoneFrame(kFrameSize, {{300, 400}}), drawnStoneFrame(kFrameSize, {{310, 300}}),
        drawnStoneFrame(kFrameSize, {}), drawnStoneFrame(kFrameSize, {{290, 404}}),
        drawnStoneFrame(kFrameSize, {{300, 420}})};

    // Random stones and spots, some frames without a stone or with several
    // spots.
    cv::RNG rng(20240611);
    Frames frames;
    for (int i = 0; i < 12; ++i) {
        cv::Mat frame = drawing::iceFrame(kFrameSize);
        // uniform() leaves out its upper bound, so about one frame in four has no stone. The left
        // edge is at most 299 and the width at most 339, which keeps the right edge at 638 or
        // less, inside the 640 columns.
        if (rng.uniform(0, 4) != 0) {
            const int left = rng.uniform(0, 300);
            drawing::drawStone(frame, left, left + rng.uniform(20, 340), rng.uniform(0, 200),
                               rng.uniform(280, kFrameSize.height));
        }
        // Between zero and three spots, with a last argument from 2 to 7; they may fall outside
        // the stone.
        for (int spots = rng.uniform(0, 4); spots > 0; --spots)
            drawing::drawSpot(frame,
                              {rng.uniform(0, kFrameSize.width), rng.uniform(0, kFrameSize.height)},
                              rng.uniform(2, 8));
        frames.push_back(frame);
    }
    QTest::newRow("random frames") << frames;
}

void TestFrameAnalysis::matchesReference()
{
    QFETCH(Frames, frames);

    RunState run;
    RunState reference;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The drawn frames stay unchanged: each analysis marks its own clone.
        cv::Mat frame = frames[i].clone();
        cv::Mat referenceFrame = frames[i].clone();
        const int frameNum = static_cast<int>(i);
        // Both runs keep their state over the whole sequence, and the comparison after each frame
        // names the first one where they part.
        QCOMPARE(run.analyse(frame, frameNum), reference.reference(referenceFrame, frameNum));
        QVERIFY2(sameMat(frame, referenceFrame), qPrintable(QStringLiteral("frame %1").arg(i)));
        const QString difference = stateDifference(run, reference);
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QStringLiteral("frame %1: %2").arg(i).arg(difference)));
    }
    // Two runs that stored nothing would agree as well, so at least one record is required.
    QVERIFY(run.idTraccia > 0);
}

void TestFrameAnalysis::referenceRunOverVideo_data()
{
    QTest::addColumn<int>("firstFrame");
    QTest::addColumn<QVector<int>>("keptFrames");

    // Frame 2 is rejected (up by 110), frame 3's stone is 85 pixels wide.
    QTest::newRow("every frame") << 0 << QVector<int>{0, 1, 4, 5};
    // Frame numbers count from the first frame analysed. Starting at frame 1, the dropped frames 2
    // and 3 have the numbers 1 and 2, and the kept frames 1, 4 and 5 become 0, 3 and 4.
    QTest::newRow("from the second frame") << 1 << QVector<int>{0, 3, 4};
}

void TestFrameAnalysis::referenceRunOverVideo()
{
    QFETCH(int, firstFrame);
    QFETCH(QVector<int>, keptFrames);

    // The fifth frame has no spot and is measured at row 160, the spot of the narrow stone's
    // frame. That frame is later dropped for its width, 330 - 250 + 5 = 85, but its spot has still
    // become the best one.
    Frames frames{drawnStoneFrame(kFrameSize, {{300, 100}}),
                  drawnStoneFrame(kFrameSize, {{300, 150}}),
                  drawnStoneFrame(kFrameSize, {{300, 40}}),
                  drawing::stoneFrame(kFrameSize, 250, 330, {{300, 160}}),
                  drawnStoneFrame(kFrameSize, {}),
                  drawnStoneFrame(kFrameSize, {{310, 170}})};
    // The directory and the video in it are removed when this object goes out of scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("slide.avi")).toStdString();
    QVERIFY(fixtures::writeVideo(path, frames));

    // The same frames through the analysis and the run's cleaning.
    RunState run;
    run.frameSize = frames.front().size();
    for (std::size_t i = static_cast<std::size_t>(firstFrame); i < frames.size(); ++i) {
        cv::Mat frame = frames[i].clone();
        QCOMPARE(run.analyse(frame, static_cast<int>(i) - firstFrame), 0);
    }
    // Cleaning moves the kept records to the front of traccia and lowers idTraccia to their
    // number, so index i below means the same record in both lists.
    cleanTrace(run.traccia, run.idTraccia);

    const std::vector<PuntoTracciato> kept = referenceRun(path, firstFrame);
    QCOMPARE(kept.size(), static_cast<std::size_t>(run.idTraccia));
    QVector<int> frameNums;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const QString field = recordDifference(kept[i], run.traccia[i]);
        QVERIFY2(field.isEmpty(), qPrintable(QStringLiteral("record %1, %2").arg(i).arg(field)));
        frameNums.append(kept[i].frameNum);
    }
    // The frame numbers are checked against the table too, as the two lists could agree and still
    // keep the wrong frames.
    QCOMPARE(frameNums, keptFrames);

    // A video that cannot be opened gives an empty list. This does not depend on the first frame,
    // so one row is enough.
    if (firstFrame == 0)
        QVERIFY(referenceRun(dir.filePath(QStringLiteral("missing.avi")).toStdString()).empty());
}

// The main function sets up an application object without a GUI, so no display is needed. The
// class with Q_OBJECT is defined in this source file, so the moc output has to be included after
// it.
QTEST_GUILESS_MAIN(TestFrameAnalysis)
#include "test_frameanalysis.moc"

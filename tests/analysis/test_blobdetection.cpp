/*
 * Runs detectBlobs and OpenCV's own SimpleBlobDetector on the same image with the same parameters
 * and demands keypoint lists that agree bit for bit and in the same order. The data functions hand
 * rows of images or seeds to the test slots, which pass both lists to difference; an empty text
 * from it means the row passes. The library's answer is the expectation, so no keypoint positions
 * are written down here. The random rows draw their masks from one seeded generator, so a failing
 * mask turns up again on the next run under the same index.
 */
#include "BlobDetection.h"
#include "FrameAnalysis.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <cstring>
#include <functional>

// The data columns below carry these two types, so Qt's meta-type system has to know them. The
// declarations must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(cv::Mat)
Q_DECLARE_METATYPE(cv::SimpleBlobDetector::Params)

namespace {

using Params = cv::SimpleBlobDetector::Params;

// Bright blobs kept by their colour, on a few uneven threshold levels, each
// seen on at least three of them.
Params colourParams()
{
    // Filters that are not set below keep the values spotDetectorParams gives them.
    Params p = spotDetectorParams();
    p.filterByColor = true;
    p.blobColor = 255;
    p.minThreshold = 20;
    p.maxThreshold = 240;
    // The levels run 20, 27.5, 35, 42.5 and so on. A whole-numbered pixel is above 27.5 exactly
    // when it is above 27, so on 8-bit images the effective gaps alternate between 7 and 8.
    p.thresholdStep = 7.5f;
    p.minRepeatability = 3;
    p.minDistBetweenBlobs = 8;
    return p;
}

std::vector<cv::KeyPoint> libraryBlobs(const cv::Mat& image, const Params& params)
{
    std::vector<cv::KeyPoint> keypoints;
    cv::SimpleBlobDetector::create(params)->detect(image, keypoints);
    return keypoints;
}

// Compares the bytes, which is stricter than == for floats: 0.0 and -0.0 count as different, while
// a NaN equals another with the same bits. It suits types without padding, such as the floats
// passed below.
template <class T> bool sameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Empty when both lists are the same to the bit, else the first difference.
QString difference(const std::vector<cv::KeyPoint>& got, const std::vector<cv::KeyPoint>& want)
{
    // Unequal lengths must return here, because the loop below indexes both lists with the same i.
    if (got.size() != want.size())
        return QString("%1 keypoints instead of %2").arg(got.size()).arg(want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const cv::KeyPoint& g = got[i];
        const cv::KeyPoint& w = want[i];
        // The first keypoint that differs in one of these fields ends the comparison. The text
        // prints position and size, so a difference in angle, response, octave or class_id alone
        // shows equal numbers on both sides.
        if (!sameBits(g.pt.x, w.pt.x) || !sameBits(g.pt.y, w.pt.y) || !sameBits(g.size, w.size) ||
            !sameBits(g.angle, w.angle) || !sameBits(g.response, w.response) ||
            g.octave != w.octave || g.class_id != w.class_id)
            return QString("keypoint %1: (%2, %3) size %4 instead of (%5, %6) size %7")
                .arg(i)
                .arg(double(g.pt.x), 0, 'g', 17)
                .arg(double(g.pt.y), 0, 'g', 17)
                .arg(double(g.size), 0, 'g', 9)
                .arg(double(w.pt.x), 0, 'g', 17)
                .arg(double(w.pt.y), 0, 'g', 17)
                .arg(double(w.size), 0, 'g', 9);
    }
    return QString();
}

// cv::Mat takes rows before columns, hence the swapped order of height and width.
cv::Mat blank(int width, int height)
{
    return cv::Mat(height, width, CV_8UC1, cv::Scalar(0));
}

// The callback gets the matrix by reference and may replace it altogether, as the three-channel
// row does when it converts it to BGR in place.
cv::Mat drawn(int width, int height, const std::function<void(cv::Mat&)>& draw)
{
    cv::Mat m = blank(width, height);
    draw(m);
    return m;
}

// A random mask: discs, ellipses and rings of random values, some cut by the
// frame's edges; binary masks use 255 only.
cv::Mat randomMask(cv::RNG& rng, bool binary)
{
    // The upper bound of uniform is excluded: widths are 8 to 319 and heights 8 to 239.
    const int width = rng.uniform(8, 320);
    const int height = rng.uniform(8, 240);
    cv::Mat m = blank(width, height);
    // Gives 0 to 13 shapes; with 0 the mask stays empty unless speckle is added below.
    const int shapes = rng.uniform(0, 14);
    for (int i = 0; i < shapes; ++i) {
        // Centres may lie up to 6 px outside the frame, which is what makes some shapes cut.
        const cv::Point c(rng.uniform(-6, width + 6), rng.uniform(-6, height + 6));
        const int value = binary ? 255 : rng.uniform(1, 256);
        const int r = rng.uniform(1, 14);
        switch (rng.uniform(0, 4)) {
        case 0:
            cv::circle(m, c, r, value, cv::FILLED);
            break;
        case 1:
            cv::ellipse(m, c, cv::Size(r, rng.uniform(1, 14)), rng.uniform(0, 180), 0, 360, value,
                        cv::FILLED);
            break;
        case 2:
            // A ring is a disc with a smaller dark disc drawn over it: r = 10 gives an outer
            // radius of 13 and a hole of radius 5. The hole also wipes out whatever earlier shapes
            // left there.
            cv::circle(m, c, r + 3, value, cv::FILLED);
            cv::circle(m, c, r / 2, 0, cv::FILLED);
            break;
        default:
            cv::rectangle(m, cv::Rect(c.x, c.y, r, rng.uniform(1, 14)), value, cv::FILLED);
            break;
        }
    }
    // About one graded mask in three gets speckle. Binary masks stop at the first condition and
    // draw no random number here.
    if (!binary && rng.uniform(0, 3) == 0) {
        // Speckle of one value over everything.
        cv::Mat noise(m.size(), CV_8UC1);
        rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
        // Of the 256 noise values the 20 from 236 to 255 pass, so about 8 % of the pixels are
        // overwritten. The speckle value may be 0, which punches holes into the shapes instead.
        m.setTo(cv::Scalar(rng.uniform(0, 256)), noise > 235);
    }
    return m;
}

} // namespace

class TestBlobDetection : public QObject
{
    Q_OBJECT

private slots:
    void craftedMasks_data();
    void craftedMasks();
    void randomMasks_data();
    void randomMasks();
};

void TestBlobDetection::craftedMasks_data()
{
    QTest::addColumn<cv::Mat>("image");
    QTest::addColumn<Params>("params");

    const Params a = spotDetectorParams();
    const Params d; // the library's defaults: dark blobs on levels 50..210
    const Params c = colourParams();

    QTest::newRow("empty mask") << blank(640, 480) << a;
    QTest::newRow("one pixel image, set") << cv::Mat(1, 1, CV_8UC1, cv::Scalar(255)) << a;
    QTest::newRow("one row image")
        << drawn(64, 1, [](cv::Mat& m) { m.colRange(10, 20) = 255; }) << a;
    QTest::newRow("whole image set") << cv::Mat(40, 60, CV_8UC1, cv::Scalar(255)) << a;
    QTest::newRow("one disc") << drawn(320, 240, [](cv::Mat& m) {
        cv::circle(m, {100, 80}, 6, 255, -1);
    }) << a;
    QTest::newRow("two discs 40 px apart, merged") << drawn(320, 240, [](cv::Mat& m) {
        cv::circle(m, {100, 80}, 6, 255, -1);
        cv::circle(m, {140, 80}, 5, 255, -1);
    }) << a;
    QTest::newRow("five discs, some nearer than 100 px") << drawn(640, 480, [](cv::Mat& m) {
        // The first two centres are about 70.7 px apart, the third and fourth about 90.6 px; the
        // other pairs are more than 100 px apart. The radii grow from 3 to 7 in this order.
        const cv::Point centres[] = {{50, 50}, {120, 60}, {300, 200}, {390, 210}, {600, 440}};
        int r = 3;
        for (const cv::Point& p : centres)
            cv::circle(m, p, r++, 255, -1);
    }) << a;
    QTest::newRow("ring with a hole") << drawn(200, 200, [](cv::Mat& m) {
        cv::circle(m, {100, 100}, 7, 255, -1);
        cv::circle(m, {100, 100}, 3, 0, -1);
    }) << a;
    QTest::newRow("discs cut by every edge and corner") << drawn(300, 200, [](cv::Mat& m) {
        // Four centres lie on the edges, four in the corners, and four lie 3 or 4 px outside the
        // frame, where a radius of 7 still leaves a slice visible.
        const cv::Point centres[] = {{0, 100},  {299, 60},  {150, 0},  {40, 199},
                                     {0, 0},    {299, 0},   {0, 199},  {299, 199},
                                     {-3, 150}, {302, 140}, {220, -4}, {100, 203}};
        for (const cv::Point& p : centres)
            cv::circle(m, p, 7, 255, -1);
    }) << a;
    QTest::newRow("squares around the smallest and largest area")
        << drawn(400, 120,
                 [](cv::Mat& m) {
                     // Contour areas (side - 1)^2: 1, 4, 9 ... 169, 196, 225.
                     int x = 5;
                     for (int side : {2, 3, 4, 14, 15, 16}) {
                         m(cv::Rect(x, 20, side, side)) = 255;
                         x += 60;
                     }
                 })
        << a;
    QTest::newRow("rectangles across the circularity limit") << drawn(400, 100, [](cv::Mat& m) {
        int x = 5;
        // Circularity is 4 * pi * area / perimeter^2, taken on the contour through the pixel
        // centres. A width of 6 gives area 20 and perimeter 18, so 0.776; 7 gives 0.754, 9 gives
        // 0.698 and 12 gives 0.614.
        for (int w : {6, 7, 8, 9, 10, 12}) {
            m(cv::Rect(x, 20, w, 5)) = 255;
            x += 60;
        }
    }) << a;
    QTest::newRow("thin line and a concave hook") << drawn(300, 100, [](cv::Mat& m) {
        cv::line(m, {10, 50}, {120, 52}, 255, 1);
        // The two bars share a corner and form an L, which fills only part of its convex hull.
        m(cv::Rect(200, 20, 14, 3)) = 255;
        m(cv::Rect(200, 20, 3, 14)) = 255;
    }) << a;
    QTest::newRow("graded discs: each level sees other blobs") << drawn(400, 300, [](cv::Mat& m) {
        // A pixel is lit when its value exceeds the level, so the same spot shows a radius of 9 at
        // level 60, 5 at level 100 and 2 at level 200.
        cv::circle(m, {80, 80}, 9, 70, -1);
        cv::circle(m, {80, 80}, 5, 160, -1);
        cv::circle(m, {80, 80}, 2, 250, -1);
        cv::circle(m, {250, 150}, 6, 51, -1);
        cv::circle(m, {300, 250}, 6, 255, -1);
        cv::circle(m, {200, 250}, 6, 254, -1);
        cv::circle(m, {120, 250}, 6, 50, -1);
    }) << a;
    QTest::newRow("values on the level boundaries") << drawn(640, 80, [](cv::Mat& m) {
        int x = 20;
        for (int v : {49, 50, 51, 55, 56, 249, 250, 251, 254, 255}) {
            cv::circle(m, {x, 40}, 5, v, -1);
            x += 60;
        }
    }) << a;
    QTest::newRow("dark blobs on grey, library defaults") << drawn(320, 240, [](cv::Mat& m) {
        m = 200;
        // Dark means at or below the level. For the disc of 100 with its core of 20, level 90 sees
        // the core alone, and from level 100 on the whole disc is dark.
        cv::circle(m, {60, 60}, 10, 0, -1);
        cv::circle(m, {200, 100}, 12, 100, -1);
        cv::circle(m, {200, 100}, 6, 20, -1);
        cv::ellipse(m, {100, 190}, {20, 8}, 30, 0, 360, 40, -1);
    }) << d;
    QTest::newRow("bright blobs by colour on uneven levels") << drawn(320, 240, [](cv::Mat& m) {
        m = 10;
        cv::circle(m, {60, 60}, 10, 230, -1);
        // This patch of 30 lies inside the disc. It is lit at levels 20 and 27.5 and becomes a
        // hole in the disc from level 35 on.
        cv::circle(m, {64, 62}, 3, 30, -1);
        cv::circle(m, {200, 100}, 12, 120, -1);
        cv::circle(m, {204, 100}, 5, 235, -1);
        cv::circle(m, {260, 200}, 9, 200, -1);
        cv::circle(m, {260, 200}, 4, 10, -1);
    }) << c;
    // Hundreds of blobs: a centre must still join the first group near it,
    // including groups whose middle centre moves as they grow.
    const auto dotField = [](int spacing, bool graded, quint64 seed) {
        return drawn(640, 480, [=](cv::Mat& m) {
            // The generator is made inside the callback, so a seed gives the same field on each
            // call. Dots move by up to 3 px each way and have radii 1 to 3: at spacing 14 the
            // centres stay at least 8 px apart, at spacing 9 they can come within 3 px and run
            // together.
            cv::RNG rng(seed);
            for (int y = 4; y < m.rows; y += spacing)
                for (int x = 4; x < m.cols; x += spacing)
                    cv::circle(m, {x + rng.uniform(-3, 4), y + rng.uniform(-3, 4)},
                               rng.uniform(1, 4), graded ? rng.uniform(40, 256) : 255, -1);
        });
    };
    QTest::newRow("field of dots, merged in clusters") << dotField(14, false, 21) << a;
    QTest::newRow("field of graded dots, colour filter") << dotField(11, true, 22) << c;
    // Every hole of a lit mask is a blob: groups of thousands of centres.
    QTest::newRow("lit mask riddled with small holes") << drawn(200, 190, [](cv::Mat& m) {
        m = 255;
        // Cuts 31 rows of 28 holes, 868 in all, each 3 by 2 pixels. Successive rows shift by 0, 1
        // and 2 px, and the bounds keep every hole clear of the frame's edge.
        for (int y = 3; y < m.rows - 3; y += 6)
            for (int x = 3 + (y / 6) % 3; x < m.cols - 4; x += 7)
                m(cv::Rect(x, y, 3, 2)) = 0;
    }) << a;
    Params touching = a;
    // With no minimum distance, whether a centre joins a group depends on the blob radii alone.
    touching.minDistBetweenBlobs = 0;
    QTest::newRow("field of graded dots, groups by radius only")
        << dotField(9, true, 23) << touching;
    Params single = a;
    single.minThreshold = 100;
    single.maxThreshold = 104;
    // One level can see a blob once, so a higher repeatability would drop the blob.
    single.minRepeatability = 1;
    QTest::newRow("a single level") << drawn(200, 100, [](cv::Mat& m) {
        cv::circle(m, {50, 50}, 5, 255, -1);
    }) << single;
    QTest::newRow("three-channel image goes to the library") << drawn(200, 100, [](cv::Mat& m) {
        cv::circle(m, {50, 50}, 5, 255, -1);
        cv::cvtColor(m, m, cv::COLOR_GRAY2BGR);
    }) << a;
}

void TestBlobDetection::craftedMasks()
{
    QFETCH(cv::Mat, image);
    QFETCH(Params, params);
    // The library's list goes second, as the one wanted; the texts read "got instead of want".
    const QString diff = difference(detectBlobs(image, params), libraryBlobs(image, params));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestBlobDetection::randomMasks_data()
{
    // QTest checks the type of each value against its column, so the seeds need the quint64 cast;
    // a plain 11 would be an int.
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<bool>("dark"); // the library defaults look for dark blobs
    QTest::addColumn<Params>("params");
    QTest::newRow("binary, analysis parameters")
        << quint64(11) << true << false << spotDetectorParams();
    QTest::newRow("graded, analysis parameters")
        << quint64(12) << false << false << spotDetectorParams();
    QTest::newRow("graded, library defaults") << quint64(13) << false << true << Params();
    QTest::newRow("graded, colour filter") << quint64(14) << false << false << colourParams();
}

void TestBlobDetection::randomMasks()
{
    QFETCH(quint64, seed);
    QFETCH(bool, binary);
    QFETCH(bool, dark);
    QFETCH(Params, params);
    // One generator runs through all 60 masks, so each mask depends on the draws before it. A
    // changed draw in randomMask changes the later masks of every row.
    cv::RNG rng(seed);
    for (int i = 0; i < 60; ++i) {
        cv::Mat mask = randomMask(rng, binary);
        // Inverting gives dark shapes on a white ground: 0 becomes 255 and a shape of 200 becomes
        // 55.
        if (dark)
            mask = 255 - mask;
        const QString diff = difference(detectBlobs(mask, params), libraryBlobs(mask, params));
        QVERIFY2(diff.isEmpty(), qPrintable(QString("mask %1: %2").arg(i).arg(diff)));
    }
}

// Runs the slots without a GUI application. The class with Q_OBJECT is defined in this .cpp file,
// so moc's output has to be included after it.
QTEST_GUILESS_MAIN(TestBlobDetection)
#include "test_blobdetection.moc"

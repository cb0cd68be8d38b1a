// The program's frame analysis against the plain step-by-step reference, on
// frames drawn in code: whole generated slides at the three usual frame
// sizes, crafted frames that probe the spot detector's limits, and random
// scenes and masks from fixed seeds. Records must agree field by field (the
// relative position by its bits), the marked frame and the annotated output
// pixel by pixel; so must they when the frames come prepared as a video's
// reader prepares them (FramePrep).

#include "ColourTable.h"
#include "Exactness.h"
#include "Fixtures.h"
#include "FrameAnalysis.h"
#include "FrameDrawing.h"
#include "FramePrep.h"
#include "RealisticSlide.h"
#include "ReferenceAnalysis.h"
#include "RunState.h"
#include "SlideVideo.h"
#include "SpotMask.h"

#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <cstring>
#include <functional>

// Makes cv::Mat usable as a column type in the data functions below.
Q_DECLARE_METATYPE(cv::Mat)

using exactness::bitsOf;
using exactness::recordDifference;
using exactness::sameKeyPoints;
using exactness::sameMat;

namespace {

// Rows that a video's reader converts, and prepares, at a time.
constexpr int kReaderBand = 32;

// What a video's reader prepares of frame, band by band from the top: the
// rows screened with margins, and copied when copy is set; only the rows
// before takeRows are taken.
FramePrep preparedLikeAReader(const cv::Mat& frame, RowMargins margins, bool copy,
                              int takeRows = -1)
{
    FramePrep prep;
    prep.start(frame.rows, frame.cols, margins,
               copy ? cv::Mat(frame.size(), CV_8UC3) : cv::Mat());
    const int rows = takeRows < 0 ? frame.rows : takeRows;
    for (int y = 0; y < rows; y += kReaderBand)
        prep.take(frame.data, frame.step, y, std::min(rows, y + kReaderBand));
    prep.describe(frame.data);
    return prep;
}

RowMargins defaultMargins()
{
    return rowMarginsOf(*markerColourTable(analysis::AnalysisSettings()));
}

// The program's analysis (analyseFrame) and the reference, each with its own
// run state, fed the same frames. prepared: the program's frames come
// prepared as a video's reader prepares them, screened and copied, and the
// analysis keeps its buffers from frame to frame as a slide does.
class Comparison
{
public:
    explicit Comparison(cv::Size frameSize, bool prepared = false)
        : prod_(frameSize, kTraceRoom), ref_(frameSize, kTraceRoom), prepared_(prepared)
    {
        if (prepared_)
            prod_.work = &work_;
    }

    // Starts both runs with best as the best spot so far.
    void setBest(cv::Point2f best)
    {
        // Replaces whatever was there by a single keypoint of size 10. The reference copies the
        // finished list, so both runs start from the same keypoint.
        prod_.best.assign(1, cv::KeyPoint(best, 10.0f));
        ref_.best = prod_.best;
    }

    // Analyses one frame both ways; empty when everything agrees, else what
    // differs first.
    QString step(const cv::Mat& frame)
    {
        ++frameNum_;
        cv::Mat prodOrigin = frame.clone();
        FramePrep prep;
        if (prepared_) {
            prep = preparedLikeAReader(prodOrigin, defaultMargins(), true);
            work_.prep = &prep;
        }
        const int prodResult = prod_.analyse(prodOrigin, frameNum_);
        work_.prep = nullptr;
        cv::Mat refOrigin = frame.clone();
        const int refResult = ref_.reference(refOrigin, frameNum_);
        if (prodResult != refResult)
            return QString("result %1 instead of %2").arg(prodResult).arg(refResult);
        const QString diff = stateDifference(prod_, ref_);
        if (!diff.isEmpty())
            return diff;
        if (!sameMat(prodOrigin, refOrigin))
            return "marked frame differs";
        return QString();
    }

    // step() over a sequence, stopping at the first difference.
    QString steps(const std::vector<cv::Mat>& frames)
    {
        // The state carries over from frame to frame, so differences after the first may be mere
        // consequences of it. The index in the text counts from 0 within this sequence.
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const QString diff = step(frames[i]);
            if (!diff.isEmpty())
                return QString("frame %1: %2").arg(i).arg(diff);
        }
        return QString();
    }

    // Lets a test demand that something was measured, since two runs that both record nothing
    // would also agree.
    int records() const { return ref_.idTraccia; }

private:
    static constexpr std::size_t kTraceRoom = 2000;
    int frameNum_ = -1;
    RunState prod_;
    RunState ref_;
    bool prepared_ = false;
    FrameWork work_;
};

// The spot mask and the stone mask, straight from the image library's calls.
cv::Mat plainEroded(const cv::Mat& bgr)
{
    // Erodes the frame and returns it in HLS, not in BGR; both plain masks start from this.
    cv::Mat eroded;
    // Erosion takes the minimum of each channel on its own: (10, 200, 30) next to (90, 20, 40)
    // gives (10, 20, 30), a colour that neither pixel has. The even 4 x 4 window has its anchor at
    // (2, 2), so it covers two pixels before and one after in each direction. The default border
    // value keeps pixels outside the frame from winning the minimum.
    cv::erode(bgr, eroded, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(4, 4)),
              cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    cv::Mat hls;
    // The channels come out as hue, lightness and saturation. In 8 bits the hue is stored halved,
    // so 180 stands for 360 degrees.
    cv::cvtColor(eroded, hls, cv::COLOR_BGR2HLS);
    return hls;
}

cv::Mat plainSpotMask(const cv::Mat& bgr)
{
    std::vector<cv::Mat> ch;
    cv::split(plainEroded(bgr), ch);
    // inRange includes both ends. Hues 170 to 180 are the reds from 340 to 360 degrees; reds just
    // above 0 fall outside.
    cv::inRange(ch[0], 170, 180, ch[0]);
    cv::inRange(ch[1], 80, 180, ch[1]);
    cv::inRange(ch[2], 50, 255, ch[2]);
    cv::Mat mask = ch[0] & ch[1] & ch[2];
    // Grows the lit area by two pixels on each side: a single lit pixel becomes a 5 x 5 square,
    // cut off at the frame's edge. Pixels beyond the frame count as dark here and light nothing.
    cv::dilate(mask, mask, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)),
               cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    return mask;
}

cv::Mat plainStoneMask(const cv::Mat& bgr)
{
    std::vector<cv::Mat> ch;
    cv::split(plainEroded(bgr), ch);
    cv::inRange(ch[0], 45, 105, ch[0]);
    cv::inRange(ch[1], 30, 90, ch[1]);
    cv::inRange(ch[2], 5, 70, ch[2]);
    // Lightness must fit, and besides it either hue or saturation. Hue 120 with lightness 60 is
    // lit at saturation 40 but not at 90. Unlike the spot mask, this one is not dilated.
    return ch[1] & (ch[0] | ch[2]);
}

// The detector with the analysis's parameters, run by the library itself.
std::vector<cv::KeyPoint> libraryDetect(const cv::Mat& mask)
{
    std::vector<cv::KeyPoint> keypoints;
    cv::SimpleBlobDetector::create(spotDetectorParams())->detect(mask, keypoints);
    return keypoints;
}

// A colour whose eroded pixel lies near the edges of the marker's or the
// stone's ranges, so that both sides of each edge turn up.
cv::Scalar nearRangeColour(cv::RNG& rng)
{
    // cvtColor works on images, so a single colour goes through a 1 x 1 image.
    cv::Mat hls(1, 1, CV_8UC3);
    if (rng.uniform(0, 2) == 0) // marker-like: red hues, mid lightness
        hls.at<cv::Vec3b>(0, 0) = cv::Vec3b(
            static_cast<uchar>(rng.uniform(0, 2) ? rng.uniform(160, 181) : rng.uniform(0, 6)),
            static_cast<uchar>(rng.uniform(70, 191)), static_cast<uchar>(rng.uniform(35, 256)));
    else // stone-like: dark, weakly coloured
        hls.at<cv::Vec3b>(0, 0) = cv::Vec3b(static_cast<uchar>(rng.uniform(0, 181)),
                                            static_cast<uchar>(rng.uniform(20, 101)),
                                            static_cast<uchar>(rng.uniform(0, 90)));
    cv::Mat bgr;
    cv::cvtColor(hls, bgr, cv::COLOR_HLS2BGR);
    const cv::Vec3b c = bgr.at<cv::Vec3b>(0, 0);
    return cv::Scalar(c[0], c[1], c[2]);
}

// A random scene: ice or a random background, a stone, zero to five spots of
// random shapes, sizes and near-range colours, some cut by the edges; now and
// then speckle or plain noise.
cv::Mat randomScene(cv::RNG& rng, cv::Size size)
{
    // Two scenes in three have the ice colour as background.
    cv::Mat frame(size, CV_8UC3, rng.uniform(0, 3) ? fixtures::kIce : nearRangeColour(rng));
    // One scene in eight is uniform noise and returns at once, without stone or spots.
    if (rng.uniform(0, 8) == 0) {
        rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
        return frame;
    }
    const int w = size.width;
    const int h = size.height;
    const cv::Scalar stone = rng.uniform(0, 2) ? fixtures::kStone : nearRangeColour(rng);
    // The max keeps the upper bound above the lower one on narrow frames: a width of 1 gives
    // uniform(5, 6), which is 5.
    cv::circle(frame, cv::Point(rng.uniform(0, w), rng.uniform(0, h)),
               rng.uniform(5, std::max(6, w / 2)), stone, cv::FILLED);
    const int spots = rng.uniform(0, 6);
    for (int i = 0; i < spots; ++i) {
        const cv::Point c(rng.uniform(-4, w + 4), rng.uniform(-4, h + 4));
        const cv::Scalar colour = rng.uniform(0, 2) ? fixtures::kSpot : nearRangeColour(rng);
        const int r = rng.uniform(1, 11);
        switch (rng.uniform(0, 3)) {
        case 0:
            cv::circle(frame, c, r, colour, cv::FILLED);
            break;
        case 1:
            cv::ellipse(frame, c, cv::Size(r, rng.uniform(1, 11)), rng.uniform(0, 180), 0, 360,
                        colour, cv::FILLED);
            break;
        default:
            // The ring's hole is filled with the stone's colour, wherever the ring lies. r = 10
            // gives an outer radius of 16 and a hole of radius 7.
            cv::circle(frame, c, r + 6, colour, cv::FILLED);
            cv::circle(frame, c, r / 2 + 2, stone, cv::FILLED);
            break;
        }
    }
    if (rng.uniform(0, 3) == 0) {
        cv::Mat noise(size, CV_8UC3);
        rng.fill(noise, cv::RNG::NORMAL, 0, rng.uniform(1, 12));
        // The sum is taken in signed 16 bits and clamped on the way back to 8: 250 + 9 = 259 is
        // stored as 255.
        cv::Mat signedFrame;
        frame.convertTo(signedFrame, CV_16SC3);
        noise.convertTo(noise, CV_16SC3);
        signedFrame += noise;
        signedFrame.convertTo(frame, CV_8UC3);
    }
    return frame;
}

cv::Mat scene(cv::Size size, const std::function<void(cv::Mat&)>& draw)
{
    cv::Mat frame = drawing::iceFrame(size);
    draw(frame);
    return frame;
}

const cv::Size kVga(640, 480);

// Ice and a stone from column 100 to 540 over every row.
cv::Mat stoneScene(const std::function<void(cv::Mat&)>& draw)
{
    // Capturing draw by reference is fine because scene calls the lambda before it returns. The
    // stone is drawn first, so that what draw adds lies on top of it.
    return scene(kVga, [&](cv::Mat& f) {
        drawing::drawStone(f, 100, 540);
        draw(f);
    });
}

} // namespace

class TestDifferential : public QObject
{
    Q_OBJECT

private slots:
    void slides_data();
    void slides();
    void craftedFrames_data();
    void craftedFrames();
    void randomScenes_data();
    void randomScenes();
    void randomMasks_data();
    void randomMasks();
    void colourTable_data();
    void colourTable();
    void colourMasks_data();
    void colourMasks();
    void preparedFramesOnly_data();
    void preparedFramesOnly();
    void threadCounts_data();
    void threadCounts();
    void realisticFrames_data();
    void realisticFrames();
};

void TestDifferential::slides_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("frames");
    QTest::addColumn<double>("turn");
    QTest::addColumn<double>("noise");
    QTest::addColumn<bool>("prepared");
    QTest::newRow("640x480") << QSize(640, 480) << 24 << 0.05 << 0.0 << false;
    QTest::newRow("640x480, fast turn: rejected frames") << QSize(640, 480) << 24 << 0.45 << 0.0 << false;
    QTest::newRow("640x480, camera noise") << QSize(640, 480) << 16 << 0.1 << 3.0 << false;
    QTest::newRow("1280x720") << QSize(1280, 720) << 10 << 0.2 << 0.0 << false;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 6 << 0.3 << 0.0 << false;
    QTest::newRow("640x480, camera noise, prepared") << QSize(640, 480) << 16 << 0.1 << 3.0 << true;
    QTest::newRow("1920x1080, prepared") << QSize(1920, 1080) << 6 << 0.3 << 0.0 << true;
    QTest::newRow("1920x1080, camera noise") << QSize(1920, 1080) << 4 << 0.3 << 2.0 << false;
}

void TestDifferential::slides()
{
    QFETCH(QSize, size);
    QFETCH(int, frames);
    QFETCH(double, turn);
    QFETCH(double, noise);
    QFETCH(bool, prepared);
    fixtures::SlideOptions options;
    options.frameSize = cv::Size(size.width(), size.height());
    options.frames = frames;
    options.stoneRadius = size.height() / 5;
    options.markerRadius = 4;
    options.markerDistance = size.height() / 10;
    options.turnPerFrame = turn;
    options.hiddenFrames = {0, frames / 2};
    std::vector<cv::Mat> drawn = fixtures::slideFrames(options);
    cv::RNG rng(size.width());
    if (noise > 0)
        for (cv::Mat& f : drawn)
            f = fixtures::withSensorNoise(f, rng, noise);

    Comparison comparison(options.frameSize, prepared);
    const QString diff = comparison.steps(drawn);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QVERIFY(comparison.records() > 0);
}

void TestDifferential::craftedFrames_data()
{
    QTest::addColumn<cv::Mat>("frame");
    QTest::addColumn<bool>("hasBest");
    QTest::addColumn<QPointF>("best");

    // The two helpers fill the same three columns. The empty point here is a placeholder, which
    // craftedFrames ignores while hasBest is false.
    const auto row = [](const char* name, const cv::Mat& frame) {
        QTest::newRow(name) << frame << false << QPointF();
    };
    const auto rowWithBest = [](const char* name, const cv::Mat& frame, QPointF best) {
        QTest::newRow(name) << frame << true << best;
    };

    row("ice only", drawing::iceFrame(kVga));
    rowWithBest("ice only, an earlier best spot", drawing::iceFrame(kVga), QPointF(320.5, 240.5));
    row("one spot on the stone", stoneScene([](cv::Mat& f) { drawing::drawSpot(f, {300, 200}); }));
    row("three spots far apart", stoneScene([](cv::Mat& f) {
            for (const cv::Point& p :
                 {cv::Point(150, 100), cv::Point(320, 300), cv::Point(480, 420)})
                drawing::drawSpot(f, p);
        }));
    row("five spots far apart", stoneScene([](cv::Mat& f) {
            for (const cv::Point& p : {cv::Point(120, 40), cv::Point(250, 160), cv::Point(400, 60),
                                       cv::Point(200, 400), cv::Point(500, 300)})
                drawing::drawSpot(f, p);
        }));
    // The offsets of 40 and 45 px give a distance of about 60.2 px.
    row("two spots 60 px apart, merged", stoneScene([](cv::Mat& f) {
            drawing::drawSpot(f, {300, 200});
            drawing::drawSpot(f, {340, 245});
        }));
    // The three centres form a triangle with sides of 30 px and twice about 33.5 px, and the spots
    // differ in size.
    row("three spots within 100 px", stoneScene([](cv::Mat& f) {
            drawing::drawSpot(f, {300, 200});
            drawing::drawSpot(f, {330, 200}, 4);
            drawing::drawSpot(f, {315, 230}, 6);
        }));
    // This ring and the next are both 6 px wide (11 - 5 and 9 - 3); what changes is the size of
    // the hole.
    row("thick ring around a hole", stoneScene([](cv::Mat& f) {
            drawing::drawSpot(f, {300, 200}, 11);
            cv::circle(f, {300, 200}, 5, fixtures::kStone, cv::FILLED);
        }));
    row("small ring around a hole", stoneScene([](cv::Mat& f) {
            drawing::drawSpot(f, {300, 200}, 9);
            cv::circle(f, {300, 200}, 3, fixtures::kStone, cv::FILLED);
        }));
    row("spots on every edge and corner", stoneScene([](cv::Mat& f) {
            for (const cv::Point& p :
                 {cv::Point(0, 0), cv::Point(639, 0), cv::Point(0, 479), cv::Point(639, 479),
                  cv::Point(320, 0), cv::Point(0, 240), cv::Point(639, 240), cv::Point(320, 479)})
                drawing::drawSpot(f, p, 7);
        }));
    row("spot near the left edge: no left scan", scene(kVga, [](cv::Mat& f) {
            drawing::drawSpot(f, {3, 200});
        }));
    row("spot near the right edge: no right scan", scene(kVga, [](cv::Mat& f) {
            drawing::drawSpot(f, {636, 200});
        }));
    // The stone runs from column 0 to 639, so no ice is left on either side of the spot.
    row("stone over the whole row: no limits, zero width", scene(kVga, [](cv::Mat& f) {
            drawing::drawStone(f, 0, 639);
            drawing::drawSpot(f, {320, 200});
        }));
    for (int radius : {1, 2, 3, 4, 6, 7, 8, 9}) {
        const QByteArray name = "round spot of radius " + QByteArray::number(radius);
        row(name.constData(), stoneScene([radius](cv::Mat& f) {
                drawing::drawSpot(f, {300, 200}, radius);
            }));
    }
    // The half axes are length and 3, turned by 20 degrees, so the shapes stretch from 5:3 to
    // 14:3.
    for (int length : {5, 7, 9, 11, 14}) {
        const QByteArray name = "elongated spot, half length " + QByteArray::number(length);
        row(name.constData(), stoneScene([length](cv::Mat& f) {
                cv::ellipse(f, {300, 200}, {length, 3}, 20, 0, 360, fixtures::kSpot, cv::FILLED);
            }));
    }
    rowWithBest("candidate 100 rows above the best: rejected", stoneScene([](cv::Mat& f) {
                    drawing::drawSpot(f, {300, 200});
                }),
                QPointF(310.5, 300.5));
    // The comparison is set up for 640x480, so this frame is smaller than the run's size and the
    // best spot lies beyond its last row and column.
    rowWithBest("best spot outside a smaller frame", drawing::iceFrame(cv::Size(320, 240)),
                QPointF(600.5, 400.5));
    // The two frames below have one and four channels instead of three. Whatever the reference
    // makes of them, the program has to return and leave the same.
    cv::Mat grey;
    cv::cvtColor(stoneScene([](cv::Mat& f) {
                     drawing::drawSpot(f, {300, 200});
                 }),
                 grey, cv::COLOR_BGR2GRAY);
    rowWithBest("grey frame", grey, QPointF(300.5, 200.5));
    cv::Mat bgra;
    cv::cvtColor(stoneScene([](cv::Mat& f) {
                     drawing::drawSpot(f, {300, 200});
                 }),
                 bgra, cv::COLOR_BGR2BGRA);
    row("four-channel frame", bgra);
    row("odd size 333x77", scene(cv::Size(333, 77), [](cv::Mat& f) {
            drawing::drawStone(f, 40, 300);
            drawing::drawSpot(f, {170, 40});
        }));
    // cv::Mat takes rows first: this is 3 px wide and 2 high, smaller than the 4 x 4 erosion
    // window.
    rowWithBest("tiny 3x2 frame", cv::Mat(2, 3, CV_8UC3, fixtures::kSpot), QPointF(1.5, 0.5));
    row("one-pixel frame", cv::Mat(1, 1, CV_8UC3, fixtures::kSpot));
}

void TestDifferential::craftedFrames()
{
    QFETCH(cv::Mat, frame);
    QFETCH(bool, hasBest);
    QFETCH(QPointF, best);
    // The run is set up for 640x480 whatever the size of the row's frame, so the odd-sized and
    // tiny frames also cover a mismatch between the two.
    Comparison comparison(kVga);
    // Has to come before the first step, since that step already analyses the frame on this state.
    if (hasBest)
        comparison.setBest(cv::Point2f(float(best.x()), float(best.y())));
    // The frame twice: once on the given state, once on what it left.
    const QString diff = comparison.steps({frame, frame});
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestDifferential::randomScenes_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::newRow("seed 1") << quint64(1);
    QTest::newRow("seed 2") << quint64(2);
    QTest::newRow("seed 3") << quint64(3);
}

void TestDifferential::randomScenes()
{
    QFETCH(quint64, seed);
    cv::RNG rng(seed);
    // One run of scenes of varying sizes, so that the best spot of one frame
    // is measured on the next, also on frames of another size.
    const cv::Size first(rng.uniform(16, 400), rng.uniform(16, 300));
    Comparison comparison(first);
    for (int i = 0; i < 70; ++i) {
        // Scenes 0, 4, 8 and so on, 18 of the 70, draw a size of their own from 1x1 to 399x299;
        // the others use the run's size. The best spot thus passes between frames of different
        // sizes in both directions.
        const cv::Size size = i % 4 ? first : cv::Size(rng.uniform(1, 400), rng.uniform(1, 300));
        const QString diff = comparison.step(randomScene(rng, size));
        QVERIFY2(diff.isEmpty(), qPrintable(QString("scene %1: %2").arg(i).arg(diff)));
    }
}

void TestDifferential::randomMasks_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<bool>("binary");
    QTest::newRow("binary masks") << quint64(21) << true;
    QTest::newRow("graded masks") << quint64(22) << false;
}

void TestDifferential::randomMasks()
{
    QFETCH(quint64, seed);
    QFETCH(bool, binary);
    cv::RNG rng(seed);
    for (int i = 0; i < 100; ++i) {
        const int w = rng.uniform(1, 400);
        const int h = rng.uniform(1, 300);
        cv::Mat mask(h, w, CV_8UC1, cv::Scalar(0));
        const int blobs = rng.uniform(0, 8);
        for (int b = 0; b < blobs; ++b) {
            const cv::Point c(rng.uniform(-5, w + 5), rng.uniform(-5, h + 5));
            const int value = binary ? 255 : rng.uniform(1, 256);
            const int r = rng.uniform(1, 12);
            cv::ellipse(mask, c, cv::Size(r, rng.uniform(1, 12)), rng.uniform(0, 180), 0, 360,
                        value, cv::FILLED);
            // About one blob in three gets a dark disc of half its first radius at the centre, so
            // that rings turn up too.
            if (rng.uniform(0, 3) == 0)
                cv::circle(mask, c, r / 2, 0, cv::FILLED);
        }
        // Both detectors see the same mask with the analysis's parameters. The failure text gives
        // the two counts, which may be equal when just a position or size differs.
        const std::vector<cv::KeyPoint> got = detectSpots(mask);
        const std::vector<cv::KeyPoint> want = libraryDetect(mask);
        QVERIFY2(
            sameKeyPoints(got, want),
            qPrintable(
                QString("mask %1: %2 keypoints, want %3").arg(i).arg(got.size()).arg(want.size())));
    }
}

void TestDifferential::colourTable_data()
{
    QTest::addColumn<int>("hueLow");
    QTest::addColumn<int>("hueHigh");
    QTest::addColumn<int>("lightnessLow");
    QTest::addColumn<int>("saturationLow");
    QTest::newRow("the marker's ranges") << 170 << 180 << 80 << 50;
    // Hues 50 to 70 are 100 to 140 degrees, where green is the largest channel. Blue and red
    // cannot both exceed it, so the expected screenHolds is false and the two margins come out
    // negative.
    QTest::newRow("a green marker, no screen") << 50 << 70 << 40 << 30;
}

// Every one of the 2^24 colours: the table (built in parts on several
// threads) holds exactly what the library's conversion and ranges give, and
// its summary is that of the colours it holds.
void TestDifferential::colourTable()
{
    QFETCH(int, hueLow);
    QFETCH(int, hueHigh);
    QFETCH(int, lightnessLow);
    QFETCH(int, saturationLow);
    analysis::AnalysisSettings settings;
    // These ranges must match the bounds given to inRange below; the upper limits 180 and 255 are
    // fixed in both places.
    settings.markerHue = {hueLow, hueHigh};
    settings.markerLightness = {lightnessLow, 180};
    settings.markerSaturation = {saturationLow, 255};
    const MarkerColourTable table(settings);

    // Colour (b, g, r) at row b * 16 + g / 16, column (g % 16) * 256 + r.
    cv::Mat colours(4096, 4096, CV_8UC3);
    // Turns the layout round: row 35, column 700 gives b = 35 / 16 = 2, g = 3 * 16 + 2 = 50 and r
    // = 700 - 512 = 188. The 4096 x 4096 positions then hold each of the 2^24 colours once.
    for (int y = 0; y < colours.rows; ++y) {
        auto* p = colours.ptr<cv::Vec3b>(y);
        for (int x = 0; x < colours.cols; ++x)
            p[x] = cv::Vec3b(uchar(y / 16), uchar((y % 16) * 16 + x / 256), uchar(x % 256));
    }
    cv::Mat hls;
    cv::cvtColor(colours, hls, cv::COLOR_BGR2HLS);
    cv::Mat marker;
    cv::inRange(hls, cv::Scalar(hueLow, lightnessLow, saturationLow), cv::Scalar(hueHigh, 180, 255),
                marker);

    // These start values are neutral for the and and for the minima: 255 is the largest difference
    // two channels can have, so the first marker colour replaces it or equals it.
    bool screenHolds = true;
    int redOver = 255;
    int blueOver = 255;
    int mismatches = 0;
    for (int y = 0; y < colours.rows; ++y) {
        const auto* p = colours.ptr<cv::Vec3b>(y);
        const uchar* m = marker.ptr<uchar>(y);
        for (int x = 0; x < colours.cols; ++x) {
            const int b = p[x][0];
            const int g = p[x][1];
            const int r = p[x][2];
            const bool want = m[x] != 0;
            // Mismatches are counted and checked once after the loop, which spares a test macro
            // call for each of the 16.7 million colours.
            if (table.contains(uint32_t(b), uint32_t(g), uint32_t(r)) != want)
                ++mismatches;
            if (!want)
                continue;
            screenHolds = screenHolds && b > g && r > g;
            // Signed differences, since in a marker colour red or blue may lie below green.
            redOver = std::min(redOver, r - g);
            blueOver = std::min(blueOver, b - g);
        }
    }
    QCOMPARE(mismatches, 0);
    QCOMPARE(table.screenHolds(), screenHolds);
    QCOMPARE(table.minRedOverGreen(), redOver);
    QCOMPARE(table.minBlueOverGreen(), blueOver);
}

void TestDifferential::colourMasks_data()
{
    QTest::addColumn<cv::Mat>("frame");
    cv::RNG rng(31);
    const auto noise = [&rng](int w, int h) {
        cv::Mat m(h, w, CV_8UC3);
        rng.fill(m, cv::RNG::UNIFORM, 0, 256);
        return m;
    };
    QTest::newRow("1x1") << noise(1, 1);
    QTest::newRow("7x1") << noise(7, 1);
    QTest::newRow("1x7") << noise(1, 7);
    QTest::newRow("3x5") << noise(3, 5);
    QTest::newRow("17x13") << noise(17, 13);
    QTest::newRow("640x3") << noise(640, 3);
    QTest::newRow("5x300") << noise(5, 300);
    QTest::newRow("region of a larger frame") << cv::Mat(noise(300, 200), cv::Rect(7, 9, 251, 170));
    const cv::Mat spotted = stoneScene([](cv::Mat& f) {
        for (const cv::Point& p : {cv::Point(101, 150), cv::Point(300, 51), cv::Point(400, 252),
                                   cv::Point(250, 349), cv::Point(99, 51)})
            drawing::drawSpot(f, p, 6);
    });
    QTest::newRow("region whose edges cut spots") << cv::Mat(spotted, cv::Rect(100, 50, 301, 301));
    cv::Mat colours(203, 301, CV_8UC3);
    for (int y = 0; y < colours.rows; ++y)
        for (int x = 0; x < colours.cols; ++x) {
            const cv::Scalar c = nearRangeColour(rng);
            colours.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(c[0]), uchar(c[1]), uchar(c[2]));
        }
    QTest::newRow("colours near the range edges") << colours;
    // Beside the region's left edge, pixels of a marker's red with no green;
    // inside it, the same with green as high as red, which no row screen
    // passes. The erosion of the region's first columns takes in the pixels
    // outside, and gives them the marker's colour.
    cv::Mat beside = drawing::iceFrame(kVga);
    beside(cv::Rect(0, 100, 50, 40)).setTo(cv::Scalar(40, 0, 200));
    beside(cv::Rect(50, 100, 30, 40)).setTo(cv::Scalar(40, 200, 200));
    QTest::newRow("region beside marker colours outside it")
        << cv::Mat(beside, cv::Rect(50, 60, 200, 120));
    QTest::newRow("1920x1080 scene") << randomScene(rng, cv::Size(1920, 1080));
}

void TestDifferential::colourMasks()
{
    QFETCH(cv::Mat, frame);
    const cv::Mat plain = plainSpotMask(frame);
    QVERIFY(sameMat(spotMask(frame), plain));
    // The run's form: the same mask, an exact copy of the frame made on the
    // way, and the rows outside which the mask is 0, from its first lit row
    // to its last.
    cv::Mat mask;
    cv::Mat copy;
    cv::Range litRows(-1, -1);
    computeSpotMask(frame, *markerColourTable(analysis::AnalysisSettings()), mask, &copy, &litRows);
    QVERIFY(sameMat(mask, plain));
    QVERIFY(sameMat(copy, frame));
    cv::Range wanted(0, 0);
    for (int y = 0; y < plain.rows; ++y)
        if (cv::countNonZero(plain.row(y)) > 0) {
            if (wanted.empty())
                wanted.start = y;
            wanted.end = y + 1;
        }
    QCOMPARE(litRows.start, wanted.start);
    QCOMPARE(litRows.end, wanted.end);
    // Prepared as a video's reader prepares it: the same mask, and the
    // reader's copy taken as the copy.
    const FramePrep prep = preparedLikeAReader(frame, defaultMargins(), true);
    cv::Mat preparedMask;
    cv::Mat preparedCopy;
    computeSpotMask(frame, *markerColourTable(analysis::AnalysisSettings()), preparedMask,
                    &preparedCopy, nullptr, &prep);
    QVERIFY(sameMat(preparedMask, plain));
    QVERIFY(sameMat(preparedCopy, frame));
    const cv::Mat stone = plainStoneMask(frame);
    for (int y = 0; y < frame.rows; ++y)
        QVERIFY2(sameMat(stoneMaskRow(frame, y), stone.row(y)),
                 qPrintable(QString("row %1").arg(y)));
}

// A prep that does not hold what the spot mask needs is left aside: the mask
// and the copy are those of the frame itself.
void TestDifferential::preparedFramesOnly_data()
{
    QTest::addColumn<QString>("prepared");
    QTest::newRow("screened with other margins") << "other margins";
    QTest::newRow("prepared of another frame") << "another frame";
    QTest::newRow("prepared in part") << "in part";
}

void TestDifferential::preparedFramesOnly()
{
    QFETCH(QString, prepared);
    const cv::Mat frame = stoneScene([](cv::Mat& f) {
        for (const cv::Point& p : {cv::Point(150, 100), cv::Point(320, 300), cv::Point(480, 420)})
            drawing::drawSpot(f, p);
    });
    const cv::Mat plain = plainSpotMask(frame);
    QVERIFY(cv::countNonZero(plain) > 0);
    const cv::Mat ice = drawing::iceFrame(kVga);
    FramePrep prep;
    if (prepared == "other margins") {
        // Margins that no pixel of the frame passes.
        prep = preparedLikeAReader(frame, RowMargins{250, 250}, true);
    } else if (prepared == "another frame") {
        prep = preparedLikeAReader(ice, defaultMargins(), true);
    } else {
        prep = preparedLikeAReader(frame, defaultMargins(), true, frame.rows / 2);
        QVERIFY(!prep.copies(frame));
    }
    // Rows as the prep screened them; in all three, taking them would lose
    // spots (the rows not taken would stay -1 and be screened again).
    int passing = 0;
    for (int y = 0; y < frame.rows; ++y)
        passing += prep.rows()[y] == 1 ? 1 : 0;
    if (prepared != "in part")
        QCOMPARE(passing, 0);
    cv::Mat mask;
    cv::Mat copy;
    computeSpotMask(frame, *markerColourTable(analysis::AnalysisSettings()), mask, &copy,
                    nullptr, &prep);
    QVERIFY(sameMat(mask, plain));
    QVERIFY(sameMat(copy, frame));
}

void TestDifferential::threadCounts_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("one thread") << 1;
    QTest::newRow("two threads") << 2;
}

void TestDifferential::threadCounts()
{
    QFETCH(int, threads);
    // The thread count belongs to the whole process, so it is saved here and put back for the
    // tests that follow.
    const int before = cv::getNumThreads();
    cv::setNumThreads(threads);
    cv::RNG rng(41);
    fixtures::SlideOptions options;
    options.frameSize = cv::Size(1920, 1080);
    options.frames = 3;
    options.stoneRadius = 200;
    // Three slide frames and one random scene go through the same run, so the scene is analysed on
    // the state the slide left.
    std::vector<cv::Mat> frames = fixtures::slideFrames(options);
    frames.push_back(randomScene(rng, options.frameSize));
    Comparison comparison(options.frameSize);
    const QString diff = comparison.steps(frames);
    // Must come before QVERIFY2, which returns from the function on failure and would leave the
    // changed thread count in place.
    cv::setNumThreads(before);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestDifferential::realisticFrames_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("prepared");
    QTest::newRow("640x480") << QSize(640, 480) << 2 << false;
    QTest::newRow("1280x720, one thread") << QSize(1280, 720) << 1 << false;
    QTest::newRow("1280x720, prepared") << QSize(1280, 720) << 2 << true;
}

// Frames as hard as a camera's (texture, blur, noise, H.264's blocks): the
// same records and pixels as the reference, and the slide is measured.
void TestDifferential::realisticFrames()
{
    QFETCH(QSize, size);
    QFETCH(int, threads);
    QFETCH(bool, prepared);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const cv::Size frameSize(size.width(), size.height());
    const std::vector<cv::Mat> frames =
        fixtures::writeAndDecodeH264(dir.filePath(QStringLiteral("real.mp4")).toStdString(),
                                     fixtures::realisticSlideFrames(frameSize, 12));
    QCOMPARE(frames.size(), std::size_t(12));
    const int before = cv::getNumThreads();
    cv::setNumThreads(threads);
    Comparison comparison(frameSize, prepared);
    const QString diff = comparison.steps(frames);
    cv::setNumThreads(before);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QVERIFY(comparison.records() >= 6);
}

// The slots need no GUI application. As the class is defined in this file, the moc output is
// included at the end.
QTEST_GUILESS_MAIN(TestDifferential)
#include "test_differential.moc"

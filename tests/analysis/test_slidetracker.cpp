#include "AnalysisParameters.h"
#include "Exactness.h"
#include "FrameDrawing.h"
#include "ReferenceAnalysis.h"
#include "RunState.h"
#include "SlideTracker.h"
#include "SlideVideo.h"

#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/videoio.hpp>

#include <set>
#include <vector>

using exactness::recordDifference;

namespace {

// The first difference between two lists of records, empty when none.
QString recordsDifference(const std::vector<PuntoTracciato>& a,
                          const std::vector<PuntoTracciato>& b)
{
    if (a.size() != b.size())
        return QStringLiteral("%1 records vs %2").arg(a.size()).arg(b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const QString field = recordDifference(a[i], b[i]);
        if (!field.isEmpty())
            return QStringLiteral("record %1, %2").arg(i).arg(field);
    }
    return QString();
}

} // namespace

class TestSlideTracker : public QObject
{
    Q_OBJECT

private slots:
    void slideEqualsReference_data();
    void slideEqualsReference();
    void framesAndEnd();
    void centreFromFirstFrameOrGiven();
    void longSlideKeepsEveryRecord();
    void heldOutputsStayAsTheyWere();
};

void TestSlideTracker::slideEqualsReference_data()
{
    QTest::addColumn<double>("turnPerFrame");
    QTest::addColumn<std::vector<int>>("hidden");
    QTest::newRow("steady turn") << 0.05 << std::vector<int>{};
    QTest::newRow("hidden marker") << 0.05 << std::vector<int>{0, 5, 6, 7, 20};
    QTest::newRow("fast turn, rejected spots") << 0.9 << std::vector<int>{};
}

// A file fed frame by frame from its first frame keeps exactly the records of
// the plain reference run, and those of the generator's truth.
void TestSlideTracker::slideEqualsReference()
{
    QFETCH(double, turnPerFrame);
    QFETCH(std::vector<int>, hidden);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("slide.mkv")).toStdString();
    fixtures::SlideOptions options;
    options.turnPerFrame = turnPerFrame;
    options.hiddenFrames = hidden;
    std::vector<fixtures::SlideFrameTruth> truth;
    QVERIFY(fixtures::writeSlideVideo(path, options, &truth));

    // The slide draws the annotated frames into two buffers by turns, as
    // nothing else holds its outputs; the reference, fed copies, makes a new
    // one for each.
    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    QVERIFY(capture.isOpened());
    SlideTracker slide;
    RunState reference(cv::Size(640, 480), 8);
    cv::Mat frame;
    cv::Mat output;
    std::set<const uchar*> outputBuffers;
    int frameNum = 0;
    for (;;) {
        capture.read(frame);
        cv::Mat copy = frame.clone();
        const bool more = slide.feed(frame, output);
        QCOMPARE(reference.reference(copy, frameNum++), more ? 0 : -1);
        if (!more)
            break;
        QVERIFY2(exactness::sameMat(output, reference.output),
                 qPrintable(QStringLiteral("frame %1").arg(frameNum - 1)));
        QVERIFY(exactness::sameMat(frame, copy));
        if (!output.empty())
            outputBuffers.insert(output.data);
    }
    QVERIFY(outputBuffers.size() <= 2);
    QCOMPARE(slide.frames(), options.frames);
    const std::vector<PuntoTracciato> kept = slide.finish();

    const QString difference = recordsDifference(kept, referenceRun(path));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    const std::vector<fixtures::SlideFrameTruth> expected = fixtures::keptFrames(truth, 0);
    QCOMPARE(kept.size(), expected.size());
    QVERIFY(!kept.empty());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        QCOMPARE(kept[i].frameNum, expected[i].frame);
        QCOMPARE(kept[i].limiteSx, expected[i].limiteSx);
        QCOMPARE(kept[i].limiteDx, expected[i].limiteDx);
    }
    QVERIFY(slide.trace().empty());
}

// Frames are numbered from 0 in the order fed; an empty frame ends the slide
// and is not counted among its frames.
void TestSlideTracker::framesAndEnd()
{
    const cv::Size size(640, 480);
    const cv::Mat marked = drawing::stoneFrame(size, 60, 580, {{320, 240}});
    const cv::Mat plain = drawing::stoneFrame(size, 60, 580);
    SlideTracker slide;
    cv::Mat output;
    QCOMPARE(slide.frames(), 0);
    for (const cv::Mat& source : {plain, marked, plain, marked}) {
        cv::Mat frame = source.clone();
        QVERIFY(slide.feed(frame, output));
    }
    QCOMPARE(slide.frames(), 4);
    // Frame 0 had no spot yet; frames 1..3 measure the spot found on frame 1.
    QCOMPARE(slide.trace().size(), std::size_t(3));
    QCOMPARE(slide.trace().front().frameNum, 1);
    QCOMPARE(slide.trace().back().frameNum, 3);
    QCOMPARE(slide.bestSpot().size(), std::size_t(1));

    cv::Mat empty;
    QVERIFY(!slide.feed(empty, output));
    QCOMPARE(slide.frames(), 4);
    QCOMPARE(slide.trace().size(), std::size_t(3));
    QCOMPARE(slide.finish().size(), std::size_t(3));
}

// The centre column that chooses between two spots comes from the first
// frame fed, or from the size given (the window's source's first frame).
void TestSlideTracker::centreFromFirstFrameOrGiven()
{
    // Two spots on the same row: the one nearer the centre column wins.
    const cv::Mat frame =
        drawing::stoneFrame(cv::Size(640, 480), 20, 620, {{150, 240}, {450, 240}});
    cv::Mat output;

    SlideTracker fromFirst;
    cv::Mat work = frame.clone();
    QVERIFY(fromFirst.feed(work, output));
    QCOMPARE(fromFirst.centreSize(), cv::Size(640, 480));

    // A given size whose centre column (100) lies near the left spot.
    SlideTracker given(cv::Size(200, 100));
    work = frame.clone();
    QVERIFY(given.feed(work, output));
    QCOMPARE(given.centreSize(), cv::Size(200, 100));
    QCOMPARE(given.trace().size(), std::size_t(1));
    QCOMPARE(given.trace().front().x, 150);
    QCOMPARE(fromFirst.trace().size(), std::size_t(1));
    QCOMPARE(fromFirst.trace().front().x, 450);
}

// A slide longer than the trace's first room keeps every record, in order.
void TestSlideTracker::longSlideKeepsEveryRecord()
{
    const cv::Mat source = drawing::stoneFrame(cv::Size(320, 240), 20, 300, {{160, 120}});
    SlideTracker slide;
    cv::Mat output;
    const int frames = analysis::kTraceStartRecords + 37;
    for (int i = 0; i < frames; ++i) {
        cv::Mat frame = source.clone();
        QVERIFY(slide.feed(frame, output));
    }
    QCOMPARE(slide.trace().size(), std::size_t(frames));
    const std::vector<PuntoTracciato> kept = slide.finish();
    QCOMPARE(kept.size(), std::size_t(frames));
    for (int i = 0; i < frames; ++i)
        QCOMPARE(kept[static_cast<std::size_t>(i)].frameNum, i);
}

// An output that the caller still holds is never drawn over by a later frame,
// also when the caller hands in the frame's own buffer as the output.
void TestSlideTracker::heldOutputsStayAsTheyWere()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("slide.mkv")).toStdString();
    fixtures::SlideOptions options;
    options.frames = 12;
    QVERIFY(fixtures::writeSlideVideo(path, options));

    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    QVERIFY(capture.isOpened());
    SlideTracker slide;
    cv::Mat frame;
    cv::Mat output;
    std::vector<cv::Mat> held;
    std::vector<cv::Mat> pixels;
    for (int i = 0; capture.read(frame); ++i) {
        // Every third frame, the output handed in is the frame itself, as a
        // window showing the plain frame would pass it.
        if (i % 3 == 2)
            output = frame;
        QVERIFY(slide.feed(frame, output));
        if (output.empty())
            continue;
        held.push_back(output);
        pixels.push_back(output.clone());
    }
    QVERIFY(held.size() >= 8);
    for (std::size_t i = 0; i < held.size(); ++i)
        QVERIFY2(exactness::sameMat(held[i], pixels[i]), qPrintable(QString::number(i)));
}

QTEST_GUILESS_MAIN(TestSlideTracker)
#include "test_slidetracker.moc"

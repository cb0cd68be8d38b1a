// frameProcessing, the capture module's step of one frame: the analysis of
// the module's current frame with the module's first-frame size, its marked
// frame and annotated output kept by the module, the same as the plain
// reference's.

#include "Exactness.h"
#include "FrameDrawing.h"
#include "RunState.h"
#include "SorvaneCore.h"

#include <QtTest>

#include <vector>

using exactness::recordDifference;
using exactness::sameMat;

class TestFrameProcessing : public QObject
{
    Q_OBJECT

private slots:
    void frameProcessingUsesModuleFrames();
};

void TestFrameProcessing::frameProcessingUsesModuleFrames()
{
    // The module's first-frame size sets the centre column; the module's
    // current frame is marked and its annotated copy becomes the output.
    resetCoreForTesting();
    // A 640x480 frame with the stone over columns 60..580 and two spots; the
    // module's first frame was narrower.
    const cv::Mat drawn =
        drawing::stoneFrame(cv::Size(640, 480), 60, 580, {{320, 300}, {150, 150}});
    const cv::Size firstFrameSize(300, 480);
    setOriginForTesting(drawn.clone());
    setFrameSizeForTesting(firstFrameSize);

    int frameNum = 5;
    std::vector<cv::KeyPoint> best;
    std::vector<PuntoTracciato> traccia(4);
    int idTraccia = 0;
    QCOMPARE(frameProcessing(frameNum, best, traccia, idTraccia), 0);

    RunState reference;
    reference.frameSize = firstFrameSize;
    cv::Mat referenceFrame = drawn.clone();
    QCOMPARE(reference.reference(referenceFrame, 5), 0);
    QCOMPARE(idTraccia, 1);
    QVERIFY(recordDifference(traccia[0], reference.traccia[0]).isEmpty());
    QCOMPARE(QPoint(traccia[0].x, traccia[0].y), QPoint(150, 150));
    QVERIFY(sameMat(getOrigin(), referenceFrame));
    QVERIFY(sameMat(getImgOutput(), reference.output));

    setOriginForTesting(cv::Mat());
    QCOMPARE(frameProcessing(frameNum, best, traccia, idTraccia), -1);
    QCOMPARE(idTraccia, 1);
    resetCoreForTesting();
}

QTEST_MAIN(TestFrameProcessing)
#include "test_frameprocessing.moc"

// Video files read as players show them: the committed clips of a portrait
// slide, stored upright and stored turned by 90, 180 and 270 degrees with the
// turn in the container (tests/data/make-clips.sh). Read through UprightVideo,
// and by the window's capture and analysis run, every clip gives the upright
// clip's frames and the upright clip's curve.

#include "Exactness.h"
#include "ReferenceAnalysis.h"
#include "SorvaneCore.h"
#include "UprightVideo.h"

#include <QLabel>
#include <QtTest>

#include <qcustomplot.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <vector>

namespace {

const QString kData = QStringLiteral(SORVANE_SOURCE_DIR "/tests/data/");
const cv::Size kUpright(144, 256);
constexpr int kFrames = 40;

std::string clip(const QString& name)
{
    return (kData + name).toStdString();
}

std::vector<cv::Mat> framesOf(UprightVideo& video)
{
    std::vector<cv::Mat> frames;
    cv::Mat frame;
    while (video.read(frame))
        frames.push_back(frame.clone());
    return frames;
}

// The upright clip's frames, read straight from the capture.
std::vector<cv::Mat> uprightFrames()
{
    cv::VideoCapture capture(clip(QStringLiteral("slide-upright.mp4")), cv::CAP_FFMPEG);
    std::vector<cv::Mat> frames;
    cv::Mat frame;
    while (capture.read(frame))
        frames.push_back(frame.clone());
    return frames;
}

using Points = QVector<QPair<double, double>>;

Points curvePoints(const QCPGraph* graph)
{
    Points points;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        points.append(qMakePair(it->key, it->value));
    std::sort(points.begin(), points.end());
    return points;
}

Points recordPoints(const std::vector<PuntoTracciato>& records)
{
    Points points;
    for (const PuntoTracciato& p : records)
        points.append(qMakePair(double(p.y), double(p.distanzaRelativa)));
    std::sort(points.begin(), points.end());
    return points;
}

} // namespace

class TestUprightVideo : public QObject
{
    Q_OBJECT

    std::vector<cv::Mat> upright;

private slots:
    void initTestCase()
    {
        upright = uprightFrames();
        QCOMPARE(static_cast<int>(upright.size()), kFrames);
        QCOMPARE(upright.front().size(), kUpright);
    }

    void init() { resetCoreForTesting(); }
    void cleanupTestCase() { resetCoreForTesting(); }

    void clips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QSize>("stored");

        QTest::newRow("upright") << "slide-upright.mp4" << 0 << QSize(144, 256);
        QTest::newRow("90, MP4") << "slide-rotation90.mp4" << 90 << QSize(256, 144);
        QTest::newRow("180, QuickTime") << "slide-rotation180.mov" << 180 << QSize(144, 256);
        // How a phone stores a clip filmed upright.
        QTest::newRow("270, MP4 (phone portrait)")
            << "slide-rotation270.mp4" << 270 << QSize(256, 144);
    }

    // The rotation comes from the container; each frame comes out exactly as
    // the upright clip's.
    void clips()
    {
        QFETCH(QString, name);
        QFETCH(int, rotation);
        QFETCH(QSize, stored);

        cv::VideoCapture plain(clip(name), cv::CAP_FFMPEG);
        QVERIFY(plain.isOpened());
        QCOMPARE(plain.get(cv::CAP_PROP_ORIENTATION_META), double(rotation));
        QVERIFY(plain.set(cv::CAP_PROP_ORIENTATION_AUTO, 0));
        cv::Mat raw;
        QVERIFY(plain.read(raw));
        QCOMPARE(QSize(raw.cols, raw.rows), stored);

        UprightVideo video;
        QVERIFY(video.open(clip(name)));
        QVERIFY(video.isOpened());
        QCOMPARE(video.rotation(), rotation);
        const std::vector<cv::Mat> frames = framesOf(video);
        QCOMPARE(static_cast<int>(frames.size()), kFrames);
        for (int i = 0; i < kFrames; ++i)
            QVERIFY2(exactness::sameMat(frames[static_cast<std::size_t>(i)],
                               upright[static_cast<std::size_t>(i)]),
                     qPrintable(QStringLiteral("frame %1").arg(i)));

        // At the end the frame is left empty, as the capture leaves it.
        cv::Mat after = upright.front().clone();
        QVERIFY(!video.read(after));
        QVERIFY(after.empty());
        video.release();
        QVERIFY(!video.isOpened());
        QCOMPARE(video.rotation(), 0);
        QVERIFY(!video.read(after));
    }

    void clipsInTheWindow_data() { clips_data(); }

    // The window opens a file source upright and runs its slide on upright
    // frames: the curve is the upright clip's.
    void clipsInTheWindow()
    {
        QFETCH(QString, name);

        QVERIFY(startCamera(QString::fromStdString(clip(name))));
        QCOMPARE(getFrameSize(), cv::Size(144, 256));
        QVERIFY(exactness::sameMat(getOrigin(), upright[0]));
        QVERIFY(readCamera());
        QVERIFY(exactness::sameMat(getOrigin(), upright[1]));

        // A run started now analyses the file from frame 2 on.
        QLabel label;
        label.resize(144, 256);
        QCustomPlot plot;
        setStato(1);
        QCOMPARE(sorvaneAnalysis(label, plot), 0);
        QCOMPARE(plot.graphCount(), 1);
        const std::vector<PuntoTracciato> expected =
            referenceRun(clip(QStringLiteral("slide-upright.mp4")), 2);
        QCOMPARE(static_cast<int>(expected.size()), kFrames - 2);
        QCOMPARE(curvePoints(plot.graph(0)), recordPoints(expected));
    }

    void missingFileDoesNotOpen()
    {
        UprightVideo video;
        QVERIFY(!video.open(clip(QStringLiteral("no-such-clip.mp4"))));
        QVERIFY(!video.isOpened());
        cv::Mat frame(2, 2, CV_8UC3);
        QVERIFY(!video.read(frame));
        QVERIFY(frame.empty());
    }
};

QTEST_MAIN(TestUprightVideo)
#include "test_uprightvideo.moc"

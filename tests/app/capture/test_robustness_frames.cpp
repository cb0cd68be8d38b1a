// Frames of every size, type, stride and content, in sequences whose size
// changes from frame to frame, pushed through the frame analysis and the image
// conversion. Run under the sanitizers, any read or write outside a frame or
// the trace fails the test.

#include "Fixtures.h"
#include "FrameDrawing.h"
#include "HostileFrames.h"
#include "MatToQImage.h"
#include "SorvaneCore.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <exception>

namespace {

// The conversion's line for frames it does not convert is expected thousands
// of times here; it is counted and not printed.
int unconvertedLines = 0;
QtMessageHandler previousHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("Mat could not be converted"))) {
        ++unconvertedLines;
        return;
    }
    previousHandler(type, context, text);
}

QString describe(const cv::Mat& frame)
{
    return QStringLiteral("%1x%2 %3 step %4")
        .arg(frame.cols)
        .arg(frame.rows)
        .arg(QString::fromStdString(cv::typeToString(frame.type())))
        .arg(frame.empty() ? 0 : static_cast<qulonglong>(frame.step));
}

// Types the analysis measures; every other type stores nothing.
bool analysable(const cv::Mat& frame)
{
    const int type = frame.type();
    return !frame.empty() && (type == CV_8UC1 || type == CV_8UC3 || type == CV_8UC4);
}

bool convertible(const cv::Mat& frame)
{
    return !frame.empty() && (frame.type() == CV_8UC1 || frame.type() == CV_8UC3);
}

// Compares a few pixels of the image with the frame's: the corners and the
// middle, which a wrong stride or a channel mix-up gets wrong.
QString comparePixels(const cv::Mat& frame, const QImage& image)
{
    const cv::Point points[] = {{0, 0},
                                {frame.cols - 1, 0},
                                {0, frame.rows - 1},
                                {frame.cols - 1, frame.rows - 1},
                                {frame.cols / 2, frame.rows / 2}};
    for (const cv::Point& p : points) {
        const QRgb shown = image.pixel(p.x, p.y);
        int b = 0;
        int g = 0;
        int r = 0;
        if (frame.type() == CV_8UC1) {
            b = g = r = frame.at<uchar>(p);
        } else {
            const cv::Vec3b v = frame.at<cv::Vec3b>(p);
            b = v[0];
            g = v[1];
            r = v[2];
        }
        if (qRed(shown) != r || qGreen(shown) != g || qBlue(shown) != b || qAlpha(shown) != 255)
            return QStringLiteral("pixel (%1, %2) shown as %3 instead of %4 %5 %6")
                .arg(p.x)
                .arg(p.y)
                .arg(shown, 8, 16)
                .arg(r)
                .arg(g)
                .arg(b);
    }
    return QString();
}

bool sameRecord(const PuntoTracciato& a, const PuntoTracciato& b)
{
    return a.x == b.x && a.y == b.y && a.noBestPoint == b.noBestPoint && a.limiteSx == b.limiteSx &&
           a.limiteDx == b.limiteDx && a.dimensioneSasso == b.dimensioneSasso &&
           a.erroreSx == b.erroreSx && a.frameNum == b.frameNum &&
           (a.distanzaRelativa == b.distanzaRelativa ||
            (std::isnan(a.distanzaRelativa) && std::isnan(b.distanzaRelativa)));
}

// One slide's worth of analysis state, handed frames one by one as the run
// does, with the checks that must hold after every frame whatever it was.
class Run
{
public:
    explicit Run(cv::Size firstFrameSize)
    {
        resetCoreForTesting();
        setFrameSizeForTesting(firstFrameSize);
    }

    // Analyses and converts one frame; an empty result means every check held.
    QString feed(const cv::Mat& frame)
    {
        if (static_cast<std::size_t>(idTraccia) >= traccia.size())
            traccia.resize(traccia.size() * 2);
        const int before = idTraccia;
        ++frameNum;
        setOriginForTesting(frame);
        int res = 0;
        try {
            res = frameProcessing(frameNum, bestKeyPoint, traccia, idTraccia);
        } catch (const std::exception& e) {
            return QStringLiteral("frameProcessing threw: %1").arg(QString::fromUtf8(e.what()));
        }
        if (res != (frame.empty() ? -1 : 0))
            return QStringLiteral("frameProcessing returned %1").arg(res);
        if (bestKeyPoint.size() > 1)
            return QStringLiteral("%1 best spots").arg(bestKeyPoint.size());
        if (idTraccia != before && idTraccia != before + 1)
            return QStringLiteral("the trace index went from %1 to %2").arg(before).arg(idTraccia);
        for (int i = 0; i < before; ++i) {
            if (!sameRecord(traccia[static_cast<std::size_t>(i)],
                            kept[static_cast<std::size_t>(i)]))
                return QStringLiteral("stored record %1 was changed").arg(i);
        }
        if (idTraccia == before + 1) {
            if (!analysable(frame))
                return QStringLiteral("a record was stored for a frame of this type");
            const PuntoTracciato& p = traccia[static_cast<std::size_t>(before)];
            if (p.limiteSx < 0 || p.limiteSx >= frame.cols || p.limiteDx < 0 ||
                p.limiteDx >= frame.cols)
                return QStringLiteral("limits %1 and %2 outside the frame")
                    .arg(p.limiteSx)
                    .arg(p.limiteDx);
            if (p.dimensioneSasso != p.limiteDx - p.limiteSx || p.erroreSx != p.x - p.limiteSx ||
                p.frameNum != frameNum)
                return QStringLiteral("inconsistent record");
            if (bestKeyPoint.empty())
                return QStringLiteral("a record without a best spot");
            if (getImgOutput().size() != frame.size())
                return QStringLiteral("annotated frame of size %1x%2")
                    .arg(getImgOutput().cols)
                    .arg(getImgOutput().rows);
            kept.push_back(p);
        }

        // The conversion, of the frame as the analysis left it and of the
        // annotated frame.
        const QImage image = MatToQImage(frame);
        if (convertible(frame)) {
            if (image.isNull() || image.width() != frame.cols || image.height() != frame.rows)
                return QStringLiteral("converted to a %1x%2 image")
                    .arg(image.width())
                    .arg(image.height());
            const QString wrong = comparePixels(frame, image);
            if (!wrong.isEmpty())
                return wrong;
        } else if (!image.isNull()) {
            return QStringLiteral("an image from a frame that cannot be converted");
        }
        const cv::Mat output = getImgOutput();
        if (convertible(output) && MatToQImage(output).isNull())
            return QStringLiteral("the annotated frame does not convert");
        return QString();
    }

    int stored() const { return idTraccia; }

private:
    int frameNum = -1;
    std::vector<cv::KeyPoint> bestKeyPoint;
    std::vector<PuntoTracciato> traccia = std::vector<PuntoTracciato>(64);
    int idTraccia = 0;
    std::vector<PuntoTracciato> kept;
};

} // namespace

class TestRobustnessFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { previousHandler = qInstallMessageHandler(quietHandler); }
    void cleanupTestCase()
    {
        qInstallMessageHandler(previousHandler);
        resetCoreForTesting();
    }

    void randomFrameSequences_data()
    {
        QTest::addColumn<uint>("seed");
        QTest::addColumn<int>("frames");
        QTest::newRow("seed 1") << 1u << 1500;
        QTest::newRow("seed 2024") << 2024u << 1500;
        QTest::newRow("seed 77777") << 77777u << 1500;
    }

    void randomFrameSequences()
    {
        QFETCH(uint, seed);
        QFETCH(int, frames);
        hostile::ByteSource in(seed);
        int analysed = 0;
        int stored = 0;
        // Runs of a few dozen frames; each run's first-frame size is the
        // first frame's, another size, or none (a source without a first
        // frame), as the capture can leave it.
        for (int i = 0; i < frames;) {
            const cv::Mat first = hostile::makeFrame(in);
            cv::Size size = first.size();
            if (in.below(4) == 0)
                size = cv::Size(in.below(700), in.below(500));
            Run run(size);
            const int length = 1 + in.below(80);
            for (int k = 0; k < length && i < frames; ++k, ++i) {
                const cv::Mat frame = k == 0 ? first : hostile::makeFrame(in);
                const QString description = describe(frame);
                const QString fault = run.feed(frame);
                QVERIFY2(
                    fault.isEmpty(),
                    qPrintable(QStringLiteral("frame %1 (%2): %3").arg(i).arg(description, fault)));
                analysed += analysable(frame) ? 1 : 0;
            }
            stored += run.stored();
        }
        // The sequences are meant to reach the measuring code, not only its
        // early exits.
        QVERIFY(analysed > frames / 3);
        qInfo("%d frames, %d analysable, %d records stored", frames, analysed, stored);
    }

    void bestSpotOutsideASmallerFrame_data()
    {
        QTest::addColumn<QSize>("later");
        QTest::addColumn<int>("type");
        QTest::newRow("shorter") << QSize(320, 100) << CV_8UC3;
        QTest::newRow("narrower") << QSize(200, 240) << CV_8UC3;
        QTest::newRow("one pixel") << QSize(1, 1) << CV_8UC3;
        QTest::newRow("one row") << QSize(640, 1) << CV_8UC3;
        QTest::newRow("shorter, grey") << QSize(320, 100) << CV_8UC1;
        QTest::newRow("narrower, four channels") << QSize(200, 240) << CV_8UC4;
    }

    void bestSpotOutsideASmallerFrame()
    {
        // The spot of the first frame lies low and right; the later frames
        // have no spot of their own, so the analysis goes on with that best
        // spot, which lies outside them.
        QFETCH(QSize, later);
        QFETCH(int, type);
        const cv::Size full(320, 240);
        Run run(full);
        QCOMPARE(run.feed(drawing::stoneFrame(full, 40, 280, {{250, 200}})), QString());
        QCOMPARE(run.stored(), 1);
        cv::Mat plain(later.height(), later.width(), CV_8UC3, fixtures::kStone);
        if (type == CV_8UC1)
            cv::cvtColor(plain, plain, cv::COLOR_BGR2GRAY);
        else if (type == CV_8UC4)
            cv::cvtColor(plain, plain, cv::COLOR_BGR2BGRA);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(run.feed(plain.clone()), QString());
        // A full frame afterwards is measured again.
        const int before = run.stored();
        QCOMPARE(run.feed(drawing::stoneFrame(full, 40, 280, {{250, 205}})), QString());
        QCOMPARE(run.stored(), before + 1);
    }
};

QTEST_MAIN(TestRobustnessFrames)
#include "test_robustness_frames.moc"

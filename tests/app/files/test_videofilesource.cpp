#include "ColourTable.h"
#include "Exactness.h"
#include "FramePrep.h"
#include "MotionSlide.h"
#include "PuntoTracciato.h"
#include "RealisticSlide.h"
#include "SlideTracker.h"
#include "VideoFileSource.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/core.hpp>

#include <vector>

// A video's frames come to the slide prepared by their reader (screened and
// copied as they are converted), as the window's analysis of a file takes
// them: the slide keeps the same records, and draws the same marks and the
// same annotated pictures, as from frames it screens and copies itself. A
// picture handed out stays as it was while the next frames are read, as the
// window keeps showing it.
class TestVideoFileSource : public QObject
{
    Q_OBJECT

private slots:
    void preparedFramesGiveTheSameSlide_data();
    void preparedFramesGiveTheSameSlide();
};

namespace {

// What a slide over the whole video gave, frame by frame.
struct SlideRun
{
    std::vector<PuntoTracciato> records;
    std::vector<cv::Mat> marked;    // each frame after the analysis drew on it
    std::vector<cv::Mat> annotated; // the annotated picture after each frame
    int preparedFrames = 0;         // frames whose screen and copy were taken
    QString failure;
};

SlideRun runSlide(const QString& path, bool prepared)
{
    SlideRun run;
    VideoFileSource video;
    if (!video.open(QFile::encodeName(path))) {
        run.failure = QStringLiteral("cannot open");
        return run;
    }
    SlideTracker slide;
    const auto table = markerColourTable(slide.settings());
    if (prepared)
        video.prepareFrames(slide.rowMargins(), true);
    cv::Mat frame;
    cv::Mat output;
    // The picture shown, held as the window holds it, and its pixels then.
    cv::Mat shown;
    cv::Mat shownPixels;
    while (video.read(frame)) {
        if (!shown.empty() && !exactness::sameMat(shown, shownPixels)) {
            run.failure = QStringLiteral("the picture of frame %1 changed").arg(run.marked.size());
            return run;
        }
        const FramePrep* prep = prepared ? video.prep() : nullptr;
        if (prep != nullptr && prep->screens(frame, *table) && prep->copies(frame))
            ++run.preparedFrames;
        slide.feed(frame, output, prep);
        run.marked.push_back(frame.clone());
        run.annotated.push_back(output.clone());
        shown = output;
        shownPixels = output.clone();
    }
    run.records = slide.trace();
    return run;
}

} // namespace

void TestVideoFileSource::preparedFramesGiveTheSameSlide_data()
{
    QTest::addColumn<QSize>("size");
    // 720p has its mask made on the calling thread, 1080p in parallel
    // stripes.
    QTest::newRow("1280x720") << QSize(1280, 720);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void TestVideoFileSource::preparedFramesGiveTheSameSlide()
{
    QFETCH(QSize, size);
    fixtures::MotionSlideOptions options;
    options.frameSize = cv::Size(size.width(), size.height());
    options.fps = 60.0;
    options.frames = 24;
    options.start = cv::Point2d(size.width() / 2.0, size.height() * 0.8);
    options.direction = 180.0;
    options.speed = 600.0;
    options.stoneRadius = size.height() / 6.0;
    // The marker at the size the default marker scale expects.
    options.markerRadius = 4.5;
    options.markerDistance = size.height() / 12.0;
    options.realistic = true;
    options.blur = 3.0;
    options.noise = 2.0;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("slide.mp4"));
    QVERIFY(fixtures::writeH264(path.toStdString(), fixtures::motionSlideFrames(options), 1,
                                options.fps));

    const SlideRun own = runSlide(path, false);
    const SlideRun prepared = runSlide(path, true);
    QVERIFY2(own.failure.isEmpty(), qPrintable(own.failure));
    QVERIFY2(prepared.failure.isEmpty(), qPrintable(prepared.failure));
    QCOMPARE(prepared.marked.size(), own.marked.size());
    QVERIFY(own.records.size() >= own.marked.size() / 2);
    // The first frame may be converted before the slide asks for frames
    // prepared; every later one is converted after.
    QVERIFY(prepared.preparedFrames >= int(prepared.marked.size()) - 1);
    QCOMPARE(prepared.records.size(), own.records.size());
    for (std::size_t i = 0; i < own.records.size(); ++i) {
        const QString field = exactness::recordDifference(prepared.records[i], own.records[i]);
        QVERIFY2(field.isEmpty(), qPrintable(QStringLiteral("record %1: %2").arg(i).arg(field)));
    }
    for (std::size_t i = 0; i < own.marked.size(); ++i) {
        QVERIFY2(exactness::sameMat(prepared.marked[i], own.marked[i]),
                 qPrintable(QStringLiteral("frame %1 marked").arg(i)));
        QVERIFY2(exactness::sameMat(prepared.annotated[i], own.annotated[i]),
                 qPrintable(QStringLiteral("frame %1 annotated").arg(i)));
    }
}

QTEST_GUILESS_MAIN(TestVideoFileSource)
#include "test_videofilesource.moc"

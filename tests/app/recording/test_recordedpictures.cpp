#include "CameraPictures.h"
#include "Fixtures.h"
#include "JpegEncoder.h"
#include "RealisticSlide.h"
#include "SlideRecorder.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <vector>

namespace {

// The pictures of a Matroska file as they are stored, each as its bytes.
std::vector<std::vector<uchar>> storedPictures(const QString& path)
{
    std::vector<std::vector<uchar>> pictures;
    cv::VideoCapture raw(path.toStdString(), cv::CAP_FFMPEG, {cv::CAP_PROP_FORMAT, -1});
    cv::Mat packet;
    while (raw.isOpened() && raw.read(packet))
        pictures.emplace_back(packet.datastart, packet.dataend);
    return pictures;
}

// The times (ms) of a file's frames as a player reads them.
std::vector<double> frameTimes(const QString& path)
{
    std::vector<double> times;
    cv::VideoCapture video(path.toStdString(), cv::CAP_FFMPEG);
    cv::Mat frame;
    while (video.isOpened() && video.read(frame))
        times.push_back(video.get(cv::CAP_PROP_POS_MSEC));
    return times;
}

// A camera's JPEG picture of a realistic frame, as a camera encodes it: not
// at the recording's quality.
cv::Mat cameraPicture(const cv::Mat& frame)
{
    std::vector<uchar> bytes;
    cv::imencode(".jpg", frame, bytes, {cv::IMWRITE_JPEG_QUALITY, 80});
    return cv::Mat(bytes, true).reshape(1, 1);
}

} // namespace

// A camera slide's recording of the pictures that a camera sent (written as
// they came) and of frames (encoded once, as cv::imencode encodes them).
class TestRecordedPictures : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void picturesWrittenAsTheyCame();
    void notAPictureStopsTheRecording();
    void framesEncodedAsImencode();
    void pictureDecodedAsTheCaptureDoes();
    void damagedPictureStandsInForNothing();
    void otherSourcesKeepTheirFrames();
};

// Each picture is written byte for byte, at the camera's times, and the file
// has the pictures' size.
void TestRecordedPictures::picturesWrittenAsTheyCame()
{
    const std::vector<cv::Mat> frames = fixtures::realisticSlideFrames(cv::Size(320, 240), 5, 2);
    std::vector<cv::Mat> pictures;
    for (const cv::Mat& frame : frames)
        pictures.push_back(cameraPicture(frame));
    const QString path = dir.filePath(QStringLiteral("pictures.mkv"));
    {
        SlideRecorder recorder(path, {});
        QVERIFY(recorder.started());
        for (std::size_t i = 0; i < pictures.size(); ++i)
            recorder.addPicture(pictures[i], 10.0 + 0.04 * static_cast<double>(i),
                                static_cast<double>(i));
        recorder.finish();
        QTRY_VERIFY(recorder.done());
        QCOMPARE(recorder.framesWritten(), 5);
        QCOMPARE(recorder.framesRepeated(), 0);
        QCOMPARE(recorder.stopReason(), SlideRecorder::Stop::None);
    }
    const std::vector<std::vector<uchar>> stored = storedPictures(path);
    QCOMPARE(stored.size(), pictures.size());
    for (std::size_t i = 0; i < stored.size(); ++i)
        QVERIFY2(stored[i] == std::vector<uchar>(pictures[i].datastart, pictures[i].dataend),
                 qPrintable(QStringLiteral("picture %1 differs").arg(i)));
    const std::vector<double> times = frameTimes(path);
    QCOMPARE(times.size(), std::size_t(5));
    for (std::size_t i = 0; i < times.size(); ++i)
        QCOMPARE(qRound(times[i]), 40 * static_cast<int>(i));
    cv::VideoCapture video(path.toStdString(), cv::CAP_FFMPEG);
    QCOMPARE(video.get(cv::CAP_PROP_FRAME_WIDTH), 320.0);
    QCOMPARE(video.get(cv::CAP_PROP_FRAME_HEIGHT), 240.0);
}

// Bytes that are no JPEG picture end the recording with a write error
// instead of a file that no player reads.
void TestRecordedPictures::notAPictureStopsTheRecording()
{
    const QString path = dir.filePath(QStringLiteral("garbage.mkv"));
    std::vector<SlideRecorder::Stop> stops;
    SlideRecorder recorder(path, [&stops](SlideRecorder::Stop reason, const QString&) {
        stops.push_back(reason);
    });
    QVERIFY(recorder.started());
    const cv::Mat garbage(1, 600, CV_8U, cv::Scalar(7));
    recorder.addPicture(garbage, 0.0, 0.0);
    recorder.finish();
    QTRY_VERIFY(recorder.done());
    QCOMPARE(recorder.stopReason(), SlideRecorder::Stop::WriteError);
    QCOMPARE(recorder.framesWritten(), 0);
    QCOMPARE(stops.size(), std::size_t(1));
}

// The recording's encoder gives the pictures that cv::imencode gave at the
// recording's quality, byte for byte.
void TestRecordedPictures::framesEncodedAsImencode()
{
    JpegEncoder encoder(SlideRecorder::kJpegQuality);
    for (const cv::Size size : {cv::Size(640, 480), cv::Size(317, 211)}) {
        for (const cv::Mat& frame : fixtures::realisticSlideFrames(size, 2, 9)) {
            std::vector<uchar> expected;
            cv::imencode(".jpg", frame, expected,
                         {cv::IMWRITE_JPEG_QUALITY, SlideRecorder::kJpegQuality});
            QVERIFY(encoder.encode(frame));
            QVERIFY(encoder.picture() == expected);
        }
    }
    QVERIFY(!encoder.encode(cv::Mat(10, 10, CV_8UC1, cv::Scalar(0))));
    QVERIFY(!encoder.error().isEmpty());
}

// A camera's picture becomes the frame that OpenCV's own capture makes of it
// (cv::imdecode in colour); bytes that are no picture give no frame.
void TestRecordedPictures::pictureDecodedAsTheCaptureDoes()
{
    const cv::Mat frame = fixtures::realisticSlideFrames(cv::Size(320, 240), 1, 4).front();
    const cv::Mat picture = cameraPicture(frame);
    cv::Mat decoded;
    QVERIFY(CameraPictures::decode(picture, decoded));
    const cv::Mat expected = cv::imdecode(picture, cv::IMREAD_COLOR);
    QCOMPARE(decoded.size(), expected.size());
    QCOMPARE(decoded.type(), CV_8UC3);
    QCOMPARE(cv::norm(decoded, expected, cv::NORM_INF), 0.0);
    QVERIFY(!CameraPictures::decode(cv::Mat(1, 100, CV_8U, cv::Scalar(1)), decoded));
    QVERIFY(decoded.empty());
}

// A damaged picture now and then (as USB cameras send) repeats the last good
// picture's frame and writes that picture, as OpenCV's capture keeps its last
// frame, so that one bad picture never ends a slide; when the very first
// picture is no JPEG, the camera's pictures are not used at all.
void TestRecordedPictures::damagedPictureStandsInForNothing()
{
    const std::vector<cv::Mat> frames = fixtures::realisticSlideFrames(cv::Size(320, 240), 2, 4);
    const cv::Mat good = cameraPicture(frames[0]);
    const cv::Mat damaged(1, 100, CV_8U, cv::Scalar(1));
    cv::Mat frame;

    CameraPictures fresh;
    QCOMPARE(fresh.take(damaged, frame), CameraPictures::Taken::NoPictures);
    QVERIFY(frame.empty());

    CameraPictures pictures;
    QCOMPARE(pictures.take(good, frame), CameraPictures::Taken::Decoded);
    const cv::Mat first = frame.clone();
    frame.setTo(cv::Scalar(0, 255, 0)); // the analysis draws on the frame
    QCOMPARE(pictures.take(damaged, frame), CameraPictures::Taken::StoodIn);
    QCOMPARE(cv::norm(frame, first, cv::NORM_INF), 0.0);
    QCOMPARE(cv::norm(pictures.picture(), good, cv::NORM_INF), 0.0);
    const cv::Mat next = cameraPicture(frames[1]);
    QCOMPARE(pictures.take(next, frame), CameraPictures::Taken::Decoded);
    QCOMPARE(cv::norm(pictures.picture(), next, cv::NORM_INF), 0.0);
}

// A source that is no JPEG camera (a file) is read as before: the capture
// converts its frames.
void TestRecordedPictures::otherSourcesKeepTheirFrames()
{
    const QString path = dir.filePath(QStringLiteral("source.mkv"));
    const std::vector<cv::Mat> frames = fixtures::realisticSlideFrames(cv::Size(160, 120), 3, 5);
    {
        SlideRecorder recorder(path, {});
        for (std::size_t i = 0; i < frames.size(); ++i)
            recorder.add(frames[i], static_cast<double>(i), static_cast<double>(i));
    }
    cv::VideoCapture capture(path.toStdString(), cv::CAP_FFMPEG);
    QVERIFY(capture.isOpened());
    CameraPictures pictures;
    QVERIFY(!pictures.start(capture));
    QVERIFY(!pictures.active());
    cv::Mat frame;
    QVERIFY(capture.read(frame));
    QCOMPARE(frame.type(), CV_8UC3);
    QCOMPARE(frame.size(), cv::Size(160, 120));
}

QTEST_GUILESS_MAIN(TestRecordedPictures)
#include "test_recordedpictures.moc"

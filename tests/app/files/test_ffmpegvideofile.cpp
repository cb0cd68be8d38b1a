// A video decoded straight with FFmpeg gives what OpenCV's capture gives for
// the same file: whether it opens, its rate, its frame count and its turn,
// and then every frame to the byte with the same time, to the same end. (The
// time each reports is repaired from the container's packets as a slide's
// times are: the decoder's threads, which the two count differently, decide
// which frames report none.) The
// clips are the kinds users bring and the damaged ones the capture must
// survive: H.264 from the camera and from phones (B-frames, frames dropped,
// sizes that the codec pads), MJPG, MPEG-4, FFV1, grey, the committed turned
// and variable-rate clips, files cut short or damaged in the middle, and
// files that are no video. What the reader prepares of each upright frame
// for the analysis is that frame's: every row screened as the analysis
// would screen it, and a copy of its pixels.

#include "ColourTable.h"
#include "Exactness.h"
#include "FfmpegVideoFile.h"
#include "Fixtures.h"
#include "HostileFiles.h"
#include "PacketTimes.h"
#include "PhoneClip.h"
#include "RealisticSlide.h"
#include "RowKernels.h"
#include "UprightVideo.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

const QString kData = QStringLiteral(SORVANE_SOURCE_DIR "/tests/data/");
// Frames compared per clip at most: enough for every decoder's held-back
// frames to come out at the end of the short clips.
constexpr int kMaxFrames = 400;

const MarkerColourTable& defaultTable()
{
    return defaultMarkerColourTable();
}

// Empty when prep holds frame's rows screened with the default table and a
// copy of its pixels; else what is wrong.
QString preparedDifference(const FramePrep& prep, const cv::Mat& frame)
{
    if (!prep.screens(frame, defaultTable()))
        return QStringLiteral("not screened");
    for (int y = 0; y < frame.rows; ++y) {
        const int wanted = rowkernels::rowHasCandidate(frame.ptr(y), frame.cols, defaultTable());
        if (prep.rows()[y] != wanted)
            return QStringLiteral("row %1 screened %2").arg(y).arg(int(prep.rows()[y]));
    }
    if (!prep.copies(frame) || !exactness::sameMat(prep.copy(), frame))
        return QStringLiteral("not copied");
    return QString();
}

} // namespace

class TestFfmpegVideoFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAsTheCapture_data();
    void sameAsTheCapture();
    void frameStaysWhileTheNextIsDecoded();
    void heldCopiesAreNotWritten();

private:
    QTemporaryDir dir_;
};

void TestFfmpegVideoFile::initTestCase()
{
    QVERIFY(dir_.isValid());
}

void TestFfmpegVideoFile::sameAsTheCapture_data()
{
    QTest::addColumn<QString>("path");
    const std::string folder = dir_.path().toStdString();
    const auto add = [](const std::string& name, const std::string& path) {
        QTest::newRow(name.c_str()) << QString::fromStdString(path);
    };

    for (const char* clip : {"slide-upright.mp4", "slide-rotation90.mp4", "slide-rotation180.mov",
                             "slide-rotation270.mp4", "slide-vfr.avi", "slide-vfr.mkv",
                             "slide-vfr.mov", "slide-vfr.mp4", "slide-vfr.webm"})
        add(std::string("committed ") + clip, (kData + clip).toStdString());

    // Camera clips: H.264 at the usual sizes, and at a laptop's, whose rows
    // the codec pads to a multiple of 16 and the conversion to 32 bytes.
    for (const cv::Size size : {cv::Size(1920, 1080), cv::Size(1280, 720), cv::Size(1366, 768)}) {
        const std::string path = folder + cv::format("/camera-%dx%d.mp4", size.width, size.height);
        QVERIFY(fixtures::writeH264(path, fixtures::realisticSlideFrames(size, 12), 1, 60.0));
        add(cv::format("H.264 %dx%d", size.width, size.height), path);
    }
    const std::vector<cv::Mat> small = fixtures::realisticSlideFrames(cv::Size(640, 480), 30);
    for (const char* codec : {"MJPG", "mp4v", "FFV1"}) {
        const std::string path = folder + "/" + codec + ".avi";
        QVERIFY(fixtures::writeVideo(path, small, 30.0, codec));
        add(std::string(codec) + " in AVI", path);
    }
    // Chroma kept at full height or full size (a webcam's MJPG, H.264 of
    // 4:2:2 and 4:4:4) and in one interleaved plane, which the conversion
    // takes other ways than 4:2:0.
    const std::string lossless = folder + "/FFV1.avi";
    for (const char* format : {"yuvj422p", "yuv422p", "yuv444p", "nv12"}) {
        const bool jpeg = std::string(format) == "yuvj422p";
        const std::string path = folder + "/" + format + (jpeg ? ".avi" : ".mkv");
        const QString codec = jpeg ? QStringLiteral("mjpeg")
                              : std::string(format) == "nv12" ? QStringLiteral("rawvideo")
                                                             : QStringLiteral("libx264");
        QVERIFY(fixtures::ffmpeg({QStringLiteral("-i"), QString::fromStdString(lossless),
                                  QStringLiteral("-c:v"), codec, QStringLiteral("-pix_fmt"),
                                  QString::fromLatin1(format), QString::fromStdString(path)}));
        add(std::string(format) + " " + codec.toStdString(), path);
    }
    // Phones: B-frames, frames dropped, a jittering rate, a stated rate that
    // is wrong, in MP4 and Matroska.
    {
        const std::vector<double> times = fixtures::phoneFrameTimes(30, 30.0, 0.004, 0.1);
        fixtures::PhoneClipOptions mp4;
        QVERIFY(fixtures::writePhoneClip(folder + "/phone.mp4", small, times, mp4));
        add("phone H.264 with B-frames in MP4", folder + "/phone.mp4");
        fixtures::PhoneClipOptions mkv;
        mkv.timeBaseDenominator = 1000;
        mkv.statedFps = 60.0;
        QVERIFY(fixtures::writePhoneClip(folder + "/phone.mkv", small, times, mkv));
        add("phone H.264 in Matroska, stated rate wrong", folder + "/phone.mkv");
    }
    // Damaged, cut short, grey, resized part way, not video at all.
    const std::string hostileFolder = folder + "/hostile";
    QVERIFY(QDir().mkpath(QString::fromStdString(hostileFolder)));
    for (const hostile::SourceCase& source : hostile::writeSourceCases(hostileFolder))
        if (source.source.find('%') == std::string::npos)
            add("hostile: " + source.name, source.source);
}

void TestFfmpegVideoFile::sameAsTheCapture()
{
    QFETCH(QString, path);
    const std::string file = path.toStdString();
    UprightVideo capture;
    FfmpegVideoFile direct;
    const bool captureOpened = capture.open(file, cv::CAP_FFMPEG);
    QCOMPARE(direct.open(file), captureOpened);
    direct.prepareFrames(rowMarginsOf(defaultTable()), true);
    if (!captureOpened)
        return;
    QCOMPARE(direct.fps(), capture.get(cv::CAP_PROP_FPS));
    QCOMPARE(direct.frameCount(), capture.get(cv::CAP_PROP_FRAME_COUNT));
    QCOMPARE(direct.rotation(), capture.rotation());

    const std::vector<double> packets = videoPacketTimes(file);
    FrameTimeRepair captureTimes([&packets] { return packets; });
    FrameTimeRepair directTimes([&packets] { return packets; });
    cv::Mat expected;
    cv::Mat frame;
    int frames = 0;
    for (; frames < kMaxFrames; ++frames) {
        const bool more = capture.grab();
        QCOMPARE(direct.grab(), more);
        if (!more)
            break;
        const bool retrieved = capture.retrieve(expected);
        QCOMPARE(direct.retrieve(frame), retrieved);
        // A time that both report is the same; either may report none for
        // a frame held back.
        const double reportedExpected = capture.get(cv::CAP_PROP_POS_MSEC);
        const double reported = direct.positionMsec();
        if (reported != 0 && reportedExpected != 0)
            QCOMPARE(reported, reportedExpected);
        const double expectedTime = captureTimes.next(reportedExpected / 1000);
        const double time = directTimes.next(reported / 1000);
        QVERIFY(time == expectedTime || (std::isnan(time) && std::isnan(expectedTime)));
        if (!exactness::sameMat(frame, expected))
            QFAIL(qPrintable(QStringLiteral("frame %1 differs").arg(frames)));
        // A frame is a picture of its own, as the capture's is: an erosion
        // at its edge must not reach rows or columns of the decoder's
        // padding beyond it.
        cv::Size whole;
        cv::Point offset;
        frame.locateROI(whole, offset);
        QCOMPARE(whole, frame.size());
        // A turned frame's rows were columns when converted: it comes
        // unprepared.
        if (direct.rotation() == 0) {
            const QString prepared = preparedDifference(direct.prep(), frame);
            if (!prepared.isEmpty())
                QFAIL(qPrintable(QStringLiteral("frame %1: %2").arg(frames).arg(prepared)));
        } else {
            QVERIFY(!direct.prep().screens(frame, defaultTable()));
            QVERIFY(!direct.prep().copies(frame));
        }
        // The analysis draws on the frame it was handed; the next frame is
        // the video's all the same.
        frame.setTo(cv::Scalar(0, 255, 0));
    }
    QVERIFY(frames > 0);
}

// The analysis works on a frame while the reader decodes the next one: a
// decode does not touch the frame handed out, only the next retrieve does.
void TestFfmpegVideoFile::frameStaysWhileTheNextIsDecoded()
{
    const std::string path = (kData + "slide-upright.mp4").toStdString();
    FfmpegVideoFile direct;
    QVERIFY(direct.open(path));
    cv::Mat first;
    QVERIFY(direct.grab());
    QVERIFY(direct.retrieve(first));
    const cv::Mat kept = first.clone();
    QVERIFY(direct.grab());
    QVERIFY(exactness::sameMat(first, kept));
    cv::Mat second;
    QVERIFY(direct.retrieve(second));
    QVERIFY(!exactness::sameMat(second, kept));
}

// The frames' copies become the pictures that the window shows: a copy that
// something still holds is never written again. With every buffer held, a
// frame comes without a copy (the analysis then makes its own); one let go
// serves again.
void TestFfmpegVideoFile::heldCopiesAreNotWritten()
{
    const std::string path = (kData + "slide-upright.mp4").toStdString();
    FfmpegVideoFile direct;
    QVERIFY(direct.open(path));
    direct.prepareFrames(rowMarginsOf(defaultTable()), true);
    std::vector<cv::Mat> held;
    std::vector<cv::Mat> pixels;
    cv::Mat frame;
    for (int i = 0; i < 5; ++i) {
        QVERIFY(direct.grab());
        QVERIFY(direct.retrieve(frame));
        if (i < 3) {
            QCOMPARE(preparedDifference(direct.prep(), frame), QString());
            held.push_back(direct.prep().copy());
            pixels.push_back(frame.clone());
        } else {
            QVERIFY(direct.prep().screens(frame, defaultTable()));
            QVERIFY(!direct.prep().copies(frame));
        }
        for (std::size_t k = 0; k < held.size(); ++k)
            QVERIFY2(exactness::sameMat(held[k], pixels[k]), qPrintable(QString::number(k)));
    }
    QVERIFY(!exactness::sameMat(pixels[0], pixels[2]));
    const uchar* released = held[1].data;
    held.erase(held.begin() + 1);
    pixels.erase(pixels.begin() + 1);
    QVERIFY(direct.grab());
    QVERIFY(direct.retrieve(frame));
    QCOMPARE(preparedDifference(direct.prep(), frame), QString());
    QCOMPARE(direct.prep().copy().data, released);
    for (std::size_t k = 0; k < held.size(); ++k)
        QVERIFY(exactness::sameMat(held[k], pixels[k]));
}

QTEST_GUILESS_MAIN(TestFfmpegVideoFile)
#include "test_ffmpegvideofile.moc"

/*
 * Checks the times given to video frames at two levels. The first test feeds FrameTimeRepair
 * made-up packet times and reported times, one frame after another, and compares each answer with
 * a table. The second draws a moving slide, writes it as a clip, reads it back through
 * VideoFileSource and compares the times with those the writer returned. Each test takes its rows
 * from the function of the same name ending in _data, whose column names and types must match the
 * QFETCH lines.
 */
#include "MotionSlide.h"
#include "PacketTimes.h"
#include "PhoneClip.h"
#include "VideoFileSource.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

// Every frame of a recorded video gets the time its container stores for it,
// whatever OpenCV reports: clips made as phones make them (H.264 with
// B-frames, frames dropped, a jittering rate, a stated rate that is not the
// real one) in MP4 and Matroska, read as the window and the tool read them.
class TestFrameTimes : public QObject
{
    Q_OBJECT

private slots:
    void repair_data();
    void repair();
    void phoneClips_data();
    void phoneClips();
};

using Times = std::vector<double>;
// QTest keeps table cells as metatypes, so the vector must be declared as one before it can be a
// column.
Q_DECLARE_METATYPE(Times)

void TestFrameTimes::repair_data()
{
    QTest::addColumn<Times>("packets");
    QTest::addColumn<Times>("reported");
    QTest::addColumn<Times>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("all reported right") << Times{0, 0.1, 0.2} << Times{0, 0.1, 0.2}
                                        << Times{0, 0.1, 0.2};
    // The 0 reported for the third frame cannot follow 0.1, so the next unused packet, 0.2, is
    // expected, then 0.3.
    QTest::newRow("the decoder's last frames at 0")
        << Times{0, 0.1, 0.2, 0.3} << Times{0, 0.1, 0, 0} << Times{0, 0.1, 0.2, 0.3};
    // 0.15 matches no packet; the frame after 0.1 is expected at 0.2.
    QTest::newRow("a guess between two packets")
        << Times{0, 0.1, 0.2, 0.3} << Times{0, 0.1, 0.15, 0} << Times{0, 0.1, 0.2, 0.3};
    QTest::newRow("a time repeated") << Times{0, 0.1, 0.2} << Times{0, 0.1, 0.1}
                                     << Times{0, 0.1, 0.2};
    // Equal packet times stand for separate frames here, so they must not be merged.
    QTest::newRow("two packets with one time, both decoded")
        << Times{0, 0.04, 0.04, 0.08} << Times{0, 0.04, 0.04, 0.08}
        << Times{0, 0.04, 0.04, 0.08};
    // The second frame reports 0.2, a later packet's time: counting packets alone would wrongly
    // give it 0.1.
    QTest::newRow("a frame the decoder left out")
        << Times{0, 0.1, 0.2, 0.3} << Times{0, 0.2, 0.3} << Times{0, 0.2, 0.3};
    // The third frame has no packet left, so NaN is expected rather than an invented time.
    QTest::newRow("more frames than packets") << Times{0, 0.1} << Times{0, 0, 0}
                                              << Times{0, 0.1, nan};
    // The second 0.1 does not rise and becomes NaN; 0.3 rises again and is kept.
    QTest::newRow("no packets: reported times while they rise")
        << Times{} << Times{0, 0.1, 0.1, 0.3} << Times{0, 0.1, nan, 0.3};
}

void TestFrameTimes::repair()
{
    QFETCH(Times, packets);
    QFETCH(Times, reported);
    QFETCH(Times, expected);
    int reads = 0;
    FrameTimeRepair repair([&] {
        ++reads;
        return packets;
    });
    for (std::size_t i = 0; i < reported.size(); ++i) {
        const double time = repair.next(reported[i]);
        // NaN is unequal to itself under ==, so a missing time is tested with isnan.
        if (std::isnan(expected[i]))
            QVERIFY2(std::isnan(time), qPrintable(QString::number(time)));
        else
            QCOMPARE(time, expected[i]);
    }
    // One read is expected in every row, also when the list is empty: an empty result must not
    // cause another read.
    QCOMPARE(reads, 1);
}

void TestFrameTimes::phoneClips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bFrames");
    QTest::addColumn<double>("fps");
    QTest::addColumn<double>("dropShare");
    QTest::addColumn<double>("statedFps");
    QTest::addColumn<int>("timeBase");
    for (const char* container : {"mp4", "mkv"}) {
        const int timeBase = QByteArray(container) == "mkv" ? 1000 : 90000;
        const QString name = QStringLiteral("clip.") + QLatin1String(container);
        QTest::addRow("%s, B-frames, steady 30 fps", container)
            << name << 3 << 30.0 << 0.0 << 30.0 << timeBase;
        QTest::addRow("%s, B-frames, frames dropped, jitter", container)
            << name << 3 << 30.0 << 0.15 << 30.0 << timeBase;
        QTest::addRow("%s, B-frames, 30 fps stated as 60", container)
            << name << 3 << 30.0 << 0.0 << 60.0 << timeBase;
        QTest::addRow("%s, no B-frames, 60 fps, frames dropped", container)
            << name << 0 << 60.0 << 0.1 << 60.0 << timeBase;
    }
}

void TestFrameTimes::phoneClips()
{
    QFETCH(QString, name);
    QFETCH(int, bFrames);
    QFETCH(double, fps);
    QFETCH(double, dropShare);
    QFETCH(double, statedFps);
    QFETCH(int, timeBase);

    fixtures::MotionSlideOptions slide;
    slide.frameSize = cv::Size(320, 240);
    slide.stoneRadius = 45;
    slide.markerDistance = 22;
    slide.speed = 150;
    slide.realistic = true;
    slide.noise = 2.0;
    // The slide is drawn at the same times the clip is written with. The third argument follows
    // the frame interval: 0.25 / 30 is about 8.3 ms.
    slide.frameTimes = fixtures::phoneFrameTimes(45, fps, 0.25 / fps, dropShare, 7);
    const std::vector<cv::Mat> frames = fixtures::motionSlideFrames(slide);

    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    fixtures::PhoneClipOptions clip;
    clip.bFrames = bFrames;
    clip.statedFps = statedFps;
    clip.timeBaseDenominator = timeBase;
    std::vector<double> written;
    QVERIFY(fixtures::writePhoneClip(path.toStdString(), frames, slide.frameTimes, clip, &written));

    VideoFileSource video;
    QVERIFY(video.open(QFile::encodeName(path)));
    std::vector<double> times;
    cv::Mat frame;
    // The time is taken after each read, before the next one moves the video on.
    while (video.read(frame))
        times.push_back(video.time());
    const VideoReport report = video.report();
    QCOMPARE(report.problem, VideoProblem::None);
    QCOMPARE(report.ending.end, VideoEnd::Whole);
    // Equal sizes are required first, as the loop indexes both vectors.
    QCOMPARE(times.size(), written.size());
    // Times count from the first frame read, so a constant offset in the clip does not matter.
    for (std::size_t i = 0; i < times.size(); ++i)
        QVERIFY2(std::fabs((times[i] - times[0]) - written[i]) < 0.001,
                 qPrintable(QStringLiteral("frame %1 at %2 s, written at %3 s")
                                .arg(i)
                                .arg(times[i] - times[0])
                                .arg(written[i])));
}

QTEST_GUILESS_MAIN(TestFrameTimes)
#include "test_frametimes.moc"

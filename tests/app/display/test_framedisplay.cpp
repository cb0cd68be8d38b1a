// The picture a label shows of a frame: scaledFramePixmap gives exactly the
// pixmap of converting the frame (MatToQImage) and scaling it, for frames of
// the usual sizes in the run's label and in odd ones, regions of larger
// frames, grey and empty frames, the first frame of a size and the next.

#include "FrameDisplay.h"
#include "MatToQImage.h"

#include <QPixmap>
#include <QtTest>

#include <opencv2/core.hpp>

Q_DECLARE_METATYPE(cv::Mat)

class TestFrameDisplay : public QObject
{
    Q_OBJECT

private slots:
    void display_data();
    void display();
};

void TestFrameDisplay::display_data()
{
    QTest::addColumn<cv::Mat>("frame");
    QTest::addColumn<QSize>("label");
    cv::RNG rng(51);
    const auto noise = [&rng](int w, int h, int type = CV_8UC3) {
        cv::Mat m(h, w, type);
        rng.fill(m, cv::RNG::UNIFORM, 0, 256);
        return m;
    };
    QTest::newRow("1080p in the run's label") << noise(1920, 1080) << QSize(960, 540);
    QTest::newRow("1080p in an odd label") << noise(1920, 1080) << QSize(961, 539);
    QTest::newRow("720p, wider label") << noise(1280, 720) << QSize(1100, 540);
    QTest::newRow("480p enlarged") << noise(640, 480) << QSize(960, 540);
    QTest::newRow("480p in a tall label") << noise(640, 480) << QSize(300, 700);
    QTest::newRow("odd frame, odd label") << noise(333, 77) << QSize(101, 33);
    QTest::newRow("one pixel") << noise(1, 1) << QSize(5, 5);
    QTest::newRow("1080p to one pixel") << noise(1920, 1080) << QSize(1, 1);
    QTest::newRow("region of a larger frame")
        << cv::Mat(noise(700, 500), cv::Rect(13, 7, 640, 480)) << QSize(960, 540);
    QTest::newRow("grey frame") << noise(640, 480, CV_8UC1) << QSize(960, 540);
    QTest::newRow("empty frame") << cv::Mat() << QSize(960, 540);
    QTest::newRow("label without size") << noise(640, 480) << QSize(0, 0);
}

void TestFrameDisplay::display()
{
    QFETCH(cv::Mat, frame);
    QFETCH(QSize, label);
    QPixmap plain = QPixmap::fromImage(MatToQImage(frame));
    if (!plain.isNull())
        plain = plain.scaled(label.width(), label.height(), Qt::KeepAspectRatio,
                             Qt::FastTransformation);
    const QPixmap shown = scaledFramePixmap(frame, label.width(), label.height());
    QCOMPARE(shown.isNull(), plain.isNull());
    QCOMPARE(shown.toImage(), plain.toImage());
    // A second frame of the same size takes the learnt way.
    const cv::Mat next = frame.empty() ? frame : cv::Mat(255 - frame);
    plain = QPixmap::fromImage(MatToQImage(next));
    if (!plain.isNull())
        plain = plain.scaled(label.width(), label.height(), Qt::KeepAspectRatio,
                             Qt::FastTransformation);
    QCOMPARE(scaledFramePixmap(next, label.width(), label.height()).toImage(), plain.toImage());
}

QTEST_MAIN(TestFrameDisplay)
#include "test_framedisplay.moc"

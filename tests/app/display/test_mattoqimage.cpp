// Frame to image conversion: every accepted type converts pixel for pixel,
// whatever the row stride; every other type gives a null image and one
// debug line; empty frames give a null image silently.

#include "MatToQImage.h"

#include <QtTest>

#include <opencv2/core.hpp>

// Registering cv::Mat with Qt's meta-type system lets QTest::addColumn and QFETCH carry frames
// through the data tables. Copying such a value copies only the matrix header, so the copies share
// one pixel buffer.
Q_DECLARE_METATYPE(cv::Mat)

namespace {

// Shared between the message handler and the tests. init() empties it, so what a test finds here
// was logged during its own data row.
QStringList capturedMessages;

// Qt takes a plain function pointer as handler, so the text has to go to a file-level list. The
// message type is ignored: a warning would be recorded just like a debug line.
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedMessages << message;
}

cv::Mat randomFrame(int rows, int cols, int type, int seed)
{
    cv::Mat frame(rows, cols, type);
    // A fixed seed gives the same pixels on each run, so a failure can be reproduced. The upper
    // bound 256 is exclusive, which makes the values 0 to 255.
    cv::RNG rng(static_cast<uint64>(seed));
    rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
    return frame;
}

// The colour that a frame's pixel must have in the image, read straight from
// the frame's bytes.
QRgb expectedColour(const cv::Mat& frame, int x, int y)
{
    if (frame.channels() == 1) {
        const uchar v = frame.at<uchar>(y, x);
        return qRgb(v, v, v);
    }
    // OpenCV keeps colour pixels as blue, green, red while qRgb takes red first, hence the
    // reversed indices: bytes (0, 0, 255) become qRgb(255, 0, 0).
    const cv::Vec3b bgr = frame.at<cv::Vec3b>(y, x);
    return qRgb(bgr[2], bgr[1], bgr[0]);
}

} // namespace

class TestMatToQImage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        capturedMessages.clear();
        qInstallMessageHandler(captureMessage);
    }
    // Passing nullptr puts Qt's default handler back, so messages between tests are printed again.
    void cleanup() { qInstallMessageHandler(nullptr); }

    void convertsAcceptedTypes_data()
    {
        QTest::addColumn<cv::Mat>("frame");
        QTest::addColumn<int>("format");

        cv::Mat grey(2, 4, CV_8UC1);
        const uchar levels[8] = {0, 1, 17, 80, 128, 200, 254, 255};
        // A flat copy works because a newly allocated matrix has no gaps between rows: 2 rows of 4
        // grey pixels are exactly these 8 bytes.
        std::copy(levels, levels + 8, grey.data);
        QTest::newRow("grey levels") << grey << int(QImage::Format_Indexed8);

        cv::Mat red(3, 3, CV_8UC3, cv::Scalar(0, 0, 255));
        QTest::newRow("pure red in blue-green-red order") << red << int(QImage::Format_RGB888);

        // 641 * 3 bytes is not a multiple of 4: a stride taken as width * 3
        // rounded up would shear every row.
        QTest::newRow("641 wide, colour")
            << randomFrame(7, 641, CV_8UC3, 1) << int(QImage::Format_RGB888);
        // QImage aligns its own rows to 4 bytes, so 641 grey bytes take 644 in an image it
        // allocates, while the matrix rows stay 641 bytes apart.
        QTest::newRow("641 wide, grey")
            << randomFrame(7, 641, CV_8UC1, 2) << int(QImage::Format_Indexed8);

        // A region of interest is read at its parent's stride.
        const cv::Mat parentColour = randomFrame(40, 60, CV_8UC3, 3);
        // Each row of the region holds 21 * 3 = 63 bytes, but the next row starts 60 * 3 = 180
        // bytes further on.
        QTest::newRow("region of interest, colour")
            << parentColour(cv::Rect(5, 7, 21, 13)) << int(QImage::Format_RGB888);
        const cv::Mat parentGrey = randomFrame(40, 60, CV_8UC1, 4);
        QTest::newRow("region of interest, grey")
            << parentGrey(cv::Rect(3, 2, 33, 9)) << int(QImage::Format_Indexed8);
    }

    void convertsAcceptedTypes()
    {
        QFETCH(cv::Mat, frame);
        QFETCH(int, format);
        // clone() copies the pixels, so the comparison at the end can show whether the conversion
        // wrote into its input.
        const cv::Mat original = frame.clone();

        const QImage image = MatToQImage(frame);

        QVERIFY(!image.isNull());
        QCOMPARE(int(image.format()), format);
        QCOMPARE(image.width(), frame.cols);
        QCOMPARE(image.height(), frame.rows);
        if (format == QImage::Format_Indexed8) {
            // Indexed8 pixels are palette indices. Only a table that maps each index i to grey
            // level i makes them show the frame's values.
            QCOMPARE(image.colorCount(), 256);
            for (int i = 0; i < 256; ++i)
                QCOMPARE(image.color(i), qRgb(i, i, i));
        }
        for (int y = 0; y < frame.rows; ++y)
            for (int x = 0; x < frame.cols; ++x)
                QCOMPARE(image.pixel(x, y), expectedColour(frame, x, y));
        QCOMPARE(cv::norm(frame, original, cv::NORM_INF), 0.0);
        QVERIFY(capturedMessages.isEmpty());
    }

    void resultOwnsItsPixels_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("grey") << CV_8UC1;
        QTest::newRow("colour") << CV_8UC3;
    }

    void resultOwnsItsPixels()
    {
        QFETCH(int, type);
        cv::Mat frame(4, 5, type, cv::Scalar::all(90));
        const QImage image = MatToQImage(frame);
        frame.setTo(cv::Scalar::all(10)); // the next capture refills the buffer
        frame.release();
        // The image must still show 90. A result that merely pointed at the frame's buffer would
        // show 10 or read freed memory.
        QCOMPARE(image.pixel(2, 2), qRgb(90, 90, 90));
    }

    void rejectsOtherTypes_data()
    {
        QTest::addColumn<cv::Mat>("frame");
        QTest::addColumn<bool>("debugLine");
        QTest::newRow("four channels") << cv::Mat(3, 3, CV_8UC4, cv::Scalar::all(9)) << true;
        QTest::newRow("two channels") << cv::Mat(3, 3, CV_8UC2, cv::Scalar::all(9)) << true;
        QTest::newRow("16-bit colour") << cv::Mat(3, 3, CV_16UC3, cv::Scalar::all(9)) << true;
        QTest::newRow("signed 8-bit") << cv::Mat(3, 3, CV_8SC1, cv::Scalar::all(9)) << true;
        QTest::newRow("float") << cv::Mat(3, 3, CV_32FC1, cv::Scalar::all(0.5)) << true;
        // A default matrix has type CV_8UC1, which is an accepted type, so no debug line is
        // expected.
        QTest::newRow("empty default matrix") << cv::Mat() << false;
        cv::Mat emptied(3, 3, CV_8UC3);
        emptied.release(); // a failed read keeps the frame's colour type
        QTest::newRow("emptied colour frame") << emptied << false;
        // Here the matrix is empty but its type is not an accepted one, and the line is expected:
        // the type decides this, not the lack of pixels.
        QTest::newRow("empty float frame") << cv::Mat(0, 0, CV_32FC1) << true;
    }

    void rejectsOtherTypes()
    {
        QFETCH(cv::Mat, frame);
        QFETCH(bool, debugLine);
        QVERIFY(MatToQImage(frame).isNull());
        const QStringList expected =
            debugLine ? QStringList{QStringLiteral("ERROR: Mat could not be converted to QImage.")}
                      : QStringList{};
        // Comparing whole lists also catches a line logged twice or an extra message.
        QCOMPARE(capturedMessages, expected);
    }
};

QTEST_MAIN(TestMatToQImage)
#include "test_mattoqimage.moc"

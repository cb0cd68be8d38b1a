#include "FrameReader.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

// A video of `frames` frames whose frame i is a small picture filled with i
// (modulo 256).
// Grabbing or retrieving frame `failAt` throws when asked to. It counts the
// retrievals and tells when a grab is done.
class FakeVideo
{
public:
    enum class Failure { None, Grab, Retrieve };

    FakeVideo(int frames, Failure failure = Failure::None, int failAt = -1)
        : frames_(frames), failure_(failure), failAt_(failAt)
    {}

    bool grab()
    {
        const int frame = grabbed_;
        if (failure_ == Failure::Grab && frame == failAt_)
            throw cv::Exception(cv::Error::StsError, "grab failed", "grab", __FILE__, __LINE__);
        const bool more = frame < frames_;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (more)
                ++grabbed_;
            grabsDone_ = frame + 1;
        }
        grabDone_.notify_all();
        return more;
    }

    bool retrieve(cv::Mat& picture)
    {
        const int frame = grabbed_ - 1;
        if (failure_ == Failure::Retrieve && frame == failAt_)
            throw cv::Exception(cv::Error::StsError, "retrieve failed", "retrieve", __FILE__,
                                __LINE__);
        picture.create(4, 6, CV_8UC3);
        picture.setTo(cv::Scalar::all(frame % 256));
        ++retrieved_;
        return true;
    }

    // Waits until grab has been called for frame `frame` (counted from 0).
    void waitForGrab(int frame)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        grabDone_.wait(lock, [&] { return grabsDone_ > frame; });
    }

    int retrieved() const { return retrieved_; }

    FrameReader::Grab grabber()
    {
        return [this] { return grab(); };
    }
    FrameReader::Retrieve retriever()
    {
        return [this](cv::Mat& picture) { return retrieve(picture); };
    }

private:
    const int frames_;
    const Failure failure_;
    const int failAt_;
    std::atomic<int> grabbed_{0};
    std::atomic<int> retrieved_{0};
    std::mutex mutex_;
    std::condition_variable grabDone_;
    int grabsDone_ = 0;
};

bool filledWith(const cv::Mat& picture, int value)
{
    return !picture.empty() && cv::countNonZero(picture.reshape(1) != value % 256) == 0;
}

} // namespace

class TestFrameReader : public QObject
{
    Q_OBJECT

private slots:
    void framesInOrder_data();
    void framesInOrder();
    void failureEndsReading_data();
    void failureEndsReading();
    void heldFrameIsNotOverwritten();
    void stopsWithFramesLeft();
};

void TestFrameReader::framesInOrder_data()
{
    QTest::addColumn<int>("frames");
    QTest::newRow("no frame") << 0;
    QTest::newRow("one frame") << 1;
    QTest::newRow("many frames") << 300;
}

// Every frame comes out once, in order, then the end, which stays.
void TestFrameReader::framesInOrder()
{
    QFETCH(int, frames);
    FakeVideo video(frames);
    FrameReader reader(video.grabber(), video.retriever());
    cv::Mat frame;
    std::string failure;
    for (int i = 0; i < frames; ++i) {
        QVERIFY(reader.next(frame, failure));
        QVERIFY2(filledWith(frame, i), qPrintable(QString::number(i)));
    }
    QVERIFY(!reader.next(frame, failure));
    QVERIFY(frame.empty());
    QVERIFY(failure.empty());
    QVERIFY(!reader.next(frame, failure));
}

void TestFrameReader::failureEndsReading_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("failAt");
    QTest::addColumn<QString>("message");
    QTest::newRow("decoding the first frame")
        << int(FakeVideo::Failure::Grab) << 0 << "grab failed";
    QTest::newRow("decoding frame 7") << int(FakeVideo::Failure::Grab) << 7 << "grab failed";
    QTest::newRow("converting frame 7")
        << int(FakeVideo::Failure::Retrieve) << 7 << "retrieve failed";
}

// The frames before a failure come out; then the end, with the message.
void TestFrameReader::failureEndsReading()
{
    QFETCH(int, failure);
    QFETCH(int, failAt);
    QFETCH(QString, message);
    FakeVideo video(20, FakeVideo::Failure(failure), failAt);
    FrameReader reader(video.grabber(), video.retriever());
    cv::Mat frame;
    std::string why;
    for (int i = 0; i < failAt; ++i) {
        QVERIFY(reader.next(frame, why));
        QVERIFY(filledWith(frame, i));
    }
    QVERIFY(!reader.next(frame, why));
    QVERIFY(frame.empty());
    QVERIFY2(QString::fromStdString(why).contains(message), why.c_str());
}

// While the caller holds a frame, the next one is decoded but not converted
// into the buffer that the caller is looking at.
void TestFrameReader::heldFrameIsNotOverwritten()
{
    FakeVideo video(30);
    FrameReader reader(video.grabber(), video.retriever());
    cv::Mat frame;
    std::string failure;
    for (int i = 0; i < 30; ++i) {
        QVERIFY(reader.next(frame, failure));
        video.waitForGrab(i + 1);
        // A reader that did not wait would convert now: give it the chance.
        for (int k = 0; k < 1000 && video.retrieved() == i + 1; ++k)
            std::this_thread::yield();
        QCOMPARE(video.retrieved(), i + 1);
        QVERIFY2(filledWith(frame, i), qPrintable(QString::number(i)));
    }
    QVERIFY(!reader.next(frame, failure));
}

// A reader dropped before the end stops its thread without waiting for the
// rest of the video.
void TestFrameReader::stopsWithFramesLeft()
{
    FakeVideo video(1000000);
    {
        FrameReader reader(video.grabber(), video.retriever());
        cv::Mat frame;
        std::string failure;
        QVERIFY(reader.next(frame, failure));
        QVERIFY(reader.next(frame, failure));
        QVERIFY(filledWith(frame, 1));
    }
    QVERIFY(video.retrieved() <= 3);
}

QTEST_GUILESS_MAIN(TestFrameReader)
#include "test_framereader.moc"

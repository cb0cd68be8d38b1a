// The capture source, the live loop and its wait, driven on generated video
// files with a real label.

#include "EventWait.h"
#include "Fixtures.h"
#include "SorvaneCore.h"
#include "StateWait.h"
#include "StdoutCapture.h"

#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <qcustomplot.h>

#include <iostream>
#include <sstream>

namespace {

// The grey level at the centre of the label's picture, or -1 for no picture.
int shownLevel(const QLabel& label)
{
    const QPixmap pixmap = label.pixmap(Qt::ReturnByValue);
    if (pixmap.isNull())
        return -1;
    const QImage image = pixmap.toImage();
    return qRed(image.pixel(image.width() / 2, image.height() / 2));
}

int levelOf(const cv::Mat& frame)
{
    return frame.at<cv::Vec3b>(0, 0)[2];
}

} // namespace

class TestCapture : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    std::string videoPath(const char* name, const std::vector<cv::Mat>& frames)
    {
        const std::string path = dir.filePath(QString::fromLatin1(name)).toStdString();
        if (!fixtures::writeVideo(path, frames))
            qFatal("cannot write the fixture video %s", path.c_str());
        return path;
    }

private slots:
    void init() { resetCoreForTesting(); }
    void cleanupTestCase() { resetCoreForTesting(); }

    void opensFilesByName()
    {
        const auto frames = fixtures::numberedFrames(3, cv::Size(64, 48));
        const QString path = QString::fromStdString(videoPath("clip.avi", frames));
        StdoutCapture out;
        QVERIFY(startCamera(path));
        QCOMPARE(getFrameSize(), cv::Size(64, 48));
        QCOMPARE(levelOf(getOrigin()), levelOf(frames[0]));
        QVERIFY(readCamera());
        QCOMPARE(levelOf(getOrigin()), levelOf(frames[1]));
        QCOMPARE(out.text(), std::string());
    }

    void reportsSourcesThatDoNotOpen_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("empty text") << QString();
        QTest::newRow("missing file") << QStringLiteral("/nonexistent/slide.avi");
        QTest::newRow("camera that is not there") << QStringLiteral("57");
    }

    void reportsSourcesThatDoNotOpen()
    {
        QFETCH(QString, source);
        StdoutCapture out;
        QVERIFY(!startCamera(source));
        QCOMPARE(out.text(), "Could not open reference " + source.toStdString() + "\n");
        QCOMPARE(getFrameSize(), cv::Size(0, 0));
        QVERIFY(!readCamera());
        QVERIFY(getOrigin().empty());
    }

    void decimalTextIsADeviceNumber()
    {
        // A video file named "7" sits in the working directory; the text "7"
        // must still be taken as camera 7, and "./7" as the file.
        const auto frames = fixtures::numberedFrames(2, cv::Size(32, 24));
        QVERIFY(QFile::rename(QString::fromStdString(videoPath("seven.avi", frames)),
                              dir.filePath(QStringLiteral("7"))));
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        {
            StdoutCapture out;
            QVERIFY(!startCamera(QStringLiteral("7")));
            QCOMPARE(out.text(), std::string("Could not open reference 7\n"));
        }
        QVERIFY(startCamera(QStringLiteral("./7")));
        QDir::setCurrent(previous);
    }

    void frameSizeIsTheFirstFramesOnly()
    {
        const QString first =
            QString::fromStdString(videoPath("first.avi", fixtures::numberedFrames(2, {80, 60})));
        QVERIFY(startCamera(first));
        QCOMPARE(getFrameSize(), cv::Size(80, 60));
        // A source that opens but gives no frame leaves the size alone.
        QFile empty(dir.filePath(QStringLiteral("empty.avi")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        StdoutCapture out;
        QVERIFY(!startCamera(empty.fileName()));
        QCOMPARE(getFrameSize(), cv::Size(80, 60));
    }

    void waitDispatchesEventsUntilItsEnd()
    {
        // Events due early and late within the wait are both handled inside
        // it, and the wait does not end with the first of them. The order
        // does not depend on the machine's speed: due timers fire in the
        // order of their deadlines, and both events are due before the
        // wait's own end (armed earlier, with shorter intervals).
        bool early = false;
        bool late = false;
        QTimer::singleShot(10, [&early] { early = true; });
        QTimer::singleShot(250, [&late] { late = true; });
        QVERIFY(waitDispatchingEvents(300));
        QVERIFY(early);
        QVERIFY(late);
    }

    void liveLoopShowsFramesScaledThenAnEmptyPicture()
    {
        const auto frames = fixtures::numberedFrames(3, cv::Size(320, 240));
        const QString path = QString::fromStdString(videoPath("live.avi", frames));
        QLabel label;
        label.resize(200, 100);
        QCustomPlot plot;

        // Watch the label from inside the loop's waits: every picture shown,
        // in order, then a few passes after the file has ended.
        QList<int> shown;
        QList<QSize> sizes;
        int emptyPasses = 0;
        QTimer watcher;
        watcher.setInterval(40);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            const int level = shownLevel(label);
            if (shown.isEmpty() || shown.last() != level) {
                shown << level;
                sizes << label.pixmap(Qt::ReturnByValue).size();
            }
            // The watcher looks at most once every 40 ms, so 40 looks at an
            // empty picture span more than one of the loop's 500 ms waits: it
            // stays empty over several passes. A slower machine only makes
            // them more.
            if (level == -1 && shown.size() > 1 && ++emptyPasses == 40)
                stopLoop();
        });
        watcher.start();
        videoStart(path, label, plot);
        watcher.stop();

        // startCamera consumes frame 0; each pass shows the next frame, and
        // the end of the file clears the picture for good.
        // The first pass runs before the first wait, so the watcher's first
        // look already finds frame 1.
        const QList<int> expected{levelOf(frames[1]), levelOf(frames[2]), -1};
        QCOMPARE(shown, expected);
        QCOMPARE(sizes.at(0), QSize(133, 100));
        QCOMPARE(sizes.at(1), QSize(133, 100));
        QCOMPARE(plot.graphCount(), 0);

        // Stopping again changes nothing.
        stopLoop();
        QVERIFY(!readCamera());
    }

    void pictureFollowsTheLabelsSize()
    {
        const auto frames = fixtures::numberedFrames(4, cv::Size(320, 240));
        QVERIFY(startCamera(QString::fromStdString(videoPath("resize.avi", frames))));
        QLabel label;
        label.resize(200, 100);
        writeImage(label);
        QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(133, 100));
        label.resize(160, 400);
        QVERIFY(readCamera());
        writeImage(label);
        QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(160, 120));
    }

    void startPressedBeforeTheLoopRunsASlide()
    {
        // The run is noticed at the loop's first check; a file with no marker
        // gives an empty curve, and the loop returns to the live view.
        const auto frames = fixtures::numberedFrames(3, cv::Size(64, 48));
        const QString path = QString::fromStdString(videoPath("run.avi", frames));
        QLabel label;
        QCustomPlot plot;
        setStato(1);
        // Ended as a close would, once the slide is plotted.
        WhenReady stop([] { return getSlideNr() >= 1; }, [] { stopLoop(); });
        videoStart(path, label, plot);
        QVERIFY(stop.done());
        QCOMPARE(plot.graphCount(), 1);
        QCOMPARE(getSlideNr(), 1);
        QCOMPARE(getStato(), 0);
    }

    // Last: it leaves the application in its quitting state.
    void loopEndsWhenTheApplicationQuits()
    {
        QLabel label;
        QCustomPlot plot;
        StdoutCapture out;
        // The application quits while the loop runs.
        WhenReady quit([&out] { return !out.text().empty(); }, [] { QCoreApplication::exit(0); });
        videoStart(QStringLiteral("/nonexistent/source"), label, plot);
        QVERIFY(quit.done());
        QVERIFY(!waitDispatchingEvents(1000));
        QVERIFY(!readCamera());
    }
};

QTEST_MAIN(TestCapture)
#include "test_capture.moc"

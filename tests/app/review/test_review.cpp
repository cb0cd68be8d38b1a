// A slide reviewed in the window: its video's frames in the picture, each with
// its record's limits and spot; the record marked on the curves; stepping by
// keys and the slider, jumping from a curve point; the end of the review back
// to the live view; a slide measured again from its video; a slide whose
// video is gone.

#include "Fixtures.h"
#include "ReviewPanel.h"
#include "SlideModel.h"
#include "SlideReview.h"
#include "SlideTableDock.h"
#include "SlideTracker.h"
#include "SlideVideo.h"
#include "SorvaneCore.h"
#include "StdoutCapture.h"
#include "UprightVideo.h"
#include "WindowTesting.h"
#include "mainwindow.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <qcustomplot.h>

#include <opencv2/videoio.hpp>

#include <functional>

using windowtesting::Driver;

namespace {

// One step of a window's run: done once its condition holds, in order.
struct Step
{
    std::function<bool()> ready;
    std::function<void()> act;
};

// Runs the window's capture loop through the steps, inside its waits, then
// closes it.
void runSteps(MainWindow& window, StdoutCapture& out, const QList<Step>& steps)
{
    int next = 0;
    Driver driver(window, [&] {
        // The loop has tried the camera: it runs.
        if (out.text().find("Could not open reference") == std::string::npos)
            return false;
        if (next < steps.size()) {
            if (!steps[next].ready())
                return false;
            steps[next++].act();
            if (QTest::currentTestFailed())
                next = steps.size();
            return false;
        }
        window.close();
        return true;
    });
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(driver.finished && !window.isVisible(), 300000);
    QVERIFY(!driver.gaveUp);
    QCOMPARE(next, steps.size());
}

bool slideDone(MainWindow& window)
{
    auto* dock = window.findChild<SlideTableDock*>();
    return getSlideNr() == 1 && getStato() == 0 && dock->view()->model()->rowCount() == 1;
}

void doubleClickRow(MainWindow& window, int row)
{
    QTableView* view = window.findChild<SlideTableDock*>()->view();
    // Not on the name, whose double click renames.
    const QRect cell = view->visualRect(view->model()->index(row, SlideModel::SourceColumn));
    // A double click's first press, then the double click itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

// The picture's colour at a frame's pixel (blue-green-red as the frame).
cv::Vec3b colourAt(const QImage& picture, QSize frameSize, double x, double y)
{
    const double scale = picture.width() / static_cast<double>(frameSize.width());
    const QRgb c =
        picture.pixel(static_cast<int>((x + 0.5) * scale), static_cast<int>((y + 0.5) * scale));
    return cv::Vec3b(static_cast<uchar>(qBlue(c)), static_cast<uchar>(qGreen(c)),
                     static_cast<uchar>(qRed(c)));
}

bool isMarker(const cv::Vec3b& c)
{
    return c[2] > 150 && c[1] < 80;
}

bool isLimit(const cv::Vec3b& c)
{
    return c[1] > 200 && c[0] < 80 && c[2] < 80;
}

// A slide's video measured from its first frame with these settings, as the
// window measures a video file.
std::vector<PuntoTracciato> measure(const QString& path, const analysis::AnalysisSettings& settings)
{
    UprightVideo video;
    if (!video.open(path.toStdString(), cv::CAP_ANY))
        return {};
    SlideTracker slide(cv::Size(), settings);
    cv::Mat frame;
    cv::Mat annotated;
    while (video.read(frame))
        slide.feed(frame, annotated);
    return slide.finish();
}

bool samePoints(const std::vector<PuntoTracciato>& a, const std::vector<PuntoTracciato>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].frameNum != b[i].frameNum || a[i].x != b[i].x || a[i].y != b[i].y ||
            a[i].limiteSx != b[i].limiteSx || a[i].limiteDx != b[i].limiteDx ||
            a[i].distanzaRelativa != b[i].distanzaRelativa)
            return false;
    return true;
}

} // namespace

class TestReview : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QTemporaryDir settings;
    QString video;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid() && settings.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        windowtesting::prepareForWindow(settings.path());
        fixtures::SlideOptions options;
        options.frames = 40;
        video = dir.filePath(QStringLiteral("lancio.avi"));
        QVERIFY(fixtures::writeSlideVideo(QFile::encodeName(video).toStdString(), options));
    }

    void init() { resetCoreForTesting(); }

    // Frame k shows record k's limits and spot, and the record is marked on
    // the curve; the keys, the slider and a click on a curve point go to the
    // right frames; Esc or "Torna alla camera" ends the review.
    void reviewFrameByFrame_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("Torna alla camera") << "button";
    }

    void reviewFrameByFrame()
    {
        QFETCH(QString, ending);
        StdoutCapture out;
        MainWindow window(nullptr, {video});
        SlideReview* review = window.review();
        ReviewPanel* panel = window.reviewPanel();
        auto* plot = window.findChild<QCustomPlot*>(QStringLiteral("widget_grafico"));
        QLabel* picture = nullptr;
        for (QLabel* label : window.findChildren<QLabel*>())
            if (label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
                picture = label;
        QVERIFY(picture != nullptr);

        const auto checkFrameOfRecord = [&](int record) {
            const PuntoTracciato& p = review->slide().records[static_cast<std::size_t>(record)];
            review->setFrame(p.frameNum);
            QCOMPARE(review->frame(), p.frameNum);
            QCOMPARE(review->currentRecord(), record);
            const QImage image = review->picture();
            QVERIFY(!image.isNull());
            // The marker at the record's spot (this frame's, not another's:
            // the stone moves several rows a frame), its limits drawn.
            QVERIFY2(isMarker(colourAt(image, review->frameSize(), p.x, p.y)),
                     qPrintable(QStringLiteral("record %1").arg(record)));
            QVERIFY(isLimit(colourAt(image, review->frameSize(), p.limiteSx, p.y)));
            QVERIFY(isLimit(colourAt(image, review->frameSize(), p.limiteDx, p.y)));
            QVERIFY(!picture->pixmap(Qt::ReturnByValue).isNull());
            QCOMPARE(panel->slider()->value(), p.frameNum);
            QVERIFY(panel->plotMarker()->visible());
            QCOMPARE(panel->plotMarker()->position->coords(), QPointF(p.distanzaRelativa, p.y));
            // And on the rotation view, at the record's time and angle.
            const std::size_t i = static_cast<std::size_t>(record);
            QVERIFY(panel->rotationMarker()->visible());
            QCOMPARE(panel->rotationMarker()->position->coords(),
                     QPointF(review->slide().times[i], review->slide().angles[i]));
        };

        runSteps(window, out,
                 {{[&] { return slideDone(window); },
                   [&] {
                       doubleClickRow(window, 0);
                       QVERIFY2(review->active(), qPrintable(window.statusBar()->currentMessage()));
                       QVERIFY(livePictureHeld());
                   }},
                  {[&] { return review->decodingFinished() && panel->isVisible(); },
                   [&] {
                       const int records = static_cast<int>(review->slide().records.size());
                       QVERIFY(records > 20);
                       QCOMPARE(review->frameCount(), 40);
                       for (const int record : {0, records / 2, records - 1})
                           checkFrameOfRecord(record);
                       if (QTest::currentTestFailed())
                           return;

                       // Keys, from frame 20.
                       window.activateWindow();
                       const struct
                       {
                           Qt::Key key;
                           int frame;
                       } keys[] = {{Qt::Key_Right, 21},  {Qt::Key_Left, 20}, {Qt::Key_PageDown, 30},
                                   {Qt::Key_PageUp, 20}, {Qt::Key_End, 39},  {Qt::Key_Right, 39},
                                   {Qt::Key_Home, 0},    {Qt::Key_Left, 0}};
                       review->setFrame(20);
                       for (const auto& k : keys) {
                           QTest::keyClick(&window, k.key);
                           QCOMPARE(review->frame(), k.frame);
                           QCOMPARE(panel->slider()->value(), k.frame);
                       }
                       panel->slider()->setValue(17);
                       QCOMPARE(review->frame(), 17);

                       // A click on a point of the slide's curve goes to its frame.
                       const PuntoTracciato& p =
                           review->slide().records[static_cast<std::size_t>(records / 3)];
                       plot->replot();
                       const QPoint at(
                           static_cast<int>(plot->xAxis->coordToPixel(p.distanzaRelativa)),
                           static_cast<int>(plot->yAxis->coordToPixel(p.y)));
                       QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, at);
                       QCOMPARE(review->frame(), p.frameNum);
                       QCOMPARE(review->currentRecord(), records / 3);

                       if (ending == QLatin1String("Esc"))
                           QTest::keyClick(&window, Qt::Key_Escape);
                       else
                           panel->backButton()->click();
                       QVERIFY(!review->active());
                       QVERIFY(!panel->isVisible());
                       QVERIFY(!livePictureHeld());
                   }}});
    }

    // A slide measured again with another marker scale: a new slide, measured
    // as the analysis measures its video with that scale, and the slide
    // itself unchanged.
    void reanalyseWithAnotherMarkerScale()
    {
        StdoutCapture out;
        MainWindow window(nullptr, {video});
        auto* dock = window.findChild<SlideTableDock*>();
        const SlideModel& model = *qobject_cast<const SlideModel*>(
            qobject_cast<QSortFilterProxyModel*>(dock->view()->model())->sourceModel());
        std::vector<PuntoTracciato> before;
        analysis::AnalysisSettings scaled;
        runSteps(window, out,
                 {{[&] { return slideDone(window); },
                   [&] {
                       before = model.slide(0).records;
                       scaled = analysisSettings();
                       // The marker (radius 4) is now larger than a marker may be.
                       scaled.markerScale = 0.4;
                       setAnalysisSettings(scaled);
                   }},
                  {[&] { return !analysisSettingsPending(); },
                   [&] {
                       dock->view()->setCurrentIndex(dock->view()->model()->index(0, 2));
                       QVERIFY(dock->reanalyseAction()->isEnabled());
                       dock->reanalyseAction()->trigger();
                   }},
                  {[&] { return getSlideNr() == 2 && getStato() == 0 && model.rowCount() == 2; },
                   [] {}}});
        if (QTest::currentTestFailed())
            return;

        QVERIFY(samePoints(model.slide(0).records, before));
        QCOMPARE(model.slide(1).file, QFile::encodeName(video));
        QCOMPARE(model.slide(1).number, 1);
        const std::vector<PuntoTracciato> expected = measure(video, scaled);
        QVERIFY(samePoints(model.slide(1).records, expected));
        QVERIFY(expected.empty() && !before.empty());
    }

    // A slide whose video is gone says so, and nothing is reviewed or
    // measured again.
    void missingVideo_data()
    {
        QTest::addColumn<bool>("reanalyse");
        QTest::newRow("Rivedi") << false;
        QTest::newRow("Rianalizza") << true;
    }

    void missingVideo()
    {
        QFETCH(bool, reanalyse);
        const QString moved = video + QStringLiteral(".moved");
        StdoutCapture out;
        MainWindow window(nullptr, {video});
        runSteps(window, out,
                 {{[&] { return slideDone(window); },
                   [&] {
                       QVERIFY(QFile::rename(video, moved));
                       auto* dock = window.findChild<SlideTableDock*>();
                       dock->view()->setCurrentIndex(dock->view()->model()->index(0, 2));
                       QAction* action = reanalyse ? dock->reanalyseAction() : dock->reviewAction();
                       QVERIFY(action->isEnabled());
                       action->trigger();
                       QVERIFY(QFile::rename(moved, video));
                       QCOMPARE(getStato(), 0);
                       QCOMPARE(waitingVideoFiles(), 0);
                       QVERIFY(!window.review()->active());
                       QVERIFY(!window.reviewPanel()->isVisible());
                       QVERIFY(!livePictureHeld());
                       const QString message = window.statusBar()->currentMessage();
                       QVERIFY2(message.contains(QStringLiteral("non c'è più")) &&
                                    message.contains(QDir::toNativeSeparators(video)),
                                qPrintable(message));
                   }}});
    }
};

QTEST_MAIN(TestReview)
#include "test_review.moc"

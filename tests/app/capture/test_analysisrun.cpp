// The slide analysis run: a whole generated slide through the capture loop,
// the cleaning of the trace, runs that end early or find nothing, and a slide
// longer than the trace's first allocation.

#include "Fixtures.h"
#include "MatToQImage.h"
#include "MotionSlide.h"
#include "ReferenceAnalysis.h"
#include "SlideSession.h"
#include "SlideVideo.h"
#include "SorvaneCore.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <qcustomplot.h>

#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Points = QVector<QPair<double, double>>;

// Points sorted by row, then value: the plot keeps a curve ordered by row, and
// points of equal rows in no defined order.
Points sorted(Points points)
{
    std::sort(points.begin(), points.end());
    return points;
}

Points curvePoints(const QCPGraph* graph)
{
    Points points;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        points.append(qMakePair(it->key, it->value));
    return sorted(points);
}

Points recordPoints(const std::vector<PuntoTracciato>& records)
{
    Points points;
    for (const PuntoTracciato& p : records)
        points.append(qMakePair(double(p.y), double(p.distanzaRelativa)));
    return sorted(points);
}

Points truthPoints(const std::vector<fixtures::SlideFrameTruth>& kept)
{
    Points points;
    for (const fixtures::SlideFrameTruth& t : kept)
        points.append(qMakePair(double(t.recordY), double(t.relative)));
    return sorted(points);
}

// A record whose stone is `width` pixels wide; frameNum tells it apart.
PuntoTracciato record(int id, int width, bool rejected)
{
    PuntoTracciato p;
    p.setVal(50, 10 + id, 10, 10 + width, id);
    p.setValNoBestPoint(rejected);
    return p;
}

// Parses a trace written as widths, "!" marking a rejected spot: "120 !300 99".
std::vector<PuntoTracciato> traceFrom(const QString& text)
{
    std::vector<PuntoTracciato> trace;
    const QStringList items = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString item : items) {
        const bool rejected = item.startsWith(QLatin1Char('!'));
        if (rejected)
            item.remove(0, 1);
        trace.push_back(record(int(trace.size()), item.toInt(), rejected));
    }
    return trace;
}

// A camera driver's capture times: the n-th frame read is stamped at
// stamps[n] milliseconds (the last one again past the end).
class StampingClock : public CaptureControl
{
public:
    explicit StampingClock(std::vector<double> stamps) : stamps_(std::move(stamps)) {}
    bool set(int, double) override { return false; }
    double get(int property) override
    {
        if (property != cv::CAP_PROP_POS_MSEC || stamps_.empty())
            return 0.0;
        return stamps_[std::min(read_++, stamps_.size() - 1)];
    }

private:
    std::vector<double> stamps_;
    std::size_t read_ = 0;
};

// Slides on the plot before a run, handed to their owner as runs hand
// theirs: empty ones, which take their curve and look all the same.
void addSlidesBefore(int count)
{
    for (int k = 0; k < count; ++k)
        SlideSession::current().addFinished(PlotSlide());
}

} // namespace

class TestAnalysisRun : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QLabel label;

    QString videoPath(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        label.resize(320, 240);
    }

    void init() { resetCoreForTesting(); }
    void cleanupTestCase() { resetCoreForTesting(); }

    // START pressed before the capture loop's first check: the loop's first
    // pass runs the slide, which ends at the end of the file and draws one
    // curve. The curve is the reference run's, and the generator's truth.
    void wholeSlide_data()
    {
        QTest::addColumn<double>("turnPerFrame");
        QTest::addColumn<QVector<int>>("hidden");

        // Frame 0 is read when the source opens and is never analysed: its
        // marker is hidden so that the truth, which sees every frame, agrees.
        QTest::newRow("steady turn") << 0.05 << QVector<int>{0};
        QTest::newRow("marker hidden on some frames") << 0.05 << QVector<int>{0, 7, 8, 21};
        QTest::newRow("fast turn, rejected spots") << 2.5 << QVector<int>{0};
    }

    void wholeSlide()
    {
        QFETCH(double, turnPerFrame);
        QFETCH(QVector<int>, hidden);

        fixtures::SlideOptions options;
        options.turnPerFrame = turnPerFrame;
        options.hiddenFrames.assign(hidden.begin(), hidden.end());
        std::vector<fixtures::SlideFrameTruth> truth;
        const QString path = videoPath("slide.avi");
        QVERIFY(fixtures::writeSlideVideo(path.toStdString(), options, &truth));

        QCustomPlot plot;
        setStato(1);
        // Once the slide is plotted the loop is ended as a window close would.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            if (getSlideNr() >= 1)
                stopLoop();
        });
        poll.start(10);
        // Ends a loop that never plots, so that a fault fails instead of hanging.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { stopLoop(); });
        guard.start(120000);
        videoStart(path, label, plot);

        QCOMPARE(getSlideNr(), 1);
        QCOMPARE(getStato(), 0);
        QCOMPARE(plot.graphCount(), 1);
        const Points curve = curvePoints(plot.graph(0));

        QCOMPARE(curve, recordPoints(referenceRun(path.toStdString(), 1)));

        const std::vector<fixtures::SlideFrameTruth> kept = fixtures::keptFrames(truth, 1);
        QVERIFY(!kept.empty());
        QCOMPARE(curve, truthPoints(kept));
        if (turnPerFrame > 1.0)
            QVERIFY(std::any_of(truth.begin(), truth.end(),
                                [](const fixtures::SlideFrameTruth& t) { return t.rejected; }));

        // Against the marker's true place across the round stone. The found
        // left limit lies 2 to 4 pixels outside the true circle and the right
        // one 2.5 to 4.7 (the erosion's offset, the neighbouring rows it
        // merges, the drawing's rounding). With the marker 45 pixels from the
        // centre of a 90 pixel stone it lies between a quarter and three
        // quarters across a chord of at least 156 pixels, so the error is at
        // most (8.7 * 0.75 - 2) / 160.5 < 0.03.
        for (const fixtures::SlideFrameTruth& t : kept) {
            if (!t.markerShown)
                continue;
            QVERIFY2(std::fabs(double(t.relative) - t.trueRelative) < 0.03,
                     qPrintable(QStringLiteral("frame %1: %2 against %3")
                                    .arg(t.frame)
                                    .arg(double(t.relative))
                                    .arg(t.trueRelative)));
        }

        // The label was left showing the last analysed frame, annotated.
        const QImage shown = label.pixmap(Qt::ReturnByValue).toImage();
        const QImage expected =
            QPixmap::fromImage(MatToQImage(getImgOutput()))
                .scaled(label.size(), Qt::KeepAspectRatio, Qt::FastTransformation)
                .toImage();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown, expected);
    }

    void cleaning_data()
    {
        QTest::addColumn<QString>("trace");
        QTest::addColumn<int>("looked");
        QTest::addColumn<QVector<int>>("kept");

        QTest::newRow("99 dropped, 100 kept") << "99 100 101" << 3 << QVector<int>{1, 2};
        QTest::newRow("zero and negative dropped") << "0 -1 -250 150" << 4 << QVector<int>{3};
        QTest::newRow("rejected spot dropped whatever its width")
            << "!500 !100 !99 200 !0" << 5 << QVector<int>{3};
        QTest::newRow("neighbours dropped together")
            << "5 !300 50 120 99 98 !120 130 0" << 9 << QVector<int>{3, 7};
        QTest::newRow("all dropped") << "99 !200 0" << 3 << QVector<int>{};
        QTest::newRow("nothing stored") << "" << 0 << QVector<int>{};
        QTest::newRow("only stored records looked at")
            << "150 99 160 99 170" << 3 << QVector<int>{0, 2};
    }

    void cleaning()
    {
        QFETCH(QString, trace);
        QFETCH(int, looked);
        QFETCH(QVector<int>, kept);

        std::vector<PuntoTracciato> traccia = traceFrom(trace);
        std::vector<PuntoTracciato> reference = traccia;
        int idTraccia = looked;
        cleanTrace(traccia, idTraccia);

        QVector<int> ids;
        for (int i = 0; i < idTraccia; ++i)
            ids.append(traccia[i].frameNum);
        QCOMPARE(ids, kept);

        int referenceCount = looked;
        referenceCleaning(reference, referenceCount);
        QCOMPARE(idTraccia, referenceCount);

        // The plot data are the kept records' rows and relative positions.
        QVector<double> y;
        QVector<double> relative;
        traceToCurve(traccia, idTraccia, y, relative);
        QCOMPARE(y.size(), kept.size());
        QCOMPARE(relative.size(), kept.size());
        for (int i = 0; i < kept.size(); ++i) {
            QCOMPARE(y[i], double(traccia[i].y));
            QCOMPARE(relative[i], double(traccia[i].distanzaRelativa));
        }
    }

    // A run that keeps no record still draws its (empty) curve as the next
    // slide and advances the slide number.
    void runWithoutKeptRecords_data()
    {
        QTest::addColumn<bool>("markerShown");
        QTest::addColumn<int>("stoneRadius");
        QTest::addColumn<int>("slidesBefore");

        QTest::newRow("no marker found") << false << 90 << 0;
        QTest::newRow("stone too narrow") << true << 45 << 0;
        QTest::newRow("no marker, after two slides") << false << 90 << 2;
    }

    void runWithoutKeptRecords()
    {
        QFETCH(bool, markerShown);
        QFETCH(int, stoneRadius);
        QFETCH(int, slidesBefore);

        fixtures::SlideOptions options;
        options.frames = 12;
        options.stoneRadius = stoneRadius;
        options.markerDistance = 10;
        if (!markerShown)
            for (int i = 0; i < options.frames; ++i)
                options.hiddenFrames.push_back(i);
        std::vector<fixtures::SlideFrameTruth> truth;
        const QString path = videoPath("empty.avi");
        QVERIFY(fixtures::writeSlideVideo(path.toStdString(), options, &truth));
        QVERIFY(fixtures::keptFrames(truth, 1).empty());

        QCustomPlot plot;
        addSlidesBefore(slidesBefore);
        QVERIFY(startCamera(path));
        setStato(1);
        QCOMPARE(sorvaneAnalysis(label, plot), 0);

        QCOMPARE(plot.graphCount(), slidesBefore + 1);
        QCOMPARE(plot.graph(slidesBefore)->dataCount(), 0);
        QCOMPARE(plot.graph(slidesBefore)->pen().color(), QColor(slidesBefore * 100, 200, 20, 200));
        QCOMPARE(getSlideNr(), slidesBefore + 1);
        QCOMPARE(getStato(), 0);
        // The whole file was read.
        QVERIFY(!readCamera());
    }

    void cameraSlideTimes_data()
    {
        QTest::addColumn<bool>("driverStamps");
        QTest::newRow("the driver's capture times") << true;
        QTest::newRow("no driver stamps: when each frame was read") << false;
    }

    // A camera slide's records get their frames' capture times: the driver's
    // stamps, unevenly spaced as a camera that drops frames gives them, or
    // without usable stamps (all 0) when each frame was read; the slide
    // carries the size of the frames analysed.
    void cameraSlideTimes()
    {
        QFETCH(bool, driverStamps);
        fixtures::MotionSlideOptions o;
        o.turnRate = 150;
        const std::vector<cv::Mat> frames = fixtures::motionSlideFrames(o);
        const QString path = videoPath("camera.avi");
        QVERIFY(fixtures::writeVideo(path.toStdString(), frames, o.fps));

        // Every third frame 100 ms after the one before, the others 25 ms,
        // from an arbitrary clock origin.
        std::vector<double> stamps;
        double at = 123456.0;
        for (std::size_t i = 0; i < frames.size() + 1; ++i) {
            stamps.push_back(at);
            at += i % 3 == 2 ? 100.0 : 25.0;
        }
        StampingClock clock(driverStamps ? stamps : std::vector<double>{0.0});
        QVERIFY(startCamera(path));
        setCameraClockForTesting(&clock);
        setStato(1);
        QCustomPlot plot;
        QCOMPARE(sorvaneAnalysis(label, plot), 0);

        // The slide as its owner keeps it.
        const SlideSession& owner = SlideSession::current();
        QCOMPARE(owner.rowCount(), 1);
        const PlotSlide& slide = owner.slide(0);
        QVERIFY(slide.file.isEmpty());
        QCOMPARE(slide.frameSize, o.frameSize);
        QVERIFY(slide.records.size() >= 8);
        const std::vector<double>& times = slide.times;
        QCOMPARE(times.size(), slide.records.size());
        for (std::size_t i = 0; i < times.size(); ++i) {
            if (driverStamps)
                QCOMPARE(times[i],
                         (stamps[static_cast<std::size_t>(slide.records[i].frameNum)] -
                          stamps[0]) /
                             1000.0);
            else if (i > 0)
                QVERIFY(times[i] > times[i - 1]);
        }
        // Frames fed over their duration: 3 frames every 150 ms.
        if (driverStamps)
            QVERIFY(std::fabs(slide.fps - 20.0) < 1.0);
    }

    // Entered with a run state other than 1, the run reads no frame.
    void runEnteredIdle_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("idle") << 0;
        QTest::newRow("stray value") << 2;
    }

    void runEnteredIdle()
    {
        QFETCH(int, state);
        const QString path = videoPath("numbered.avi");
        const std::vector<cv::Mat> frames = fixtures::numberedFrames(4, cv::Size(64, 48));
        QVERIFY(fixtures::writeVideo(path.toStdString(), frames));

        QCustomPlot plot;
        QVERIFY(startCamera(path));
        setStato(state);
        QCOMPARE(sorvaneAnalysis(label, plot), 0);

        QCOMPARE(plot.graphCount(), 1);
        QCOMPARE(plot.graph(0)->dataCount(), 0);
        QCOMPARE(getSlideNr(), 1);
        QCOMPARE(getStato(), 0);
        // Still the frame read on opening; the next read is the file's second.
        QCOMPARE(cv::norm(getOrigin(), frames[0], cv::NORM_INF), 0.0);
        QVERIFY(readCamera());
        QCOMPARE(cv::norm(getOrigin(), frames[1], cv::NORM_INF), 0.0);
    }

    // What the user does during the first frame's wait ends the run at its
    // next check; the one analysed frame is still plotted.
    void runEndsOnRequest_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("slidesBefore");
        QTest::addColumn<int>("curvesAfter");

        QTest::newRow("STOP") << "stop" << 1 << 2;
        QTest::newRow("window closing") << "close" << 0 << 1;
        QTest::newRow("Reset, then STOP: drawn as slide 0") << "reset" << 2 << 1;
    }

    void runEndsOnRequest()
    {
        QFETCH(QString, request);
        QFETCH(int, slidesBefore);
        QFETCH(int, curvesAfter);

        fixtures::SlideOptions options;
        options.frames = 10;
        options.hiddenFrames = {0};
        std::vector<fixtures::SlideFrameTruth> truth;
        const QString path = videoPath("stopped.avi");
        QVERIFY(fixtures::writeSlideVideo(path.toStdString(), options, &truth));

        QCustomPlot plot;
        addSlidesBefore(slidesBefore);
        QVERIFY(startCamera(path));
        setStato(1);
        QTimer::singleShot(0, [&] {
            if (request == QLatin1String("close")) {
                stopLoop();
                return;
            }
            // Reset, as the window's button does it: through the slides'
            // owner, which takes their curves with them.
            if (request == QLatin1String("reset"))
                SlideSession::current().reset();
            setStato(0);
        });
        sorvaneAnalysis(label, plot);

        QCOMPARE(plot.graphCount(), curvesAfter);
        const QCPGraph* slide = plot.graph(curvesAfter - 1);
        const int slideNr = request == QLatin1String("reset") ? 0 : slidesBefore;
        QCOMPARE(slide->pen().color(), QColor(slideNr * 100, 200, 20, 200));
        QCOMPARE(getSlideNr(), slideNr + 1);
        QCOMPARE(getStato(), 0);
        // Only file frame 1 was analysed.
        const Points expected{qMakePair(double(truth[1].recordY), double(truth[1].relative))};
        QCOMPARE(curvePoints(slide), expected);
    }

    // A slide longer than the trace's first 2000 records keeps every one.
    void longSlideKeepsEveryRecord()
    {
        fixtures::SlideOptions options;
        options.frameSize = cv::Size(224, 160);
        options.frames = 2101;
        options.stoneRadius = 70;
        options.markerDistance = 25;
        options.turnPerFrame = 0.01;
        options.hiddenFrames = {0};
        std::vector<fixtures::SlideFrameTruth> truth;
        const QString path = videoPath("long.avi");
        QVERIFY(fixtures::writeSlideVideo(path.toStdString(), options, &truth));
        const std::vector<fixtures::SlideFrameTruth> kept = fixtures::keptFrames(truth, 1);
        QCOMPARE(int(kept.size()), 2100);

        QCustomPlot plot;
        QVERIFY(startCamera(path));
        setStato(1);
        sorvaneAnalysis(label, plot);

        QCOMPARE(plot.graphCount(), 1);
        QCOMPARE(plot.graph(0)->dataCount(), 2100);
        QCOMPARE(curvePoints(plot.graph(0)), truthPoints(kept));
    }
};

QTEST_MAIN(TestAnalysisRun)
#include "test_analysisrun.moc"

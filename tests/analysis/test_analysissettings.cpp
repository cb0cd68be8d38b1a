// The analysis with settings other than the defaults: the values derived from
// the marker scale, the colour table for changed colour ranges, whole slides
// against the plain reference run with the same values, a 1080p slide whose
// marker is 2.2 times the usual size, and the advice given when a slide keeps
// nothing because the marker's blobs are outside the area range.

#include "AnalysisSettings.h"
#include "ColourTable.h"
#include "Exactness.h"
#include "FrameAnalysis.h"
#include "FrameDrawing.h"
#include "ReferenceAnalysis.h"
#include "SlideTracker.h"
#include "SlideVideo.h"
#include "SpotMask.h"

#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <cmath>
#include <limits>
#include <thread>

using analysis::AnalysisSettings;
using analysis::Range;

Q_DECLARE_METATYPE(AnalysisSettings)

namespace {

AnalysisSettings withScale(double scale)
{
    AnalysisSettings s;
    s.markerScale = scale;
    return s;
}

AnalysisSettings withColours(Range hue, Range lightness, Range saturation)
{
    AnalysisSettings s;
    s.markerHue = hue;
    s.markerLightness = lightness;
    s.markerSaturation = saturation;
    return s;
}

ReferenceTuning tuningOf(const AnalysisSettings& s)
{
    ReferenceTuning t;
    t.markerScale = s.markerScale;
    t.hueLow = s.markerHue.low;
    t.hueHigh = s.markerHue.high;
    t.lightnessLow = s.markerLightness.low;
    t.lightnessHigh = s.markerLightness.high;
    t.saturationLow = s.markerSaturation.low;
    t.saturationHigh = s.markerSaturation.high;
    return t;
}

// The spot mask with OpenCV's own calls and the given ranges.
cv::Mat plainSpotMask(const cv::Mat& bgr, const AnalysisSettings& s)
{
    cv::Mat eroded;
    cv::Mat hls;
    std::vector<cv::Mat> ch;
    cv::erode(bgr, eroded, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(4, 4)));
    cv::cvtColor(eroded, hls, cv::COLOR_BGR2HLS);
    cv::split(hls, ch);
    cv::inRange(ch[0], s.markerHue.low, s.markerHue.high, ch[0]);
    cv::inRange(ch[1], s.markerLightness.low, s.markerLightness.high, ch[1]);
    cv::inRange(ch[2], s.markerSaturation.low, s.markerSaturation.high, ch[2]);
    cv::Mat mask;
    cv::bitwise_and(ch[0], ch[2], mask);
    cv::bitwise_and(mask, ch[1], mask);
    cv::dilate(mask, mask, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    return mask;
}

// A slide run over a video file with a SlideTracker and these settings.
struct TrackedSlide
{
    std::vector<PuntoTracciato> kept;
    MarkerSizeHint hint;
    int frames = 0;
};

TrackedSlide trackFile(const std::string& path, const AnalysisSettings& settings)
{
    TrackedSlide result;
    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    if (!capture.isOpened())
        return result;
    SlideTracker slide(cv::Size(), settings);
    cv::Mat frame;
    cv::Mat output;
    do
        capture.read(frame);
    while (slide.feed(frame, output));
    result.frames = slide.frames();
    result.kept = slide.finish();
    result.hint = slide.markerSizeHint(result.kept.size());
    return result;
}

QString recordsDifference(const std::vector<PuntoTracciato>& a,
                          const std::vector<PuntoTracciato>& b)
{
    if (a.size() != b.size())
        return QStringLiteral("%1 records vs %2").arg(a.size()).arg(b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const QString field = exactness::recordDifference(a[i], b[i]);
        if (!field.isEmpty())
            return QStringLiteral("record %1, %2").arg(i).arg(field);
    }
    return QString();
}

// How well a slide's kept records follow the generator's truth: the share of
// the frames showing the marker that kept a record, and the mean distance
// from the marker's true place across the stone, in stone widths.
struct Accuracy
{
    double coverage = 0.0;
    double meanError = std::numeric_limits<double>::quiet_NaN();
    double worstError = 0.0;
};

Accuracy accuracyOf(const std::vector<PuntoTracciato>& kept,
                    const std::vector<fixtures::SlideFrameTruth>& truth)
{
    Accuracy a;
    int shown = 0;
    for (const fixtures::SlideFrameTruth& t : truth)
        shown += t.markerShown ? 1 : 0;
    double sum = 0.0;
    for (const PuntoTracciato& p : kept) {
        const double error =
            std::fabs(double(p.distanzaRelativa) - truth[std::size_t(p.frameNum)].trueRelative);
        sum += error;
        a.worstError = std::max(a.worstError, error);
    }
    a.coverage = shown > 0 ? double(kept.size()) / shown : 0.0;
    if (!kept.empty())
        a.meanError = sum / double(kept.size());
    return a;
}

} // namespace

class TestAnalysisSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaultsAreTheConstants();
    void derivedValues_data();
    void derivedValues();
    void problems_data();
    void problems();
    void colourTableFollowsRanges_data();
    void colourTableFollowsRanges();
    void tableBuiltOnceAndShared();
    void slidesEqualReference_data();
    void slidesEqualReference();
    void largeMarkerAt1080p();
    void adviceWhenNothingKept_data();
    void adviceWhenNothingKept();

private:
    QTemporaryDir dir_;
    std::string usualPath_;
    std::string largePath_;
    std::vector<fixtures::SlideFrameTruth> usualTruth_;
    std::vector<fixtures::SlideFrameTruth> largeTruth_;
};

void TestAnalysisSettings::initTestCase()
{
    QVERIFY(dir_.isValid());
    usualPath_ = dir_.filePath(QStringLiteral("usual.mkv")).toStdString();
    largePath_ = dir_.filePath(QStringLiteral("large.mkv")).toStdString();
    QVERIFY(fixtures::writeSlideVideo(usualPath_, fixtures::SlideOptions(), &usualTruth_));
    QVERIFY(fixtures::writeSlideVideo(largePath_, fixtures::largeMarkerSlide(), &largeTruth_));
}

// Default settings are the tuning constants, so every path that passes them
// analyses exactly as the constants say.
void TestAnalysisSettings::defaultsAreTheConstants()
{
    const AnalysisSettings s;
    QCOMPARE(s.markerScale, 1.0);
    QVERIFY(s.markerHue == analysis::kSpotHue);
    QVERIFY(s.markerLightness == analysis::kSpotLightness);
    QVERIFY(s.markerSaturation == analysis::kSpotSaturation);
    QCOMPARE(s.spotMinArea(), analysis::kSpotMinArea);
    QCOMPARE(s.spotMaxArea(), analysis::kSpotMaxArea);
    QCOMPARE(s.scanStart(), analysis::kScanStart);
    QVERIFY(s.problem().empty());

    const cv::SimpleBlobDetector::Params a = spotDetectorParams();
    const cv::SimpleBlobDetector::Params b = spotDetectorParams(s);
    QCOMPARE(a.minArea, b.minArea);
    QCOMPARE(a.maxArea, b.maxArea);
    QCOMPARE(a.minArea, 5.0f);
    QCOMPARE(a.maxArea, 200.0f);
}

void TestAnalysisSettings::derivedValues_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<float>("minArea");
    QTest::addColumn<float>("maxArea");
    QTest::addColumn<int>("scanStart");

    QTest::newRow("1") << 1.0 << 5.0f << 200.0f << 5;
    QTest::newRow("2.2") << 2.2 << float(5.0 * 2.2 * 2.2) << float(200.0 * 2.2 * 2.2) << 11;
    QTest::newRow("0.5 (start rounds half up)") << 0.5 << 1.25f << 50.0f << 3;
    QTest::newRow("0.2") << 0.2 << float(5.0 * 0.2 * 0.2) << float(200.0 * 0.2 * 0.2) << 1;
    QTest::newRow("3") << 3.0 << 45.0f << 1800.0f << 15;
    QTest::newRow("10") << 10.0 << 500.0f << 20000.0f << 50;
}

void TestAnalysisSettings::derivedValues()
{
    QFETCH(double, scale);
    QFETCH(float, minArea);
    QFETCH(float, maxArea);
    QFETCH(int, scanStart);
    const AnalysisSettings s = withScale(scale);
    QCOMPARE(s.spotMinArea(), minArea);
    QCOMPARE(s.spotMaxArea(), maxArea);
    QCOMPARE(s.scanStart(), scanStart);
    const cv::SimpleBlobDetector::Params p = spotDetectorParams(s);
    QCOMPARE(p.minArea, minArea);
    QCOMPARE(p.maxArea, maxArea);
    // The rest of the detector does not move.
    QCOMPARE(p.minDistBetweenBlobs, spotDetectorParams().minDistBetweenBlobs);
    QCOMPARE(p.minCircularity, spotDetectorParams().minCircularity);

    // The scans start scanStart columns from the spot: a background run that
    // begins there is the limit.
    cv::Mat row(1, 200, CV_8UC1, cv::Scalar(255));
    row.colRange(100 + scanStart, 100 + scanStart + 7).setTo(0);
    row.colRange(100 - scanStart - 6, 100 - scanStart + 1).setTo(0);
    QCOMPARE(scanRightLimit(row, 100, s.scanStart()), 100 + scanStart);
    QCOMPARE(scanLeftLimit(row, 100, s.scanStart()), 100 - scanStart);
}

void TestAnalysisSettings::problems_data()
{
    QTest::addColumn<AnalysisSettings>("settings");
    QTest::addColumn<bool>("usable");

    QTest::newRow("defaults") << AnalysisSettings() << true;
    QTest::newRow("scale at its ends") << withScale(0.2) << true;
    QTest::newRow("scale 10") << withScale(10.0) << true;
    QTest::newRow("scale too small") << withScale(0.19) << false;
    QTest::newRow("scale too large") << withScale(10.01) << false;
    QTest::newRow("scale not a number")
        << withScale(std::numeric_limits<double>::quiet_NaN()) << false;
    QTest::newRow("whole planes") << withColours({0, 180}, {0, 255}, {0, 255}) << true;
    QTest::newRow("one hue") << withColours({175, 175}, {80, 180}, {50, 255}) << true;
    QTest::newRow("hue past 180") << withColours({170, 181}, {80, 180}, {50, 255}) << false;
    QTest::newRow("negative lightness") << withColours({170, 180}, {-1, 180}, {50, 255}) << false;
    QTest::newRow("saturation past 255") << withColours({170, 180}, {80, 180}, {50, 256}) << false;
    QTest::newRow("low above high") << withColours({170, 180}, {181, 180}, {50, 255}) << false;
}

void TestAnalysisSettings::problems()
{
    QFETCH(AnalysisSettings, settings);
    QFETCH(bool, usable);
    QCOMPARE(settings.problem().empty(), usable);
}

void TestAnalysisSettings::colourTableFollowsRanges_data()
{
    QTest::addColumn<AnalysisSettings>("settings");

    QTest::newRow("defaults") << AnalysisSettings();
    QTest::newRow("wider red") << withColours({160, 180}, {60, 200}, {30, 255});
    QTest::newRow("narrow lightness") << withColours({170, 180}, {100, 120}, {50, 255});
    // Colours where blue and red need not exceed green: no screening.
    QTest::newRow("every hue") << withColours({0, 180}, {80, 180}, {50, 255});
    QTest::newRow("greens") << withColours({40, 80}, {20, 200}, {20, 255});
}

// The fast mask with the table of the settings' ranges is, pixel for pixel,
// the plain pipeline with those ranges.
void TestAnalysisSettings::colourTableFollowsRanges()
{
    QFETCH(AnalysisSettings, settings);
    cv::RNG rng(0x5017);
    cv::Mat noise(240, 320, CV_8UC3);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
    // Blocks of one colour, so that the erosion leaves colours to test.
    cv::Mat frame;
    cv::resize(noise(cv::Rect(0, 0, 40, 30)), frame, noise.size(), 0, 0, cv::INTER_NEAREST);
    cv::Mat mixed = frame.clone();
    noise(cv::Rect(0, 0, 320, 60)).copyTo(mixed(cv::Rect(0, 0, 320, 60)));

    const std::shared_ptr<const MarkerColourTable> table = markerColourTable(settings);
    QVERIFY(table != nullptr);
    QVERIFY(analysis::sameMarkerColours(table->ranges(), settings));
    for (const cv::Mat& f : {frame, mixed}) {
        const cv::Mat expected = plainSpotMask(f, settings);
        QVERIFY(exactness::sameMat(computeSpotMask(f, *table), expected));
        QVERIFY(exactness::sameMat(spotMask(f, *table), expected));
    }
    if (analysis::sameMarkerColours(settings, AnalysisSettings()))
        QVERIFY(exactness::sameMat(spotMask(frame), spotMask(frame, *table)));
}

// A table is built once for its ranges, by whoever asks first; others asking
// meanwhile wait for it and get the same one.
void TestAnalysisSettings::tableBuiltOnceAndShared()
{
    const AnalysisSettings fresh = withColours({171, 179}, {81, 179}, {51, 254});
    QVERIFY(!markerColourTableReady(fresh));
    QVERIFY(builtMarkerColourTable(fresh) == nullptr);

    std::shared_ptr<const MarkerColourTable> first;
    std::shared_ptr<const MarkerColourTable> second;
    std::thread a([&] { first = markerColourTable(fresh); });
    std::thread b([&] { second = markerColourTable(fresh); });
    a.join();
    b.join();
    QVERIFY(first != nullptr);
    QCOMPARE(first.get(), second.get());
    QVERIFY(markerColourTableReady(fresh));
    QCOMPARE(builtMarkerColourTable(fresh).get(), first.get());
    // The scale is not part of a table: the same table serves every scale.
    AnalysisSettings scaled = fresh;
    scaled.markerScale = 3.0;
    QCOMPARE(markerColourTable(scaled).get(), first.get());
}

void TestAnalysisSettings::slidesEqualReference_data()
{
    QTest::addColumn<bool>("large");
    QTest::addColumn<AnalysisSettings>("settings");

    QTest::newRow("usual slide, defaults") << false << AnalysisSettings();
    QTest::newRow("usual slide, scale 0.8") << false << withScale(0.8);
    QTest::newRow("usual slide, scale 1.6") << false << withScale(1.6);
    QTest::newRow("usual slide, other colours")
        << false << withColours({165, 180}, {60, 200}, {40, 255});
    QTest::newRow("usual slide, colours that miss the marker")
        << false << withColours({100, 120}, {80, 180}, {50, 255});
    QTest::newRow("1080p large marker, defaults") << true << AnalysisSettings();
    QTest::newRow("1080p large marker, scale 2.2") << true << withScale(2.2);
}

// Any settings give, record for record and bit for bit, what the plain
// reference gives with the same values.
void TestAnalysisSettings::slidesEqualReference()
{
    QFETCH(bool, large);
    QFETCH(AnalysisSettings, settings);
    const std::string& path = large ? largePath_ : usualPath_;
    const TrackedSlide slide = trackFile(path, settings);
    const std::vector<PuntoTracciato> reference = referenceRun(path, 0, tuningOf(settings));
    const QString difference = recordsDifference(slide.kept, reference);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// A 1080p slide whose marker has 2.2 times the usual radius: the defaults
// keep (almost) nothing and advise a larger scale; with the scale 2.2 the
// records are those of the generator's truth, as close to the marker's true
// place as a usual marker's.
void TestAnalysisSettings::largeMarkerAt1080p()
{
    const TrackedSlide defaults = trackFile(largePath_, AnalysisSettings());
    const Accuracy atDefaults = accuracyOf(defaults.kept, largeTruth_);
    QVERIFY2(atDefaults.coverage <= 0.05, qPrintable(QString::number(atDefaults.coverage)));
    QVERIFY(defaults.hint.applies);
    QVERIFY(defaults.hint.tooLarge);
    QVERIFY(defaults.hint.typicalArea > 200.0);
    QCOMPARE(defaults.hint.frames, static_cast<int>(largeTruth_.size()));
    QVERIFY2(defaults.hint.suggestedScale >= 2.0 && defaults.hint.suggestedScale <= 2.5,
             qPrintable(QString::number(defaults.hint.suggestedScale)));

    const TrackedSlide scaled = trackFile(largePath_, withScale(2.2));
    QVERIFY(!scaled.hint.applies);
    const std::vector<fixtures::SlideFrameTruth> expected = fixtures::keptFrames(largeTruth_, 0);
    QCOMPARE(scaled.kept.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(scaled.kept[i].frameNum, expected[i].frame);
        QCOMPARE(scaled.kept[i].x, expected[i].recordX);
        QCOMPARE(scaled.kept[i].y, expected[i].recordY);
        QCOMPARE(scaled.kept[i].limiteSx, expected[i].limiteSx);
        QCOMPARE(scaled.kept[i].limiteDx, expected[i].limiteDx);
    }
    const Accuracy atScale = accuracyOf(scaled.kept, largeTruth_);
    const Accuracy usual = accuracyOf(trackFile(usualPath_, AnalysisSettings()).kept, usualTruth_);
    // Widening the area range alone leaves the scans starting inside the
    // larger marker.
    ReferenceTuning areaOnly = tuningOf(withScale(2.2));
    areaOnly.scanStart = 5;
    const Accuracy widened = accuracyOf(referenceRun(largePath_, 0, areaOnly), largeTruth_);
    qInfo("usual marker 640x480: coverage %.2f, mean error %.4f, worst %.4f", usual.coverage,
          usual.meanError, usual.worstError);
    qInfo("1080p, marker x2.2, defaults: coverage %.2f", atDefaults.coverage);
    qInfo("1080p, marker x2.2, area range only: coverage %.2f, mean error %.4f", widened.coverage,
          widened.meanError);
    qInfo("1080p, marker x2.2, scale 2.2: coverage %.2f, mean error %.4f, worst %.4f",
          atScale.coverage, atScale.meanError, atScale.worstError);
    QVERIFY(atScale.coverage >= 0.8);
    QVERIFY(atScale.coverage >= usual.coverage - 0.05);
    QVERIFY(atScale.meanError < 0.01);
    // The bound the window's run test allows a usual marker.
    QVERIFY(atScale.worstError < 0.03);
    QVERIFY(widened.meanError > 5 * atScale.meanError);
}

void TestAnalysisSettings::adviceWhenNothingKept_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("spotRadius");
    QTest::addColumn<int>("blobFrames");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("markerFrames"); // frames with a marker the detector takes
    QTest::addColumn<bool>("applies");
    QTest::addColumn<bool>("tooLarge");

    // At least five frames, and a tenth of the slide.
    QTest::newRow("6 of 60 frames") << 1.0 << 12 << 6 << 60 << 0 << true << true;
    QTest::newRow("5 of 60 frames") << 1.0 << 12 << 5 << 60 << 0 << false << true;
    QTest::newRow("4 of 8 frames") << 1.0 << 12 << 4 << 8 << 0 << false << true;
    QTest::newRow("5 of 5 frames") << 1.0 << 12 << 5 << 5 << 0 << true << true;
    // A slide that kept records needs no advice.
    QTest::newRow("marker kept too") << 1.0 << 12 << 20 << 40 << 10 << false << true;
    // The usual marker under a scale made for a larger one.
    QTest::newRow("marker too small for scale 4") << 4.0 << 4 << 10 << 10 << 0 << true << false;
    QTest::newRow("no blobs at all") << 1.0 << 0 << 0 << 10 << 0 << false << false;
}

void TestAnalysisSettings::adviceWhenNothingKept()
{
    QFETCH(double, scale);
    QFETCH(int, spotRadius);
    QFETCH(int, blobFrames);
    QFETCH(int, frames);
    QFETCH(int, markerFrames);
    QFETCH(bool, applies);
    QFETCH(bool, tooLarge);

    const cv::Size size(640, 480);
    const cv::Mat plain = drawing::stoneFrame(size, 100, 540);
    cv::Mat blob = plain.clone();
    if (spotRadius > 0)
        drawing::drawSpot(blob, {320, 240}, spotRadius);
    const cv::Mat marked = drawing::stoneFrame(size, 100, 540, {{320, 300}});

    SlideTracker slide(cv::Size(), withScale(scale));
    cv::Mat output;
    for (int i = 0; i < frames; ++i) {
        cv::Mat frame = (i < markerFrames                ? marked
                         : i < markerFrames + blobFrames ? blob
                                                         : plain)
                            .clone();
        QVERIFY(slide.feed(frame, output));
    }
    const std::vector<PuntoTracciato> kept = slide.finish();
    QCOMPARE(kept.empty(), markerFrames == 0);
    const MarkerSizeHint hint = slide.markerSizeHint(kept.size());
    QCOMPARE(hint.applies, applies);
    QCOMPARE(hint.frames, blobFrames);
    QCOMPARE(hint.framesFed, frames);
    QCOMPARE(hint.minArea, withScale(scale).spotMinArea());
    QCOMPARE(hint.maxArea, withScale(scale).spotMaxArea());
    if (blobFrames == 0)
        return;
    QCOMPARE(hint.tooLarge, tooLarge);
    QVERIFY(tooLarge ? hint.typicalArea >= hint.maxArea : hint.typicalArea < hint.minArea);
    // The suggested scale takes such a blob.
    const AnalysisSettings suggested = withScale(hint.suggestedScale);
    QVERIFY2(
        hint.typicalArea >= suggested.spotMinArea() && hint.typicalArea < suggested.spotMaxArea(),
        qPrintable(
            QStringLiteral("area %1, scale %2").arg(hint.typicalArea).arg(hint.suggestedScale)));
}

QTEST_GUILESS_MAIN(TestAnalysisSettings)
#include "test_analysissettings.moc"

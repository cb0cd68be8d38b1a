#include "AnalysisSettings.h"
#include "ColourTable.h"
#include "Fixtures.h"
#include "MarkerSearch.h"
#include "RealisticSlide.h"
#include "SlideDiagnosis.h"

#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <vector>

Q_DECLARE_METATYPE(cv::Scalar)

namespace {

// The first difference between two searches' results, empty when none.
QString probeDifference(const MarkerProbe& a, const MarkerProbe& b)
{
    const auto colour = [](const SeenColour& c) {
        return QStringLiteral("(%1, %2, %3)").arg(c.hue).arg(c.lightness).arg(c.saturation);
    };
    if (a.found != b.found)
        return QStringLiteral("found %1 vs %2").arg(a.found).arg(b.found);
    if (a.at != b.at)
        return QStringLiteral("at (%1, %2) vs (%3, %4)")
            .arg(a.at.x, 0, 'g', 9)
            .arg(a.at.y, 0, 'g', 9)
            .arg(b.at.x, 0, 'g', 9)
            .arg(b.at.y, 0, 'g', 9);
    if (colour(a.marker) != colour(b.marker))
        return QStringLiteral("marker %1 vs %2").arg(colour(a.marker), colour(b.marker));
    if (colour(a.beside) != colour(b.beside))
        return QStringLiteral("beside %1 vs %2").arg(colour(a.beside), colour(b.beside));
    return QString();
}

// A realistic slide's frame with the marker painted over in another colour,
// then the camera's noise again.
cv::Mat repainted(const cv::Mat& frame, cv::Point at, int radius, const cv::Scalar& bgr,
                  unsigned seed)
{
    cv::Mat out = frame.clone();
    cv::circle(out, at, radius, bgr, cv::FILLED, cv::LINE_AA);
    cv::RNG rng(seed);
    return fixtures::withSensorNoise(out, rng, 3);
}

} // namespace

// The search that keeps the near test's answer per colour finds exactly what
// probeMarker finds, on frames whose marker lies near the marker's colours,
// inside them, or far from them.
class TestMarkerSearch : public QObject
{
    Q_OBJECT

private slots:
    void sameAsProbe_data();
    void sameAsProbe();
    void coloursLearntAcrossFrames_data();
    void coloursLearntAcrossFrames();
    void hueOfColoursNotLedByRed();
    void colourTableAtTheRedHuesEnds_data();
    void colourTableAtTheRedHuesEnds();
};

namespace {

// Every one of the 2^24 colours, (b, g, r) at row b * 16 + g / 16, column
// (g % 16) * 256 + r, and their HLS as the library converts a frame.
const cv::Mat& allColours()
{
    static const cv::Mat colours = [] {
        cv::Mat c(4096, 4096, CV_8UC3);
        for (int y = 0; y < c.rows; ++y) {
            auto* p = c.ptr<cv::Vec3b>(y);
            for (int x = 0; x < c.cols; ++x)
                p[x] = cv::Vec3b(uchar(y / 16), uchar((y % 16) * 16 + x / 256), uchar(x % 256));
        }
        return c;
    }();
    return colours;
}

const cv::Mat& allColoursHls()
{
    static const cv::Mat hls = [] {
        cv::Mat h;
        cv::cvtColor(allColours(), h, cv::COLOR_BGR2HLS);
        return h;
    }();
    return hls;
}

} // namespace

void TestMarkerSearch::sameAsProbe_data()
{
    QTest::addColumn<cv::Scalar>("colour");
    QTest::addColumn<int>("radius");
    QTest::addColumn<QSize>("frameSize");
    // Blue, green, red; the marker's hues are 170..180 (hue / 2).
    const QSize vga(640, 480);
    QTest::newRow("orange red, near across the red end") << cv::Scalar(30, 70, 230) << 7 << vga;
    QTest::newRow("pink, near below the range") << cv::Scalar(150, 60, 230) << 7 << vga;
    QTest::newRow("dark red, too dark for the marker") << cv::Scalar(18, 14, 70) << 7 << vga;
    QTest::newRow("pale red, too grey for the marker") << cv::Scalar(150, 140, 200) << 7 << vga;
    QTest::newRow("the marker's own red") << cv::Scalar(40, 0, 255) << 7 << vga;
    QTest::newRow("violet, far from the range") << cv::Scalar(220, 40, 140) << 7 << vga;
    QTest::newRow("green, far from the range") << cv::Scalar(40, 200, 40) << 7 << vga;
    QTest::newRow("orange red, too large a blob") << cv::Scalar(30, 70, 230) << 30 << vga;
    // The last pixels of each row go through the conversion's scalar code.
    QTest::newRow("orange red, odd width") << cv::Scalar(30, 70, 230) << 7 << QSize(637, 479);
}

void TestMarkerSearch::sameAsProbe()
{
    QFETCH(cv::Scalar, colour);
    QFETCH(int, radius);
    QFETCH(QSize, frameSize);
    const cv::Size size(frameSize.width(), frameSize.height());
    const std::vector<cv::Mat> slide = fixtures::realisticSlideFrames(size, 3, 7);
    const analysis::AnalysisSettings settings;
    NearMarkerColours colours(settings);
    for (std::size_t i = 0; i < slide.size(); ++i) {
        const cv::Point at(size.width / 2 + 30 * static_cast<int>(i), 120 + 110 * static_cast<int>(i));
        const cv::Mat frame = repainted(slide[i], at, radius, colour, 11 + static_cast<unsigned>(i));
        const MarkerProbe expected = probeMarker(frame, size.width / 2, settings);
        // Twice: first with colours still unknown, then with all of them
        // known.
        for (int pass = 0; pass < 2; ++pass) {
            const MarkerProbe got = searchMarker(frame, size.width / 2, colours);
            const QString difference = probeDifference(got, expected);
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("frame %1, pass %2: %3")
                                                          .arg(i)
                                                          .arg(pass)
                                                          .arg(difference)));
        }
    }
}

void TestMarkerSearch::coloursLearntAcrossFrames_data()
{
    QTest::addColumn<int>("hueLow");
    QTest::addColumn<int>("hueHigh");
    // A red marker's search passes over pixels whose red is not their
    // largest value; a green marker's looks up every pixel.
    QTest::newRow("red marker") << 0 << 8;
    QTest::newRow("green marker") << 55 << 65;
}

// One set of answers serves a slide whose frames show other colours, and
// settings of another marker hue and saturation.
void TestMarkerSearch::coloursLearntAcrossFrames()
{
    QFETCH(int, hueLow);
    QFETCH(int, hueHigh);
    const cv::Size size(640, 480);
    const std::vector<cv::Mat> slide = fixtures::realisticSlideFrames(size, 6, 3);
    analysis::AnalysisSettings settings;
    settings.markerHue = {hueLow, hueHigh};
    settings.markerSaturation = {80, 255};
    NearMarkerColours colours(settings);
    const cv::Scalar paints[] = {cv::Scalar(30, 70, 230), cv::Scalar(150, 60, 230),
                                 cv::Scalar(40, 0, 255), cv::Scalar(20, 120, 220),
                                 cv::Scalar(40, 210, 60), cv::Scalar(90, 160, 40)};
    int found = 0;
    for (std::size_t i = 0; i < slide.size(); ++i) {
        const cv::Point at(200 + 40 * static_cast<int>(i), 100 + 50 * static_cast<int>(i));
        const cv::Mat frame = repainted(slide[i], at, 6, paints[i], static_cast<unsigned>(i));
        const MarkerProbe expected = probeMarker(frame, size.width / 2, settings);
        const MarkerProbe got = searchMarker(frame, size.width / 2, colours);
        const QString difference = probeDifference(got, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("frame %1: %2").arg(i).arg(difference)));
        found += expected.found ? 1 : 0;
    }
    // The frames are not all alike to the search.
    QVERIFY(found > 0);
}

// What the search's screen and the colour table's build stand on: a colour
// whose red is below its green or its blue converts to a hue from 30 to 150.
void TestMarkerSearch::hueOfColoursNotLedByRed()
{
    const cv::Mat& colours = allColours();
    const cv::Mat& hls = allColoursHls();
    int outside = 0;
    for (int y = 0; y < colours.rows; ++y) {
        const auto* p = colours.ptr<cv::Vec3b>(y);
        const auto* h = hls.ptr<cv::Vec3b>(y);
        for (int x = 0; x < colours.cols; ++x) {
            const bool redLeads = p[x][2] >= p[x][1] && p[x][2] >= p[x][0];
            if (!redLeads && (h[x][0] < 30 || h[x][0] > 150))
                ++outside;
        }
    }
    QCOMPARE(outside, 0);
}

void TestMarkerSearch::colourTableAtTheRedHuesEnds_data()
{
    QTest::addColumn<int>("hueLow");
    QTest::addColumn<int>("hueHigh");
    // Hue ranges that end where the colours not led by red begin: the table
    // converts only red-led colours for them.
    QTest::newRow("red to orange, up to hue 29") << 0 << 29;
    QTest::newRow("pink to red, from hue 151") << 151 << 180;
}

// The table of such a range holds exactly what the library's conversion and
// ranges give for every colour.
void TestMarkerSearch::colourTableAtTheRedHuesEnds()
{
    QFETCH(int, hueLow);
    QFETCH(int, hueHigh);
    analysis::AnalysisSettings settings;
    settings.markerHue = {hueLow, hueHigh};
    settings.markerLightness = {20, 180};
    settings.markerSaturation = {10, 255};
    const MarkerColourTable table(settings);
    cv::Mat marker;
    cv::inRange(allColoursHls(), cv::Scalar(hueLow, 20, 10), cv::Scalar(hueHigh, 180, 255),
                marker);
    const cv::Mat& colours = allColours();
    int mismatches = 0;
    for (int y = 0; y < colours.rows; ++y) {
        const auto* p = colours.ptr<cv::Vec3b>(y);
        const uchar* m = marker.ptr<uchar>(y);
        for (int x = 0; x < colours.cols; ++x)
            if (table.contains(p[x][0], p[x][1], p[x][2]) != (m[x] != 0))
                ++mismatches;
    }
    QCOMPARE(mismatches, 0);
}

QTEST_APPLESS_MAIN(TestMarkerSearch)
#include "test_markersearch.moc"

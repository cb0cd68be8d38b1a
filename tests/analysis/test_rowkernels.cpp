#include "AnalysisSettings.h"
#include "ColourTable.h"
#include "RowKernels.h"

#include <QtTest>

#include <opencv2/core.hpp>

#include <vector>

// The screen that decides which frame rows are eroded (rowkernels::
// rowHasCandidate) reads every row of every frame, in vector blocks that may
// overlap at the row's end. Whatever the row's width and wherever its one
// qualifying pixel lies, it must answer as the plain definition does: some
// pixel has red and blue at least the table's distances above its green.
class TestRowKernels : public QObject
{
    Q_OBJECT

private slots:
    void screen_data();
    void screen();
};

namespace {

// The plain definition of the screen.
bool plainScreen(const uchar* row, int cols, const MarkerColourTable& table)
{
    for (int x = 0; x < cols; ++x) {
        const uchar* p = row + 3 * x;
        if (p[2] - p[1] >= table.minRedOverGreen() && p[0] - p[1] >= table.minBlueOverGreen())
            return true;
    }
    return false;
}

void setPixel(uchar* row, int x, int blue, int green, int red)
{
    row[3 * x] = static_cast<uchar>(blue);
    row[3 * x + 1] = static_cast<uchar>(green);
    row[3 * x + 2] = static_cast<uchar>(red);
}

} // namespace

void TestRowKernels::screen_data()
{
    QTest::addColumn<int>("hueLow");
    QTest::addColumn<int>("hueHigh");
    QTest::addColumn<int>("cols");
    // Widths around the 16- and 32-pixel blocks and their overlapping last
    // block, and a frame's width; with the marker's ranges and with a range
    // whose colours have no such distances (the screen then passes every
    // row).
    for (const int cols : {1, 2, 16, 17, 18, 32, 33, 34, 48, 49, 64, 65, 66, 96, 97, 1281}) {
        QTest::addRow("marker's ranges, %d pixels", cols) << 170 << 180 << cols;
        QTest::addRow("a green marker, %d pixels", cols) << 50 << 70 << cols;
    }
}

void TestRowKernels::screen()
{
    QFETCH(int, hueLow);
    QFETCH(int, hueHigh);
    QFETCH(int, cols);
    analysis::AnalysisSettings settings;
    settings.markerHue = {hueLow, hueHigh};
    const std::shared_ptr<const MarkerColourTable> table = markerColourTable(settings);
    const int redOver = table->minRedOverGreen();
    const int blueOver = table->minBlueOverGreen();
    const int green = 100;

    // The row starts one byte into its buffer (frame rows need not be
    // aligned) and is followed by 16 bytes, as a frame's rows are by the rest
    // of the frame.
    std::vector<uchar> buffer(1 + 3 * static_cast<std::size_t>(cols) + 16, 255);
    uchar* row = buffer.data() + 1;
    // Pixels that each miss one of the two distances by one.
    for (int x = 0; x < cols; ++x) {
        if (x % 2 == 0)
            setPixel(row, x, green + blueOver, green, green + redOver - 1);
        else
            setPixel(row, x, green + blueOver - 1, green, green + redOver);
    }
    QCOMPARE(rowkernels::rowHasCandidate(row, cols, *table), plainScreen(row, cols, *table));

    for (int x = 0; x < cols; ++x) {
        uchar saved[3];
        std::copy(row + 3 * x, row + 3 * x + 3, saved);
        setPixel(row, x, green + blueOver, green, green + redOver);
        QVERIFY2(rowkernels::rowHasCandidate(row, cols, *table) == plainScreen(row, cols, *table),
                 qPrintable(QString("qualifying pixel at %1").arg(x)));
        std::copy(saved, saved + 3, row + 3 * x);
    }
}

QTEST_GUILESS_MAIN(TestRowKernels)
#include "test_rowkernels.moc"

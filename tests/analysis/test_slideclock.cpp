// A slide's frame times: the source's stamps when they can be used (a run of
// equal stamps spread to the next), the fallback's otherwise, and the frame
// rate as frames over duration.

#include "SlideClock.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

using Times = std::vector<double>;
// Declared as a metatype so that QTest can hold whole lists of times as table columns and QFETCH
// can read them back.
Q_DECLARE_METATYPE(Times)

namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();

} // namespace

class TestSlideClock : public QObject
{
    Q_OBJECT

private slots:
    void evenedTimes_data();
    void evenedTimes();
    void sourceOrFallback_data();
    void sourceOrFallback();
    void framesPerSecond();
};

void TestSlideClock::evenedTimes_data()
{
    QTest::addColumn<Times>("stamps");
    QTest::addColumn<Times>("expected"); // empty: the stamps cannot be used

    QTest::newRow("none") << Times{} << Times{};
    QTest::newRow("one frame") << Times{5.0} << Times{0.0};
    QTest::newRow("steady, from any origin") << Times{10.0, 10.5, 11.0} << Times{0.0, 0.5, 1.0};
    QTest::newRow("uneven") << Times{0.0, 0.1, 0.12, 0.5} << Times{0.0, 0.1, 0.12, 0.5};
    // Three frames share 0.04 and the next stamp is 0.1, so each step is (0.1 - 0.04) / 3 = 0.02.
    QTest::newRow("a run of equal stamps spread to the next")
        << Times{0.0, 0.04, 0.04, 0.04, 0.1} << Times{0.0, 0.04, 0.06, 0.08, 0.1};
    // No later stamp bounds this run, so the last step, 0.2 - 0.1 = 0.1, is repeated to give 0.3.
    QTest::newRow("a run at the end goes on at the step before")
        << Times{0.0, 0.1, 0.2, 0.2} << Times{0.0, 0.1, 0.2, 0.3};
    // Spread over (1.2 - 1.0) / 2 = 0.1 per frame, then counted from the first stamp, 1.0.
    QTest::newRow("a run at the start") << Times{1.0, 1.0, 1.2} << Times{0.0, 0.1, 0.2};
    // With neither a later stamp nor an earlier step, there is nothing to take a spacing from.
    QTest::newRow("all equal") << Times{3.0, 3.0, 3.0} << Times{};
    QTest::newRow("going back") << Times{0.0, 0.2, 0.1} << Times{};
    QTest::newRow("not a number") << Times{0.0, kNan, 0.2} << Times{};
    QTest::newRow("infinite") << Times{0.0, 0.1, std::numeric_limits<double>::infinity()}
                              << Times{};
}

void TestSlideClock::evenedTimes()
{
    QFETCH(Times, stamps);
    QFETCH(Times, expected);
    const Times evened = analysis::evenedTimes(stamps);
    // The sizes are compared first because the loop indexes expected by evened's length; for
    // unusable stamps both are empty and the loops do nothing.
    QCOMPARE(evened.size(), expected.size());
    for (std::size_t i = 0; i < evened.size(); ++i)
        QVERIFY2(std::fabs(evened[i] - expected[i]) < 1e-12,
                 qPrintable(QStringLiteral("frame %1: %2").arg(i).arg(evened[i])));
    // Times must strictly increase, so no two frames keep the same time.
    for (std::size_t i = 1; i < evened.size(); ++i)
        QVERIFY(evened[i] > evened[i - 1]);
}

void TestSlideClock::sourceOrFallback_data()
{
    QTest::addColumn<Times>("source");
    QTest::addColumn<Times>("fallback");
    QTest::addColumn<Times>("expected");

    QTest::newRow("the source's stamps")
        << Times{2.0, 2.1, 2.3} << Times{0.0, 1.0, 2.0} << Times{0.0, 0.1, 0.3};
    QTest::newRow("source without stamps")
        << Times{kNan, kNan, kNan} << Times{0.0, 1.0, 2.0} << Times{0.0, 1.0, 2.0};
    // The fallback's times are also counted from their first: 7.0, 7.5, 8.0 become 0.0, 0.5, 1.0.
    QTest::newRow("source stamps all 0")
        << Times{0.0, 0.0, 0.0} << Times{7.0, 7.5, 8.0} << Times{0.0, 0.5, 1.0};
    QTest::newRow("neither") << Times{kNan, kNan} << Times{kNan, kNan} << Times{};
}

void TestSlideClock::sourceOrFallback()
{
    QFETCH(Times, source);
    QFETCH(Times, fallback);
    QFETCH(Times, expected);
    analysis::SlideClock clock;
    // Both stamps go in with each frame, so a row's fallback must be at least as long as its
    // source.
    for (std::size_t i = 0; i < source.size(); ++i)
        clock.addFrame(source[i], fallback[i]);
    // Frames count even when their stamps are NaN.
    QCOMPARE(clock.frames(), static_cast<int>(source.size()));
    const Times times = clock.frameTimes();
    QCOMPARE(times.size(), expected.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        QVERIFY(std::fabs(times[i] - expected[i]) < 1e-12);
}

void TestSlideClock::framesPerSecond()
{
    // Five times span four steps: 4 / 2.0 s = 2.
    QCOMPARE(analysis::framesPerSecond({0.0, 0.5, 1.0, 1.5, 2.0}), 2.0);
    // Only the ends matter, however uneven the steps: 3 / 1.0 s = 3.
    QCOMPARE(analysis::framesPerSecond({0.0, 0.1, 0.2, 1.0}), 3.0);
    // A single time spans no duration, so the rate is NaN rather than 0 or infinity.
    QVERIFY(std::isnan(analysis::framesPerSecond({0.0})));
    QVERIFY(std::isnan(analysis::framesPerSecond({})));
}

QTEST_GUILESS_MAIN(TestSlideClock)
#include "test_slideclock.moc"

#include <gtest/gtest.h>

#include <vector>

#include "app/pages/polling/interval_stats.h"

namespace quib::polling {
namespace {

using Times = std::vector<std::int64_t>;

// Report times in microseconds from a repeating pattern of intervals.
Times fromIntervals(const std::vector<std::int64_t>& pattern, int reports) {
    Times times{0};
    for (int i = 1; i < reports; ++i)
        times.push_back(times.back() + pattern[static_cast<std::size_t>(i - 1) % pattern.size()]);
    return times;
}

Times steady(std::int64_t intervalUs, int reports) { return fromIntervals({intervalUs}, reports); }

// 1000 Hz delivered as groups of 8 reports 10 µs apart every 8 ms.
Times batchesOfEight() {
    Times times;
    for (std::int64_t group = 0; group < 125; ++group)
        for (std::int64_t k = 0; k < 8; ++k) times.push_back(group * 8000 + k * 10);
    return times;
}

// One second at 1000 Hz, a 200 ms gap, one more second at 1000 Hz.
Times oneGap() {
    Times times = steady(1000, 1000);
    const std::int64_t resume = times.back() + 200'000;
    for (std::int64_t i = 0; i < 1000; ++i) times.push_back(resume + i * 1000);
    return times;
}

TEST(IntervalStats, DescribesHowSteadyTheReportsWere) {
    struct Case {
        const char* name;
        Times timesUs;
        int intervals;
        double meanUs;
        double stdDevUs;
        std::int64_t p1Us;
        std::int64_t p99Us;
        std::int64_t nominalUs;
        double batchedShare;
    };
    const std::vector<Case> cases = {
        {"steady 1000 Hz", steady(1000, 1001), 1000, 1000.0, 0.0, 1000, 1000, 1000, 0.0},
        {"alternating 0.9/1.1 ms", fromIntervals({900, 1100}, 1001), 1000, 1000.0, 100.0, 900, 1100, 1000, 0.0},
        // 874 intervals of 10 µs and 125 of 7930 µs: every report sits in a batch
        {"batches of 8", batchesOfEight(), 999, 993.063063, 2611.406991, 10, 7930, 1000, 1.0},
        // the gap moves the mean and the deviation, not the percentiles
        {"one gap of 200 ms", oneGap(), 1999, 1099.549775, 4449.774718, 1000, 1000, 1000, 0.0},
        {"steady 8000 Hz", steady(125, 8001), 8000, 125.0, 0.0, 125, 125, 125, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IntervalStats stats = calcIntervalStats(c.timesUs);
        EXPECT_EQ(stats.intervals, c.intervals);
        EXPECT_NEAR(stats.meanUs, c.meanUs, 1e-5);
        EXPECT_NEAR(stats.stdDevUs, c.stdDevUs, 1e-5);
        EXPECT_EQ(stats.p1Us, c.p1Us);
        EXPECT_EQ(stats.p99Us, c.p99Us);
        EXPECT_EQ(stats.nominalUs, c.nominalUs);
        EXPECT_DOUBLE_EQ(stats.batchedShare, c.batchedShare);
    }
}

TEST(IntervalStats, TooLittleInputGivesZeros) {
    for (const Times& times : {Times{}, Times{5}, Times{7, 7, 7}}) {
        const IntervalStats stats = calcIntervalStats(times);
        EXPECT_EQ(stats.intervals, 0);
        EXPECT_EQ(stats.nominalUs, 0);
        EXPECT_EQ(stats.batchedShare, 0.0);
    }
}

TEST(IntervalStats, OnlyTheReportsOfABatchCountAsBatched) {
    // Ten steady reports, then a pair 5 µs apart: 2 of 12 reports are batched.
    Times times = steady(1000, 10);
    times.push_back(times.back() + 1000);
    times.push_back(times.back() + 5);
    EXPECT_DOUBLE_EQ(calcIntervalStats(times).batchedShare, 2.0 / 12.0);
}

TEST(IntervalStats, ATimeBelowTheOneBeforeItIsAZeroInterval) {
    EXPECT_EQ(intervalsOf(Times{0, 1000, 990, 2000}), (Times{1000, 0, 1010}));
}

TEST(RateWindows, CountEveryWindowFromFirstToLastAndMarkTheActiveOnes) {
    // Window 1 has 5 reports, window 2 none, window 3 has 4.
    const Times ms{100, 120, 140, 160, 180, 300, 320, 340, 399};
    const std::vector<RateWindow> windows = rateWindows(ms);
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0].index, 1);
    EXPECT_EQ(windows[0].count, 5);
    EXPECT_TRUE(windows[0].active);
    EXPECT_EQ(windows[1].count, 0);
    EXPECT_FALSE(windows[1].active);
    EXPECT_EQ(windows[2].count, 4);
    EXPECT_FALSE(windows[2].active);
    EXPECT_TRUE(rateWindows({}).empty());
}

TEST(IntervalHistogram, SpansTwiceTheNominalIntervalAndCountsLongerOnesAsOverflow) {
    // The gap is beyond the 99th percentile, so it does not stretch the range.
    Times intervals(200, 1000);
    intervals.insert(intervals.end(), {0, 999, 1000, 1000, 1001, 1999, 2000, 200000});
    const IntervalHistogram histogram = intervalHistogram(intervals, 1000, 40);
    EXPECT_EQ(histogram.binWidthUs, 50);
    EXPECT_EQ(histogram.bins[0], 1);
    EXPECT_EQ(histogram.bins[19], 1);    // 999
    EXPECT_EQ(histogram.bins[20], 203);  // 1000 (202 times), 1001
    EXPECT_EQ(histogram.bins[39], 1);    // 1999
    EXPECT_EQ(histogram.overflow, 2);    // 2000 and the gap
}

}  // namespace
}  // namespace quib::polling

/*
 * Checks how polling timestamps become rate figures. Times in milliseconds are counted in windows
 * of 100 ms, windows with enough events give a rate each, and the median of those rates is snapped
 * to a standard polling rate. The first test runs calcStats over whole lists of times, the second
 * runs snapToStandard alone around its tie points.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/pages/polling/polling_stats.h"

namespace quib::polling {
namespace {

using Times = std::vector<std::int64_t>;

// Timestamps with counts[i] events spread inside window i (i × 100 ms .. + 99 ms).
Times windows(const std::vector<int>& counts) {
    // Integer division keeps the times in order and inside their window: 5 events in window 1 fall
    // at 100, 120, 140, 160 and 180. With 800 events, eight share each millisecond.
    Times times;
    for (std::size_t i = 0; i < counts.size(); ++i)
        for (int k = 0; k < counts[i]; ++k) times.push_back(static_cast<std::int64_t>(i) * 100 + (k * 100) / counts[i]);
    return times;
}

// Expected figures run: median rate, standard rate, number of timestamps, active windows, lowest
// and highest rate. Five events in 100 ms make 50 Hz. With fewer than three active windows the
// rates stay 0, but the counts are still given.
TEST(PollingStats, ComputesTheRatesOfActiveWindows) {
    struct Case {
        const char* name;
        Times timestamps;
        PollingStats expected;
    };
    Times boundaries;
    for (std::int64_t t :
         {95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204})
        boundaries.push_back(t);
    Times interleaved = windows({5, 5, 5});
    // Swaps 80 and 100, so the list reads 60, 100, 80, 120; each window must still count five.
    std::swap(interleaved[4], interleaved[5]);  // a time slightly below the one before it

    const std::vector<Case> cases = {
        {"9 timestamps", windows({9}), kNoStats},
        {"10 timestamps in one window", windows({10}), {0.0, 0, 10, 1, 0, 0}},
        {"a window of 4 is not active", windows({5, 5, 4}), {0.0, 0, 14, 2, 0, 0}},
        {"a window of 5 is active at 50 Hz", windows({5, 5, 5, 4}), {50.0, 125, 19, 3, 50, 50}},
        // the upper middle value of an even count, not the mean of the two
        {"50/60/70/80", windows({50, 60, 70, 80}), {700.0, 500, 260, 4, 500, 800}},
        {"order of windows does not matter", windows({80, 50, 70, 60}), {700.0, 500, 260, 4, 500, 800}},
        {"750 Hz snaps up to 1000", windows({75, 75, 75}), {750.0, 1000, 225, 3, 750, 750}},
        {"1500 Hz snaps up to 2000", windows({150, 150, 150}), {1500.0, 2000, 450, 3, 1500, 1500}},
        {"8000 Hz", windows({800, 800, 800, 799}), {8000.0, 8000, 3199, 4, 7990, 8000}},
        // 95..99 in window 0, 100..104 and 195..199 in window 1, 200..204 in window 2
        {"0-99 and 100-199", boundaries, {50.0, 125, 20, 3, 50, 100}},
        {"a time below the one before it", interleaved, {50.0, 125, 15, 3, 50, 50}},
        {"empty", {}, kNoStats},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(calcStats(c.timestamps), c.expected);
    }
}

TEST(PollingStats, SnapsToTheNearestStandardRateWithTiesGoingUp) {
    // The ties are midpoints: 187.5 lies halfway between 125 and 250 and goes up, 187.4 goes down.
    // Rates beyond either end take the end value.
    const std::vector<std::pair<double, int>> cases = {
        {0.0, 125},     {187.4, 125},   {187.5, 250},   {700.0, 500},   {750.0, 1000},
        {1000.0, 1000}, {1500.0, 2000}, {3000.0, 4000}, {6000.0, 8000}, {100000.0, 8000},
    };
    for (const auto& [hz, expected] : cases) EXPECT_EQ(snapToStandard(hz), expected) << hz;
}

}  // namespace
}  // namespace quib::polling

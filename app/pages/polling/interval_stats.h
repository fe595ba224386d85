#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quib::polling {

// How steady a run's reports were, from the intervals between consecutive report
// times (microseconds, in arrival order).
struct IntervalStats {
    // Intervals taken into account: one fewer than the reports.
    int intervals = 0;
    double meanUs = 0.0;
    // Population standard deviation of the intervals.
    double stdDevUs = 0.0;
    // Nearest-rank percentiles of the intervals.
    std::int64_t p1Us = 0;
    std::int64_t p99Us = 0;
    // The interval of the standard rate nearest to the run's mean rate.
    std::int64_t nominalUs = 0;
    // Share (0..1) of reports that arrived less than a quarter of nominalUs after
    // the report before them or before the report after them.
    double batchedShare = 0.0;
};

// Intervals between consecutive times; a time below the one before it gives 0.
std::vector<std::int64_t> intervalsOf(std::span<const std::int64_t> timesUs);

// The nearest-rank percentile (0 < percent <= 100) of sorted values; 0 when empty.
std::int64_t nearestRankPercentile(std::span<const std::int64_t> sorted, double percent);

// Needs at least two reports spanning some time; otherwise every figure is 0.
IntervalStats calcIntervalStats(std::span<const std::int64_t> timesUs);

// Reports per 100 ms window over the whole run, from the first window with a
// report to the last (empty windows included, as 0), for the rate chart.
struct RateWindow {
    std::int64_t index = 0;  // time ÷ 100 ms
    int count = 0;
    bool active = false;  // counts for the rate statistics
};
std::vector<RateWindow> rateWindows(std::span<const std::int64_t> timestampsMs);

// Intervals in equal-width bins between 0 and an upper bound, for the histogram.
struct IntervalHistogram {
    std::int64_t binWidthUs = 1;
    std::vector<int> bins;
    // Intervals at or above bins.size() × binWidthUs (drawn as the last bar's overflow).
    int overflow = 0;
};
// The range covers twice the nominal interval, or up to the 99th percentile when
// that is longer, so that a gap does not squeeze every other bar into one column.
IntervalHistogram intervalHistogram(std::span<const std::int64_t> intervalsUs, std::int64_t nominalUs,
                                    int binCount = 40);

}  // namespace quib::polling

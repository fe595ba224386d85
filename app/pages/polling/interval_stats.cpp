/*
 * Derives a run's steadiness figures, per-window counts and histogram bins from its report times.
 * The interval functions work in microseconds and build on intervalsOf(), whose result keeps
 * arrival order until a percentile needs it sorted; the window counts work on milliseconds
 * instead. No state is shared between calls.
 */
#include "app/pages/polling/interval_stats.h"

#include <algorithm>
#include <cmath>

#include "app/pages/polling/polling_stats.h"

namespace quib::polling {

// Entry i runs from report i to report i + 1, an indexing calcIntervalStats() relies on. Times
// 1000, 3000, 2900 give 2000 and 0.
std::vector<std::int64_t> intervalsOf(std::span<const std::int64_t> timesUs) {
    std::vector<std::int64_t> intervals;
    if (timesUs.size() < 2) return intervals;
    intervals.reserve(timesUs.size() - 1);
    for (std::size_t i = 1; i < timesUs.size(); ++i)
        intervals.push_back(std::max<std::int64_t>(timesUs[i] - timesUs[i - 1], 0));
    return intervals;
}

std::int64_t nearestRankPercentile(std::span<const std::int64_t> sorted, double percent) {
    if (sorted.empty()) return 0;
    // The rank counts from 1: for 250 values at 99 %, ceil(247.5) = 248, so index 247. The clamp
    // keeps rounding at either end inside the span.
    const auto rank = static_cast<std::size_t>(std::ceil(percent / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

IntervalStats calcIntervalStats(std::span<const std::int64_t> timesUs) {
    IntervalStats stats;
    std::vector<std::int64_t> intervals = intervalsOf(timesUs);
    if (intervals.empty()) return stats;

    double sum = 0.0;
    for (const std::int64_t interval : intervals) sum += static_cast<double>(interval);
    // The sum is 0 when no report is later than the one before it; the rate taken from the mean
    // below would then divide by zero.
    if (sum <= 0.0) return stats;
    const double n = static_cast<double>(intervals.size());
    const double mean = sum / n;
    double squares = 0.0;
    for (const std::int64_t interval : intervals) {
        const double d = static_cast<double>(interval) - mean;
        squares += d * d;
    }

    stats.intervals = static_cast<int>(intervals.size());
    stats.meanUs = mean;
    stats.stdDevUs = std::sqrt(squares / n);
    // A rate that snaps to 1000 gives 1000 µs here, and so a batch limit of 250 µs.
    stats.nominalUs = 1'000'000 / snapToStandard(1e6 / mean);

    // Before sorting: a report is batched when either of its neighbours is that close.
    const std::int64_t batchBelowUs = stats.nominalUs / 4;
    int batched = 0;
    // Report i has interval i - 1 before it and interval i after it; the first and last report
    // have one neighbour only. With a limit of 250, intervals 1000, 100, 1000 mark reports 1 and 2
    // of four, a share of 0.5.
    for (std::size_t report = 0; report < timesUs.size(); ++report) {
        const bool closeBefore = report > 0 && intervals[report - 1] < batchBelowUs;
        const bool closeAfter = report < intervals.size() && intervals[report] < batchBelowUs;
        if (closeBefore || closeAfter) ++batched;
    }
    stats.batchedShare = static_cast<double>(batched) / static_cast<double>(timesUs.size());

    std::sort(intervals.begin(), intervals.end());
    stats.p1Us = nearestRankPercentile(intervals, 1.0);
    stats.p99Us = nearestRankPercentile(intervals, 99.0);
    return stats;
}

std::vector<RateWindow> rateWindows(std::span<const std::int64_t> timestampsMs) {
    std::vector<RateWindow> windows;
    if (timestampsMs.empty()) return windows;
    const auto [lowest, highest] = std::minmax_element(timestampsMs.begin(), timestampsMs.end());
    // The same truncating window index as the rate statistics.
    const std::int64_t first = *lowest / kWindowMs;
    const std::int64_t last = *highest / kWindowMs;
    // Both end windows count: times 250 and 620 fall in windows 2 and 6, which makes five entries.
    windows.resize(static_cast<std::size_t>(last - first + 1));
    for (std::size_t i = 0; i < windows.size(); ++i) windows[i].index = first + static_cast<std::int64_t>(i);
    for (const std::int64_t t : timestampsMs) ++windows[static_cast<std::size_t>(t / kWindowMs - first)].count;
    for (RateWindow& window : windows) window.active = window.count >= kMinEventsPerWindow;
    return windows;
}

IntervalHistogram intervalHistogram(std::span<const std::int64_t> intervalsUs, std::int64_t nominalUs, int binCount) {
    IntervalHistogram histogram;
    binCount = std::max(binCount, 1);
    histogram.bins.assign(static_cast<std::size_t>(binCount), 0);
    if (intervalsUs.empty()) return histogram;

    std::vector<std::int64_t> sorted(intervalsUs.begin(), intervalsUs.end());
    std::sort(sorted.begin(), sorted.end());
    // Bins exclude their upper edge, so the + 1 keeps the 99th percentile itself out of the
    // overflow.
    const std::int64_t upper = std::max({2 * nominalUs, nearestRankPercentile(sorted, 99.0) + 1, std::int64_t{1}});
    // Rounded up so that the bins reach at least the upper bound: 2101 over 40 bins gives a width
    // of 53 and an end of 2120.
    histogram.binWidthUs = std::max<std::int64_t>((upper + binCount - 1) / binCount, 1);
    const std::int64_t end = histogram.binWidthUs * binCount;
    for (const std::int64_t interval : intervalsUs) {
        if (interval >= end)
            ++histogram.overflow;
        else
            ++histogram.bins[static_cast<std::size_t>(std::max<std::int64_t>(interval, 0) / histogram.binWidthUs)];
    }
    return histogram;
}

}  // namespace quib::polling

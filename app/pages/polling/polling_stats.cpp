#include "app/pages/polling/polling_stats.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "zembrix/numbers.h"

namespace quib::polling {

int snapToStandard(double hz) {
    int best = kStandardRates.front();
    for (std::size_t i = 1; i < kStandardRates.size(); ++i) {
        const int rate = kStandardRates[i];
        if (!(std::abs(hz - best) < std::abs(hz - rate))) best = rate;
    }
    return best;
}

PollingStats calcStats(std::span<const std::int64_t> timestamps) {
    if (timestamps.size() < kMinTimestamps) return kNoStats;

    // Events per 100 ms window (truncating division, as the window index). The
    // timestamps arrive almost sorted, so counting runs of one window avoids most
    // hash look-ups.
    std::unordered_map<std::int64_t, int> counts;
    std::int64_t runWindow = timestamps.front() / kWindowMs;
    int runLength = 0;
    for (const std::int64_t t : timestamps) {
        const std::int64_t window = t / kWindowMs;
        if (window != runWindow) {
            counts[runWindow] += runLength;
            runWindow = window;
            runLength = 0;
        }
        ++runLength;
    }
    counts[runWindow] += runLength;

    std::vector<double> rates;
    for (const auto& [window, count] : counts) {
        if (count >= kMinEventsPerWindow) rates.push_back(count * (1000.0 / kWindowMs));
    }

    PollingStats stats;
    stats.totalSamples = static_cast<int>(timestamps.size());
    stats.activeWindows = static_cast<int>(rates.size());
    if (rates.size() < kMinActiveWindows) return stats;

    std::sort(rates.begin(), rates.end());
    // The upper of the two middle values for an even count; they are not averaged.
    stats.medianHz = rates[rates.size() / 2];
    stats.nearestStandardHz = snapToStandard(stats.medianHz);
    stats.minHz = static_cast<int>(zembrix::roundHalfAwayFromZero(rates.front()));
    stats.maxHz = static_cast<int>(zembrix::roundHalfAwayFromZero(rates.back()));
    return stats;
}

}  // namespace quib::polling

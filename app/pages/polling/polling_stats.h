#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace quib::polling {

// The measured report rate of one run, from the number of events per 100 ms window.
struct PollingStats {
    double medianHz = 0.0;
    int nearestStandardHz = 0;
    int totalSamples = 0;
    // Windows with at least kMinEventsPerWindow events.
    int activeWindows = 0;
    int minHz = 0;
    int maxHz = 0;

    friend bool operator==(const PollingStats&, const PollingStats&) = default;
};

// The result for too little input.
inline constexpr PollingStats kNoStats{};

inline constexpr std::array<int, 7> kStandardRates{125, 250, 500, 1000, 2000, 4000, 8000};
inline constexpr std::int64_t kWindowMs = 100;
inline constexpr int kMinEventsPerWindow = 5;
inline constexpr int kMinActiveWindows = 3;
inline constexpr std::size_t kMinTimestamps = 10;

// The standard rate nearest to hz; on an exact tie the higher rate wins.
int snapToStandard(double hz);

// Statistics of a run's event times (milliseconds, any order).
PollingStats calcStats(std::span<const std::int64_t> timestamps);

}  // namespace quib::polling

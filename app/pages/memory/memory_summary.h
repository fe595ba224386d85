#pragma once

#include <cstdint>

#include "app/pages/memory/memory_difficulty.h"

namespace quib::memory {

// What a finished run hands to the page.
struct MemorySummary {
    MemoryDifficulty difficulty = kDefaultDifficulty;
    std::int64_t level = 1;
    std::int64_t longestSequence = 1;
    std::int64_t roundsPassed = 0;
    std::int64_t roundsFailed = 0;
    std::int64_t totalClicks = 0;
    std::int64_t correctClicks = 0;
    double avgReactionMs = 0.0;     // 0.0 without any evaluated click
    double precisionPercent = 0.0;  // 0.0 without any evaluated click

    bool operator==(const MemorySummary&) const = default;
};

}  // namespace quib::memory

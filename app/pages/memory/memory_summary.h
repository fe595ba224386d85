#pragma once

#include <cstdint>
#include <vector>

#include "app/pages/memory/memory_difficulty.h"

namespace quib::memory {

// One round as it ended: at which level, how long its sequence was, and whether it was passed.
struct MemoryRound {
    std::int64_t level = 1;
    std::int64_t length = 1;
    bool passed = false;

    bool operator==(const MemoryRound&) const = default;
};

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
    // Every round that ended, in order; a round under way at the finish is not among them.
    std::vector<MemoryRound> rounds;

    bool operator==(const MemorySummary&) const = default;
};

}  // namespace quib::memory

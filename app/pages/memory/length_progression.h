#pragma once

#include <cstdint>

#include "app/pages/memory/memory_difficulty.h"

namespace quib::memory {

// How fast sequences grow on one difficulty.
struct ProgressionConstants {
    double growthBase = 0.0;
    double growthSpread = 0.0;
    // Passed rounds without growth after which the length grows anyway.
    int stallLimit = 0;
    // The length is at least level / levelDivisor (and at least 1).
    int levelDivisor = 1;
};

const ProgressionConstants& progressionConstants(MemoryDifficulty difficulty);

// Added to the gain when the second draw falls below the difficulty's extraGrowthChance.
inline constexpr double kExtraGrowth = 0.35;

// The level and the length of the next sequence, with the growth carried between rounds.
struct LengthProgress {
    std::int64_t level = 1;
    std::int64_t sequenceLength = 1;
    double growthProgress = 0.0;
    std::int64_t roundsSinceGrowth = 0;
};

// The step after a passed round, given the two uniform draws in [0, 1) taken for it
// (r1 scales the gain, r2 decides the extra growth).
LengthProgress advanceAfterPassedRound(MemoryDifficulty difficulty, LengthProgress progress, double r1, double r2);

}  // namespace quib::memory

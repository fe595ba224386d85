/*
 * Works out the next level and sequence length after a passed round. Fractional growth gathers
 * across rounds, whole units of it lengthen the sequence, and a stall limit and a level-based
 * minimum push the length up when luck doesn't. The caller supplies the random draws, so equal
 * input gives equal output.
 */
#include "app/pages/memory/length_progression.h"

#include <algorithm>

namespace quib::memory {
namespace {

constexpr ProgressionConstants kEasy{0.18, 0.08, 5, 10};
constexpr ProgressionConstants kMedium{0.35, 0.12, 4, 7};
constexpr ProgressionConstants kHard{0.55, 0.20, 3, 5};

}  // namespace

const ProgressionConstants& progressionConstants(MemoryDifficulty difficulty) {
    switch (difficulty) {
        case MemoryDifficulty::easy:
            return kEasy;
        case MemoryDifficulty::medium:
            return kMedium;
        case MemoryDifficulty::hard:
            return kHard;
    }
    return kMedium;
}

LengthProgress advanceAfterPassedRound(MemoryDifficulty difficulty, LengthProgress progress, double r1, double r2) {
    const ProgressionConstants& constants = progressionConstants(difficulty);
    progress.level += 1;
    progress.roundsSinceGrowth += 1;

    // On medium, r1 = 0.5 gives 0.35 + 0.06 = 0.41, and r2 = 0.1 is below 0.14, so the gain
    // becomes 0.76.
    double gain = constants.growthBase + r1 * constants.growthSpread;
    if (r2 < difficultyConfig(difficulty).extraGrowthChance) gain += kExtraGrowth;
    progress.growthProgress += gain;

    bool grew = false;
    // A loop, since on hard a carry near 1 plus a gain near 1.1 can add two steps.
    while (progress.growthProgress >= 1.0) {
        progress.sequenceLength += 1;
        progress.growthProgress -= 1.0;
        grew = true;
    }
    if (!grew && progress.roundsSinceGrowth >= constants.stallLimit) {
        // Forced growth keeps the fractional progress as it is.
        progress.sequenceLength += 1;
        progress.roundsSinceGrowth = 0;
    } else if (grew) {
        progress.roundsSinceGrowth = 0;
    }

    // Integer division on the level already raised: medium at level 21 needs at least 3. Growth
    // forced here doesn't reset roundsSinceGrowth.
    const std::int64_t minimum = std::max<std::int64_t>(1, progress.level / constants.levelDivisor);
    progress.sequenceLength = std::max(progress.sequenceLength, minimum);
    return progress;
}

}  // namespace quib::memory

#pragma once

#include <QLatin1String>
#include <QString>
#include <array>
#include <cstdint>

namespace quib::memory {

// A 32-bit colour written 0xAARRGGBB.
using Argb = std::uint32_t;

enum class MemoryDifficulty { easy, medium, hard };

inline constexpr std::array<MemoryDifficulty, 3> kAllDifficulties{MemoryDifficulty::easy, MemoryDifficulty::medium,
                                                                  MemoryDifficulty::hard};
inline constexpr MemoryDifficulty kDefaultDifficulty = MemoryDifficulty::medium;

// The pace and look of one difficulty.
struct DifficultyConfig {
    QLatin1String label;
    int waitAfterSequenceMs = 0;
    int highlightMs = 0;
    int gapMs = 0;
    double extraGrowthChance = 0.0;
    Argb color = 0;
    QLatin1String description;
};

const DifficultyConfig& difficultyConfig(MemoryDifficulty difficulty);

// The wait after the sequence in seconds with one decimal and "s": "4.0s".
QString waitSecondsText(MemoryDifficulty difficulty);
// The setup view's wait line: "Wait after sequence: 4.0s".
QString waitAfterSequenceText(MemoryDifficulty difficulty);

}  // namespace quib::memory

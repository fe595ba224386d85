#pragma once

#include <QLatin1String>
#include <QString>
#include <array>

namespace quib::memory {

enum class MemoryDifficulty { easy, medium, hard };

inline constexpr std::array<MemoryDifficulty, 3> kAllDifficulties{MemoryDifficulty::easy, MemoryDifficulty::medium,
                                                                  MemoryDifficulty::hard};
inline constexpr MemoryDifficulty kDefaultDifficulty = MemoryDifficulty::medium;

// The pace and texts of one difficulty (its colour: difficultyColor in memory_looks.h).
struct DifficultyConfig {
    QLatin1String label;
    int waitAfterSequenceMs = 0;
    int highlightMs = 0;
    int gapMs = 0;
    double extraGrowthChance = 0.0;
    QLatin1String description;
};

const DifficultyConfig& difficultyConfig(MemoryDifficulty difficulty);

// The wait after the sequence in seconds with one decimal and "s": "4.0s".
QString waitSecondsText(MemoryDifficulty difficulty);
// The setup view's wait line: "Wait after sequence: 4.0s".
QString waitAfterSequenceText(MemoryDifficulty difficulty);

}  // namespace quib::memory

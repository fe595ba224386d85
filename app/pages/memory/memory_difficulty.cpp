/*
 * Holds the fixed pace and texts of each difficulty and formats the wait time for display. Both
 * text functions read the same table through difficultyConfig, so a changed wait shows up in them
 * too.
 */
#include "app/pages/memory/memory_difficulty.h"

#include "zembrix/numbers.h"

namespace quib::memory {
namespace {

// The values follow the field order of DifficultyConfig: wait, highlight and gap in milliseconds,
// then the extra growth chance.
constexpr DifficultyConfig kEasy{
    QLatin1String("Easy"), 2000, 800, 320, 0.03, QLatin1String("Very forgiving pace for young kids.")};
constexpr DifficultyConfig kMedium{
    QLatin1String("Medium"), 4000, 560, 250, 0.14, QLatin1String("Balanced challenge for most players.")};
constexpr DifficultyConfig kHard{
    QLatin1String("Hard"), 6500, 380, 150, 0.28, QLatin1String("Fast playback and aggressive progression.")};

}  // namespace

const DifficultyConfig& difficultyConfig(MemoryDifficulty difficulty) {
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

QString waitSecondsText(MemoryDifficulty difficulty) {
    // Dividing by 1000.0 keeps the fraction, so 6500 becomes "6.5s".
    return zembrix::fixed1(difficultyConfig(difficulty).waitAfterSequenceMs / 1000.0) + QLatin1Char('s');
}

QString waitAfterSequenceText(MemoryDifficulty difficulty) {
    return QStringLiteral("Wait after sequence: ") + waitSecondsText(difficulty);
}

}  // namespace quib::memory

/*
 * Maps the memory screen's difficulty, cell look and round stage values to theme colours, one
 * independent switch for each, with no state kept between calls.
 */
#include "app/pages/memory/memory_looks.h"

#include "app/ui/theme.h"

namespace quib::memory {

QColor difficultyColor(MemoryDifficulty difficulty) {
    switch (difficulty) {
        case MemoryDifficulty::easy:
            return theme::kMemoryEasy;
        case MemoryDifficulty::medium:
            return theme::kMemoryMedium;
        case MemoryDifficulty::hard:
            return theme::kMemoryHard;
    }
    // Reached only by a value outside the enumerators, since each case above returns; such a value
    // takes the medium colour.
    return theme::kMemoryMedium;
}

QColor cellColor(CellLook look) {
    switch (look) {
        case CellLook::resting:
            return theme::kMemoryCellResting;
        case CellLook::lit:
            return theme::kMemoryCellLit;
        case CellLook::waitHighlight:
            return theme::kMemoryCellWaitHighlight;
        case CellLook::correct:
            return theme::kMemoryCellCorrect;
        case CellLook::wrong:
            return theme::kMemoryCellWrong;
    }
    // A look outside the enumerators paints as a cell at rest, so it signals nothing to the
    // player.
    return theme::kMemoryCellResting;
}

QColor stageBadgeColor(RoundStage stage) {
    switch (stage) {
        case RoundStage::watching:
            return theme::kMemoryStageWatch;
        case RoundStage::waiting:
            return theme::kMemoryStageWait;
        case RoundStage::input:
            return theme::kMemoryStageClick;
        case RoundStage::feedback:
            return theme::kMemoryStageCheck;
    }
    // Same fallback for a stage outside the enumerators: it shares the feedback stage's colour.
    return theme::kMemoryStageCheck;
}

}  // namespace quib::memory

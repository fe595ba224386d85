#pragma once

#include <QColor>

#include "app/pages/memory/memory_difficulty.h"
#include "app/pages/memory/memory_run.h"

namespace quib::memory {

// The theme's colour for each role the memory screen shows.
QColor difficultyColor(MemoryDifficulty difficulty);
QColor cellColor(CellLook look);
QColor stageBadgeColor(RoundStage stage);

}  // namespace quib::memory

#pragma once

#include <optional>

#include "app/pages/memory/memory_summary.h"
#include "app/services/history/history_record.h"

namespace quib::memory {

// A finished game as the history keeps it: subject its difficulty, headline the level
// reached, the summary's figures and one row per round. None for a game finished before
// its first click.
std::optional<HistoryRecord> historyRecord(const MemorySummary& summary);

}  // namespace quib::memory

#pragma once

#include <optional>
#include <span>

#include "app/pages/precision/precision_result.h"
#include "app/services/history/history_record.h"

namespace quib::precision {

// A finished run as the history keeps it: its accuracy, the figures of its results view
// and one row per target. None for a run without targets.
std::optional<HistoryRecord> historyRecord(std::span<const PrecisionResult> results, int durationSeconds);

}  // namespace quib::precision

#pragma once

#include <map>
#include <vector>

#include "app/pages/latency/variant.h"
#include "app/services/history/history_record.h"

namespace quib::latency {

// A finished session as the history keeps it: one record per variant it ran, in the
// order they ran, each with its shown average, its fastest and slowest reaction and
// every reaction. A variant without reactions gives none.
std::vector<HistoryRecord> historyRecords(const std::vector<Variant>& variants,
                                          const std::map<Variant, std::vector<int>>& reactions);

}  // namespace quib::latency

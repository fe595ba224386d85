#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

#include "app/services/history/history_record.h"
#include "app/services/raw_mouse/event_source.h"

namespace quib::polling {

// What a polling run was and what it counted.
struct PollingRunFacts {
    int durationSeconds = 0;
    PollingMode mode = PollingMode::automatic;
    QString sourceLabel;  // "Raw" or "Framework"; empty when no source was resolved
    QString deviceName;   // the device counted; empty when no choice was offered
};

// A finished run as the history keeps it: subject the device (or "All devices"), headline
// the measured rate, the rate figures and the interval summary. None without a result
// (too few active windows).
std::optional<HistoryRecord> historyRecord(std::span<const std::int64_t> timestampsMs,
                                           std::span<const std::int64_t> timesUs, const PollingRunFacts& facts);

}  // namespace quib::polling

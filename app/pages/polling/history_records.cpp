/*
 * Condenses a recorded polling run into one history entry: the rates come from the millisecond
 * timestamps, the interval figures from the microsecond times, and the settings from the run's
 * facts. A run with too few active windows gives no entry.
 */
#include "app/pages/polling/history_records.h"

#include <vector>

#include "app/pages/polling/interval_stats.h"
#include "app/pages/polling/polling_page_state.h"
#include "app/pages/polling/polling_stats.h"
#include "app/pages/polling/setup_view.h"

namespace quib::polling {

std::optional<HistoryRecord> historyRecord(std::span<const std::int64_t> timestampsMs,
                                           std::span<const std::int64_t> timesUs, const PollingRunFacts& facts) {
    const PollingStats stats = calcStats(timestampsMs);
    // Exactly kMinActiveWindows is enough. The check comes first, so a run below it costs no
    // interval work.
    if (stats.activeWindows < kMinActiveWindows) return std::nullopt;
    // Without microsecond times (an older recording), the millisecond times serve, as on the results view.
    std::vector<std::int64_t> micros(timesUs.begin(), timesUs.end());
    // The two sources are not mixed: one microsecond time is enough to leave the milliseconds out.
    // Here 1500 ms becomes 1500000, so the intervals are multiples of 1000 µs.
    if (micros.empty())
        for (const std::int64_t ms : timestampsMs) micros.push_back(ms * 1000);
    const IntervalStats intervals = calcIntervalStats(micros);

    HistoryRecord record;
    record.test = TestKind::polling;
    // A run without a device name is filed under kAllDevices.
    record.subject = facts.deviceName.isEmpty() ? kAllDevices : facts.deviceName;
    record.headline = stats.medianHz;
    record.settings = {{QStringLiteral("Duration"), QStringLiteral("%1 s").arg(facts.durationSeconds)},
                       {QStringLiteral("Mode"), modeLabel(facts.mode)}};
    // Source is added only when known, so a record has two settings or three.
    if (!facts.sourceLabel.isEmpty()) record.settings.emplace_back(QStringLiteral("Source"), facts.sourceLabel);
    // The median rate is the headline and is not repeated here. The batched share is a fraction,
    // so 0.25 is stored as 25.
    record.figures = {{QStringLiteral("Nearest standard (Hz)"), stats.nearestStandardHz},
                      {QStringLiteral("Samples"), stats.totalSamples},
                      {QStringLiteral("Min rate (Hz)"), stats.minHz},
                      {QStringLiteral("Max rate (Hz)"), stats.maxHz},
                      {QStringLiteral("Mean interval (\u00b5s)"), intervals.meanUs},
                      {QStringLiteral("Interval SD (\u00b5s)"), intervals.stdDevUs},
                      {QStringLiteral("1st percentile (\u00b5s)"), static_cast<double>(intervals.p1Us)},
                      {QStringLiteral("99th percentile (\u00b5s)"), static_cast<double>(intervals.p99Us)},
                      {QStringLiteral("Batched (%)"), intervals.batchedShare * 100.0}};
    return record;
}

}  // namespace quib::polling

/*
 * Turns the reactions of one session into history records, a record for each variant that has
 * reactions. The order follows the variants argument, not the map.
 */
#include "app/pages/latency/history_records.h"

#include <QStringList>
#include <algorithm>

#include "app/pages/latency/results_view.h"

namespace quib::latency {

std::vector<HistoryRecord> historyRecords(const std::vector<Variant>& variants,
                                          const std::map<Variant, std::vector<int>>& reactions) {
    // Collects the titles before any variant is skipped, so each record names the whole selection,
    // including variants that produced no record.
    QStringList titles;
    for (Variant variant : variants) titles << title(variant);
    std::vector<HistoryRecord> records;
    for (Variant variant : variants) {
        const auto found = reactions.find(variant);
        // Skipping an empty list also protects the minimum and maximum below, which may not be
        // dereferenced on an empty range.
        if (found == reactions.end() || found->second.empty()) continue;
        const std::vector<int>& values = found->second;
        HistoryRecord record;
        record.test = TestKind::latency;
        record.subject = title(variant);
        record.headline = averageMs(values);
        record.settings = {{QStringLiteral("Variants"), titles.join(QStringLiteral(", "))}};
        // Reactions of 210, 250 and 230 give fastest 210, slowest 250 and 3 trials.
        record.figures = {{QStringLiteral("Fastest (ms)"), *std::min_element(values.begin(), values.end())},
                          {QStringLiteral("Slowest (ms)"), *std::max_element(values.begin(), values.end())},
                          {QStringLiteral("Trials"), static_cast<double>(values.size())}};
        record.itemColumns = {QStringLiteral("Reaction (ms)")};
        // Each reaction becomes a row with one cell, matching the single entry in itemColumns.
        for (int value : values) record.items.push_back({static_cast<double>(value)});
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace quib::latency

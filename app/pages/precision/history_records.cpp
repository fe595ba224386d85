/*
 * Turns the results of one finished run into a single history record. The totals come from
 * summarize(), which also feeds the result cards, while the rows are read straight from each
 * result in press order.
 */
#include "app/pages/precision/history_records.h"

#include "app/pages/precision/precision_metrics.h"

namespace quib::precision {

std::optional<HistoryRecord> historyRecord(std::span<const PrecisionResult> results, int durationSeconds) {
    // The page state then hands over an empty list, so a run in which no press was accepted yields
    // no record.
    if (results.empty()) return std::nullopt;
    const PrecisionSummary summary = summarize(results);
    HistoryRecord record;
    record.test = TestKind::precision;
    record.headline = summary.accuracyPercent;
    record.settings = {{QStringLiteral("Duration"), QStringLiteral("%1 s").arg(durationSeconds)}};
    record.figures = {{QStringLiteral("Targets"), summary.targets},
                      {QStringLiteral("Hits"), summary.hits},
                      {QStringLiteral("Misses"), summary.misses},
                      {QStringLiteral("Mean click (ms)"), summary.meanClickMs},
                      {QStringLiteral("Mean move (ms)"), summary.meanMoveMs},
                      {QStringLiteral("Hit error (%)"), summary.meanHitErrorPercent}};
    record.itemColumns = {QStringLiteral("Click (ms)"), QStringLiteral("Move (ms)"), QStringLiteral("Error (%)"),
                          QStringLiteral("Hit")};
    // Values follow the order of itemColumns, so change both together. Error is a percentage of
    // the radius: 15 px off on a 30 px circle gives 50, and a miss exceeds 100.
    for (const PrecisionResult& result : results) {
        record.items.push_back({result.clickReactionMs(), result.moveReactionMs(), result.errorNormalized() * 100.0,
                                result.isHit() ? 1.0 : 0.0});
    }
    return record;
}

}  // namespace quib::precision

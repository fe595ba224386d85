/*
 * Reduces the results of a run to one summary and words that summary as the result cards.
 * summarize() collects sums and counts in a single pass and divides only afterwards, each mean by
 * its own count. Rounding happens in metricCards(), so callers that take the summary itself get
 * unrounded figures.
 */
#include "app/pages/precision/precision_metrics.h"

#include "zembrix/numbers.h"

namespace quib::precision {
namespace {

QString wholeNumber(double value) { return QString::number(zembrix::roundHalfAwayFromZero(value)); }

}  // namespace

PrecisionSummary summarize(std::span<const PrecisionResult> results) {
    PrecisionSummary summary;
    double clickSum = 0.0;
    double moveSum = 0.0;
    // Presses without a prior movement report 0 ms and would drag the mean down, so movements have
    // their own count: 200 ms, none and 300 ms give 500 / 2 = 250.
    int moves = 0;
    double hitErrorSum = 0.0;
    for (const auto& result : results) {
        clickSum += result.clickReactionMs();
        if (result.hasMove()) {
            moveSum += result.moveReactionMs();
            moves += 1;
        }
        if (result.isHit()) {
            summary.hits += 1;
            hitErrorSum += result.errorNormalized();
        }
    }
    summary.targets = static_cast<int>(results.size());
    summary.misses = summary.targets - summary.hits;
    // Without targets the figures keep their initial 0 instead of dividing by zero. The cast
    // avoids integer division: 3 hits of 4 give 75, not 0.
    if (summary.targets > 0) {
        summary.accuracyPercent = static_cast<double>(summary.hits) / summary.targets * 100.0;
        summary.meanClickMs = clickSum / summary.targets;
    }
    if (moves > 0) summary.meanMoveMs = moveSum / moves;
    // Misses stay out of this mean: hits at 0.2 and 0.4 of the radius give 30, however far off the
    // misses were.
    if (summary.hits > 0) summary.meanHitErrorPercent = hitErrorSum / summary.hits * 100.0;
    return summary;
}

std::vector<MetricCard> metricCards(std::span<const PrecisionResult> results) {
    if (results.empty()) return {};
    const PrecisionSummary s = summarize(results);
    return {
        {QStringLiteral("Targets"), QString::number(s.targets), MetricTone::normal},
        {QStringLiteral("Hits"), QString::number(s.hits), MetricTone::good},
        {QStringLiteral("Misses"), QString::number(s.misses), s.misses == 0 ? MetricTone::dim : MetricTone::bad},
        {QStringLiteral("Accuracy"), zembrix::fixed1(s.accuracyPercent) + QStringLiteral("%"), MetricTone::normal},
        {QStringLiteral("Reaction (Click)"), wholeNumber(s.meanClickMs) + QStringLiteral(" ms"), MetricTone::normal},
        {QStringLiteral("Reaction (Move)"), wholeNumber(s.meanMoveMs) + QStringLiteral(" ms"), MetricTone::normal},
        {QStringLiteral("Precision (Hits)"), wholeNumber(s.meanHitErrorPercent) + QStringLiteral("% err"),
         MetricTone::normal},
    };
}

}  // namespace quib::precision

/*
 * Converts the summary of a finished memory game into the general record the history stores.
 * Counts and flags become doubles, and the per-round rows follow the order of the column names.
 */
#include "app/pages/memory/history_records.h"

#include "app/pages/memory/memory_difficulty.h"

namespace quib::memory {

std::optional<HistoryRecord> historyRecord(const MemorySummary& summary) {
    // Without clicks the accuracy below would divide by zero, so such a game yields no record.
    if (summary.totalClicks == 0) return std::nullopt;
    const auto number = [](std::int64_t value) { return static_cast<double>(value); };
    // Both counts are converted before dividing, which keeps the fraction: 18 correct of 20 clicks
    // gives 90.0.
    const double accuracy = number(summary.correctClicks) / number(summary.totalClicks) * 100.0;
    HistoryRecord record;
    record.test = TestKind::memory;
    record.subject = QString(difficultyConfig(summary.difficulty).label);
    record.headline = number(summary.level);
    record.settings = {{QStringLiteral("Difficulty"), record.subject}};
    record.figures = {{QStringLiteral("Longest sequence"), number(summary.longestSequence)},
                      {QStringLiteral("Precision (%)"), summary.precisionPercent},
                      {QStringLiteral("Accuracy (%)"), accuracy},
                      {QStringLiteral("Avg reaction (ms)"), summary.avgReactionMs},
                      {QStringLiteral("Correct clicks"), number(summary.correctClicks)},
                      {QStringLiteral("Total clicks"), number(summary.totalClicks)},
                      {QStringLiteral("Rounds passed"), number(summary.roundsPassed)},
                      {QStringLiteral("Rounds failed"), number(summary.roundsFailed)}};
    record.itemColumns = {QStringLiteral("Level"), QStringLiteral("Length"), QStringLiteral("Passed")};
    // Each row must keep the order of itemColumns; a passed round is stored as 1, a failed one as
    // 0.
    for (const MemoryRound& round : summary.rounds)
        record.items.push_back({number(round.level), number(round.length), round.passed ? 1.0 : 0.0});
    return record;
}

}  // namespace quib::memory

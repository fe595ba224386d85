/*
 * Turns a finished run's summary into label and value texts, so that the results view only has to
 * lay them out; nothing here keeps state.
 */
#include "app/pages/memory/result_metrics.h"

#include "zembrix/numbers.h"

namespace quib::memory {
namespace {

QString percentText(double percent) { return zembrix::fixed1(percent) + QLatin1Char('%'); }

}  // namespace

std::vector<MetricCard> resultMetrics(const MemorySummary& summary) {
    // Precision arrives ready in the summary, while accuracy is worked out here. The casts come
    // before the division: 7 correct of 8 clicks would give 0 in whole numbers instead of 87.5.
    // Without any click the value is 0.0 and nothing is divided.
    const double accuracy = summary.totalClicks > 0 ? static_cast<double>(summary.correctClicks) /
                                                          static_cast<double>(summary.totalClicks) * 100.0
                                                    : 0.0;
    const auto number = [](std::int64_t value) { return QString::number(value); };
    // Entries without a third value keep the standard colour from MetricCard's default. The
    // reaction is rounded to whole milliseconds, so 312.5 reads "313 ms".
    return {
        {QStringLiteral("Difficulty"), QString(difficultyConfig(summary.difficulty).label),
         MetricValueColor::difficulty},
        {QStringLiteral("Level reached"), number(summary.level)},
        {QStringLiteral("Longest sequence"), number(summary.longestSequence)},
        {QStringLiteral("Precision"), percentText(summary.precisionPercent)},
        {QStringLiteral("Accuracy"), percentText(accuracy)},
        {QStringLiteral("Avg reaction"),
         QString::number(zembrix::roundHalfAwayFromZero(summary.avgReactionMs)) + QStringLiteral(" ms")},
        {QStringLiteral("Correct clicks"), number(summary.correctClicks)},
        {QStringLiteral("Total clicks"), number(summary.totalClicks)},
        {QStringLiteral("Rounds passed"), number(summary.roundsPassed)},
        {QStringLiteral("Rounds failed"), number(summary.roundsFailed)},
    };
}

}  // namespace quib::memory

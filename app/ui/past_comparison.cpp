/*
 * Turns a finished figure and the stored results of the same test into the lines shown with it.
 * Stored figures are filtered and rounded to display precision first, then give a best, a median
 * and a spread to judge the new figure against. HistorySave chooses its text by the save's status
 * and runs the comparison only once the save has succeeded; the lines are worked out anew on each
 * call.
 */
#include "app/ui/past_comparison.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quib {
namespace {

// No headline of any test comes near this; a larger stored figure is damage.
constexpr double kLargestUsable = 1e9;

bool usable(double value) { return std::isfinite(value) && std::abs(value) < kLargestUsable; }

// The figure as shown: rounded to the headline's decimals.
double asShown(double value, int decimals) {
    // With one decimal, 12.34 is scaled to 123.4, rounded to 123 and returned as 12.3.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Takes a copy because it sorts. The list must not be empty, or the even branch would index before
// its start. For 200, 210, 230, 250 the middle is 2 and the answer (210 + 230) / 2 = 220.
double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// Divides by the full count, so a single value gives a spread of 0; an empty list must be kept out
// by the caller.
double populationSd(const std::vector<double>& values) {
    double mean = 0.0;
    for (double value : values) mean += value;
    mean /= static_cast<double>(values.size());
    double squares = 0.0;
    for (double value : values) squares += (value - mean) * (value - mean);
    return std::sqrt(squares / static_cast<double>(values.size()));
}

}  // namespace

PastComparison compareWithPast(double figure, const PastResults& past, TestKind test) {
    const Headline headline = headlineOf(test);
    std::vector<double> recent;
    for (double value : past.recent) {
        if (usable(value)) recent.push_back(asShown(value, headline.decimals));
    }
    if (recent.empty()) {
        // Earlier results exist but none of the recent ones is usable, so calling this the first
        // result would be wrong.
        if (past.count > 0) return {};
        return {QStringLiteral("First result: nothing to compare with yet"), {}};
    }

    const auto better = [&headline](double a, double b) { return headline.lowerIsBetter ? a < b : a > b; };
    double best = recent.front();
    for (double value : recent) {
        if (better(value, best)) best = value;
    }
    // The stored best replaces the best recent figure only when it is usable and strictly better.
    if (past.best && usable(*past.best)) {
        const double stored = asShown(*past.best, headline.decimals);
        if (better(stored, best)) best = stored;
    }
    const double median = medianOf(recent);
    PastComparison comparison;
    comparison.standing = QStringLiteral("Personal best: %1 \u00b7 Median of last %2: %3")
                              .arg(formatHeadline(test, best))
                              .arg(recent.size())
                              .arg(formatHeadline(test, median));
    // An unusable new figure still gets the standing line; only the verdict stays empty.
    if (!usable(figure)) return comparison;

    const double shown = asShown(figure, headline.decimals);
    const double spread = populationSd(recent);
    // Positive when this run is better than the median.
    const double gain = headline.lowerIsBetter ? median - shown : shown - median;
    // The comparison is strict, so equalling the best as shown is no new best. This case comes
    // first, so a new best is named even when it lies within the spread. Otherwise, with lower
    // better, median 245 and spread 10, a figure of 230 gains 15 and is better, 260 gains -15 and
    // is worse, and 240 is within the spread.
    if (better(shown, best)) {
        comparison.verdict = QStringLiteral("New personal best");
    } else if (gain > spread) {
        comparison.verdict = QStringLiteral("Better than your median by more than its spread");
    } else if (-gain > spread) {
        comparison.verdict = QStringLiteral("Worse than your median by more than its spread");
    } else {
        comparison.verdict = QStringLiteral("Within your usual spread");
    }
    return comparison;
}

std::optional<std::size_t> HistorySave::indexOf(const QString& subject) const {
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].subject == subject) return i;
    }
    return std::nullopt;
}

QStringList HistorySave::linesFor(std::size_t index) const {
    if (index >= records.size()) return {};
    switch (status) {
        case Status::none:
            return {};
        case Status::saving:
            return {QStringLiteral("Saving to history\u2026")};
        case Status::failed:
            return {QStringLiteral("Not saved to history: %1").arg(error)};
        case Status::saved:
            break;
    }
    const HistoryRecord& record = records[index];
    // A record without an entry in past is compared with a default PastResults instead of reading
    // beyond the list.
    const PastComparison comparison =
        compareWithPast(record.headline, index < past.size() ? past[index] : PastResults{}, record.test);
    QStringList lines;
    if (!comparison.standing.isEmpty()) lines << comparison.standing;
    if (!comparison.verdict.isEmpty()) lines << comparison.verdict;
    return lines;
}

}  // namespace quib

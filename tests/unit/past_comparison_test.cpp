/*
 * Checks how a new figure is set against earlier results, and which lines a history save shows for
 * a record. The first test feeds compareWithPast a figure, a past and a test kind, then compares
 * the standing line and the verdict as exact text. The second builds saves in different states and
 * reads their lines through linesFor, which gives the same standing and verdict texts once a save
 * with a past is done. Both share the expected texts and the helpers pastOf and standing, so a
 * change of wording is made in one place here.
 */
#include "app/ui/past_comparison.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tests/support/qstring_printer.h"

namespace quib {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Shown in place of a standing when there are no earlier results; the verdict is then empty.
const QString kFirst = QStringLiteral("First result: nothing to compare with yet");
const QString kNewBest = QStringLiteral("New personal best");
const QString kBetter = QStringLiteral("Better than your median by more than its spread");
const QString kWorse = QStringLiteral("Worse than your median by more than its spread");
const QString kWithin = QStringLiteral("Within your usual spread");

// A negative count stands for the number of recent figures. The braced initialisers are evaluated
// left to right, so the size is read before the vector is moved away; moving recent to the front
// would break the default.
PastResults pastOf(std::vector<double> recent, std::optional<double> best, int count = -1) {
    return {count < 0 ? static_cast<int>(recent.size()) : count, best, std::move(recent)};
}

// Each arg() fills the lowest numbered marker left. A best such as "90.0 %" is followed by a space
// in the text, so its percent sign is not taken for another marker.
QString standing(const char* best, int n, const char* median) {
    return QStringLiteral("Personal best: %1 \u00b7 Median of last %2: %3")
        .arg(QString::fromUtf8(best))
        .arg(n)
        .arg(QString::fromUtf8(median));
}

TEST(PastComparison, StandingAndVerdictAgainstThePast) {
    // Latency, ten past: median 250 ms, population spread 9 ms; an older result holds the best.
    const PastResults latencyTen = pastOf({240, 250, 230, 260, 250, 240, 250, 260, 240, 250}, 200, 14);
    // The line says 10, the number of recent figures behind the median, although the past counts
    // 14 results. The best of 200 ms is not among those ten.
    const QString latencyTenLine = standing("200 ms", 10, "250 ms");
    // Precision, ten past: median 80 %, spread about 1.34 %.
    const PastResults precisionTen = pastOf({80, 82, 78, 80, 81, 79, 80, 80, 82, 78}, 90, 10);
    const QString precisionTenLine = standing("90.0 %", 10, "80.0 %");
    struct Case {
        const char* name;
        TestKind test;
        double figure;
        PastResults past;
        QString standing;
        QString verdict;
    };
    // A lone past result has spread 0, so 231 ms against 230 ms is already worse. With ten, a
    // difference of exactly 9 ms (259 against 250) is still within, and 260 is worse. Equalling
    // the best of 200 ms is no new best. Of NaN, 230, infinity and 1e300 just 230 survives, so the
    // line speaks of the last 1. A best of minus infinity is replaced by 70, the better of 60 and
    // 70.
    const std::vector<Case> cases = {
        {"no past", TestKind::latency, 230, {}, kFirst, {}},
        {"no past, higher is better", TestKind::polling, 1000, {}, kFirst, {}},
        {"one past, faster", TestKind::latency, 220, pastOf({230}, 230), standing("230 ms", 1, "230 ms"), kNewBest},
        {"one past, the same", TestKind::latency, 230, pastOf({230}, 230), standing("230 ms", 1, "230 ms"), kWithin},
        {"one past, slower: no spread to be within", TestKind::latency, 231, pastOf({230}, 230),
         standing("230 ms", 1, "230 ms"), kWorse},
        {"one past, higher level", TestKind::memory, 9, pastOf({7}, 7), standing("Level 7", 1, "Level 7"), kNewBest},
        {"one past, lower rate", TestKind::polling, 500, pastOf({1000}, 1000), standing("1000 Hz", 1, "1000 Hz"),
         kWorse},
        {"a difference that is not shown is none", TestKind::polling, 1000.2, pastOf({1000}, 1000),
         standing("1000 Hz", 1, "1000 Hz"), kWithin},
        {"ten past, faster by more than the spread", TestKind::latency, 240, latencyTen, latencyTenLine, kBetter},
        {"ten past, slower by the spread exactly", TestKind::latency, 259, latencyTen, latencyTenLine, kWithin},
        {"ten past, slower by more than the spread", TestKind::latency, 260, latencyTen, latencyTenLine, kWorse},
        {"ten past, faster than the best", TestKind::latency, 195, latencyTen, latencyTenLine, kNewBest},
        {"ten past, equal to the best", TestKind::latency, 200, latencyTen, latencyTenLine, kBetter},
        {"ten past, higher by more than the spread", TestKind::precision, 82, precisionTen, precisionTenLine, kBetter},
        {"ten past, lower by more than the spread", TestKind::precision, 78.5, precisionTen, precisionTenLine, kWorse},
        {"ten past, within the spread", TestKind::precision, 80.9, precisionTen, precisionTenLine, kWithin},
        {"ten past, above the best", TestKind::precision, 95, precisionTen, precisionTenLine, kNewBest},
        {"damaged figures are left out", TestKind::latency, 220, pastOf({kNaN, 230, kInf, 1e300}, kNaN, 4),
         standing("230 ms", 1, "230 ms"), kNewBest},
        {"a damaged best gives way to the recent best", TestKind::precision, 50, pastOf({60, 70}, -kInf),
         standing("70.0 %", 2, "65.0 %"), kWorse},
        {"nothing usable to compare with", TestKind::latency, 220, pastOf({kNaN, kInf}, kNaN), {}, {}},
        {"a figure that is not a number gets no verdict",
         TestKind::latency,
         kNaN,
         pastOf({230}, 230),
         standing("230 ms", 1, "230 ms"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PastComparison comparison = compareWithPast(c.figure, c.past, c.test);
        EXPECT_EQ(comparison.standing, c.standing);
        EXPECT_EQ(comparison.verdict, c.verdict);
        // Guards the text itself: a damaged figure must not reach the line in any spelling,
        // whatever the expected text says.
        EXPECT_FALSE(comparison.standing.contains(QStringLiteral("nan"), Qt::CaseInsensitive));
        EXPECT_FALSE(comparison.standing.contains(QStringLiteral("inf"), Qt::CaseInsensitive));
    }
}

TEST(PastComparison, LinesOfTheSaveAsItStands) {
    HistoryRecord record;
    record.test = TestKind::latency;
    record.subject = QStringLiteral("Visual + Mouse");
    record.headline = 220;
    // The error text is set whatever the status, so the saving and saved cases also prove that it
    // stays out of their lines. There is one record in each save; past defaults to empty, as it is
    // before the saving is done.
    const auto save = [&record](HistorySave::Status status, std::vector<PastResults> past = {}) {
        HistorySave made;
        made.status = status;
        made.records = {record};
        made.past = std::move(past);
        made.error = QStringLiteral("disk I/O error");
        return made;
    };
    struct Case {
        const char* name;
        HistorySave save;
        std::size_t index;
        QStringList lines;
    };
    // A first result gives one line, since its empty verdict adds none; a past gives the standing
    // and then the verdict. Index 1 lies beyond the single record and gives no lines.
    const std::vector<Case> cases = {
        {"no save", save(HistorySave::Status::none), 0, {}},
        {"saving", save(HistorySave::Status::saving), 0, {QStringLiteral("Saving to history\u2026")}},
        {"failed", save(HistorySave::Status::failed), 0, {QStringLiteral("Not saved to history: disk I/O error")}},
        {"saved, first", save(HistorySave::Status::saved, {PastResults{}}), 0, {kFirst}},
        {"saved, with a past",
         save(HistorySave::Status::saved, {pastOf({230}, 230)}),
         0,
         {standing("230 ms", 1, "230 ms"), kNewBest}},
        {"no such record", save(HistorySave::Status::saving), 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.save.linesFor(c.index), c.lines);
    }
    // The position found by subject is the index that linesFor takes; an unknown subject gives
    // nullopt, not an index past the end.
    EXPECT_EQ(save(HistorySave::Status::saving).indexOf(QStringLiteral("Visual + Mouse")), 0u);
    EXPECT_EQ(save(HistorySave::Status::saving).indexOf(QStringLiteral("Audio + Mouse")), std::nullopt);
}

}  // namespace
}  // namespace quib

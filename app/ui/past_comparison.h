#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>

#include "app/services/history/history_record.h"

namespace quib {

// How one figure stands against the same test's earlier results: the standing line
// ("Personal best: 231 ms · Median of last 10: 245 ms", or "First result: nothing to
// compare with yet") and the verdict line ("New personal best", "Better than your median
// by more than its spread", "Worse than your median by more than its spread", "Within
// your usual spread"). Both are empty when the stored figures are all unusable.
struct PastComparison {
    QString standing;
    QString verdict;  // empty without earlier results to compare with

    bool operator==(const PastComparison&) const = default;
};

// Figures are compared as they are shown (to the headline's decimals). The spread is the
// population standard deviation of the recent figures the median is taken of. Stored
// figures come from a file: one that is not a number, infinite or beyond any real result
// is left out.
PastComparison compareWithPast(double figure, const PastResults& past, TestKind test);

// Where the save of a finished run stands, as the results view shows it.
struct HistorySave {
    enum class Status { none, saving, saved, failed };
    Status status = Status::none;
    // The records being saved, in the order the state gave them.
    std::vector<HistoryRecord> records;
    // Once saved: each record's earlier results, in the same order.
    std::vector<PastResults> past;
    // Once failed: the store's readable reason.
    QString error;

    // The index of the record with this subject, or none.
    std::optional<std::size_t> indexOf(const QString& subject) const;
    // The lines the results view shows for the record at index: "Saving to history…", the
    // comparison's two lines, or "Not saved to history: %1"; none without a save.
    QStringList linesFor(std::size_t index) const;
};

}  // namespace quib

#pragma once

#include <QString>
#include <vector>

#include "app/pages/memory/memory_summary.h"

namespace quib::memory {

// Which colour a metric card paints its value in.
enum class MetricValueColor {
    standard,    // the usual bold value colour
    difficulty,  // difficultyColor(summary.difficulty)
};

struct MetricCard {
    QString label;
    QString value;
    MetricValueColor valueColor = MetricValueColor::standard;

    bool operator==(const MetricCard&) const = default;
};

// The results view's ten cards, in display order: Difficulty, Level reached, Longest
// sequence, Precision, Accuracy, Avg reaction, Correct clicks, Total clicks, Rounds
// passed, Rounds failed.
std::vector<MetricCard> resultMetrics(const MemorySummary& summary);

}  // namespace quib::memory

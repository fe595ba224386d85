#pragma once

#include <QString>
#include <span>
#include <vector>

#include "app/pages/precision/precision_result.h"

namespace quib::precision {

// The raw figures of a run, before they become text.
struct PrecisionSummary {
    int targets = 0;
    int hits = 0;
    int misses = 0;
    double accuracyPercent = 0.0;      // hits / targets x 100; 0 without targets
    double meanClickMs = 0.0;          // over every result
    double meanMoveMs = 0.0;           // over the results with a recorded movement; 0 when none
    double meanHitErrorPercent = 0.0;  // mean errorNormalized x 100 over the hits; 0 without hits
};

PrecisionSummary summarize(std::span<const PrecisionResult> results);

// How a card's value is coloured.
enum class MetricTone {
    normal,  // white
    good,    // green
    bad,     // red
    dim,     // white at 60 %
};

struct MetricCard {
    QString label;
    QString value;  // exactly the text shown
    MetricTone tone = MetricTone::normal;

    bool operator==(const MetricCard&) const = default;
};

// The results view's seven cards, in the order shown: Targets, Hits, Misses, Accuracy,
// Reaction (Click), Reaction (Move), Precision (Hits). No cards for an empty run: that
// view shows "No data recorded." instead.
std::vector<MetricCard> metricCards(std::span<const PrecisionResult> results);

}  // namespace quib::precision

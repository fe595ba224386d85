#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

#include "app/services/history/history_record.h"

namespace quib::history {

// The most per-trial values a result's details show of each column.
inline constexpr int kMaxShownItems = 200;

// The first entry of a test's filter ("All variants", "All devices", "All difficulties");
// empty for a test without a filter (precision).
QString allSubjectsLabel(TestKind test);

// When a result finished, as date and time in the user's locale and time zone.
QString whenText(std::int64_t finishedAtMs);
// The date alone, in the user's short format (the chart's axis).
QString dateText(std::int64_t finishedAtMs);
// A figure as a list shows it: whole numbers without decimals, others with up to two.
QString figureText(double value);
// "Variants: Visual + Mouse · Duration: 5 s"; empty without settings.
QString settingsText(const HistoryRecord& record);
// "Best: 198 ms · Trials: 5"; empty without figures.
QString figuresText(const HistoryRecord& record);
// One line per column of the per-trial values ("Reaction (ms): 231, 245, 250"), at most
// kMaxShownItems values each; "No per-trial values" without any.
QString itemsText(const HistoryRecord& record);
// The line a result is listed and read by: when, subject and headline figure.
QString rowTitle(const HistoryRecord& record);

// The suggested file name of a test's exported history: "quib-history-latency-2026-12-16.csv".
QString historyCsvFileName(TestKind test, const QDate& date);
// One row per result, in the order given, after a header: "time" (ISO 8601, UTC), "subject",
// the headline figure, one column per setting and per figure (by name, as the results have
// them), and "values" with the per-trial values: rows joined by "; ", the values of a
// row by " / ".
QByteArray historyCsv(TestKind test, const std::vector<HistoryRecord>& records);

}  // namespace quib::history

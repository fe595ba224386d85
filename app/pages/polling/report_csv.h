#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <span>

namespace quib::polling {

// The suggested file name of a run's export: "quib-polling-2026-12-15-1000Hz.csv".
QString reportCsvFileName(const QDate& date, int rateHz);

// One row per report after the header "index,time_us,interval_us,source": the
// report's number from 0, its time in microseconds since the run began, the time
// since the report before it (empty on the first row) and where it came from.
QByteArray reportCsv(std::span<const std::int64_t> timesUs, const QString& source);

}  // namespace quib::polling

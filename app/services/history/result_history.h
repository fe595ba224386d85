#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/services/history/history_record.h"

namespace quib {

// What a save answers: the ids given to the records and, for each record in the
// same order, its earlier results (read before it was added). On failure nothing
// was stored and the history is as it was.
struct SaveOutcome {
    std::optional<QString> error;  // a readable text when the save failed
    std::vector<std::int64_t> ids;
    std::vector<PastResults> past;
};

// One test's history, newest first.
struct HistoryRead {
    std::optional<QString> error;  // a readable text when the read failed
    std::vector<HistoryRecord> records;
    // The subjects the test's results have (every variant or device), sorted, for the filter.
    std::vector<QString> subjects;
};

struct HistoryQuery {
    TestKind test = TestKind::latency;
    std::optional<QString> subject;  // only this subject's results; all when none
    bool withItems = false;          // per-trial values too (the export wants them)
};

// The results of finished runs kept in quib.db. Requests run in the order issued,
// off the UI thread; their callbacks run on the UI thread and are dropped when the
// context object is gone.
class ResultHistory {
public:
    virtual ~ResultHistory() = default;
    // Stores the records in one transaction, each with the past it is compared with.
    virtual void saveResults(std::vector<HistoryRecord> records, QObject* context,
                             std::function<void(SaveOutcome)> done) = 0;
    virtual void readHistory(HistoryQuery query, QObject* context, std::function<void(HistoryRead)> done) = 0;
    // One result with its per-trial values; error "not found" when it is gone.
    virtual void readResult(std::int64_t id, QObject* context,
                            std::function<void(std::optional<HistoryRecord>, std::optional<QString> error)> done) = 0;
    virtual void deleteResult(std::int64_t id, QObject* context,
                              std::function<void(std::optional<QString> error)> done) = 0;
    virtual void deleteAll(TestKind test, QObject* context, std::function<void(std::optional<QString> error)> done) = 0;
};

}  // namespace quib

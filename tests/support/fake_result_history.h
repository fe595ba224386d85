/*
 * Keeps test results in a vector and answers requests through callbacks at a moment the test
 * picks. Each request wraps its work in a lambda and hands it to complete(), which runs it at once
 * or queues it for completePending(). The work looks at the records and the configured failures
 * only when it runs, so a failure set after the request still applies to it. Writes and reads have
 * separate failure texts, and the callback is skipped once its context object is gone.
 */
#pragma once

#include <QPointer>
#include <algorithm>
#include <deque>
#include <functional>
#include <set>
#include <vector>

#include "app/services/history/result_history.h"

namespace quib::testing {

// An in-memory result history for tests. Requests complete when the test calls
// completePending(), or inside the call when setImmediate(true). Records are kept
// in the order stored; reads answer newest first (by finishedAtMs, then id).
class FakeResultHistory final : public ResultHistory {
public:
    void saveResults(std::vector<HistoryRecord> records, QObject* context,
                     std::function<void(SaveOutcome)> done) override {
        // The lambda owns the records and is mutable, because ids are written into them when the
        // save runs.
        complete(context, [this, records = std::move(records), done = std::move(done)](bool contextAlive) mutable {
            SaveOutcome outcome;
            if (m_failure) {
                outcome.error = m_failure;
            } else {
                for (HistoryRecord& record : records) {
                    // Taken before the record is added, so a result is not compared with itself.
                    // Records earlier in the same batch do count: of two with the same test and
                    // subject, the second sees the first in its past.
                    outcome.past.push_back(pastOf(record.test, record.subject));
                    record.id = ++m_lastId;
                    outcome.ids.push_back(record.id);
                    m_records.push_back(record);
                }
            }
            if (contextAlive && done) done(outcome);
        });
    }

    void readHistory(HistoryQuery query, QObject* context, std::function<void(HistoryRead)> done) override {
        complete(context, [this, query, done = std::move(done)](bool contextAlive) {
            HistoryRead read;
            if (m_readFailure) {
                read.error = m_readFailure;
            } else {
                std::set<QString> subjects;
                for (const HistoryRecord& record : newestFirst()) {
                    if (record.test != query.test) continue;
                    // Collected before the subject filter, so the answer lists every non-empty
                    // subject of the test even when only one subject's records were asked for. The
                    // set sorts them and drops duplicates.
                    if (!record.subject.isEmpty()) subjects.insert(record.subject);
                    if (query.subject && record.subject != *query.subject) continue;
                    HistoryRecord copy = record;
                    if (!query.withItems) {
                        copy.itemColumns.clear();
                        copy.items.clear();
                    }
                    read.records.push_back(std::move(copy));
                }
                read.subjects.assign(subjects.begin(), subjects.end());
            }
            if (contextAlive && done) done(read);
        });
    }

    void readResult(std::int64_t id, QObject* context,
                    std::function<void(std::optional<HistoryRecord>, std::optional<QString>)> done) override {
        complete(context, [this, id, done = std::move(done)](bool contextAlive) {
            // Searched when the request completes, so a record deleted by an earlier request in
            // the queue is reported as not found.
            const auto found = findRecord(id);
            if (!contextAlive || !done) return;
            if (m_readFailure) return done(std::nullopt, m_readFailure);
            if (found == m_records.end()) return done(std::nullopt, QStringLiteral("not found"));
            done(*found, std::nullopt);
        });
    }

    void deleteResult(std::int64_t id, QObject* context, std::function<void(std::optional<QString>)> done) override {
        complete(context, [this, id, done = std::move(done)](bool contextAlive) {
            if (!m_failure) {
                // An unknown id changes nothing and still counts as success.
                if (auto found = findRecord(id); found != m_records.end()) m_records.erase(found);
            }
            if (contextAlive && done) done(m_failure);
        });
    }

    void deleteAll(TestKind test, QObject* context, std::function<void(std::optional<QString>)> done) override {
        complete(context, [this, test, done = std::move(done)](bool contextAlive) {
            if (!m_failure) {
                std::erase_if(m_records, [test](const HistoryRecord& record) { return record.test == test; });
            }
            if (contextAlive && done) done(m_failure);
        });
    }

    // Adds a record as if it had been stored earlier; answers its id.
    std::int64_t put(HistoryRecord record) {
        // Shares the counter with saveResults(): ids start at 1, replace whatever id the record
        // carried and are not reused after a delete.
        record.id = ++m_lastId;
        m_records.push_back(std::move(record));
        return m_lastId;
    }
    // Affects later requests only; those already queued still wait for completePending().
    void setImmediate(bool immediate) { m_immediate = immediate; }
    // Saves and deletes fail with this text and change nothing.
    void failWritesWith(std::optional<QString> error) { m_failure = std::move(error); }
    void failReadsWith(std::optional<QString> error) { m_readFailure = std::move(error); }

    int completePending() {
        int ran = 0;
        // Each completion leaves the queue before it runs, since its callback may add requests.
        // Those run in the same call and are counted: a queued save whose callback queues one read
        // gives 2.
        while (!m_pending.empty()) {
            auto completion = std::move(m_pending.front());
            m_pending.pop_front();
            completion();
            ++ran;
        }
        return ran;
    }
    std::size_t pendingCount() const { return m_pending.size(); }
    const std::vector<HistoryRecord>& records() const { return m_records; }

private:
    std::vector<HistoryRecord> newestFirst() const {
        std::vector<HistoryRecord> sorted = m_records;
        std::stable_sort(sorted.begin(), sorted.end(), [](const HistoryRecord& a, const HistoryRecord& b) {
            // For times 100, 200, 200 with ids 1, 2, 3 the order is 3, 2, 1.
            return a.finishedAtMs != b.finishedAtMs ? a.finishedAtMs > b.finishedAtMs : a.id > b.id;
        });
        return sorted;
    }

    PastResults pastOf(TestKind test, const QString& subject) const {
        PastResults past;
        // The test kind decides which way headlines compare. With lower better and headlines 250,
        // 230, 240 from newest to oldest, count is 3, recent is 250, 230, 240 and best is 230.
        const bool lowerIsBetter = headlineOf(test).lowerIsBetter;
        for (const HistoryRecord& record : newestFirst()) {
            if (record.test != test || record.subject != subject) continue;
            past.count += 1;
            // Only the list is capped at the ten newest; count and best cover all matching
            // records.
            if (past.recent.size() < 10) past.recent.push_back(record.headline);
            if (!past.best || (lowerIsBetter ? record.headline < *past.best : record.headline > *past.best)) {
                past.best = record.headline;
            }
        }
        return past;
    }

    std::vector<HistoryRecord>::iterator findRecord(std::int64_t id) {
        return std::find_if(m_records.begin(), m_records.end(),
                            [id](const HistoryRecord& record) { return record.id == id; });
    }

    // The completion learns whether its context is still there; the store's own change
    // happens either way, as it does in the real store.
    void complete(QObject* context, std::function<void(bool)> completion) {
        QPointer<QObject> guard(context);
        // A null guard alone cannot tell a destroyed context from one never given, so hadContext
        // is kept beside it. Without a context the callback is always allowed to run.
        auto run = [guard, hadContext = context != nullptr, completion = std::move(completion)] {
            completion(!hadContext || guard);
        };
        if (m_immediate) {
            run();
        } else {
            m_pending.push_back(std::move(run));
        }
    }

    bool m_immediate = false;
    std::int64_t m_lastId = 0;
    std::vector<HistoryRecord> m_records;
    std::optional<QString> m_failure;
    std::optional<QString> m_readFailure;
    std::deque<std::function<void()>> m_pending;
};

}  // namespace quib::testing

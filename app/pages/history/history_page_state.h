#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app/services/history/history_record.h"
#include "app/services/history/result_history.h"

namespace quib {

namespace history {

// How many results the list shows at first, and how many more each "Show more" adds.
inline constexpr int kPageSize = 20;

// A deletion waiting for the user's answer.
struct PendingDelete {
    std::optional<std::int64_t> resultId;  // none: every result of the test
    QString question;
};

// A result's per-trial values, read when the user opens its details.
struct ResultDetails {
    bool loading = true;
    std::optional<HistoryRecord> record;
    std::optional<QString> error;
};

}  // namespace history

// The history screen's state: the chosen test and filter, the test's results as last read
// (newest first), how many of them the list shows, the open details, the deletion waiting
// for its confirmation and the last problem. Every user action and every answer of the
// store ends in one onChanged call. Answers that arrive after the screen has gone, or
// that an answer to a newer request has replaced, are dropped.
class HistoryPageState {
public:
    // `history` may be null: nothing is kept, and the screen shows no results.
    HistoryPageState(ResultHistory* history, QObject* context);
    HistoryPageState(const HistoryPageState&) = delete;
    HistoryPageState& operator=(const HistoryPageState&) = delete;

    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }

    // Reads the chosen test's history.
    void load();
    void chooseTest(TestKind test);
    // Only this subject's results; all when none.
    void chooseSubject(std::optional<QString> subject);
    void showMore();
    // Opens a result's details (reading its per-trial values) or closes them.
    void toggleDetails(std::int64_t id);
    void askDeleteResult(std::int64_t id);
    void askDeleteAll();
    void confirmDelete();
    void cancelDelete();
    // Reads the chosen test's whole history with the per-trial values, for the export.
    void readForExport(std::function<void(HistoryRead)> done);

    TestKind test() const { return m_test; }
    const std::optional<QString>& subject() const { return m_subject; }
    bool loading() const { return m_loading; }
    // Busy deleting: the delete buttons wait.
    bool deleting() const { return m_deleting; }
    // What went wrong with the last read or deletion, readable; none when nothing did.
    const std::optional<QString>& problem() const { return m_problem; }
    // Every result of the test, newest first, and their subjects for the filter.
    const std::vector<HistoryRecord>& allResults() const { return m_results; }
    const std::vector<QString>& subjects() const { return m_subjects; }
    // The results the filter lets through, newest first.
    const std::vector<const HistoryRecord*>& results() const { return m_filtered; }
    // How many of them the list shows.
    int shownCount() const;
    const std::optional<history::PendingDelete>& pendingDelete() const { return m_pendingDelete; }
    const history::ResultDetails* details(std::int64_t id) const;

private:
    void applyFilter();
    void changed();

    ResultHistory* m_history = nullptr;
    QPointer<QObject> m_context;
    std::function<void()> m_onChanged;

    TestKind m_test = TestKind::latency;
    std::optional<QString> m_subject;
    bool m_loading = false;
    bool m_deleting = false;
    std::optional<QString> m_problem;
    std::vector<HistoryRecord> m_results;
    std::vector<QString> m_subjects;
    std::vector<const HistoryRecord*> m_filtered;
    int m_shown = history::kPageSize;
    std::optional<history::PendingDelete> m_pendingDelete;
    std::map<std::int64_t, history::ResultDetails> m_details;
    // Counts the reads asked for: only the answer to the latest is taken.
    std::int64_t m_readCounter = 0;
};

}  // namespace quib

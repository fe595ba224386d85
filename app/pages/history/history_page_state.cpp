/*
 * Holds what the history screen shows and changes it on user actions and on answers from the
 * store. A read replaces the results, prunes open details and a vanished subject, then rebuilds
 * the filtered list before reporting the change. That filtered list holds pointers into the
 * results, so the two must always change together. Deletions go through a pending question first,
 * and a successful one ends in a new read.
 */
#include "app/pages/history/history_page_state.h"

#include <algorithm>

namespace quib {

using history::PendingDelete;
using history::ResultDetails;

HistoryPageState::HistoryPageState(ResultHistory* history, QObject* context) : m_history(history), m_context(context) {}

// The callback may be empty, before the page sets it and after the page clears it.
void HistoryPageState::changed() {
    if (m_onChanged) m_onChanged();
}

void HistoryPageState::load() {
    const std::int64_t counter = ++m_readCounter;
    if (!m_history) {
        m_loading = false;
        changed();
        return;
    }
    // Earlier results stay visible while the read runs, as after a deletion; chooseTest() clears
    // them itself beforehand.
    m_loading = true;
    changed();
    m_history->readHistory({m_test, std::nullopt, false}, m_context, [this, counter](HistoryRead read) {
        // If read 1 is still running when another test is chosen, the counter becomes 2, and the
        // answer carrying 1 is dropped here.
        if (counter != m_readCounter) return;
        m_loading = false;
        if (read.error) {
            m_problem = QStringLiteral("Could not read the history: %1").arg(*read.error);
            m_results.clear();
            m_subjects.clear();
        } else {
            m_problem.reset();
            m_results = std::move(read.records);
            m_subjects = std::move(read.subjects);
        }
        // Details of results that are gone are dropped; the others stay open.
        std::erase_if(m_details, [this](const auto& entry) {
            return std::none_of(m_results.begin(), m_results.end(),
                                [&entry](const HistoryRecord& record) { return record.id == entry.first; });
        });
        // A subject none of the results has any more shows them all.
        if (m_subject && std::find(m_subjects.begin(), m_subjects.end(), *m_subject) == m_subjects.end())
            m_subject.reset();
        // The old pointers in m_filtered refer to records that were just replaced, so they must be
        // rebuilt before changed() lets the page read them.
        applyFilter();
        changed();
    });
}

void HistoryPageState::applyFilter() {
    m_filtered.clear();
    m_filtered.reserve(m_results.size());
    for (const HistoryRecord& record : m_results)
        if (!m_subject || record.subject == *m_subject) m_filtered.push_back(&record);
}

int HistoryPageState::shownCount() const { return std::min(m_shown, static_cast<int>(m_filtered.size())); }

void HistoryPageState::chooseTest(TestKind test) {
    // Choosing the current test again does nothing, unless a problem is shown: then it serves as a
    // retry.
    if (test == m_test && !m_problem) return;
    m_test = test;
    m_subject.reset();
    m_problem.reset();
    m_results.clear();
    m_subjects.clear();
    m_filtered.clear();
    m_details.clear();
    m_shown = history::kPageSize;
    // A question left open would name the old test, while confirming it would delete the results
    // of the new one.
    m_pendingDelete.reset();
    load();
}

void HistoryPageState::chooseSubject(std::optional<QString> subject) {
    if (subject == m_subject) return;
    m_subject = std::move(subject);
    m_shown = history::kPageSize;
    // Filtering works on the results already in memory, so no new read is needed.
    applyFilter();
    changed();
}

void HistoryPageState::showMore() {
    if (m_shown >= static_cast<int>(m_filtered.size())) return;
    // This may pass the list's size: with 45 results it goes 20, 40, 60, and shownCount() caps the
    // last at 45.
    m_shown += history::kPageSize;
    changed();
}

void HistoryPageState::toggleDetails(std::int64_t id) {
    // The erase is also the test for open details: if it removed an entry, this call was a close.
    if (m_details.erase(id) > 0 || !m_history) {
        changed();
        return;
    }
    // The entry is stored before the read so that the row shows as loading and the answer has a
    // place to go.
    m_details[id] = ResultDetails{};
    changed();
    m_history->readResult(id, m_context, [this, id](std::optional<HistoryRecord> record, std::optional<QString> error) {
        const auto open = m_details.find(id);
        if (open == m_details.end()) return;  // closed meanwhile
        open->second.loading = false;
        open->second.record = std::move(record);
        open->second.error = std::move(error);
        changed();
    });
}

const ResultDetails* HistoryPageState::details(std::int64_t id) const {
    const auto found = m_details.find(id);
    return found == m_details.end() ? nullptr : &found->second;
}

void HistoryPageState::askDeleteResult(std::int64_t id) {
    if (m_deleting) return;
    m_pendingDelete = PendingDelete{id, QStringLiteral("Delete this result?")};
    changed();
}

void HistoryPageState::askDeleteAll() {
    // Checks and counts all results of the test, not just the filtered ones, because the deletion
    // covers them all.
    if (m_deleting || m_results.empty()) return;
    m_pendingDelete = PendingDelete{
        std::nullopt,
        QStringLiteral("Delete all %1 results of the %2 test?").arg(m_results.size()).arg(testKindTitle(m_test))};
    changed();
}

void HistoryPageState::cancelDelete() {
    if (!m_pendingDelete) return;
    m_pendingDelete.reset();
    changed();
}

void HistoryPageState::confirmDelete() {
    if (!m_pendingDelete || !m_history) return;
    // Copied because the reset on the next line destroys the original, and the result id is needed
    // further down.
    const PendingDelete pending = *m_pendingDelete;
    m_pendingDelete.reset();
    m_deleting = true;
    m_problem.reset();
    changed();
    auto done = [this](std::optional<QString> error) {
        m_deleting = false;
        if (error) {
            // The list is not read again here, since a successful read would clear this message.
            m_problem = QStringLiteral("Could not delete: %1").arg(*error);
            changed();
            return;
        }
        load();
    };
    if (pending.resultId)
        m_history->deleteResult(*pending.resultId, m_context, std::move(done));
    else
        m_history->deleteAll(m_test, m_context, std::move(done));
}

void HistoryPageState::readForExport(std::function<void(HistoryRead)> done) {
    if (!m_history) return done(HistoryRead{});
    // This read leaves m_readCounter alone, so an export and a list read do not cancel each other.
    m_history->readHistory({m_test, std::nullopt, true}, m_context, std::move(done));
}

}  // namespace quib

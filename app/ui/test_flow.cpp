/*
 * Moves a test screen between setup, running and results, and has finished runs saved. Phase
 * changes go through enter, which stops the run under way and normally clears the save state and
 * raises the serial that answers are matched against. The history may answer inside the save call
 * or later, and only a later answer triggers a render.
 */
#include "app/ui/test_flow.h"

#include <QObject>
#include <QtCore/qnamespace.h>

namespace quib {

TestFlow::TestFlow() : m_saveContext(std::make_unique<QObject>()) {}

TestFlow::~TestFlow() = default;

void TestFlow::setHistory(ResultHistory* history, std::function<std::int64_t()> wallClockMs) {
    m_history = history;
    m_wallClockMs = std::move(wallClockMs);
}

void TestFlow::dispose() {
    // Cleared before the run is stopped, so that nothing the stop sets off can render a screen
    // that is going away.
    m_onChanged = {};
    m_disposed = true;
    // A save under way still completes in the store; its answer has nowhere to go.
    m_saveContext.reset();
    stopRun();
}

bool TestFlow::leaveScreen() {
    // The run is stopped only after leaving has succeeded, so a refused Esc lets it go on.
    if (!m_leaveScreen || !m_leaveScreen()) return false;
    stopRun();
    return true;
}

bool TestFlow::onKey(int key, bool autoRepeat) {
    if (autoRepeat) return false;
    // Qt reports a letter key by its upper-case identity whatever the case typed.
    switch (key) {
        case Qt::Key_Escape:
            return leaveScreen();
        case Qt::Key_R:
            if (m_phase == TestPhase::setup) return false;
            restartByKey();
            return true;
        case Qt::Key_S:
            if (m_phase == TestPhase::setup) return false;
            reset();
            return true;
        default:
            return onOtherKey(key);
    }
}

bool TestFlow::onOtherKey(int) { return false; }

QString TestFlow::viewKey() const {
    switch (m_phase) {
        case TestPhase::setup:
            return QStringLiteral("setup");
        case TestPhase::running:
            // The number changes the key on a restart, from running:1 to running:2, though the
            // phase stays the same.
            return QStringLiteral("running:%1").arg(m_runCounter);
        case TestPhase::results:
            return QStringLiteral("results");
    }
    return {};
}

void TestFlow::enterSetup() { enter(TestPhase::setup); }

void TestFlow::enterRunning() {
    enter(TestPhase::running);
    m_runCounter += 1;
}

void TestFlow::enterResults() {
    enter(TestPhase::results);
    saveResults();
}

void TestFlow::enter(TestPhase phase) {
    stopRun();
    // Entering results again from results keeps the save state: the run is already marked as
    // saved, so saveResults would not fill it again.
    if (phase != TestPhase::results || m_phase != TestPhase::results) {
        // The results shown so far are left: a late answer about them is dropped.
        m_save = {};
        ++m_saveSerial;
    }
    m_phase = phase;
}

void TestFlow::saveResults() {
    if (!m_history || m_disposed || m_savedRun == m_runCounter) return;
    std::vector<HistoryRecord> records = historyRecords();
    // A run without records is not marked as saved.
    if (records.empty()) return;
    m_savedRun = m_runCounter;
    const std::int64_t finishedAtMs = m_wallClockMs ? m_wallClockMs() : 0;
    for (HistoryRecord& record : records) record.finishedAtMs = finishedAtMs;
    m_save.status = HistorySave::Status::saving;
    // A copy stays here for the lines of the results view; the dated originals are moved to the
    // history.
    m_save.records = records;
    const std::uint64_t serial = m_saveSerial;
    m_requestingSave = true;
    m_history->saveResults(std::move(records), m_saveContext.get(),
                           [this, serial](const SaveOutcome& outcome) { saveAnswered(serial, outcome); });
    m_requestingSave = false;
}

void TestFlow::saveAnswered(std::uint64_t serial, const SaveOutcome& outcome) {
    // The serial rejects an answer about results already left, the status a second answer to the
    // same save.
    if (serial != m_saveSerial || m_save.status != HistorySave::Status::saving) return;
    if (outcome.error) {
        m_save.status = HistorySave::Status::failed;
        m_save.error = *outcome.error;
    } else {
        m_save.status = HistorySave::Status::saved;
        m_save.past = outcome.past;
    }
    if (!m_requestingSave) changed();
}

void TestFlow::changed() {
    if (m_onChanged) m_onChanged();
}

}  // namespace quib

#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/services/history/result_history.h"
#include "app/ui/past_comparison.h"

namespace quib {

// Where a test screen stands: choosing its settings, in a run, or showing the last run's results.
enum class TestPhase { setup, running, results };

// The flow every test screen shares, in plain C++: the phase, the run counter that
// keys each run's fresh view, and the keys. Esc leaves the screen; R starts a new
// run and S returns to setup, both only outside setup; repeats are ignored. A test
// screen's state derives from it and adds its settings, its run and its results.
//
// The state owns the run under way for the run's whole life: every phase change
// first drops it (stopRun), so a run that is being replaced stops at once and
// reports nothing afterwards.
//
// A finished run leaves the flow through enterResults, and is saved to the history
// there, once: the state answers its records (historyRecords) and the save's answer
// re-renders the results. An answer for an earlier run, or one that arrives after
// dispose, is dropped.
class TestFlow {
public:
    virtual ~TestFlow();
    TestFlow(const TestFlow&) = delete;
    TestFlow& operator=(const TestFlow&) = delete;

    // The screen re-renders; every user action ends in exactly one call.
    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }
    // Leaves the screen; answers false when there is nothing to go back to.
    void setLeaveScreen(std::function<bool()> leaveScreen) { m_leaveScreen = std::move(leaveScreen); }
    // Where finished runs are kept, and the wall clock (UTC milliseconds) that dates them.
    // Without a history nothing is saved and the results show no line about it.
    void setHistory(ResultHistory* history, std::function<std::int64_t()> wallClockMs);

    // START, RETRY and R: a fresh run (a run under way is dropped).
    virtual void startTest() = 0;
    // BACK TO SETUP and S: back to the setup view; a run under way ends without results.
    virtual void reset() = 0;
    // The screen goes away: onChanged is cleared and a run under way stops at once.
    virtual void dispose();

    // Esc or a Back button: leaves the screen and stops a run under way (the screen may
    // be deleted only later). False when nothing lies below.
    bool leaveScreen();
    // A key-down (Qt::Key value); answers true when handled. Repeats are ignored.
    bool onKey(int key, bool autoRepeat = false);

    TestPhase phase() const { return m_phase; }
    // Runs started on this screen; a new run, also a restart during a run, gets a new view.
    std::int64_t runCounter() const { return m_runCounter; }
    // The identity of the view to show: "setup", "running:N" (N the run counter) or "results".
    QString viewKey() const;
    // Where the save of the results shown stands; none outside the results phase.
    const HistorySave& historySave() const { return m_save; }

protected:
    TestFlow();

    // Drops the run under way, if any; it reports nothing afterwards. Idempotent.
    virtual void stopRun() {}
    // R outside setup; a fresh run unless the screen gives R another meaning.
    virtual void restartByKey() { startTest(); }
    // A key that is not Esc, R or S; true when handled.
    virtual bool onOtherKey(int key);
    // The finished run's records, asked once as its results are entered (they must be in
    // place by then); empty when the run has nothing worth keeping.
    virtual std::vector<HistoryRecord> historyRecords() const { return {}; }

    // Phase changes: each first stops the run under way; a new run counts one more.
    // Entering the results saves the run's records, once per run.
    void enterSetup();
    void enterRunning();
    void enterResults();
    void changed();

private:
    void enter(TestPhase phase);
    void saveResults();
    void saveAnswered(std::uint64_t serial, const SaveOutcome& outcome);

    TestPhase m_phase = TestPhase::setup;
    std::int64_t m_runCounter = 0;
    std::function<void()> m_onChanged;
    std::function<bool()> m_leaveScreen;

    ResultHistory* m_history = nullptr;
    std::function<std::int64_t()> m_wallClockMs;
    HistorySave m_save;
    // Tells the current save's answer from an earlier one's.
    std::uint64_t m_saveSerial = 0;
    // The run whose records were saved last: a run is saved once.
    std::int64_t m_savedRun = -1;
    // True while the history is asked to save: an answer inside that call needs no render
    // of its own, the state's change that follows shows it.
    bool m_requestingSave = false;
    bool m_disposed = false;
    // Save answers are tied to it; dispose ends it.
    std::unique_ptr<QObject> m_saveContext;
};

}  // namespace quib

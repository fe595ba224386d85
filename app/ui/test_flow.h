#pragma once

#include <QString>
#include <cstdint>
#include <functional>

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
class TestFlow {
public:
    virtual ~TestFlow() = default;
    TestFlow(const TestFlow&) = delete;
    TestFlow& operator=(const TestFlow&) = delete;

    // The screen re-renders; every user action ends in exactly one call.
    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }
    // Leaves the screen; answers false when there is nothing to go back to.
    void setLeaveScreen(std::function<bool()> leaveScreen) { m_leaveScreen = std::move(leaveScreen); }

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

protected:
    TestFlow() = default;

    // Drops the run under way, if any; it reports nothing afterwards. Idempotent.
    virtual void stopRun() {}
    // R outside setup; a fresh run unless the screen gives R another meaning.
    virtual void restartByKey() { startTest(); }
    // A key that is not Esc, R or S; true when handled.
    virtual bool onOtherKey(int key);

    // Phase changes: each first stops the run under way; a new run counts one more.
    void enterSetup();
    void enterRunning();
    void enterResults();
    void changed();

private:
    void enter(TestPhase phase);

    TestPhase m_phase = TestPhase::setup;
    std::int64_t m_runCounter = 0;
    std::function<void()> m_onChanged;
    std::function<bool()> m_leaveScreen;
};

}  // namespace quib

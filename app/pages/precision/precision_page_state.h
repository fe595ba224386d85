#pragma once

#include <QSizeF>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/pages/precision/precision_result.h"
#include "app/pages/precision/running_view_state.h"
#include "zembrix/random.h"
#include "zembrix/scheduler.h"
#include "zembrix/stopwatch.h"

namespace quib::precision {

enum class PrecisionPhase { setup, running, results };

inline constexpr std::array<int, 4> kDurationChoices{10, 20, 30, 60};
inline constexpr int kDefaultDurationSeconds = 20;

// The precision screen's state: the phase, the chosen length, the run under way and
// the results of the last finished run. Every user action ends in exactly one
// onChanged call; the circle of the run under way reports through onRunChanged.
class PrecisionPageState final {
public:
    PrecisionPageState(const zembrix::Stopwatch& stopwatch, zembrix::Scheduler& scheduler,
                       std::unique_ptr<zembrix::Random> random);
    ~PrecisionPageState();
    PrecisionPageState(const PrecisionPageState&) = delete;
    PrecisionPageState& operator=(const PrecisionPageState&) = delete;

    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }
    // Runs whenever the current run's circle appears or goes away (the target surface repaints).
    void setOnRunChanged(std::function<void()> onRunChanged) { m_onRunChanged = std::move(onRunChanged); }
    // Leaves the screen; answers false when there is nothing to go back to.
    void setLeaveScreen(std::function<bool()> leaveScreen) { m_leaveScreen = std::move(leaveScreen); }
    // Room above the targets (a title bar); 0 on desktop. Applies from the next run.
    void setTopInset(double topInset) { m_topInset = topInset; }
    // The logical size of the area targets are placed in; kept for later runs.
    void setAreaSize(QSizeF size);

    // A fresh run with fresh timers, also when one is under way; the previous results are dropped.
    void startTest();
    // The run's end: its results are kept and shown.
    void finishTest(std::vector<PrecisionResult> results);
    // Back to setup; a run under way ends without results.
    void reset();
    // Leaves the screen (the Back button of the empty results view); false when nothing lies below.
    bool back();
    // Choosing a chip, also the chosen one.
    void setDurationSeconds(int seconds);
    // A key-down (Qt::Key value): Esc leaves, R restarts and S returns to setup outside the setup
    // view. Answers true when handled. Repeats are ignored.
    bool onKey(int key, bool autoRepeat = false);

    PrecisionPhase phase() const { return m_phase; }
    int durationSeconds() const { return m_durationSeconds; }
    const std::vector<PrecisionResult>& results() const { return m_results; }
    // The run under way; null outside the running phase.
    RunningViewState* run() { return m_run.get(); }
    const RunningViewState* run() const { return m_run.get(); }
    // Goes up with every started run, so that a restart during a run shows a fresh running view.
    std::int64_t runCounter() const { return m_runCounter; }

private:
    void changed();

    const zembrix::Stopwatch& m_stopwatch;
    zembrix::Scheduler& m_scheduler;
    std::unique_ptr<zembrix::Random> m_random;

    PrecisionPhase m_phase = PrecisionPhase::setup;
    int m_durationSeconds = kDefaultDurationSeconds;
    std::vector<PrecisionResult> m_results;
    std::unique_ptr<RunningViewState> m_run;
    std::int64_t m_runCounter = 0;
    double m_topInset = 0.0;
    QSizeF m_areaSize;

    std::function<void()> m_onChanged;
    std::function<void()> m_onRunChanged;
    std::function<bool()> m_leaveScreen;
};

}  // namespace quib::precision

#pragma once

#include <QSizeF>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/pages/precision/precision_result.h"
#include "app/pages/precision/precision_run.h"
#include "app/ui/test_flow.h"
#include "zembrix/random.h"
#include "zembrix/scheduler.h"
#include "zembrix/stopwatch.h"

namespace quib::precision {

inline constexpr std::array<int, 4> kDurationChoices{10, 20, 30, 60};
inline constexpr int kDefaultDurationSeconds = 20;

// The precision screen's state: the test flow, the chosen length, the run under way
// and the results of the last finished run. Every user action ends in exactly one
// onChanged call; the circle of the run under way reports through onRunChanged.
class PrecisionPageState final : public TestFlow {
public:
    PrecisionPageState(const zembrix::Stopwatch& stopwatch, zembrix::Scheduler& scheduler,
                       std::unique_ptr<zembrix::Random> random);
    ~PrecisionPageState() override;

    // Runs whenever the current run's circle appears or goes away (the target surface repaints).
    void setOnRunChanged(std::function<void()> onRunChanged) { m_onRunChanged = std::move(onRunChanged); }
    // Room above the targets (a title bar); 0 on desktop. Applies from the next run.
    void setTopInset(double topInset) { m_topInset = topInset; }
    // The logical size of the area targets are placed in; kept for later runs.
    void setAreaSize(QSizeF size);

    // A fresh run with fresh timers, also when one is under way; the previous results are dropped.
    void startTest() override;
    // The run's end: its results are kept and shown.
    void finishTest(std::vector<PrecisionResult> results);
    // Back to setup; a run under way ends without results.
    void reset() override;
    // The screen goes away: the run stops and its circle reports nothing more.
    void dispose() override;
    // Choosing a chip, also the chosen one.
    void setDurationSeconds(int seconds);

    int durationSeconds() const { return m_durationSeconds; }
    const std::vector<PrecisionResult>& results() const { return m_results; }
    // The run under way; null outside the running phase.
    PrecisionRun* run() { return m_run.get(); }
    const PrecisionRun* run() const { return m_run.get(); }

protected:
    void stopRun() override { m_run.reset(); }
    std::vector<HistoryRecord> historyRecords() const override;

private:
    const zembrix::Stopwatch& m_stopwatch;
    zembrix::Scheduler& m_scheduler;
    std::unique_ptr<zembrix::Random> m_random;

    int m_durationSeconds = kDefaultDurationSeconds;
    std::vector<PrecisionResult> m_results;
    std::unique_ptr<PrecisionRun> m_run;
    double m_topInset = 0.0;
    QSizeF m_areaSize;

    std::function<void()> m_onRunChanged;
};

}  // namespace quib::precision

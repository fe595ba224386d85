#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/pages/memory/memory_difficulty.h"
#include "app/pages/memory/memory_run.h"
#include "app/pages/memory/memory_summary.h"
#include "app/ui/test_flow.h"
#include "zembrix/random.h"
#include "zembrix/scheduler.h"
#include "zembrix/stopwatch.h"

namespace quib::memory {

// The memory screen's state: the test flow, the chosen difficulty, the run under way
// and the last run's summary. Every user action ends in exactly one onChanged call;
// so does every change of the run under way.
class MemoryPageState final : public TestFlow {
public:
    using RandomFactory = std::function<std::unique_ptr<zembrix::Random>()>;

    // Each run draws from a generator of its own, made by makeRandom.
    MemoryPageState(const zembrix::Stopwatch& clock, zembrix::Scheduler& scheduler, RandomFactory makeRandom);
    ~MemoryPageState() override;

    // Told when each lit cell of a run has reached the screen.
    void setOnCellShown(std::function<void(const CellOnset&)> onCellShown) { m_onCellShown = std::move(onCellShown); }

    // A chip on the setup view.
    void setDifficulty(MemoryDifficulty difficulty);
    // START, RETRY and R: a fresh run at the chosen difficulty; its playback waits for startPlayback().
    void startTest() override;
    // The running view is fully shown: the run's first round plays (once).
    void startPlayback();
    // The run's end (FINISH): its summary is kept and shown.
    void finishTest(const MemorySummary& summary);
    // BACK TO SETUP and S: the summary is dropped, the difficulty kept.
    void reset() override;

    MemoryDifficulty difficulty() const { return m_difficulty; }
    const std::optional<MemorySummary>& summary() const { return m_summary; }
    // The run under way; null outside the running phase.
    MemoryRun* run() { return m_run.get(); }
    const MemoryRun* run() const { return m_run.get(); }

protected:
    void stopRun() override { m_run.reset(); }
    std::vector<HistoryRecord> historyRecords() const override;

private:
    const zembrix::Stopwatch& m_clock;
    zembrix::Scheduler& m_scheduler;
    RandomFactory m_makeRandom;
    std::function<void(const CellOnset&)> m_onCellShown;

    MemoryDifficulty m_difficulty = kDefaultDifficulty;
    std::optional<MemorySummary> m_summary;
    std::unique_ptr<MemoryRun> m_run;
};

}  // namespace quib::memory

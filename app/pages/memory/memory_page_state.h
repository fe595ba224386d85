#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "app/pages/memory/memory_difficulty.h"
#include "app/pages/memory/memory_summary.h"

namespace quib::memory {

enum class MemoryPhase { setup, running, results };

// The memory screen's state: the phase, the chosen difficulty, the last run's summary
// and the run counter that keys each fresh running view. Every operation that changes
// something ends in exactly one onChanged call.
class MemoryPageState final {
public:
    MemoryPageState() = default;
    MemoryPageState(const MemoryPageState&) = delete;
    MemoryPageState& operator=(const MemoryPageState&) = delete;

    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }
    // Esc: leaves the screen; answers false when there is nothing to go back to.
    void setLeaveScreen(std::function<bool()> leaveScreen) { m_leaveScreen = std::move(leaveScreen); }

    // A chip on the setup view.
    void setDifficulty(MemoryDifficulty difficulty);
    // START, RETRY and R: a fresh run at the chosen difficulty (a run in progress is dropped).
    void startTest();
    // The running view's onFinish.
    void finishTest(const MemorySummary& summary);
    // BACK TO SETUP and S: the summary is dropped, the difficulty kept.
    void reset();
    // A key-down (Qt::Key value); answers true when handled. Repeats are ignored.
    bool onKey(int key, bool autoRepeat = false);

    MemoryPhase phase() const { return m_phase; }
    MemoryDifficulty difficulty() const { return m_difficulty; }
    const std::optional<MemorySummary>& summary() const { return m_summary; }
    // Runs started on this screen; the identity key of the running view.
    std::int64_t runCounter() const { return m_runCounter; }

private:
    void changed();

    MemoryPhase m_phase = MemoryPhase::setup;
    MemoryDifficulty m_difficulty = kDefaultDifficulty;
    std::optional<MemorySummary> m_summary;
    std::int64_t m_runCounter = 0;

    std::function<void()> m_onChanged;
    std::function<bool()> m_leaveScreen;
};

}  // namespace quib::memory

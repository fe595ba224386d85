#include "app/pages/memory/memory_page_state.h"

#include "app/pages/memory/history_records.h"

namespace quib::memory {

MemoryPageState::MemoryPageState(const zembrix::Stopwatch& clock, zembrix::Scheduler& scheduler,
                                 RandomFactory makeRandom)
    : m_clock(clock), m_scheduler(scheduler), m_makeRandom(std::move(makeRandom)) {}

// The run goes first: its callbacks reach this state.
MemoryPageState::~MemoryPageState() { m_run.reset(); }

void MemoryPageState::setDifficulty(MemoryDifficulty difficulty) {
    m_difficulty = difficulty;
    changed();
}

void MemoryPageState::startTest() {
    enterRunning();
    m_summary.reset();
    std::unique_ptr<zembrix::Random> random = m_makeRandom ? m_makeRandom() : nullptr;
    if (!random) random = std::make_unique<zembrix::SystemRandom>();
    m_run = std::make_unique<MemoryRun>(
        m_difficulty, [this](const MemorySummary& summary) { finishTest(summary); }, m_clock, m_scheduler,
        std::move(random), [this] { changed(); });
    m_run->setOnCellShown([this](const CellOnset& onset) {
        if (auto onCellShown = m_onCellShown) onCellShown(onset);
    });
    changed();
}

void MemoryPageState::startPlayback() {
    if (m_run) m_run->start();
}

void MemoryPageState::finishTest(const MemorySummary& summary) {
    // Called by the run as its last step, so the run may go now; the summary is kept
    // first, since entering the results saves it.
    m_summary = summary;
    enterResults();
    changed();
}

std::vector<HistoryRecord> MemoryPageState::historyRecords() const {
    if (!m_summary) return {};
    if (auto record = historyRecord(*m_summary)) return {std::move(*record)};
    return {};
}

void MemoryPageState::reset() {
    enterSetup();
    m_summary.reset();
    changed();
}

}  // namespace quib::memory

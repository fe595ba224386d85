#include "app/pages/precision/precision_page_state.h"

#include "app/pages/precision/history_records.h"

namespace quib::precision {

PrecisionPageState::PrecisionPageState(const zembrix::Stopwatch& stopwatch, zembrix::Scheduler& scheduler,
                                       std::unique_ptr<zembrix::Random> random)
    : m_stopwatch(stopwatch), m_scheduler(scheduler), m_random(std::move(random)) {}

// The run goes first: it holds a reference to the generator.
PrecisionPageState::~PrecisionPageState() { m_run.reset(); }

void PrecisionPageState::setAreaSize(QSizeF size) {
    m_areaSize = size;
    if (m_run) m_run->setAreaSize(size);
}

void PrecisionPageState::startTest() {
    enterRunning();  // the previous run's timers end here
    m_results.clear();
    PrecisionRunConfig config{m_durationSeconds, m_topInset,
                              [this](std::vector<PrecisionResult> results) { finishTest(std::move(results)); }};
    m_run = std::make_unique<PrecisionRun>(std::move(config), m_stopwatch, m_scheduler, *m_random, [this] {
        if (m_onRunChanged) m_onRunChanged();
    });
    m_run->setAreaSize(m_areaSize);
    m_run->start();
    changed();
}

void PrecisionPageState::finishTest(std::vector<PrecisionResult> results) {
    // Called by the run as its last step, so the run may go now; the results are kept
    // first, since entering the results saves them.
    m_results = std::move(results);
    enterResults();
    changed();
}

std::vector<HistoryRecord> PrecisionPageState::historyRecords() const {
    if (auto record = historyRecord(m_results, m_durationSeconds)) return {std::move(*record)};
    return {};
}

void PrecisionPageState::reset() {
    enterSetup();
    m_results.clear();
    changed();
}

void PrecisionPageState::dispose() {
    m_onRunChanged = {};
    TestFlow::dispose();
}

void PrecisionPageState::setDurationSeconds(int seconds) {
    m_durationSeconds = seconds;
    changed();
}

}  // namespace quib::precision

#include "app/pages/precision/precision_page_state.h"

#include <QtCore/qnamespace.h>

namespace quib::precision {

PrecisionPageState::PrecisionPageState(const zembrix::Stopwatch& stopwatch, zembrix::Scheduler& scheduler,
                                       std::unique_ptr<zembrix::Random> random)
    : m_stopwatch(stopwatch), m_scheduler(scheduler), m_random(std::move(random)) {}

// The run goes first: it holds a reference to the generator.
PrecisionPageState::~PrecisionPageState() { m_run.reset(); }

void PrecisionPageState::changed() {
    if (m_onChanged) m_onChanged();
}

void PrecisionPageState::setAreaSize(QSizeF size) {
    m_areaSize = size;
    if (m_run) m_run->setAreaSize(size);
}

void PrecisionPageState::startTest() {
    m_run.reset();  // the previous run's timers end here
    m_results.clear();
    m_phase = PrecisionPhase::running;
    m_runCounter += 1;
    RunningViewConfig config{m_durationSeconds, m_topInset,
                             [this](std::vector<PrecisionResult> results) { finishTest(std::move(results)); }};
    m_run = std::make_unique<RunningViewState>(std::move(config), m_stopwatch, m_scheduler, *m_random, [this] {
        if (m_onRunChanged) m_onRunChanged();
    });
    m_run->setAreaSize(m_areaSize);
    m_run->start();
    changed();
}

void PrecisionPageState::finishTest(std::vector<PrecisionResult> results) {
    // Called by the run as its last step, so the run may go now.
    m_run.reset();
    m_results = std::move(results);
    m_phase = PrecisionPhase::results;
    changed();
}

void PrecisionPageState::reset() {
    m_run.reset();
    m_results.clear();
    m_phase = PrecisionPhase::setup;
    changed();
}

bool PrecisionPageState::back() {
    if (!m_leaveScreen || !m_leaveScreen()) return false;
    // The screen may be deleted only later: a run under way stops now and reports nothing.
    if (m_run) m_run->dispose();
    return true;
}

void PrecisionPageState::setDurationSeconds(int seconds) {
    m_durationSeconds = seconds;
    changed();
}

bool PrecisionPageState::onKey(int key, bool autoRepeat) {
    if (autoRepeat) return false;
    if (key == Qt::Key_Escape) return back();
    // Qt reports a letter key by its upper-case identity whatever the case typed.
    if (key != Qt::Key_R && key != Qt::Key_S) return false;
    if (m_phase == PrecisionPhase::setup) return false;
    if (key == Qt::Key_R) {
        startTest();
    } else {
        reset();
    }
    return true;
}

}  // namespace quib::precision

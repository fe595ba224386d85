#include "app/pages/memory/memory_page_state.h"

#include <QtCore/qnamespace.h>

namespace quib::memory {

void MemoryPageState::changed() {
    if (m_onChanged) m_onChanged();
}

void MemoryPageState::setDifficulty(MemoryDifficulty difficulty) {
    m_difficulty = difficulty;
    changed();
}

void MemoryPageState::startTest() {
    m_runCounter += 1;
    m_summary.reset();
    m_phase = MemoryPhase::running;
    changed();
}

void MemoryPageState::finishTest(const MemorySummary& summary) {
    m_summary = summary;
    m_phase = MemoryPhase::results;
    changed();
}

void MemoryPageState::reset() {
    m_summary.reset();
    m_phase = MemoryPhase::setup;
    changed();
}

bool MemoryPageState::onKey(int key, bool autoRepeat) {
    if (autoRepeat) return false;
    switch (key) {
        case Qt::Key_Escape:
            return m_leaveScreen ? m_leaveScreen() : false;
        case Qt::Key_R:
            if (m_phase == MemoryPhase::setup) return false;
            startTest();
            return true;
        case Qt::Key_S:
            if (m_phase == MemoryPhase::setup) return false;
            reset();
            return true;
        default:
            return false;
    }
}

}  // namespace quib::memory

#include "app/pages/polling/polling_page_state.h"

#include <Qt>

#include "app/services/raw_mouse/raw_mouse_service.h"

namespace quib::polling {

PollingPageState::PollingPageState(RawMouseService& rawMouse) : m_rawMouse(rawMouse) {}

void PollingPageState::changed() {
    if (m_onChanged) m_onChanged();
}

void PollingPageState::checkCapability() {
    m_rawMouse.getCapability(&m_context, [this](const RawMouseCapability& capability) {
        m_capability = capability;
        changed();
    });
}

void PollingPageState::startTest() {
    m_rawMouse.resolveSource(m_mode, &m_context, [this](std::unique_ptr<PollingEventSource> source) {
        // The source is only asked for its label; the running view resolves its own.
        m_timestamps.clear();
        m_timesUs.clear();
        m_runCounter += 1;
        m_sourceLabel = source->label();
        m_phase = Phase::running;
        changed();
    });
}

void PollingPageState::finishTest(std::vector<std::int64_t> timestamps, std::vector<std::int64_t> timesUs) {
    m_timestamps = std::move(timestamps);
    m_timesUs = std::move(timesUs);
    m_phase = Phase::results;
    changed();
}

void PollingPageState::reset() {
    m_timestamps.clear();
    m_timesUs.clear();
    m_phase = Phase::setup;
    changed();
}

void PollingPageState::setDurationSeconds(int seconds) {
    m_durationSeconds = seconds;
    changed();
}

void PollingPageState::setMode(PollingMode mode) {
    m_mode = mode;
    changed();
}

bool PollingPageState::onKey(int key, bool autoRepeat) {
    if (autoRepeat) return false;
    if (key == Qt::Key_Escape) return m_leaveScreen ? m_leaveScreen() : false;
    if (m_phase == Phase::setup) return false;
    if (key == Qt::Key_R) {
        startTest();
        return true;
    }
    if (key == Qt::Key_S) {
        reset();
        return true;
    }
    return false;
}

}  // namespace quib::polling

#include "app/pages/polling/polling_page_state.h"

#include <Qt>

#include "app/services/raw_mouse/raw_mouse_service.h"
#include "app/services/raw_mouse/raw_source.h"

namespace quib::polling {

PollingPageState::PollingPageState(RawMouseService& rawMouse) : m_rawMouse(rawMouse) {}

PollingPageState::~PollingPageState() = default;

void PollingPageState::changed() {
    if (m_onChanged) m_onChanged();
}

void PollingPageState::checkCapability() {
    m_rawMouse.getCapability(&m_context, [this](const RawMouseCapability& capability) {
        m_capability = capability;
        watchDevices();
        changed();
    });
}

void PollingPageState::watchDevices() {
    // Only the runner's raw input can tell devices apart.
    if (m_disposed || m_phase != Phase::setup || !m_capability || !m_capability->supported) return;
    if (!m_watch) m_watch = m_rawMouse.createDeviceWatch();
    m_watch->start([this](const RawMouseDevice& device) { onDevice(device); });
}

void PollingPageState::onDevice(const RawMouseDevice& device) {
    for (RawMouseDevice& known : m_devices) {
        if (known.id != device.id) continue;
        if (known.name == device.name) return;
        known.name = device.name;
        changed();
        return;
    }
    m_devices.push_back(device);
    changed();
}

void PollingPageState::setDevice(std::optional<std::int64_t> device) {
    m_device = device;
    changed();
}

void PollingPageState::startTest() {
    m_rawMouse.resolveSource(m_mode, &m_context, [this](std::unique_ptr<PollingEventSource> source) {
        // The source is only asked for its label; the running view resolves its own.
        // The watch ends first: the capture's counts need the one listener.
        if (m_watch) m_watch->stop();
        m_runDeviceName.clear();
        if (offersDeviceChoice()) {
            m_runDeviceName = kAllDevices;
            // A source that cannot tell devices apart counts them all, and the results say so.
            if (m_device && source->label() == RawEventSource::kLabel())
                for (const RawMouseDevice& known : m_devices)
                    if (known.id == *m_device) m_runDeviceName = known.name;
        }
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
    watchDevices();
    changed();
}

void PollingPageState::dispose() {
    m_disposed = true;
    if (m_watch) m_watch->stop();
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

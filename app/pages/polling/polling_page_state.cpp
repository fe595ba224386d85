#include "app/pages/polling/polling_page_state.h"

#include "app/pages/polling/history_records.h"

#include "app/services/raw_mouse/raw_mouse_service.h"
#include "app/services/raw_mouse/raw_source.h"

namespace quib::polling {

PollingPageState::PollingPageState(const zembrix::Stopwatch& clock, zembrix::Scheduler& scheduler,
                                   RawMouseService& rawMouse)
    : m_clock(clock), m_scheduler(scheduler), m_rawMouse(rawMouse) {}

// The run goes first: its callbacks reach this state.
PollingPageState::~PollingPageState() { m_run.reset(); }

void PollingPageState::checkCapability() {
    m_rawMouse.getCapability(&m_context, [this](const RawMouseCapability& capability) {
        m_capability = capability;
        watchDevices();
        changed();
    });
}

void PollingPageState::watchDevices() {
    // Only the runner's raw input can tell devices apart.
    if (m_disposed || phase() != TestPhase::setup || !m_capability || !m_capability->supported) return;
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
        if (m_disposed) return;  // no run starts on a screen that is going away
        // The source is only asked for its label; the run resolves its own.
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
        enterRunning();
        m_timestamps.clear();
        m_timesUs.clear();
        m_timesMeasured = false;
        m_sourceLabel = source->label();
        PollingRunConfig config{m_durationSeconds, m_mode, m_sourceLabel,
                                [this](RunRecording run) {
                                    m_timesMeasured = run.timesMeasured;
                                    finishTest(std::move(run.timestamps), std::move(run.timesUs));
                                },
                                runDevice()};
        m_run =
            std::make_unique<PollingRun>(std::move(config), m_clock, m_scheduler, m_rawMouse, [this] { changed(); });
        changed();
    });
}

void PollingPageState::finishTest(std::vector<std::int64_t> timestamps, std::vector<std::int64_t> timesUs) {
    // Called by the run as its last step, so the run may go now; the reports are kept
    // first, since entering the results saves them.
    m_timestamps = std::move(timestamps);
    m_timesUs = std::move(timesUs);
    enterResults();
    changed();
}

std::vector<HistoryRecord> PollingPageState::historyRecords() const {
    if (auto record =
            historyRecord(m_timestamps, m_timesUs, {m_durationSeconds, m_mode, m_sourceLabel, m_runDeviceName}))
        return {std::move(*record)};
    return {};
}

void PollingPageState::reset() {
    enterSetup();
    m_timestamps.clear();
    m_timesUs.clear();
    watchDevices();
    changed();
}

void PollingPageState::dispose() {
    m_disposed = true;
    if (m_watch) m_watch->stop();
    TestFlow::dispose();
}

void PollingPageState::setDurationSeconds(int seconds) {
    m_durationSeconds = seconds;
    changed();
}

void PollingPageState::setMode(PollingMode mode) {
    m_mode = mode;
    changed();
}

}  // namespace quib::polling

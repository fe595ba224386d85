/*
 * Records report times for a fixed duration and hands them over when the time is up. They come in
 * batches from the resolved source or, while none delivers events, one by one from pointer moves;
 * both ways fill the same lists. A periodic tick works out the countdown and live rate from them
 * and ends the run.
 */
#include "app/pages/polling/polling_run.h"

#include "app/services/raw_mouse/raw_mouse_service.h"

namespace quib::polling {

PollingRun::PollingRun(PollingRunConfig config, const zembrix::Stopwatch& clock, zembrix::Scheduler& scheduler,
                       RawMouseService& rawMouse, std::function<void()> onChanged)
    : m_config(std::move(config)), m_clock(clock), m_rawMouse(rawMouse), m_onChanged(std::move(onChanged)) {
    m_remainingMs = static_cast<std::int64_t>(m_config.durationSeconds) * 1000;
    // Zero point of the run clock, which tick() and recordEvent() both measure from.
    m_runClockStartMicros = m_clock.elapsedMicros();
    m_ticker = scheduler.periodic(kTickInterval, [this] { tick(); });
    initSource();
}

PollingRun::~PollingRun() { dispose(); }

std::int64_t PollingRun::runClockMillis() const { return (m_clock.elapsedMicros() - m_runClockStartMicros) / 1000; }

std::int64_t PollingRun::secondsLeft() const { return m_remainingMs <= 0 ? 0 : (m_remainingMs + 999) / 1000; }

void PollingRun::initSource() {
    m_rawMouse.resolveSource(m_config.mode, &m_context, [this](std::unique_ptr<PollingEventSource> source) {
        if (m_disposed) return;  // neither kept nor started
        m_source = std::move(source);
        // A source that delivers no events is still kept, but m_sourceStarted stays false and
        // onHover() goes on recording.
        if (m_source->deliversEvents()) {
            m_sourceStarted = true;
            // The device and the microsecond callback are set before start(), so that the first
            // batch already finds both in place.
            m_source->setDevice(m_config.device);
            m_source->setOnBatchMicros([this](const std::vector<std::int64_t>& micros) {
                if (!m_disposed) m_timesUs.insert(m_timesUs.end(), micros.begin(), micros.end());
            });
            m_source->start([this](const std::vector<std::int64_t>& batch) { onBatch(batch); });
        }
    });
}

void PollingRun::onBatch(const std::vector<std::int64_t>& batch) {
    if (m_disposed) return;
    m_timestamps.insert(m_timestamps.end(), batch.begin(), batch.end());
    if (!batch.empty()) m_lastEventMs = batch.back();
}

void PollingRun::onHover() {
    // Once a source delivers the events itself, pointer moves are not counted twice.
    if (!m_sourceStarted && !m_disposed && !m_finished) recordEvent();
}

void PollingRun::recordEvent() {
    // One clock reading serves both lists, so their entries match: 12345 µs is stored as such and
    // as 12 ms.
    const std::int64_t micros = m_clock.elapsedMicros() - m_runClockStartMicros;
    const std::int64_t t = micros / 1000;
    m_timestamps.push_back(t);
    m_timesUs.push_back(micros);
    m_lastEventMs = t;
}

double PollingRun::liveRate(std::span<const std::int64_t> timestamps, std::int64_t nowMs) {
    const std::int64_t from = nowMs - kLiveWindowMs;
    std::size_t count = 0;
    for (auto it = timestamps.rbegin(); it != timestamps.rend() && *it >= from; ++it) ++count;
    return static_cast<double>(count) / (static_cast<double>(kLiveWindowMs) / 1000.0);
}

void PollingRun::tick() {
    if (m_disposed || m_finished) return;
    const std::int64_t now = runClockMillis();
    const std::int64_t left = static_cast<std::int64_t>(m_config.durationSeconds) * 1000 - now;
    if (left > 0) {
        m_liveHz = liveRate(m_timestamps, now);
        // The count is tested before it is raised, so ticks 0, 5, 10 announce and the first tick
        // already does.
        if (m_ticks++ % kTicksPerAnnouncement == 0) {
            m_announcedHz = m_liveHz;
            m_announcedSamples = m_timestamps.size();
        }
        m_remainingMs = left;
        // m_lastEventMs starts far below zero, so a run without events does not show as moving.
        m_isMoving = (now - m_lastEventMs) < kMovingWithinMs;
        if (m_onChanged) m_onChanged();
        return;
    }
    // Time is up: the readout keeps the values of the previous tick.
    m_finished = true;
    m_ticker->cancel();
    if (m_source) m_source->stop();
    if (m_config.onFinish) {
        // Destroying the run destroys m_config too, so a local copy keeps the callable alive
        // during its own call. No member may be used after it returns.
        auto onFinish = m_config.onFinish;  // the page state drops this run from inside
        onFinish(RunRecording{m_timestamps, m_timesUs, m_source && m_source->timesMeasured()});
    }
}

void PollingRun::dispose() {
    // The destructor calls this again after an explicit dispose(). A finished run is not yet
    // disposed, so its ticker and source are cancelled and stopped a second time here.
    if (m_disposed) return;
    m_disposed = true;
    if (m_ticker) m_ticker->cancel();
    if (m_source) m_source->stop();
}

}  // namespace quib::polling

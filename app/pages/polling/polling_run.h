#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/services/raw_mouse/event_source.h"
#include "zembrix/scheduler.h"
#include "zembrix/stopwatch.h"

namespace quib {
class RawMouseService;
}

namespace quib::polling {

// What one run recorded: the event times in milliseconds (what the rate statistics
// use) and the same reports in microseconds (what the interval statistics use).
struct RunRecording {
    std::vector<std::int64_t> timestamps;
    std::vector<std::int64_t> timesUs;
    // The times are each report's own, measured by the system (see PollingEventSource::timesMeasured).
    bool timesMeasured = false;
};

// What the page state gives a run.
struct PollingRunConfig {
    int durationSeconds = 5;
    PollingMode mode = PollingMode::automatic;
    // The label of the source the page resolved when it started the run; may be empty.
    QString sourceLabel;
    // Receives the recorded event times once, when the time is up.
    std::function<void(RunRecording)> onFinish;
    // The one device whose reports count (a runner's device number); every device when empty.
    std::optional<std::int64_t> device;
};

// One run of the polling test: records event times for the chosen duration and
// keeps the live readout, refreshed by a 100 ms ticker. Events only append to the
// list; nothing is redrawn per event. Destroying the run disposes it.
class PollingRun final {
public:
    static constexpr std::chrono::milliseconds kTickInterval{100};
    static constexpr std::int64_t kLiveWindowMs = 500;
    static constexpr std::int64_t kMovingWithinMs = 300;
    // Assistive technology is told the live figures on every fifth tick only: a
    // screen reader cannot follow ten a second, and each one is a message on the bus.
    static constexpr int kTicksPerAnnouncement = 5;

    // onChanged runs after every tick that updates the readout.
    PollingRun(PollingRunConfig config, const zembrix::Stopwatch& clock, zembrix::Scheduler& scheduler,
               RawMouseService& rawMouse, std::function<void()> onChanged);
    ~PollingRun();
    PollingRun(const PollingRun&) = delete;
    PollingRun& operator=(const PollingRun&) = delete;

    // A pointer move with no button held, over the running view.
    void onHover();
    // Cancels the ticker and stops the source; later batches and ticks are ignored.
    void dispose();

    const PollingRunConfig& config() const { return m_config; }
    const std::vector<std::int64_t>& timestamps() const { return m_timestamps; }
    const std::vector<std::int64_t>& timesUs() const { return m_timesUs; }
    std::int64_t lastEventMs() const { return m_lastEventMs; }
    std::int64_t remainingMs() const { return m_remainingMs; }
    // The countdown: remaining seconds rounded up (4901 ms -> 5).
    std::int64_t secondsLeft() const;
    double liveHz() const { return m_liveHz; }
    // The live rate and sample count as assistive technology was last told them.
    double announcedHz() const { return m_announcedHz; }
    std::size_t announcedSamples() const { return m_announcedSamples; }
    bool isMoving() const { return m_isMoving; }
    bool sourceStarted() const { return m_sourceStarted; }
    const PollingEventSource* source() const { return m_source.get(); }
    bool isFinished() const { return m_finished; }

    // Events per second over the last 500 ms before nowMs, counted from the end of
    // the list and stopping at the first older entry.
    static double liveRate(std::span<const std::int64_t> timestamps, std::int64_t nowMs);

private:
    std::int64_t runClockMillis() const;
    void initSource();
    void onBatch(const std::vector<std::int64_t>& batch);
    void recordEvent();
    void tick();

    PollingRunConfig m_config;
    const zembrix::Stopwatch& m_clock;
    RawMouseService& m_rawMouse;
    std::function<void()> m_onChanged;
    // Callbacks addressed to this state are dropped once it is gone.
    QObject m_context;

    std::int64_t m_runClockStartMicros = 0;
    std::vector<std::int64_t> m_timestamps;
    std::vector<std::int64_t> m_timesUs;
    zembrix::TimerPtr m_ticker;
    std::int64_t m_lastEventMs = -9999;
    std::int64_t m_remainingMs = 0;
    double m_liveHz = 0.0;
    double m_announcedHz = 0.0;
    std::size_t m_announcedSamples = 0;
    int m_ticks = 0;
    bool m_isMoving = false;
    std::unique_ptr<PollingEventSource> m_source;
    bool m_sourceStarted = false;
    bool m_finished = false;
    bool m_disposed = false;
};

}  // namespace quib::polling

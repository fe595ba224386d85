#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "app/services/raw_mouse/event_source.h"
#include "app/services/raw_mouse/raw_mouse_capability.h"
#include "zembrix/event_channel.h"
#include "zembrix/method_channel.h"
#include "zembrix/stopwatch.h"

namespace quib {

// Event times from every raw mouse report the runner captures. The runner sends
// about every 50 ms either packet counts per 10 ms period (32-bit integers), each
// batch spread evenly over the time since the previous batch, or, where the system
// times each report, the reports' own times in microseconds (64-bit integers).
class RawEventSource final : public PollingEventSource {
public:
    // Elements at or above this are event times in microseconds, not packet counts.
    static constexpr std::int64_t kMicrosecondTimesFrom = 100000;

    RawEventSource(zembrix::BinaryMessenger& messenger, const zembrix::Stopwatch& clock);
    // Stops the capture when the source is dropped between start and stop.
    ~RawEventSource() override;
    RawEventSource(const RawEventSource&) = delete;
    RawEventSource& operator=(const RawEventSource&) = delete;

    static QString kLabel() { return QStringLiteral("Raw"); }
    QString label() const override { return kLabel(); }
    bool deliversEvents() const override { return true; }
    // Restarts the stopwatch, asks the runner to capture and subscribes to the counts.
    void start(OnBatch onBatch) override;
    // Cancels the subscription and asks the runner to stop; sent on every call.
    void stop() override;

    // Asks the runner whether raw input can be used. Every failure becomes a
    // capability with supported false; done runs on the UI thread while context lives.
    static void checkSupported(zembrix::BinaryMessenger& messenger, QObject* context,
                               std::function<void(RawMouseCapability)> done);
    static RawMouseCapability capabilityFromReply(const zembrix::MethodResponse& response);

    // Appends the event times of one batch to out. Counts are spread over the time
    // since the previous batch; a batch in the same millisecond as the previous one
    // puts all its packets at nowMs. Elements of kMicrosecondTimesFrom or more make
    // the batch a list of microsecond times instead.
    static void appendBatchTimes(std::span<const std::int64_t> elements, std::int64_t lastBatchMs, std::int64_t nowMs,
                                 std::vector<std::int64_t>& out);

    // The same spreading in microseconds, without rounding to whole milliseconds:
    // reports inside one capture period are spread evenly, not measured.
    static void appendBatchMicros(std::span<const std::int64_t> elements, std::int64_t lastBatchUs, std::int64_t nowUs,
                                  std::vector<std::int64_t>& out);

    // True once a batch of the reports' own times has arrived: the intervals are measured, not spread.
    bool timesMeasured() const override { return m_timesMeasured; }

    void setOnBatchMicros(OnBatch onBatchMicros) override { m_onBatchMicros = std::move(onBatchMicros); }
    // The runner is asked to count only this device's reports.
    void setDevice(std::optional<std::int64_t> device) override { m_device = device; }

    // The handler for one event of the stream: a list of integers; anything else is ignored.
    void handleEvent(const zembrix::EncodableValue& event);

    std::int64_t lastBatchMs() const { return m_lastBatchMs; }
    bool isSubscribed() const { return m_subscription != nullptr; }
    std::int64_t stopwatchMillis() const;
    std::int64_t stopwatchMicros() const;

private:
    const zembrix::Stopwatch& m_clock;
    zembrix::MethodChannel m_methods;
    zembrix::EventChannel m_events;
    // Replies and events addressed to this source are dropped once it is gone.
    QObject m_context;
    std::unique_ptr<zembrix::EventChannel::Subscription> m_subscription;
    OnBatch m_onBatch;
    OnBatch m_onBatchMicros;
    std::optional<std::int64_t> m_device;
    bool m_captureRequested = false;  // started, not stopped since
    // The source's own stopwatch over the shared monotonic clock: stopped at 0 until start.
    bool m_running = false;
    std::int64_t m_startedAtMicros = 0;
    std::int64_t m_stoppedElapsedMicros = 0;
    std::int64_t m_lastBatchMs = 0;
    std::int64_t m_lastBatchUs = 0;
    bool m_timesMeasured = false;
};

}  // namespace quib

#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/pages/polling/polling_run.h"
#include "app/services/raw_mouse/device_watch.h"
#include "app/services/raw_mouse/event_source.h"
#include "app/services/raw_mouse/raw_mouse_capability.h"
#include "app/ui/test_flow.h"
#include "zembrix/scheduler.h"
#include "zembrix/stopwatch.h"

namespace quib {
class RawMouseService;
}

namespace quib::polling {

inline constexpr std::array<int, 3> kDurationChoices{3, 5, 10};
inline constexpr int kDefaultDurationSeconds = 5;
inline const QString kAllDevices = QStringLiteral("All devices");

// The polling screen's state: the test flow, the setup choices, the probe's outcome,
// the run under way and the last run's reports. Every change ends in one onChanged
// call; so does every tick of the run under way.
class PollingPageState final : public TestFlow {
public:
    PollingPageState(const zembrix::Stopwatch& clock, zembrix::Scheduler& scheduler, RawMouseService& rawMouse);
    ~PollingPageState() override;

    // Asks for the raw-input capability (the service probes only the first time).
    void checkCapability();
    // Resolves a source for the mode only to learn its label, then starts a fresh run.
    void startTest() override;
    // The run's end; timesUs are the same reports in microseconds.
    void finishTest(std::vector<std::int64_t> timestamps, std::vector<std::int64_t> timesUs = {});
    // Back to setup; the run's timestamps are dropped.
    void reset() override;
    // The screen goes away: the run stops and the device watch ends and does not start again.
    void dispose() override;
    void setDurationSeconds(int seconds);
    void setMode(PollingMode mode);
    // The device whose reports a run counts; every device when empty.
    void setDevice(std::optional<std::int64_t> device);

    int durationSeconds() const { return m_durationSeconds; }
    PollingMode mode() const { return m_mode; }
    const std::optional<RawMouseCapability>& capability() const { return m_capability; }
    const std::vector<std::int64_t>& timestamps() const { return m_timestamps; }
    const std::vector<std::int64_t>& timesUs() const { return m_timesUs; }
    // The last run's times are each report's own, measured by the system.
    bool timesMeasured() const { return m_timesMeasured; }
    // The run under way; null outside the running phase.
    PollingRun* run() { return m_run.get(); }
    const PollingRun* run() const { return m_run.get(); }
    const QString& sourceLabel() const { return m_sourceLabel; }
    // The pointing devices that have reported while the setup view was shown, in
    // the order they first did. The choice is offered once there are two or more.
    const std::vector<RawMouseDevice>& devices() const { return m_devices; }
    bool offersDeviceChoice() const { return m_devices.size() > 1; }
    const std::optional<std::int64_t>& device() const { return m_device; }
    // The device the current or last run counted, by name ("All devices" for every
    // one); empty when no choice was offered.
    const QString& runDeviceName() const { return m_runDeviceName; }
    // The device a run counts: the chosen one, when the choice is offered.
    std::optional<std::int64_t> runDevice() const { return offersDeviceChoice() ? m_device : std::nullopt; }
    bool isWatchingDevices() const { return m_watch && m_watch->isWatching(); }

protected:
    void stopRun() override { m_run.reset(); }
    std::vector<HistoryRecord> historyRecords() const override;

private:
    // The setup view learns the devices that report while it is shown.
    void watchDevices();
    void onDevice(const RawMouseDevice& device);

    const zembrix::Stopwatch& m_clock;
    zembrix::Scheduler& m_scheduler;
    RawMouseService& m_rawMouse;
    // Answers that arrive after the screen has gone are dropped with it.
    QObject m_context;

    int m_durationSeconds = kDefaultDurationSeconds;
    PollingMode m_mode = PollingMode::automatic;
    std::optional<RawMouseCapability> m_capability;
    std::vector<std::int64_t> m_timestamps;
    std::vector<std::int64_t> m_timesUs;
    bool m_timesMeasured = false;
    std::unique_ptr<PollingRun> m_run;
    QString m_sourceLabel;
    std::unique_ptr<RawDeviceWatch> m_watch;
    std::vector<RawMouseDevice> m_devices;
    std::optional<std::int64_t> m_device;
    QString m_runDeviceName;
    bool m_disposed = false;
};

}  // namespace quib::polling

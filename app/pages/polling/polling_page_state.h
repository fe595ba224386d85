#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/services/raw_mouse/device_watch.h"
#include "app/services/raw_mouse/event_source.h"
#include "app/services/raw_mouse/raw_mouse_capability.h"

namespace quib {
class RawMouseService;
}

namespace quib::polling {

enum class Phase { setup, running, results };

inline constexpr std::array<int, 3> kDurationChoices{3, 5, 10};
inline constexpr int kDefaultDurationSeconds = 5;
inline const QString kAllDevices = QStringLiteral("All devices");

// The polling screen's state: phase, the setup choices, the probe's outcome and
// the last run. Every change ends in one onChanged call.
class PollingPageState final {
public:
    explicit PollingPageState(RawMouseService& rawMouse);
    ~PollingPageState();
    PollingPageState(const PollingPageState&) = delete;
    PollingPageState& operator=(const PollingPageState&) = delete;

    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }
    // Esc: leaves the screen; answers false when there is nothing to go back to.
    void setLeaveScreen(std::function<bool()> leaveScreen) { m_leaveScreen = std::move(leaveScreen); }

    // Asks for the raw-input capability (the service probes only the first time).
    void checkCapability();
    // Resolves a source for the mode only to learn its label, then shows a fresh run.
    void startTest();
    // The running view's onFinish; timesUs are the same reports in microseconds.
    void finishTest(std::vector<std::int64_t> timestamps, std::vector<std::int64_t> timesUs = {});
    // Back to setup; the run's timestamps are dropped.
    void reset();
    // The screen goes away: the device watch ends and does not start again.
    void dispose();
    void setDurationSeconds(int seconds);
    void setMode(PollingMode mode);
    // The device whose reports a run counts; every device when empty.
    void setDevice(std::optional<std::int64_t> device);
    // A key-down (Qt::Key value): Esc leaves; R starts a new run and S returns to setup,
    // both only outside the setup view. Answers true when handled. Repeats are ignored.
    bool onKey(int key, bool autoRepeat = false);

    Phase phase() const { return m_phase; }
    int durationSeconds() const { return m_durationSeconds; }
    PollingMode mode() const { return m_mode; }
    const std::optional<RawMouseCapability>& capability() const { return m_capability; }
    const std::vector<std::int64_t>& timestamps() const { return m_timestamps; }
    const std::vector<std::int64_t>& timesUs() const { return m_timesUs; }
    std::int64_t runCounter() const { return m_runCounter; }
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

private:
    void changed();
    // The setup view learns the devices that report while it is shown.
    void watchDevices();
    void onDevice(const RawMouseDevice& device);

    RawMouseService& m_rawMouse;
    std::function<void()> m_onChanged;
    std::function<bool()> m_leaveScreen;
    // Answers that arrive after the screen has gone are dropped with it.
    QObject m_context;

    Phase m_phase = Phase::setup;
    int m_durationSeconds = kDefaultDurationSeconds;
    PollingMode m_mode = PollingMode::automatic;
    std::optional<RawMouseCapability> m_capability;
    std::vector<std::int64_t> m_timestamps;
    std::vector<std::int64_t> m_timesUs;
    std::int64_t m_runCounter = 0;
    QString m_sourceLabel;
    std::unique_ptr<RawDeviceWatch> m_watch;
    std::vector<RawMouseDevice> m_devices;
    std::optional<std::int64_t> m_device;
    QString m_runDeviceName;
    bool m_disposed = false;
};

}  // namespace quib::polling

#pragma once

// Raw mouse capture, the runner's half of the polling-rate test: counts every
// raw mouse report while a capture runs, closes a period every 10 ms and sends
// the counts of every five periods to the listener as one list. Free of Qt and
// of any platform: the operating system is reached through RawMouseOs.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runner/raw_mouse_os.h"
#include "zembrix/encodable_value.h"

namespace quib::runner {

// The answer to a method call on "quib/raw_mouse".
struct RawMouseReply {
    bool implemented = true;
    zembrix::EncodableValue value;
};

// An error answer to a listen/cancel call on "quib/raw_mouse_events".
struct RawMouseStreamError {
    std::string code;
    std::string message;
};

class RawMouseCapture {
public:
    // Sends one event (a list of counts) to the attached listener.
    using EventSender = std::function<void(const zembrix::EncodableValue& event)>;

    static constexpr int kPeriodMs = 10;
    static constexpr int kPeriodsPerFlush = 5;
    static constexpr std::uint64_t kRateLineIntervalMs = 1000;
    static constexpr std::uint32_t kRawMouseTimerId = 0x524D4800;

    using OsFactory = std::function<std::unique_ptr<RawMouseOs>()>;

    // Restores the parameters that a capture of an earlier process left changed
    // (it died before it could), and says so on the console.
    explicit RawMouseCapture(std::unique_ptr<RawMouseOs> os);
    // The same with the backend made later, on the first call that needs it or on
    // prepare(): a backend may connect to the system (a display server connection of its
    // own), which the first screen can do without.
    explicit RawMouseCapture(OsFactory createOs);
    // Releases the listener without sending, then stops a running capture, which
    // restores the mouse parameters.
    ~RawMouseCapture();
    RawMouseCapture(const RawMouseCapture&) = delete;
    RawMouseCapture& operator=(const RawMouseCapture&) = delete;

    // Makes the backend now if it is not made yet (and so restores what an earlier
    // process left changed).
    void prepare() { (void)os(); }
    bool isPrepared() const { return m_os != nullptr; }

    // "isSupported", "startCapture", "stopCapture", "watchDevices", "unwatchDevices";
    // anything else is not implemented. "startCapture" takes an optional map whose
    // "device" entry (an integer) limits the count to that device's reports.
    RawMouseReply handleMethodCall(const std::string& method,
                                   const zembrix::EncodableValue& arguments = zembrix::EncodableValue());
    // "listen": the new listener replaces the previous one.
    void listen(EventSender sender);
    // "cancel": releases the listener; an error when none is attached. A running
    // capture goes on.
    std::optional<RawMouseStreamError> cancel();

    // Without a device every report counts.
    void startCapture(std::optional<RawDeviceHandle> device = std::nullopt);
    void stopCapture();

    // A watch reads raw input without counting it and without touching the pointer
    // settings: each device that reports for the first time since the watch began
    // is announced to the listener as the map {"device": id, "name": text}. Count
    // lists are the only other events, so a listener that expects counts skips it.
    void watchDevices();
    void unwatchDevices();
    bool isWatching() const { return m_watching; }
    // The name a device is shown by: the product's name, else the system's name,
    // else its number.
    static std::string deviceDisplayName(const RawDeviceQuery& query, RawDeviceHandle device);
    // The event that announces a device.
    static zembrix::EncodableValue deviceEvent(RawDeviceHandle device, const std::string& name);

    // From the backend: one raw-input packet has been read.
    void onRawInput(RawPacket packet, RawDeviceHandle device);
    // From a backend that times each report: one report at timeUs microseconds
    // since the capture started. Such a capture sends the times of the reports
    // (64-bit integers, oldest first) in place of the counts per period.
    void onTimedRawInput(RawDeviceHandle device, std::int64_t timeUs);
    // From the backend: one timer period has ended.
    void onTimerTick();

    bool isCapturing() const { return m_capturing; }
    // Whether raw packets are wanted at all: by a capture or by a watch.
    bool wantsRawInput() const { return m_capturing || m_watching; }
    const std::vector<std::int32_t>& pendingCounts() const { return m_pendingCounts; }
    const std::vector<std::int64_t>& pendingTimes() const { return m_pendingTimesUs; }

    // The diagnostic line that describes a device.
    static std::string deviceLine(const RawDeviceQuery& query);
    static std::string rateLine(std::uint64_t packets);
    // A device name as the system gave it, with control characters replaced.
    static std::string printableName(const std::string& name);

    // Restores the parameters of every capture still alive; run by an exit hook
    // when the process ends through exit() without destroying its window.
    static void restoreAllOnExit();

private:
    // The backend, made on first use.
    RawMouseOs& os();
    void adopt(std::unique_ptr<RawMouseOs> os);
    void flush();
    // Counts one mouse report of a capture; false when the report does not count.
    bool countReport(RawDeviceHandle device);
    void considerRateLine();
    void logDeviceInfo(RawDeviceHandle device);
    void restoreMouseParams();
    void announceDevice(RawDeviceHandle device);

    OsFactory m_createOs;
    std::unique_ptr<RawMouseOs> m_os;
    bool m_capturing = false;
    bool m_watching = false;
    // The one device a capture counts; every device when empty.
    std::optional<RawDeviceHandle> m_deviceFilter;
    // The devices announced since the watch began.
    std::vector<RawDeviceHandle> m_announcedDevices;
    std::atomic<std::int32_t> m_periodCount{0};
    std::vector<std::int32_t> m_pendingCounts;
    // The times of the reports not yet sent, from a backend that times each report.
    std::vector<std::int64_t> m_pendingTimesUs;
    EventSender m_eventSink;
    int m_periodsSinceFlush = 0;
    // The user's parameters, read at the start of this capture and forgotten once
    // restored. Empty when they could not be read: nothing was changed then.
    std::optional<MouseParams> m_savedMouseParams;
    // The diagnostic lines, reset at each start: the packets since the last rate
    // line, when that line was written, and whether the device has been described.
    std::atomic<std::uint64_t> m_packetsSinceLog{0};
    std::atomic<std::uint64_t> m_lastLogMs{0};
    std::atomic<bool> m_deviceLogged{false};
};

}  // namespace quib::runner

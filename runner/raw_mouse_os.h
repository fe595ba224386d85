#pragma once

// The operating-system operations that raw mouse capture needs. One implementation
// per platform (X11, Win32) and a fake for tests. Free of Qt so that the portable
// capture core and the Win32 calls also compile without it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace quib::runner {

class RawMouseCapture;

// The three mouse parameters as the operating system reports them. Their meaning
// is the platform's: on Windows the two thresholds and the acceleration; on X11
// the pointer acceleration numerator, denominator and threshold.
struct MouseParams {
    std::array<std::int32_t, 3> values{};
    friend bool operator==(const MouseParams&, const MouseParams&) = default;
};

// Whether raw capture can work here, and if not, why (shown to the user).
struct RawInputSupport {
    bool supported = true;
    std::string reason;
    // Further information; where raw capture works, what it can and cannot see here.
    std::string detail;
    // Why no device can be chosen here, where the system gives reports no device identity.
    std::string deviceNote;

    static RawInputSupport unavailable(std::string why, std::string more = {}) {
        return {false, std::move(why), std::move(more), {}};
    }
};

// Identifies the device that sent a packet: a raw-input device handle on Windows,
// an XInput device id on X11.
using RawDeviceHandle = std::uintptr_t;

// What the operating system tells about a device, for the device line.
struct RawDeviceQuery {
    enum class Outcome { described, noName, nameFailed, infoFailed };
    // Raw-input device types.
    static constexpr std::uint32_t typeMouse = 0;
    static constexpr std::uint32_t typeHid = 2;

    Outcome outcome = Outcome::described;
    std::string name;  // UTF-8; may end in one terminating zero character
    std::uint32_t type = typeMouse;
    std::uint32_t vendorId = 0;
    std::uint32_t productId = 0;
    std::uint32_t usagePage = 0;
    std::uint32_t usage = 0;
    // The product's own name where the system offers one cheaply (Windows: the HID
    // product string); empty otherwise.
    std::string productName;
};

// The result of reading one raw-input packet.
enum class RawPacket {
    empty,     // the system announced no data: nothing is counted or logged
    mouse,     // a complete mouse packet: counted
    notMouse,  // short read or another device type: not counted
};

// Why raw mouse packets are wanted: to count them (a capture) or only to learn
// which devices report (a watch).
enum class RawInputUse { capture, watch };

class RawMouseOs {
public:
    virtual ~RawMouseOs() = default;

    // The capture that receives packets and timer periods from this backend.
    // Called once, by the capture's constructor.
    virtual void bind(RawMouseCapture& capture) = 0;

    virtual RawInputSupport support() const = 0;

    // True when the backend times every report itself and hands it over through
    // RawMouseCapture::onTimedRawInput: the capture then sends the reports' own
    // times instead of counts per period.
    virtual bool timesEachReport() const { return false; }
    // False where the system leaves the capture no pointer settings to change,
    // because the reports are unaccelerated by definition (Wayland, where the
    // compositor owns acceleration): nothing is read, recorded or switched off.
    virtual bool changesPointerSettings() const { return true; }

    // Starts delivery of raw mouse packets to the bound capture; false when refused.
    // A capture may change how the pointer reaches quib's windows while it counts:
    // Windows takes the pointer's ordinary messages away from them, X11 stops selecting
    // pointer motion on them (presses, releases and keys still come). A watch leaves the
    // pointer working as it was. Registering again replaces the previous registration.
    virtual bool registerRawInput(RawInputUse use) = 0;
    virtual void unregisterRawInput() = 0;

    // The 10 ms period timer; each period ends in RawMouseCapture::onTimerTick().
    virtual void startPeriodTimer() = 0;
    virtual void stopPeriodTimer() = 0;

    // A 1 ms system timer resolution while capturing (where the system has one).
    virtual void beginTimerResolution() = 0;
    virtual void endTimerResolution() = 0;

    // The current parameters; when they cannot be read, nullopt and why in error.
    virtual std::optional<MouseParams> readMouseParams(std::string& error) = 0;
    // Sets the parameters for the session only: the change is broadcast, never
    // written to the user's stored profile.
    virtual void writeMouseParams(const MouseParams& params) = 0;
    // Switches pointer acceleration off, in the same session-only way.
    virtual void switchAccelerationOff() = 0;

    // The values a capture will restore are also recorded outside the process,
    // tied to the capture's lifetime, so that a later start can restore them
    // after this process died without doing so (SIGKILL, a crash, a lost X
    // connection). X11: a property on the root window plus a selection owned by
    // the capturing connection; Windows: a volatile per-user registry key plus a
    // named mutex held by the capturing process.
    virtual void recordSavedParams(const MouseParams& params) = 0;
    virtual void clearSavedParams() = 0;
    // The values recorded by a capture that runs in another process right now:
    // it has already switched acceleration off, so these are the user's values.
    virtual std::optional<MouseParams> liveRecordOfOtherCapture() = 0;
    // The values recorded by a capture whose process ended without restoring
    // them; taking them removes the record.
    virtual std::optional<MouseParams> takeAbandonedRecord() = 0;
    // The process is ending through exit() with the capture still alive: calls
    // that follow must not end the process a second time.
    virtual void enterExitPath() {}

    virtual RawDeviceQuery queryDevice(RawDeviceHandle device) = 0;

    // Monotonic clock in whole milliseconds.
    virtual std::uint64_t monotonicMillis() = 0;
    // One diagnostic line (it ends in a line feed) to the system's debug output.
    virtual void debugOutput(const std::string& line) = 0;
    // One line for the user on the console (no line feed at its end).
    virtual void consoleLine(const std::string& line) = 0;
};

}  // namespace quib::runner

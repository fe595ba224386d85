#pragma once

// Raw mouse capture on Wayland: the relative-pointer protocol on the application's
// own connection and seat. Every relative motion the compositor sends is one report,
// with unaccelerated deltas and its own time in microseconds, so the capture sends
// the reports' times instead of counts per period. Nothing on the system is changed:
// acceleration belongs to the compositor, and relative motion is unaccelerated.
// Free of Qt and of libwayland: the compositor is reached through
// WaylandPointerConnection, which tests replace with a fake.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runner/raw_mouse_os.h"

namespace quib::runner {

// The compositor and the event loop as the Wayland backend sees them.
class WaylandPointerConnection {
public:
    // What the compositor sends to the bound pointer, while it is bound.
    class Events {
    public:
        virtual void pointerEntered() = 0;
        virtual void pointerLeft() = 0;
        // One relative motion with the compositor's time for it, in microseconds.
        virtual void relativeMotion(std::uint64_t timeUs) = 0;

    protected:
        ~Events() = default;
    };

    // What the connection found when it looked at the compositor's globals.
    enum class Offer { ready, noConnection, noRelativePointer, noPointer };

    virtual ~WaylandPointerConnection() = default;

    virtual Offer offer() const = 0;
    // Creates a pointer and its relative pointer on the seat; their events go to
    // events until unbind. False when they cannot be created.
    virtual bool bind(Events& events) = 0;
    virtual void unbind() = 0;
    // Delivers the events that have arrived since the last call.
    virtual void dispatchPending() = 0;

    // A periodic timer and the monotonic clock of the event loop.
    virtual void startPeriodTimer(int periodMs, std::function<void()> onPeriod) = 0;
    virtual void stopPeriodTimer() = 0;
    virtual std::uint64_t monotonicMicros() = 0;
    // One line on the console (no line feed at its end).
    virtual void printLine(const std::string& line) = 0;
};

class WaylandRawMouseOs final : public RawMouseOs, private WaylandPointerConnection::Events {
public:
    // Every report comes from the seat's one pointer: Wayland gives relative motion
    // no device identity.
    static constexpr RawDeviceHandle kSeatPointer = 0;
    // An event time no more than this before now is taken to be on our monotonic
    // clock (as compositors time their events); any other is tied to its arrival.
    static constexpr std::uint64_t kSameClockWindowUs = 1'000'000;

    explicit WaylandRawMouseOs(std::unique_ptr<WaylandPointerConnection> connection);
    ~WaylandRawMouseOs() override;
    WaylandRawMouseOs(const WaylandRawMouseOs&) = delete;
    WaylandRawMouseOs& operator=(const WaylandRawMouseOs&) = delete;

    void bind(RawMouseCapture& capture) override { m_capture = &capture; }
    RawInputSupport support() const override;
    bool timesEachReport() const override { return true; }
    bool changesPointerSettings() const override { return false; }

    bool registerRawInput(RawInputUse use) override;
    void unregisterRawInput() override;
    void startPeriodTimer() override;
    void stopPeriodTimer() override;
    void beginTimerResolution() override {}
    void endTimerResolution() override {}

    // The pointer settings are the compositor's; the capture never asks for them here.
    std::optional<MouseParams> readMouseParams(std::string& error) override;
    void writeMouseParams(const MouseParams&) override {}
    void switchAccelerationOff() override {}
    void recordSavedParams(const MouseParams&) override {}
    void clearSavedParams() override {}
    std::optional<MouseParams> liveRecordOfOtherCapture() override { return std::nullopt; }
    std::optional<MouseParams> takeAbandonedRecord() override { return std::nullopt; }

    RawDeviceQuery queryDevice(RawDeviceHandle device) override;
    std::uint64_t monotonicMillis() override { return m_connection->monotonicMicros() / 1000; }
    void debugOutput(const std::string& line) override;
    void consoleLine(const std::string& line) override { m_connection->printLine(line); }

    bool isBound() const { return m_bound; }
    bool pointerInside() const { return m_pointerInside; }

private:
    void pointerEntered() override;
    void pointerLeft() override;
    void relativeMotion(std::uint64_t timeUs) override;

    // An event time as microseconds since the capture started.
    std::int64_t sinceCaptureStart(std::uint64_t eventUs);

    std::unique_ptr<WaylandPointerConnection> m_connection;
    RawMouseCapture* m_capture = nullptr;
    bool m_bound = false;
    bool m_pointerInside = false;
    std::uint64_t m_capturedFromUs = 0;
    // Added to an event time to bring it onto our clock; fixed by the first event
    // of each capture.
    std::optional<std::int64_t> m_clockOffsetUs;
};

}  // namespace quib::runner

/*
 * Turns the compositor's relative motion into timed reports for the capture. On each period tick
 * the connection dispatches its waiting events, relativeMotion moves each event's time onto our
 * clock and passes it on, and only then does the capture get its tick. Registering for a capture
 * marks the start time that these report times count from, and unregistering delivers what has
 * arrived before it unbinds.
 */
#include "runner/raw_mouse_wayland.h"

#include <algorithm>
#include <utility>

#include "runner/raw_mouse_capture.h"

namespace quib::runner {

WaylandRawMouseOs::WaylandRawMouseOs(std::unique_ptr<WaylandPointerConnection> connection)
    : m_connection(std::move(connection)) {}

WaylandRawMouseOs::~WaylandRawMouseOs() {
    // The timer's callback uses this object, so it stops first. No dispatch happens here, unlike
    // in unregisterRawInput, so the capture gets no reports during destruction.
    m_connection->stopPeriodTimer();
    if (m_bound) m_connection->unbind();
}

RawInputSupport WaylandRawMouseOs::support() const {
    using Offer = WaylandPointerConnection::Offer;
    switch (m_connection->offer()) {
        case Offer::ready:
            return {true,
                    {},
                    "Wayland: each report comes with its own time from the compositor, to the microsecond, and "
                    "nothing on your system is changed (relative motion is unaccelerated). Motion counts while the "
                    "pointer is over this window.",
                    "Wayland gives relative motion no device identity: every pointer's reports count."};
        case Offer::noConnection:
            return RawInputSupport::unavailable("No Wayland connection",
                                                "Qt's Wayland platform did not give its display connection and seat.");
        case Offer::noRelativePointer:
            return RawInputSupport::unavailable(
                "The compositor lacks the relative-pointer protocol",
                "Raw mode needs zwp_relative_pointer_manager_v1, which this compositor does not offer. Use Framework "
                "mode: it counts the pointer moves the toolkit receives.");
        case Offer::noPointer:
            return RawInputSupport::unavailable(
                "No pointer on the Wayland seat",
                "The compositor's seat has no pointer, so there is no motion to count. Framework mode still runs.");
    }
    return RawInputSupport::unavailable("Unknown Wayland state");
}

bool WaylandRawMouseOs::registerRawInput(RawInputUse use) {
    if (m_connection->offer() != WaylandPointerConnection::Offer::ready) return false;
    // Relative motion names no device, so a watch would only ever learn the seat's
    // pointer: nothing is bound for it, and no events pile up unread meanwhile.
    if (use == RawInputUse::watch) return true;
    // A pointer that is already bound is kept; only the start time and the clock offset are
    // renewed for the new capture.
    if (!m_bound) {
        if (!m_connection->bind(*this)) return false;
        m_bound = true;
    }
    m_capturedFromUs = m_connection->monotonicMicros();
    m_clockOffsetUs.reset();
    return true;
}

void WaylandRawMouseOs::unregisterRawInput() {
    // Also the way out after a watch, which binds nothing.
    if (!m_bound) return;
    // Reports that arrived before the end still count.
    m_connection->dispatchPending();
    // Must follow the dispatch: once unbound, the connection has no receiver to give waiting
    // reports to.
    m_connection->unbind();
    m_bound = false;
    // An unbound pointer sends no leave event, so the flag is cleared by hand.
    m_pointerInside = false;
}

void WaylandRawMouseOs::startPeriodTimer() {
    m_connection->startPeriodTimer(RawMouseCapture::kPeriodMs, [this] {
        // One wake-up per period reads the period's reports: at 8000 Hz, 80 of them at once.
        m_connection->dispatchPending();
        // The tick comes after the dispatch, so the capture already holds this period's reports
        // when it runs.
        if (m_capture) m_capture->onTimerTick();
    });
}

void WaylandRawMouseOs::stopPeriodTimer() {
    m_connection->stopPeriodTimer();
    // Delivers the reports that came since the last tick; no further tick follows them.
    m_connection->dispatchPending();
}

std::optional<MouseParams> WaylandRawMouseOs::readMouseParams(std::string& error) {
    error = "pointer acceleration belongs to the Wayland compositor";
    return std::nullopt;
}

RawDeviceQuery WaylandRawMouseOs::queryDevice(RawDeviceHandle) {
    RawDeviceQuery query;
    query.name = "Wayland seat pointer (relative motion)";
    query.type = RawDeviceQuery::typeMouse;
    return query;
}

void WaylandRawMouseOs::debugOutput(const std::string& line) {
    std::string text = line;
    // printLine takes lines without a line feed, so one at the end is dropped.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    m_connection->printLine(text);
}

void WaylandRawMouseOs::pointerEntered() { m_pointerInside = true; }

void WaylandRawMouseOs::pointerLeft() {
    m_pointerInside = false;
    // The compositor sends relative motion only to the window under the pointer.
    if (m_capture && m_capture->isCapturing())
        debugOutput("[QUIB] RAW pointer left the window: no motion is reported until it returns\n");
}

void WaylandRawMouseOs::relativeMotion(std::uint64_t timeUs) {
    if (m_capture) m_capture->onTimedRawInput(kSeatPointer, sinceCaptureStart(timeUs));
}

// Example with a capture started at 4,990,000 and now at 5,000,000: a first event at 4,999,000 is
// 1,000 old, so the offset is 0 and the result 9,000. A first event at 200,000 is too old for our
// clock, so the offset becomes 4,800,000 and the result 10,000; a next event at 201,000 then gives
// 11,000, keeping the compositor's spacing.
std::int64_t WaylandRawMouseOs::sinceCaptureStart(std::uint64_t eventUs) {
    if (!m_clockOffsetUs) {
        const std::uint64_t now = m_connection->monotonicMicros();
        // The order of the tests matters: for an event later than now, the unsigned subtraction
        // would wrap to a huge number.
        const bool sameClock = eventUs <= now && now - eventUs <= kSameClockWindowUs;
        m_clockOffsetUs = sameClock ? 0 : static_cast<std::int64_t>(now) - static_cast<std::int64_t>(eventUs);
    }
    const std::int64_t onOurClock = static_cast<std::int64_t>(eventUs) + *m_clockOffsetUs;
    // A report timed just before the start still arrived for this capture.
    return std::max<std::int64_t>(onOurClock - static_cast<std::int64_t>(m_capturedFromUs), 0);
}

}  // namespace quib::runner

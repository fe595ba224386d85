/*
 * Turns Qt mouse and key events into the Press values under which arrivals are noted, and finds
 * the time of each press. A handler gives its event and widget to pressOf(), then the result to
 * stampPress(). The lookup compares all four fields for equality, so each must come out here
 * exactly as the listener noted it.
 */
#include "zembrix/press_events.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace zembrix {
namespace {

std::uint32_t buttonCode(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return static_cast<std::uint32_t>(PressButton::left);
        case Qt::RightButton:
            return static_cast<std::uint32_t>(PressButton::right);
        case Qt::MiddleButton:
            return static_cast<std::uint32_t>(PressButton::middle);
        case Qt::BackButton:
            return static_cast<std::uint32_t>(PressButton::back);
        case Qt::ForwardButton:
            return static_cast<std::uint32_t>(PressButton::forward);
        default:
            return 0;  // no arrival is ever noted for it
    }
}

// Qt's timestamp has 64 bits; the cast keeps the low 32, as in the wrapping time of the arrivals:
// 4294967301 becomes 5.
std::uint32_t eventTimeOf(const QInputEvent& event) { return static_cast<std::uint32_t>(event.timestamp()); }

std::uint64_t windowOf(const QWidget& receiver) {
    return static_cast<std::uint64_t>(receiver.window()->effectiveWinId());
}

}  // namespace

Press pressOf(const QMouseEvent& event, const QWidget& receiver) {
    return {PressKind::button, buttonCode(event.button()), windowOf(receiver), eventTimeOf(event)};
}

Press pressOf(const QKeyEvent& event, const QWidget& receiver) {
    return {PressKind::key, event.nativeScanCode(), windowOf(receiver), eventTimeOf(event)};
}

PressStamp stampPress(PressArrivals* arrivals, const Stopwatch& stopwatch, const Press& press) {
    if (arrivals) return arrivals->stampFor(press);
    return {stopwatch.elapsedMicros(), StampSource::handler};
}

}  // namespace zembrix

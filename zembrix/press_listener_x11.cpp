#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <qguiapplication_platform.h>
#include <xcb/xcb.h>

#include "zembrix/early_press_times.h"
#include "zembrix/press_arrivals.h"
#include "zembrix/raw_press_watch_x11.h"

namespace zembrix {
namespace {

// XInput 2 device events (XI_KeyPress, XI_ButtonPress) as the X protocol lays
// them out; Qt's xcb plugin reads the mouse through them.
constexpr std::uint16_t kXiKeyPress = 2;
constexpr std::uint16_t kXiButtonPress = 4;
struct XiDeviceEventHead {
    std::uint8_t responseType;
    std::uint8_t extension;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint16_t eventType;
    std::uint16_t deviceId;
    std::uint32_t time;
    std::uint32_t detail;
    std::uint32_t root;
    std::uint32_t event;
};
static_assert(sizeof(XiDeviceEventHead) == 28);

// X button numbers; 4 to 7 are wheel steps, not presses.
std::optional<PressButton> buttonOf(std::uint32_t detail) {
    switch (detail) {
        case 1:
            return PressButton::left;
        case 2:
            return PressButton::middle;
        case 3:
            return PressButton::right;
        case 8:
            return PressButton::back;
        case 9:
            return PressButton::forward;
        default:
            return std::nullopt;
    }
}

std::optional<std::uint8_t> xinputOpcode(xcb_connection_t* connection) {
    static constexpr char kName[] = "XInputExtension";
    xcb_query_extension_reply_t* reply =
        xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof(kName) - 1, kName), nullptr);
    std::optional<std::uint8_t> opcode;
    if (reply && reply->present) opcode = reply->major_opcode;
    std::free(reply);
    return opcode;
}

// Sees every event Qt reads from its X connection, before Qt turns it into a
// Qt event, and notes the presses: at the time the raw-press watch saw the same
// press arrive, when it did, else now.
class X11PressListener final : public PressListener, public QAbstractNativeEventFilter {
public:
    X11PressListener(PressArrivals& arrivals, std::optional<std::uint8_t> xinput)
        : m_arrivals(arrivals), m_xinput(xinput), m_watch(arrivals.stopwatch(), m_early) {
        qGuiApp->installNativeEventFilter(this);
    }
    ~X11PressListener() override {
        if (qGuiApp) qGuiApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
            case XCB_BUTTON_PRESS: {
                const auto* press = static_cast<const xcb_button_press_event_t*>(message);
                noteButton(press->detail, press->event, press->time);
                break;
            }
            case XCB_KEY_PRESS: {
                const auto* press = static_cast<const xcb_key_press_event_t*>(message);
                note({PressKind::key, press->detail, press->event, press->time});
                break;
            }
            case XCB_GE_GENERIC:
                noteGenericEvent(message);
                break;
            default:
                break;
        }
        return false;  // Qt goes on to handle every event
    }

private:
    void note(const Press& press) {
        const std::int64_t now = m_arrivals.stopwatch().elapsedMicros();
        m_arrivals.noteArrival(press, m_early.take(press.kind, press.code, press.eventTime, now).value_or(now));
    }

    void noteButton(std::uint32_t detail, std::uint32_t window, std::uint32_t time) {
        if (const auto button = buttonOf(detail))
            note({PressKind::button, static_cast<std::uint32_t>(*button), window, time});
    }

    void noteGenericEvent(const void* message) {
        XiDeviceEventHead head;
        std::memcpy(&head, message, sizeof(head));
        if (!m_xinput || head.extension != *m_xinput) return;
        if (head.eventType == kXiButtonPress) {
            noteButton(head.detail, head.event, head.time);
        } else if (head.eventType == kXiKeyPress) {
            note({PressKind::key, head.detail, head.event, head.time});
        }
    }

    PressArrivals& m_arrivals;
    std::optional<std::uint8_t> m_xinput;
    EarlyPressTimes m_early;
    RawPressWatch m_watch;  // last: stops before the times it writes go
};

}  // namespace

std::unique_ptr<PressListener> listenForPresses(PressArrivals& arrivals) {
    // Other platforms (offscreen, Wayland) have no X connection: handlers keep their own times.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return nullptr;
    return std::make_unique<X11PressListener>(arrivals, xinputOpcode(connection));
}

}  // namespace zembrix

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <optional>
#include <windows.h>

#include "zembrix/press_arrivals.h"

namespace zembrix {
namespace {

std::optional<PressButton> buttonOf(const MSG& msg) {
    switch (msg.message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return PressButton::left;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            return PressButton::right;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
            return PressButton::middle;
        case WM_XBUTTONDOWN:
        case WM_XBUTTONDBLCLK:
            return GET_XBUTTON_WPARAM(msg.wParam) == XBUTTON1 ? PressButton::back : PressButton::forward;
        default:
            return std::nullopt;
    }
}

// Sees each message as Qt takes it from the thread's queue, before Qt turns it
// into a Qt event, and notes the presses.
class Win32PressListener final : public PressListener, public QAbstractNativeEventFilter {
public:
    explicit Win32PressListener(PressArrivals& arrivals) : m_arrivals(arrivals) {
        qGuiApp->installNativeEventFilter(this);
    }
    ~Win32PressListener() override {
        if (qGuiApp) qGuiApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "windows_generic_MSG") return false;
        const MSG& msg = *static_cast<const MSG*>(message);
        // The top-level window the press belongs to: Qt's widgets are not native windows of their own.
        const auto window = reinterpret_cast<std::uint64_t>(GetAncestor(msg.hwnd, GA_ROOT));
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            // The scan code with its extended bit, as Qt reports it for the key event.
            const auto scanCode = static_cast<std::uint32_t>((msg.lParam >> 16) & 0x1ff);
            m_arrivals.noteArrival({PressKind::key, scanCode, window, static_cast<std::uint32_t>(msg.time)});
        } else if (const auto button = buttonOf(msg)) {
            m_arrivals.noteArrival(
                {PressKind::button, static_cast<std::uint32_t>(*button), window, static_cast<std::uint32_t>(msg.time)});
        }
        return false;  // Qt goes on to handle every message
    }

private:
    PressArrivals& m_arrivals;
};

}  // namespace

std::unique_ptr<PressListener> listenForPresses(PressArrivals& arrivals) {
    if (!qGuiApp) return nullptr;
    return std::make_unique<Win32PressListener>(arrivals);
}

}  // namespace zembrix

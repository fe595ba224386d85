#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include "runner/window_frame_win32.h"
#include "runner/window_platform.h"

namespace quib::runner {
namespace {

// Sees the main window's messages before Qt handles them and never swallows one: Qt and
// the default window procedure still get every message.
class NativeWindowHooks final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit NativeWindowHooks(QWidget& window) : QObject(&window), m_window(window) {
        // The native window exists only once Qt creates it (when it is first shown); its
        // frame is prepared then, before the window appears.
        m_window.installEventFilter(this);
        QCoreApplication::instance()->installNativeEventFilter(this);
        if (const HWND handle = nativeHandle()) prepareFrame(handle);
    }
    ~NativeWindowHooks() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(NativeWindowHooks)

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::WinIdChange) {
            if (const HWND handle = nativeHandle()) prepareFrame(handle);
        }
        return false;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "windows_generic_MSG") return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (!msg->hwnd || msg->hwnd != nativeHandle()) return false;
        switch (msg->message) {
            case WM_DWMCOLORIZATIONCOLORCHANGED:
                win32::applyTitleBarTheme(msg->hwnd);
                break;
            case WM_FONTCHANGE:
                // Qt keeps its own font database and has no public call to re-read the
                // system's fonts; the message goes on to Qt, and the window is redrawn
                // so that text shows whatever fonts Qt now resolves.
                m_window.update();
                break;
            default:
                break;
        }
        return false;
    }

private:
    static void prepareFrame(HWND handle) {
        win32::applyTitleBarTheme(handle);
        win32::applyApplicationIcon(handle);
    }

    HWND nativeHandle() const { return reinterpret_cast<HWND>(m_window.internalWinId()); }

    QWidget& m_window;
};

}  // namespace

void installWindowPlatformHooks(QWidget& window) { new NativeWindowHooks(window); }

}  // namespace quib::runner

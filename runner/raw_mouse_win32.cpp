// Raw mouse capture on Windows as Qt hosts it: the main window's messages reach
// the capture through a native event filter before Qt dispatches them.

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QWidget>

#include "runner/raw_mouse_os_win32.h"
#include "runner/raw_mouse_platform.h"
#include "zembrix/console.h"

namespace quib::runner {
namespace {

// A message that handleWindowMessage takes is answered here and never reaches Qt; every other one
// passes on untouched.
class QtWin32RawMouseOs final : public Win32RawMouseOs, private QAbstractNativeEventFilter {
public:
    // The lambda keeps a reference, so the window must outlive this object. winId() runs only when
    // the base calls the lambda, and creates the native window if there is none yet.
    explicit QtWin32RawMouseOs(QWidget& window)
        : Win32RawMouseOs([&window] { return reinterpret_cast<HWND>(window.winId()); }) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~QtWin32RawMouseOs() override {
        if (QCoreApplication* application = QCoreApplication::instance()) application->removeNativeEventFilter(this);
    }
    Q_DISABLE_COPY_MOVE(QtWin32RawMouseOs)

    void consoleLine(const std::string& line) override { zembrix::printError(QString::fromStdString(line)); }

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override {
        if (eventType != "windows_generic_MSG") return false;
        const MSG* msg = static_cast<const MSG*>(message);
        // Thread messages carry no window; the null check keeps them from matching a knownWindow()
        // that is null too.
        if (msg->hwnd == nullptr || msg->hwnd != knownWindow()) return false;
        if (!handleWindowMessage(msg->message, msg->wParam, msg->lParam)) return false;
        // Returning true ends Qt's handling, so the default processing has to happen here;
        // WM_INPUT, for one, relies on it for clean-up.
        const LRESULT answer = DefWindowProcW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
        if (result) *result = static_cast<qintptr>(answer);
        return true;
    }
};

}  // namespace

std::unique_ptr<RawMouseOs> createPlatformRawMouseOs(QWidget& window) {
    return std::make_unique<QtWin32RawMouseOs>(window);
}

}  // namespace quib::runner
